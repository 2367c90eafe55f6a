// Rounding helpers of the reader.
#pragma once

#include <cmath>

namespace xlr {

struct XlrMath {
  // Halves to even.
  static double Round(double x) { return std::nearbyint(x); }
  // Rounds to digits decimals (-20..20), halves to even on the scaled value.
  static double Round(double x, int digits);
  static double Truncate(double x) { return std::trunc(x); }
  // y times the fractional part of x / y, which is x - y * trunc(x / y): computed exactly
  // with fmod, so Modulus(390, 360) is 30 and not 29.999999999999996.
  static double Modulus(double x, double y) { return std::fmod(x, y); }
  static double Floor(double x) { return std::floor(x); }
  static double Ceiling(double x) { return std::ceil(x); }
  static double Exp(double x) { return std::exp(x); }
};

}  // namespace xlr
