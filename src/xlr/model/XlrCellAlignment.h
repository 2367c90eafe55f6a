// Alignment kinds, and the alignment and protection blocks of an XF record.
#pragma once

#include <cstdint>

namespace xlr {

// The BIFF horizontal-alignment codes.
enum class THXlrAlignment : int32_t {
  general = 0,
  left = 1,
  center = 2,
  right = 3,
  fill = 4,
  justify = 5,
  center_across_selection = 6,
  distributed = 7,
};

enum class TVXlrAlignment : int32_t { top = 0, center = 1, bottom = 2, justify = 3, distributed = 4 };

enum class TXlrReadingOrder : int32_t { Context = 0, LeftToRight = 1, RightToLeft = 2 };

struct TXlrCellAlignment {
  THXlrAlignment HAlignment = THXlrAlignment::general;
  TVXlrAlignment VAlignment = TVXlrAlignment::top;
  uint8_t Rotation = 0;  // 0..180 degrees; 255 = stacked letters
  bool WrapText = false;
  uint8_t Indent = 0;
  bool JustLast = false;  // justify the last line of distributed text
  bool ShrinkToFit = false;
  uint8_t IReadOrder = 0;  // a TXlrReadingOrder value
  int32_t RelativeIndent = 0;

  static TXlrCellAlignment Create() { return TXlrCellAlignment(); }
  bool operator==(const TXlrCellAlignment&) const = default;
};

struct TXlrProtection {
  bool Locked = false;
  bool Hidden = false;

  static TXlrProtection Create() { return TXlrProtection(); }
  bool operator==(const TXlrProtection&) const = default;
};

}  // namespace xlr
