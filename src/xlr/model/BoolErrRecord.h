// BOOLERR (0x0205): a boolean or error cell.
#pragma once

#include <span>

#include "xlr/model/CellRecord.h"

namespace xlr {

class TBoolErrRecord : public TCellRecord {
public:
  // From a cell body: value byte at 6, error flag at 7.
  explicit TBoolErrRecord(std::span<const uint8_t> body);
  explicit TBoolErrRecord(bool value) : BoolErr(value ? 1 : 0), ErrFlag(0) {}
  static std::unique_ptr<TBoolErrRecord> CreateError(uint8_t errorCode) {
    return std::make_unique<TBoolErrRecord>(errorCode, uint8_t(1));
  }
  TBoolErrRecord(uint8_t value, uint8_t errFlag) : BoolErr(value), ErrFlag(errFlag) {}

  // Reading: a valid error code stays itself, any other byte is #N/A. Saving: a
  // code of 48 or more is #VALUE!.
  static int32_t ErrCodeToXlrFormulaErrorValue(uint8_t code, bool reading);

  int32_t Get_GetId() const override { return 0x0205; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override;

  uint8_t BoolErr = 0;
  uint8_t ErrFlag = 0;
};

}  // namespace xlr
