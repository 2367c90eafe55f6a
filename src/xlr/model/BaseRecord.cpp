/*
 * Holds a BIFF record as an id, a body and a singly linked chain of CONTINUE pieces that each
 * record owns. Copying, sizing and destruction walk the chain iteratively. BitOpsXls::ReadMem
 * reads across the pieces with a record cursor, and when the chain runs out it pulls further
 * records of the same id from the stream into it. The IncWord helpers raise or lower a counter
 * within a limit.
 */
#include "xlr/model/BaseRecord.h"

#include <cstring>

#include "xlr/model/Biff8Utils.h"
#include "xlr/model/RecordCursor.h"

namespace xlr {

// The continuation is moved out of the caller's pointer, which is left empty.
TxBaseRecord::TxBaseRecord(int32_t id, std::unique_ptr<TContinueRecord>& continuation, std::vector<uint8_t> data)
    : Id(id), Data(std::move(data)), ContinueRec(std::move(continuation)) {}

TxBaseRecord::~TxBaseRecord() {
  // Walk the chain: a recursive release would overflow the stack on long chains.
  std::unique_ptr<TContinueRecord> next = std::move(ContinueRec);
  while (next) {
    std::unique_ptr<TContinueRecord> after = std::move(next->ContinueRec);
    next.reset();
    next = std::move(after);
  }
}

// Detaches the whole chain, leaving this record with no continuations.
std::unique_ptr<TContinueRecord> TxBaseRecord::TakeContinue() { return std::move(ContinueRec); }

// Copies only the id and the body; DoCopyTo adds the chain.
std::unique_ptr<TxBaseRecord> TxBaseRecord::MemberwiseClone() const { return std::make_unique<TxBaseRecord>(Id, Data); }

std::unique_ptr<TxBaseRecord> TContinueRecord::MemberwiseClone() const {
  return std::make_unique<TContinueRecord>(Id, Data);
}

std::unique_ptr<TBaseRecord> TxBaseRecord::DoCopyTo(const TSheetInfo*) const {
  std::unique_ptr<TxBaseRecord> copy = MemberwiseClone();
  // The chain is copied link by link, without recursion.
  std::unique_ptr<TContinueRecord>* tail = &copy->ContinueRec;
  // tail always points at the empty slot where the next copied piece goes.
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get()) {
    *tail = std::make_unique<TContinueRecord>(c->Id, c->Data);
    tail = &(*tail)->ContinueRec;
  }
  return copy;
}

// Counts one header for each piece. Example: a 10-byte body with one 6-byte continuation gives 2 ×
// Len + 16.
int64_t TxBaseRecord::TotalSize() const {
  int64_t s = TRecordHeader::Len + static_cast<int64_t>(Data.size());
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get())
    s += TRecordHeader::Len + static_cast<int64_t>(c->Data.size());
  return s;
}

// Example: the same record gives 16, since headers are left out.
int64_t TxBaseRecord::TotalSizeNoHeaders() const {
  int64_t s = static_cast<int64_t>(Data.size());
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get()) s += static_cast<int64_t>(c->Data.size());
  return s;
}

void TxBaseRecord::SetWord(int32_t offset, uint16_t value) {
  // Checked first, so a short body throws before any byte changes; the low byte is stored first.
  Reader().Check(Off(offset), 2);
  Data[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
  Data[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
}

void TxBaseRecord::SetCardinal(int32_t offset, uint32_t value) {
  Reader().Check(Off(offset), 4);
  for (int i = 0; i < 4; ++i) Data[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
}

void TContinueRecord::AddContinue(std::unique_ptr<TContinueRecord> continuation) {
  // A piece holds only one continuation, and appending over it would lose the existing one.
  if (ContinueRec) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  ContinueRec = std::move(continuation);
}

// Records of this kind cannot be copied or sized, and all three methods throw.
std::unique_ptr<TBaseRecord> TNotStorableRecord::DoCopyTo(const TSheetInfo*) const {
  TXlrMessages::ThrowException(TXlrErr::ErrInternal);
}
int64_t TNotStorableRecord::TotalSize() const { TXlrMessages::ThrowException(TXlrErr::ErrInternal); }
int64_t TNotStorableRecord::TotalSizeNoHeaders() const { TXlrMessages::ThrowException(TXlrErr::ErrInternal); }

namespace {
[[noreturn]] void ReadingRecordError() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }

// The cursor reads a chain it does not change; the pieces it stands on are those of the
// caller's chain, which the caller may change.
TxBaseRecord* Mutable(const TxBaseRecord& piece) { return const_cast<TxBaseRecord*>(&piece); }
}  // namespace

void BitOpsXls::ReadMem(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> destination,
                        const TLoadNextRecord& loadNext, int64_t count, int64_t destinationOffset) {
  // position may equal the piece's size, which means the end of that piece.
  if (count < 0 || destinationOffset < 0 || !record) ReadingRecordError();
  if (position < 0 || position > static_cast<int64_t>(record->Data.size())) ReadingRecordError();
  // With a null destination the bounds check is skipped and null is passed to the cursor.
  if (destination.data() && static_cast<uint64_t>(destinationOffset) + static_cast<uint64_t>(count) > destination.size())
    throw EXlrRangeError();
  TRecordCursor::TMore more;
  // Without loadNext the read ends at the last piece of the chain.
  if (loadNext) {
    // A record of the same id read from the stream goes on where the chain ends: it joins
    // the chain as a continuation.
    more = [&](const TxBaseRecord& ended) -> const TxBaseRecord* {
      TxBaseRecord* last = Mutable(ended);
      std::unique_ptr<TxBaseRecord> loaded = loadNext();
      // No record, or one with another id, returns null, so the cursor has nothing more to read.
      if (!loaded || loaded->Id != last->Id) return nullptr;
      // The loaded record's own continuations stay behind the new piece.
      std::unique_ptr<TContinueRecord> chain = loaded->TakeContinue();
      last->ContinueRec = std::make_unique<TContinueRecord>(loaded->Id, chain, std::move(loaded->Data));
      return last->ContinueRec.get();
    };
  }
  TRecordCursor cursor(*record, position, std::move(more));
  uint8_t* dest = destination.data() ? destination.data() + destinationOffset : nullptr;
  try {
    cursor.Read(dest, static_cast<size_t>(count));
  } catch (...) {
    // The cursor stays on the last piece it could read, which the caller owns.
    record = Mutable(cursor.Record());
    position = cursor.Position();
    throw;
  }
  // On success too, the caller's record and position move to where the read stopped, which may be
  // a later piece.
  record = Mutable(cursor.Record());
  position = cursor.Position();
}

void BitOpsXls::IncWord(TxBaseRecord& record, int32_t offset, int32_t delta, int32_t max, TXlsErr err) {
  // Computed in 64 bits so delta cannot wrap, and the error reports one-based values. Example:
  // word 255, delta 1 and max 255 give 256, which reports 257 and 256.
  const int64_t v = static_cast<int64_t>(record.GetWord(offset)) + delta;
  if (v < 0 || v > max) XlsMessages::ThrowException(err, {v + 1, int64_t(max) + 1});
  record.SetWord(offset, static_cast<uint16_t>(v));
}

void BitOpsXls::IncWord(int32_t& value, int32_t delta, int32_t max, TXlsErr err) {
  // The same rule applies to a plain counter.
  const int64_t v = static_cast<int64_t>(value) + delta;
  if (v < 0 || v > max) XlsMessages::ThrowException(err, {v + 1, int64_t(max) + 1});
  value = static_cast<int32_t>(v);
}

}  // namespace xlr
