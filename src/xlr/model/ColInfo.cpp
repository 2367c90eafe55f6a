/*
 * Compares column runs by width, XF and options, and moves columns without a custom width to a new
 * standard width.
 */
#include "xlr/model/ColInfo.h"

namespace xlr {

bool TColInfo::IsEqual(const TRleItem& other) const {
  auto* o = dynamic_cast<const TColInfo*>(&other);
  return o && o->FWidth == FWidth && o->XF == XF && o->FOptions == FOptions;
}

void TColInfo::ChangeStandardWidth(int32_t newStandardWidth, bool apply) {
  if (FOptions & 2) return;
  if (apply) FWidth = newStandardWidth;
  else FOptions |= 2;
}

}  // namespace xlr
