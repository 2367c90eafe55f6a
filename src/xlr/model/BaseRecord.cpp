#include "xlr/model/BaseRecord.h"

#include <cstring>

#include "xlr/model/Biff8Utils.h"

namespace xlr {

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

std::unique_ptr<TContinueRecord> TxBaseRecord::TakeContinue() { return std::move(ContinueRec); }

std::unique_ptr<TxBaseRecord> TxBaseRecord::MemberwiseClone() const { return std::make_unique<TxBaseRecord>(Id, Data); }

std::unique_ptr<TxBaseRecord> TContinueRecord::MemberwiseClone() const {
  return std::make_unique<TContinueRecord>(Id, Data);
}

std::unique_ptr<TBaseRecord> TxBaseRecord::DoCopyTo(const TSheetInfo*) const {
  std::unique_ptr<TxBaseRecord> copy = MemberwiseClone();
  // The chain is copied link by link, without recursion.
  std::unique_ptr<TContinueRecord>* tail = &copy->ContinueRec;
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get()) {
    *tail = std::make_unique<TContinueRecord>(c->Id, c->Data);
    tail = &(*tail)->ContinueRec;
  }
  return copy;
}

int64_t TxBaseRecord::TotalSize() const {
  int64_t s = TRecordHeader::Len + static_cast<int64_t>(Data.size());
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get())
    s += TRecordHeader::Len + static_cast<int64_t>(c->Data.size());
  return s;
}

int64_t TxBaseRecord::TotalSizeNoHeaders() const {
  int64_t s = static_cast<int64_t>(Data.size());
  for (const TContinueRecord* c = ContinueRec.get(); c; c = c->ContinueRec.get()) s += static_cast<int64_t>(c->Data.size());
  return s;
}

void TxBaseRecord::SetWord(int32_t offset, uint16_t value) {
  Reader().Check(Off(offset), 2);
  Data[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
  Data[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
}

void TxBaseRecord::SetCardinal(int32_t offset, uint32_t value) {
  Reader().Check(Off(offset), 4);
  for (int i = 0; i < 4; ++i) Data[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
}

void TContinueRecord::AddContinue(std::unique_ptr<TContinueRecord> continuation) {
  if (ContinueRec) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  ContinueRec = std::move(continuation);
}

std::unique_ptr<TBaseRecord> TNotStorableRecord::DoCopyTo(const TSheetInfo*) const {
  TXlrMessages::ThrowException(TXlrErr::ErrInternal);
}
int64_t TNotStorableRecord::TotalSize() const { TXlrMessages::ThrowException(TXlrErr::ErrInternal); }
int64_t TNotStorableRecord::TotalSizeNoHeaders() const { TXlrMessages::ThrowException(TXlrErr::ErrInternal); }

namespace {
[[noreturn]] void ReadingRecordError() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }
}  // namespace

void BitOpsXls::ReadMem(TxBaseRecord*& record, int32_t& position, std::span<uint8_t> destination,
                        const TLoadNextRecord& loadNext, int32_t count, int32_t destinationOffset) {
  if (count < 0 || destinationOffset < 0 || !record) ReadingRecordError();
  if (destination.data() && static_cast<size_t>(destinationOffset) + static_cast<size_t>(count) > destination.size())
    throw EXlrRangeError();
  for (;;) {
    int64_t remaining = static_cast<int64_t>(record->Data.size()) - position;
    if (remaining < 0) ReadingRecordError();
    if (remaining == 0 && count > 0) {
      position = 0;
      TxBaseRecord* ended = record;
      record = ended->ContinueRec.get();
      if (!record && loadNext) {
        std::unique_ptr<TxBaseRecord> loaded = loadNext();
        if (!loaded || loaded->Id != ended->Id) {
          record = ended;  // stay on a record the caller still owns
          ReadingRecordError();
        }
        std::unique_ptr<TContinueRecord> chain = loaded->TakeContinue();
        ended->ContinueRec = std::make_unique<TContinueRecord>(loaded->Id, chain, std::move(loaded->Data));
        record = ended->ContinueRec.get();
        if (record->Id == 0x0866) {
          // Shared-feature continuations repeat a 14-byte header first.
          if (record->Data.size() < 14) ReadingRecordError();
          position = 14;
        }
      }
      if (!record) {
        record = ended;
        ReadingRecordError();
      }
      remaining = static_cast<int64_t>(record->Data.size()) - position;
    }
    const int32_t n = static_cast<int32_t>(count < remaining ? count : remaining);
    if (destination.data() && n > 0)
      std::memcpy(destination.data() + destinationOffset, record->Data.data() + position, static_cast<size_t>(n));
    position += n;
    destinationOffset += n;
    count -= n;
    if (count <= 0) return;
  }
}

void BitOpsXls::IncWord(TxBaseRecord& record, int32_t offset, int32_t delta, int32_t max, TXlsErr err) {
  const int64_t v = static_cast<int64_t>(record.GetWord(offset)) + delta;
  if (v < 0 || v > max) XlsMessages::ThrowException(err, {v + 1, int64_t(max) + 1});
  record.SetWord(offset, static_cast<uint16_t>(v));
}

void BitOpsXls::IncWord(int32_t& value, int32_t delta, int32_t max, TXlsErr err) {
  const int64_t v = static_cast<int64_t>(value) + delta;
  if (v < 0 || v > max) XlsMessages::ThrowException(err, {v + 1, int64_t(max) + 1});
  value = static_cast<int32_t>(v);
}

}  // namespace xlr
