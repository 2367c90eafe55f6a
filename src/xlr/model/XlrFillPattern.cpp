/*
 * Fills compare equal under these rules, and the hash covers only what each rule compares. None
 * equals only None, whatever the colours. Gradient fills compare their gradients, Solid fills
 * compare their foreground colour, and other patterns compare both colours. Copying a fill shares
 * the gradient; Clone gives the copy a gradient of its own.
 */
#include "xlr/model/XlrFillPattern.h"

#include "xlr/core/ValueHash.h"

namespace xlr {

TXlrFillPattern TXlrFillPattern::Create() {
  TXlrFillPattern p;
  p.Pattern = TXlrPatternStyle::None;
  p.FgColor = TExcelColor::Automatic();
  p.BgColor = TExcelColor::Automatic();
  return p;
}

void TXlrFillPattern::Set_Gradient(const TExcelGradient* g) {
  if (!g) {
    FGradient.reset();
    return;
  }
  // The stored gradient is a clone, so the caller keeps ownership of g.
  FGradient = std::shared_ptr<const TExcelGradient>(g->Clone());
  Pattern = TXlrPatternStyle::Gradient;
}

TXlrFillPattern TXlrFillPattern::Clone() const {
  TXlrFillPattern p = *this;
  if (FGradient) p.FGradient = std::shared_ptr<const TExcelGradient>(FGradient->Clone());
  return p;
}

bool TXlrFillPattern::operator==(const TXlrFillPattern& o) const {
  if (Pattern == TXlrPatternStyle::None) return o.Pattern == TXlrPatternStyle::None;
  if (Pattern != o.Pattern) return false;
  if (Pattern == TXlrPatternStyle::Gradient) {
    // Two gradient fills that both lack a gradient are equal; a fill with one and a fill without
    // are not.
    if (!FGradient || !o.FGradient) return !FGradient && !o.FGradient;
    return FGradient->Equals(*o.FGradient);
  }
  if (!(FgColor == o.FgColor)) return false;
  if (Pattern == TXlrPatternStyle::Solid) return true;
  return BgColor == o.BgColor;
}

int32_t TXlrFillPattern::GetHashCode() const {
  uint32_t h = uint32_t(Pattern);
  switch (Pattern) {
    case TXlrPatternStyle::None: return int32_t(h);
    case TXlrPatternStyle::Gradient:
      return valuehash::Finish(valuehash::Mix(h, FGradient ? uint32_t(FGradient->GetHashCode()) : 0u));
    case TXlrPatternStyle::Solid: return valuehash::Finish(valuehash::Mix(h, uint32_t(FgColor.GetHashCode())));
    default:
      h = valuehash::Mix(h, uint32_t(FgColor.GetHashCode()));
      return valuehash::Finish(valuehash::Mix(h, uint32_t(BgColor.GetHashCode())));
  }
}

}  // namespace xlr
