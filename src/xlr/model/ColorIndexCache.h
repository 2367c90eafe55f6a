// A colour remembered together with the palette index that stood in the record
// before a true colour replaced it (kept for writing; the reader only fills it).
#pragma once

#include <cstdint>

#include "xlr/core/ExcelColor.h"

namespace xlr {

struct TColorIndexCache {
  TExcelColor Color;
  int32_t Index = -1;
};

}  // namespace xlr
