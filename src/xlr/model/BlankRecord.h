// BLANK (0x0201): a cell with a format and no value. One shared instance serves
// every blank slot; slots never free it.
#pragma once

#include "xlr/model/CellRecord.h"

namespace xlr {

class TBlankRecord : public TCellRecord {
public:
  static TBlankRecord* Instance();

  int32_t Get_GetId() const override { return 0x0201; }
  int32_t CellType() const override { return 2; }
  void ReleaseRecVirt() override {}
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 0;
    errorCode = 255;
    return 0;
  }
};

}  // namespace xlr
