#include "xlr/model/RowRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/Biff8XFMap.h"

namespace xlr {

TRowRecord::TRowRecord(std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  TSpanReader r(body);
  uint16_t h = r.U16(6);
  Reserved = r.U16(10);
  OptionFlags1 = r.U8(12);
  Set_Height(h == 0x8000 && IsAutoHeight() ? 285 : (h & 0x3FFF));
  uint16_t w = r.U16(14);
  ThickTop = (w & 0x1000) != 0;
  ThickBottom = (w & 0x2000) != 0;
  Phonetic = (w & 0x4000) != 0;
  int32_t xf = w & 0x0FFF;
  if (xfMap) FXF = IsFormatted() ? xfMap->GetCellXF2007(xf) : 0;
  else FXF = xf;
}

TRowRecord::TRowRecord(int32_t xf, bool thickTop, bool thickBottom, bool phonetic, int32_t outlineLevel, bool collapsed,
                       bool hidden, bool customHeight, int32_t height, bool formatted)
    : ThickTop(thickTop), ThickBottom(thickBottom), Phonetic(phonetic) {
  FXF = (xf >= 0 && xf <= 65535 && formatted) ? xf : 0;
  Set_Height(height);
  OptionFlags1 = static_cast<uint8_t>((collapsed ? 0x10 : 0) | (hidden ? 0x20 : 0) | (customHeight ? 0x40 : 0) |
                                      (formatted ? 0x80 : 0) | (outlineLevel & 7));
}

TRowRecord::TRowRecord(int32_t height, bool automatic) {
  Set_Height(height);
  OptionFlags1 = automatic ? 0 : 0x40;
}

bool TRowRecord::IsModified(int32_t defaultHeight, bool defaultHidden) const {
  if (OptionFlags1 & ~0x20) return true;
  if (IsHidden() != defaultHidden) return true;
  return FHeight != defaultHeight;
}

}  // namespace xlr
