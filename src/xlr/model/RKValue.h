// The RK number form of binary cells: a 30-bit integer or the top 30 bits of a
// double, optionally divided by 100. Cell slots keep RK numbers inline.
#pragma once

#include <cstdint>
#include <cstring>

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
bool EncodeRK(double x, uint32_t& rk);

}  // namespace xlr
