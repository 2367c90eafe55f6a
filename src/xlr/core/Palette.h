// The default 56-colour palette of a workbook (positions 1..56 = BIFF8 colour
// indexes 8..63) and the body of the PALETTE record that holds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "xlr/core/UIColor.h"

namespace xlr {

struct TStandardPalette {
  static constexpr int32_t Count = 56;
  static constexpr int32_t BodySize = 2 + 4 * Count;  // count word, then red, green, blue, reserved
  // Entry i (0-based) as 0xRRGGBB.
  static constexpr std::array<uint32_t, Count> Colors = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 1-8
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 9-16
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 17-24
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 25-32
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 33-40
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 41-48
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 49-56
  };
  static constexpr TUIColor Color(int32_t i) { return TUIColor::FromArgb(0xFF000000u | Colors[size_t(i)]); }
  // The 226-byte body of the default PALETTE record.
  static constexpr std::array<uint8_t, BodySize> Body = [] {
    std::array<uint8_t, BodySize> b{};
    b[0] = Count;
    for (size_t i = 0; i < size_t(Count); ++i) {
      b[2 + 4 * i] = uint8_t(Colors[i] >> 16);
      b[3 + 4 * i] = uint8_t(Colors[i] >> 8);
      b[4 + 4 * i] = uint8_t(Colors[i]);
    }
    return b;
  }();
};

}  // namespace xlr
