/*
 * Hashes borders so that equal borders get equal hashes. A None border hashes to its style alone,
 * because None borders are equal whatever their colour. Other borders mix their style with a
 * colour hash that treats automatic colours alike. The whole set mixes DiagonalStyle with all five
 * borders.
 */
#include "xlr/model/XlrBorders.h"

#include "xlr/core/ValueHash.h"

namespace xlr {

int32_t TXlrOneBorder::GetHashCode() const {
  if (FStyle == TXlrBorderStyle::None) return int32_t(FStyle);
  return valuehash::Finish(valuehash::Mix(uint32_t(FStyle), uint32_t(FColor.GetHashCodeAutomaticIsSame())));
}

TXlrBorders TXlrBorders::Create() {
  TXlrBorders b;
  // FHasVal is set so the result is not IsNull.
  b.FHasVal = true;
  b.SetAllBorders(TXlrBorderStyle::None, TExcelColor::Automatic());
  return b;
}

void TXlrBorders::SetAllBorders(TXlrBorderStyle style, TExcelColor color) {
  Left = Right = Top = Bottom = TXlrOneBorder(style, color);
}

int32_t TXlrBorders::GetHashCode() const {
  uint32_t h = uint32_t(DiagonalStyle);
  for (const TXlrOneBorder* b : {&Left, &Right, &Top, &Bottom, &Diagonal}) h = valuehash::Mix(h, uint32_t(b->GetHashCode()));
  return valuehash::Finish(h);
}

}  // namespace xlr
