// The whole format of a cell or of a named style, as a value.
#pragma once

#include <cstdint>
#include <string>

#include "xlr/model/LinkedStyle.h"
#include "xlr/model/XlrBorders.h"
#include "xlr/model/XlrCellAlignment.h"
#include "xlr/model/XlrFillPattern.h"
#include "xlr/model/XlrFont.h"

namespace xlr {

struct TXlrFormat {
  bool FHasValue = false;  // false only in the null format
  TXlrFillPattern FillPattern;
  bool IsStyle = false;  // describes a named style, not a cell
  TXlrFont Font;
  TXlrBorders Borders;
  std::u16string Format;  // number format; empty = General
  THXlrAlignment HAlignment = THXlrAlignment::general;
  TVXlrAlignment VAlignment = TVXlrAlignment::top;
  bool Locked = false;
  bool Hidden = false;
  bool WrapText = false;
  bool ShrinkToFit = false;
  uint8_t Rotation = 0;  // 0..180 degrees; 255 = stacked letters
  uint8_t Indent = 0;
  bool Lotus123Prefix = false;
  std::u16string ParentStyle;  // empty for a style
  TLinkedStyle LinkedStyle;
  TXlrReadingOrder ReadingOrder = TXlrReadingOrder::Context;

  // Everything zero (empty font, borders without value), then a value with
  // every linked flag set.
  TXlrFormat();
  static TXlrFormat Create() { return TXlrFormat(); }
  // The standard format of a new workbook: Calibri 11, theme text colour.
  static TXlrFormat CreateStandard2007();
  // No value: IsNull, null font.
  static TXlrFormat Null();

  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }
  // A deep copy: the fill gets its own gradient.
  TXlrFormat Clone() const;
  void CloneTo(TXlrFormat& dest) const { dest = Clone(); }
  // ParentStyle, or "Normal" when empty.
  std::u16string Get_NotNullParentStyle() const { return ParentStyle.empty() ? std::u16string(u"Normal") : ParentStyle; }
};

}  // namespace xlr
