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
  if (!std::isfinite(x) || std::fabs(x) > 1e300) return false;
  if (x == 0) x = 0;  // negative zero
  for (int m : {1, 100}) {
    double y = x * m;
    if (!std::isfinite(y)) return false;
    // A decimal of two places is seldom exactly a whole number of hundredths as a double
    // (616.9 * 100 gives 61689.99999999999): the nearest whole number is the candidate,
    // kept only when it decodes to x.
    if (m == 100 && std::fabs(y) < 0x1p51) y = (y + (y < 0 ? -0x1p52 : 0x1p52)) - (y < 0 ? -0x1p52 : 0x1p52);
    const uint32_t scaled = m == 100 ? 1u : 0u;
    uint64_t bits;
    std::memcpy(&bits, &y, 8);
    // Only a candidate that decodes to x itself is an encoding: scaling by 100
    // can round, and such a value must stay a full double.
    if ((bits & 0xFFFFFFFFu) == 0 && ((bits >> 32) & 3) == 0) {
      uint32_t c = static_cast<uint32_t>(bits >> 32) + scaled;
      if (DecodeRK(c) == x) {
        rk = c;
        return true;
      }
    }
    // A whole number in the 30-bit range (in range, truncation gives y back exactly then).
    if (y >= -536870912.0 && y <= 536870911.0 && y == static_cast<double>(static_cast<int32_t>(y))) {
      uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(y) * 4) + 2 + scaled;
      if (DecodeRK(c) == x) {
        rk = c;
        return true;
      }
    }
  }
  return false;
}

}  // namespace xlr
