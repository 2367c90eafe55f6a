/*
 * Implements default record behaviour and the pool that keeps cell records behind 32-bit handles.
 * Add puts a record in a recycled or new slot and returns its slot index plus 2; Get and Take map
 * a handle back, and Release frees the record and recycles its handle. The shared blank record
 * never takes a slot and gets its own handle. Slots start in one block that doubles while it is
 * below BlockSize, then grow by whole BlockSize blocks.
 */
#include "xlr/model/CellRecord.h"

#include "xlr/model/BlankRecord.h"
#include "xlr/model/CellValue.h"
#include "xlr/core/NeverDestroyed.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

void TCellRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const { value = TCellValue(); }

std::unique_ptr<TBaseRecord> TBaseRowColRecord::DoCopyTo(const TSheetInfo*) const {
  TXlrMessages::ThrowException(TXlrErr::ErrInternal);
}

void TSlotRelease::operator()(TCellRecord* r) const {
  TBaseRecord::ReleaseRec(r);
}

namespace {
constinit TNeverDestroyed<TBlankRecord> gBlank;
}

TBlankRecord* TBlankRecord::Instance() { return &*gBlank; }

// ---------------------------------------------------------------- pool

uint32_t TCellRecordPool::Add(TSlotRecordPtr rec) {
  if (!rec) return TCell::NoRecord;
  if (rec.get() == TBlankRecord::Instance()) {
    (void)rec.release();
    return TCell::BlankHandle;
  }
  if (!FFree.empty()) {
    uint32_t h = FFree.back();
    FFree.pop_back();
    // Handles are slot indexes offset by 2, so handle h lives in slot h - 2.
    At(h - 2) = std::move(rec);
    return h;
  }
  // Handles stay below 2^31: the cell list marks other slot values with bit 31.
  if (FCount + 2 >= 0x80000000u) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  if (FCount == FCapacity) {
    if (FCapacity < BlockSize) {
      const size_t grown = FCapacity == 0 ? FirstBlockSize : 2 * FCapacity;
      auto first = std::make_unique<TSlotRecordPtr[]>(grown);
      // Growing the first block moves its records into the larger array, so earlier handles still
      // name the same slots.
      for (size_t i = 0; i < FCount; ++i) first[i] = std::move(FBlocks[0][i]);
      if (FBlocks.empty()) FBlocks.push_back(std::move(first));
      else FBlocks[0] = std::move(first);
      FCapacity = grown;
    } else {
      FBlocks.push_back(std::make_unique<TSlotRecordPtr[]>(BlockSize));
      FCapacity += BlockSize;
    }
  }
  At(FCount++) = std::move(rec);
  // FCount was already incremented, so the new slot index is FCount - 1 and its handle is FCount +
  // 1; the first record gets slot 0 and handle 2.
  return static_cast<uint32_t>(FCount + 1);
}

TCellRecord* TCellRecordPool::Get(uint32_t handle) const {
  if (handle == TCell::NoRecord) return nullptr;
  if (handle == TCell::BlankHandle) return TBlankRecord::Instance();
  size_t i = handle - 2;
  return i < FCount ? At(i).get() : nullptr;
}

void TCellRecordPool::Release(uint32_t handle) {
  if (handle < 2 || handle - 2 >= FCount || !At(handle - 2)) return;
  At(handle - 2).reset();
  FFree.push_back(handle);
}

TSlotRecordPtr TCellRecordPool::Take(uint32_t handle) {
  if (handle == TCell::BlankHandle) return TSlotRecordPtr(TBlankRecord::Instance());
  if (handle < 2 || handle - 2 >= FCount || !At(handle - 2)) return nullptr;
  FFree.push_back(handle);
  return std::move(At(handle - 2));
}

void TCellRecordPool::Clear() {
  FBlocks.clear();
  FCount = 0;
  FCapacity = 0;
  FFree.clear();
}

}  // namespace xlr
