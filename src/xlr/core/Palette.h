// The default 56-colour palette of a workbook (positions 1..56 = BIFF8 colour
// indexes 8..63) and the body of the PALETTE record that holds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xlr/core/UIColor.h"

namespace xlr {

struct TStandardPalette {
  static constexpr int32_t Count = 56;
  static constexpr int32_t BodySize = 2 + 4 * Count;  // count word, then red, green, blue, reserved
  // Entry i (0-based) as 0xRRGGBB.
  static const std::array<uint32_t, Count>& Colors();
  static TUIColor Color(int32_t i) { return TUIColor::FromArgb(0xFF000000u | Colors()[size_t(i)]); }
  // The 226-byte body of the default PALETTE record.
  static const std::vector<uint8_t>& Body();
};

}  // namespace xlr
