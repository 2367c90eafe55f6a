/*
 * Builds the default and null fonts and hashes a font over every field that operator== compares.
 */
#include "xlr/model/XlrFont.h"

#include "xlr/core/ValueHash.h"

namespace xlr {

TXlrFont::TXlrFont()
    : FName(u"Arial"), FSize20(200), FColor(TExcelColor::FromAutomatic(TAutomaticColor::Font)) {}

TXlrFont TXlrFont::Null() {
  TXlrFont f;
  f.FName.clear();
  // IsNull looks only at the empty name; the size and colour set here do not affect it.
  f.FSize20 = -1;
  f.FColor = TExcelColor::Automatic();
  return f;
}

int32_t TXlrFont::GetHashCode() const {
  uint32_t h = valuehash::Text(FName);
  h = valuehash::Mix(h, uint32_t(FSize20));
  h = valuehash::Mix(h, uint32_t(FColor.GetHashCode()));
  h = valuehash::Mix(h, FStyle.Bits());
  h = valuehash::Mix(h, uint32_t(FUnderline));
  // Family and charset are packed into one value before mixing.
  h = valuehash::Mix(h, (uint32_t(FFamily) << 8) | FCharSet);
  h = valuehash::Mix(h, uint32_t(FScheme));
  return valuehash::Finish(h);
}

}  // namespace xlr
