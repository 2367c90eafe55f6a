// Hash mixing for the GetHashCode of value types (colours, fonts, formats).
// Values stay inside the running program; only equal values must hash alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace xlr::valuehash {

inline constexpr uint32_t Mix(uint32_t h, uint32_t v) {
  v *= 0xCC9E2D51u;
  v = (v << 15) | (v >> 17);
  v *= 0x1B873593u;
  h ^= v;
  h = (h << 13) | (h >> 19);
  return h * 5 + 0xE6546B64u;
}
inline constexpr int32_t Finish(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return static_cast<int32_t>(h);
}
inline uint32_t Double(double d) {
  if (d == 0) d = 0;  // -0 and 0 are equal
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return static_cast<uint32_t>(b) ^ static_cast<uint32_t>(b >> 32);
}
inline uint32_t Text(std::u16string_view s) {
  uint32_t h = 0x811C9DC5u;
  for (char16_t c : s) h = (h ^ c) * 0x01000193u;
  return h;
}

}  // namespace xlr::valuehash
