// What a package's row element says of its row, from which its ROW record is made.
#pragma once

#include <cstdint>

namespace xlr {

struct TRowValues {
  int32_t XF = 0;
  bool ThickTop = false, ThickBottom = false, Phonetic = false;
  int32_t OutlineLevel = 0;
  bool Collapsed = false, Hidden = false, CustomHeight = false;
  int32_t Height = 0;
  bool Formatted = false;
  bool operator==(const TRowValues&) const = default;
};

}  // namespace xlr
