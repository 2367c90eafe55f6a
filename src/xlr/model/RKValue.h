// The RK number form of binary cells: a 30-bit integer or the top 30 bits of a
// double, optionally divided by 100. Cell slots keep RK numbers inline.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace xlr {

// The number an RK value stands for.
inline double DecodeRK(uint32_t rk) {
  double d;
  if (rk & 2) {
    d = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, 8);
  }
  if (rk & 1) d /= 100;
  return d;
}

// Encodes x as RK when the encoding gives back exactly x; false otherwise
// (the value is then kept as a NUMBER record).
inline bool EncodeRK(double x, uint32_t& rk) {
  if (!(std::fabs(x) <= 1e300)) return false;  // infinities and NaN too
  if (x == 0) x = 0;  // negative zero
  // The forms of y (x, or x times 100 when scaled): the top 30 bits of its double, or a
  // whole number in the 30-bit range. Unscaled, either gives x back exactly; scaled, only a
  // candidate that decodes to x itself is an encoding.
  const auto encode = [&](double y, uint32_t scaled) {
    uint64_t bits;
    std::memcpy(&bits, &y, 8);
    if ((bits & 0x3FFFFFFFFull) == 0) {
      const uint32_t c = static_cast<uint32_t>(bits >> 32) + scaled;
      if (scaled == 0 || DecodeRK(c) == x) {
        rk = c;
        return true;
      }
    }
    if (y >= -536870912.0 && y < 536870912.0) {
      const int32_t n = static_cast<int32_t>(y);
      const uint32_t c = static_cast<uint32_t>(n) * 4 + 2 + scaled;
      if (n == y && (scaled == 0 || DecodeRK(c) == x)) {
        rk = c;
        return true;
      }
    }
    return false;
  };
  if (encode(x, 0)) return true;
  // A decimal of two places is seldom exactly a whole number of hundredths as a double
  // (0.07 * 100 gives 7.000000000000001): the nearest whole number is the candidate.
  double y = x * 100;
  if (std::fabs(y) < 0x1p51) y = (y + (y < 0 ? -0x1p52 : 0x1p52)) - (y < 0 ? -0x1p52 : 0x1p52);
  return encode(y, 1);
}

}  // namespace xlr
