// Record bodies of the BIFF2-7 versions, for streams built with TBiffBuilder:
//   TBiffBuilder b; b.Rec(0x0009, Bof2(0x10)).Rec(0x0004, Biff2Label(0, 0, 0, "x")).Eof();
#pragma once

#include <string>

#include "BiffBuilder.h"

namespace xlr::test {

// 8-bit text with a one- or two-byte length in front.
inline TBytes Str8(const std::string& s, int lenBytes = 1) {
  TBytes b = lenBytes == 1 ? TBytes{static_cast<uint8_t>(s.size())} : Le16(static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// BIFF2-4 worksheet BOF body (version word, type).
inline TBytes OldBof(uint16_t type = 0x10, uint16_t version = 0) { return Le16(version) + Le16(type); }

// BIFF2 cell head: row, column and the three attribute bytes (XF in the low 6 bits).
inline TBytes Cell2(uint16_t row, uint16_t col, uint8_t xf = 0) { return Le16(row) + Le16(col) + TBytes{xf, 0, 0}; }

// BIFF2 XF: font, format (low 6 bits; bit 6 locked), alignment and border byte.
inline TBytes Xf2(uint8_t font, uint8_t format, uint8_t align = 0) { return {font, 0, format, align}; }

// BIFF3/4 and BIFF5 cell head: row, column, XF.
inline TBytes Cell3(uint16_t row, uint16_t col, uint16_t xf = 0) { return Le16(row) + Le16(col) + Le16(xf); }

}  // namespace xlr::test
