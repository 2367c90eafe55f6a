/*
 * Builds the body of the default PALETTE record once, from the colours Colors() returns, and keeps
 * it in a TMadeAtLoad holder that is never destroyed. The namespace-scope flag at the end calls
 * Body() during load, so the vector is made before main on the loading thread.
 */
#include "xlr/core/Palette.h"

#include "xlr/core/MadeAtLoad.h"

namespace xlr {

const std::array<uint32_t, TStandardPalette::Count>& TStandardPalette::Colors() {
  static const std::array<uint32_t, Count> colors = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 1-8
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 9-16
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 17-24
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 25-32
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 33-40
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 41-48
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 49-56
  };
  return colors;
}

namespace {
TMadeAtLoad<const std::vector<uint8_t>> gBody;
}

const std::vector<uint8_t>& TStandardPalette::Body() {
  return gBody.Get([] {
    std::vector<uint8_t> b(BodySize, 0);
    b[0] = Count;
    for (int32_t i = 0; i < Count; ++i) {
      const uint32_t c = Colors()[size_t(i)];
      // Entry i takes bytes 2+4i to 5+4i as red, green, blue and a reserved 0, and byte 1 (the
      // count word's high byte) stays 0; entry 55 ends at byte 225, the last of 226.
      b[size_t(2 + 4 * i)] = uint8_t(c >> 16);
      b[size_t(3 + 4 * i)] = uint8_t(c >> 8);
      b[size_t(4 + 4 * i)] = uint8_t(c);
    }
    return b;
  });
}

namespace {
[[maybe_unused]] const bool gBodyAtLoad = (TStandardPalette::Body(), true);
}

}  // namespace xlr
