// Short names over HashCoder for the GetHashCode of value types (colours,
// fonts, formats). Values stay inside the running program; only equal values
// must hash alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "xlr/core/XlrHash.h"

namespace xlr::valuehash {

inline uint32_t Mix(uint32_t h, uint32_t v) { return uint32_t(HashCoder::GetHash(int32_t(h), int32_t(v))); }
inline int32_t Finish(uint32_t h) { return int32_t(h); }
inline uint32_t Double(double d) { return uint32_t(HashCoder::Hash(d == 0 ? 0.0 : d)); }  // -0 hashes as 0
inline uint32_t Text(std::u16string_view s) { return uint32_t(HashCoder::Hash(s)); }

}  // namespace xlr::valuehash
