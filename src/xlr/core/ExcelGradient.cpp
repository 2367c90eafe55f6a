/*
 * Range checks, orders, compares and hashes gradient stops and the two gradient kinds. Positions
 * and rectangle sides share one check that throws outside 0..1. The base Equals and GetHashCode
 * cover the type and the stops in order, and each subclass chains to them and adds its own fields.
 */
#include "xlr/core/ExcelGradient.h"

#include <cmath>
#include <typeinfo>

#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {
// The negated test also rejects NaN, which fails both comparisons.
double checkedUnit(double v, const char16_t* name) {
  if (!(v >= 0 && v <= 1))
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidValue, {std::u16string(name), v, int64_t(0), int64_t(1)});
  return v;
}
}  // namespace

void TGradientStop::Set_Position(double v) { FPosition = checkedUnit(v, u"Position"); }

// Stops at equal positions are ordered by TExcelColor::CompareTo.
int32_t TGradientStop::CompareTo(const TGradientStop& o) const {
  if (FPosition < o.FPosition) return -1;
  if (FPosition > o.FPosition) return 1;
  return FColor.CompareTo(o.FColor);
}

int32_t TGradientStop::GetHashCode() const {
  return valuehash::Finish(valuehash::Mix(valuehash::Double(FPosition), uint32_t(FColor.GetHashCode())));
}

bool TExcelGradient::Equals(const TExcelGradient& o) const {
  // Comparing dynamic types keeps gradients of different classes unequal and lets subclass Equals
  // cast o once this passes. Stops compare in order, so the same stops reordered are unequal.
  if (typeid(*this) != typeid(o) || FGradientType != o.FGradientType) return false;
  return FStops == o.FStops;
}

int32_t TExcelGradient::GetHashCode() const {
  uint32_t h = uint32_t(FGradientType);
  for (const auto& s : FStops) h = valuehash::Mix(h, uint32_t(s.GetHashCode()));
  return valuehash::Finish(h);
}

bool TExcelLinearGradient::Equals(const TExcelGradient& o) const {
  return TExcelGradient::Equals(o) && FRotationAngle == static_cast<const TExcelLinearGradient&>(o).FRotationAngle;
}

int32_t TExcelLinearGradient::GetHashCode() const {
  return valuehash::Finish(valuehash::Mix(uint32_t(TExcelGradient::GetHashCode()), valuehash::Double(FRotationAngle)));
}

// The base copies the stops unchecked; the sides go through their setters, so the first of Top,
// Left, Bottom, Right outside 0..1 throws.
TExcelRectangularGradient::TExcelRectangularGradient(std::span<const TGradientStop> stops, double top, double left,
                                                     double bottom, double right)
    : TExcelGradient(TGradientType::Rectangular, stops) {
  Set_Top(top);
  Set_Left(left);
  Set_Bottom(bottom);
  Set_Right(right);
}

void TExcelRectangularGradient::Set_Top(double v) { FTop = checkedUnit(v, u"Top"); }
void TExcelRectangularGradient::Set_Left(double v) { FLeft = checkedUnit(v, u"Left"); }
void TExcelRectangularGradient::Set_Bottom(double v) { FBottom = checkedUnit(v, u"Bottom"); }
void TExcelRectangularGradient::Set_Right(double v) { FRight = checkedUnit(v, u"Right"); }

bool TExcelRectangularGradient::Equals(const TExcelGradient& o) const {
  if (!TExcelGradient::Equals(o)) return false;
  const auto& r = static_cast<const TExcelRectangularGradient&>(o);
  return FTop == r.FTop && FLeft == r.FLeft && FBottom == r.FBottom && FRight == r.FRight;
}

int32_t TExcelRectangularGradient::GetHashCode() const {
  uint32_t h = uint32_t(TExcelGradient::GetHashCode());
  h = valuehash::Mix(h, valuehash::Double(FTop));
  h = valuehash::Mix(h, valuehash::Double(FLeft));
  h = valuehash::Mix(h, valuehash::Double(FBottom));
  h = valuehash::Mix(h, valuehash::Double(FRight));
  return valuehash::Finish(h);
}

}  // namespace xlr
