// Base classes of the records that live in the rows of a sheet.
#pragma once

#include <cstdint>
#include <memory>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/Cell.h"
#include "xlr/model/ICellList.h"

namespace xlr {

class TCellValue;

class TBaseRowColRecord : public TBaseRecord {
public:
  virtual bool Get_AllowCopyOnOnlyFormula() const { return false; }
  // 0 an ordinary record, 1 an RK record, 2 the blank record.
  virtual int32_t CellType() const { return 0; }
  // Records shared between slots (the blank record, string-table entries) override
  // ReleaseRecVirt: leaving a slot then only drops a reference.

  // Copies, sizes and saving belong to the writing side.
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }
};

class TCellRecord : public TBaseRowColRecord {
public:
  // The cell's value; the default is Empty.
  virtual void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const;
  // The numeric view: kind is a TCellValueType number, errorCode 255 unless the value is an error.
  virtual double GetNumericValue(int32_t& kind, int32_t& errorCode) const = 0;
};

// A record for a slot: owned records are freed when the slot lets go of them.
template <class T, class... Args>
TSlotRecordPtr MakeSlotRecord(Args&&... args) {
  return TSlotRecordPtr(std::make_unique<T>(std::forward<Args>(args)...).release());
}

}  // namespace xlr
