// RK (0x027E): a cell holding an RK number. Put into a cell slot, the number is kept
// inline and the record object goes away.
#pragma once

#include <span>

#include "xlr/model/CellRecord.h"
#include "xlr/model/RKValue.h"

namespace xlr {

class TRKRecord : public TCellRecord {
public:
  // From a cell body: the RK word at offset 6.
  explicit TRKRecord(std::span<const uint8_t> body);
  // XlrErr 1 when the value has no RK form.
  explicit TRKRecord(double value);

  static double GetValue(uint32_t rk) { return DecodeRK(rk); }
  static bool EncodeRK(double x, uint32_t& rk) { return xlr::EncodeRK(x, rk); }
  static bool IsRK(double x) {
    uint32_t rk;
    return xlr::EncodeRK(x, rk);
  }

  int32_t Get_GetId() const override { return 0x027E; }
  int32_t CellType() const override { return 1; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 1;
    errorCode = 255;
    return DecodeRK(RK);
  }

  uint32_t RK = 0;
};

}  // namespace xlr
