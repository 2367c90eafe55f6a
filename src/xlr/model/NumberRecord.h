// NUMBER (0x0203): a cell holding an IEEE double.
#pragma once

#include <cmath>
#include <span>

#include "xlr/model/CellRecord.h"

namespace xlr {

class TNumberRecord : public TCellRecord {
public:
  // From a cell body: the double at offset 6.
  explicit TNumberRecord(std::span<const uint8_t> body);
  explicit TNumberRecord(double value) : NumValue(value) {}

  int32_t Get_GetId() const override { return 0x0203; }
  bool Get_IsNaN() const override { return !std::isfinite(NumValue); }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 1;
    errorCode = 255;
    return NumValue;
  }

  double NumValue = 0;
};

}  // namespace xlr
