/*
 * Rounds x to a number of decimals by scaling with 10^digits, rounding to an integer and scaling
 * back. If the scaled value is not finite, x is returned unchanged.
 */
#include "xlr/core/XlrMath.h"

namespace xlr {

double XlrMath::Round(double x, int digits) {
  if (digits < -20) digits = -20;
  if (digits > 20) digits = 20;
  const double p = std::pow(10.0, digits);
  const double scaled = x * p;
  if (!std::isfinite(scaled)) return x;
  return std::nearbyint(scaled) / p;
}

}  // namespace xlr
