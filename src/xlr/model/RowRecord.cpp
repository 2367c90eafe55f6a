/*
 * Builds ROW records from a BIFF8 body, from package row values, or as a default row. Every path
 * sets the height through Set_Height, which clamps it to 0..MaxRowHeight. Option bits are kept in
 * OptionFlags1 and the XF in FXF, which is kept only for formatted rows when values are converted.
 */
#include "xlr/model/RowRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/Biff8XFMap.h"

namespace xlr {

TRowRecord::TRowRecord(std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  TSpanReader r(body);
  uint16_t h = r.U16(6);
  Reserved = r.U16(10);
  OptionFlags1 = r.U8(12);
  // A raw height of 0x8000 on an automatic-height row becomes 285. Otherwise the top two bits are
  // dropped and Set_Height clamps the rest, so 0x3FFF reads as 8190.
  Set_Height(h == 0x8000 && IsAutoHeight() ? 285 : (h & 0x3FFF));
  uint16_t w = r.U16(14);
  ThickTop = (w & 0x1000) != 0;
  ThickBottom = (w & 0x2000) != 0;
  Phonetic = (w & 0x4000) != 0;
  // The low 12 bits of the word at offset 14 are the XF; the next three bits are the border and
  // phonetic flags.
  int32_t xf = w & 0x0FFF;
  // With a map, an unformatted row gets XF 0 and a formatted one gets its mapped cell XF.
  if (xfMap) FXF = IsFormatted() ? xfMap->GetCellXF2007(xf) : 0;
  else FXF = xf;
}

TRowRecord::TRowRecord(const TRowValues& v) : ThickTop(v.ThickTop), ThickBottom(v.ThickBottom), Phonetic(v.Phonetic) {
  // An XF outside 0..65535, or one on an unformatted row, is stored as 0.
  FXF = (v.XF >= 0 && v.XF <= 65535 && v.Formatted) ? v.XF : 0;
  Set_Height(v.Height);
  OptionFlags1 = static_cast<uint8_t>((v.Collapsed ? 0x10 : 0) | (v.Hidden ? 0x20 : 0) | (v.CustomHeight ? 0x40 : 0) |
                                      (v.Formatted ? 0x80 : 0) | (v.OutlineLevel & 7));
}

TRowRecord::TRowRecord(int32_t height, bool automatic) {
  Set_Height(height);
  OptionFlags1 = automatic ? 0 : 0x40;
}

bool TRowRecord::IsModified(int32_t defaultHeight, bool defaultHidden) const {
  // Any option bit other than hidden counts as a change. Hidden is then compared with the default,
  // and then the height, so flags 0x20 with defaultHidden true and a matching height count as
  // unmodified.
  if (OptionFlags1 & ~0x20) return true;
  if (IsHidden() != defaultHidden) return true;
  return FHeight != defaultHeight;
}

}  // namespace xlr
