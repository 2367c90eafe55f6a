/*
 * Builds the preset format values: the all-empty default, the standard format of a new workbook,
 * the null format, and a copy whose fill is cloned apart from the member-wise copy.
 */
#include "xlr/model/XlrFormat.h"

namespace xlr {

TXlrFormat::TXlrFormat()
    : FHasValue(true),
      Font(std::u16string(), 0, TExcelColor(), TXlrFontStyles(), TXlrUnderline::None, 0, 0, TFontScheme::None),
      LinkedStyle(TLinkedStyle::Create()) {}

TXlrFormat TXlrFormat::CreateStandard2007() {
  TXlrFormat f;
  f.Font = TXlrFont();
  f.Font.FName = u"Calibri";
  // Font size is kept in twentieths of a point: 220 / 20 = 11 points.
  f.Font.FSize20 = 220;
  f.Font.FColor = TExcelColor::FromTheme(TThemeColor::Foreground1);
  f.Font.FFamily = 2;
  f.Font.FScheme = TFontScheme::Minor;
  f.FillPattern.Pattern = TXlrPatternStyle::None;
  f.Borders = TXlrBorders::Create();
  f.HAlignment = THXlrAlignment::general;
  f.VAlignment = TVXlrAlignment::bottom;
  f.Locked = true;
  return f;
}

TXlrFormat TXlrFormat::Null() {
  TXlrFormat f;
  f.Font = TXlrFont::Null();
  // Only this flag marks the null format; every other field keeps the default constructor's value.
  f.FHasValue = false;
  return f;
}

TXlrFormat TXlrFormat::Clone() const {
  TXlrFormat f = *this;
  f.FillPattern = FillPattern.Clone();
  return f;
}

}  // namespace xlr
