// Text conversions of cell values.
#pragma once

#include <string>
#include <string_view>

#include "xlr/model/CellValue.h"

namespace xlr {

struct XlrConvert {
  // Empty -> "", Boolean -> "TRUE"/"FALSE", others their simple text.
  static std::u16string ToString(const TCellValue& value);
  static std::u16string ToStringWithArrays(const TCellValue& value) { return value.ToSimpleString(); }
  // "true", "1", "on" / "false", "0", "off" exactly; anything else XlrErr 1.
  static bool ToXlsxBoolean(std::u16string_view text);
};

}  // namespace xlr
