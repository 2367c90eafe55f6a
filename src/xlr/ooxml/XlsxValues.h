// Text-to-value conversions of package parts: invariant, locale-independent and exact.
// Numbers take a fast path through std::from_chars; only unusual spellings fall back
// to the general invariant conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xlr {

std::u16string Trim(std::u16string_view text);

// A finite number written the invariant way ("1.5", "-2E+3", " 7 "); inf and nan are no
// numbers. A decimal past the largest double reads as the largest finite one with its
// sign, one too small for the smallest as 0. No throw.
bool TryParseInvariantDouble(std::u16string_view text, double& value);

// The same, raising the conversion error for text that is no number.
double XlsxDouble(std::u16string_view text);
int32_t XlsxInt32(std::u16string_view text);
int64_t XlsxInt64(std::u16string_view text);
// Hexadecimal digits (an ARGB value as written); other text raises the conversion error.
uint32_t XlsxHex(std::u16string_view text);
// Exactly "true", "1", "on" / "false", "0", "off"; anything else raises XlrErr 1.
bool XlsxBoolean(std::u16string_view text);

}  // namespace xlr
