// The RK number form of binary cells: a 30-bit integer or the top 30 bits of a
// double, optionally divided by 100. Cell slots keep RK numbers inline.
#pragma once

#include <cstdint>

namespace xlr {

// The number an RK value stands for.
double DecodeRK(uint32_t rk);

// Encodes x as RK when the encoding gives back exactly x; false otherwise
// (the value is then kept as a NUMBER record).
bool EncodeRK(double x, uint32_t& rk);

}  // namespace xlr
