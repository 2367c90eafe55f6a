// Small helpers shared by the reference parser, the colour comparison and the
// password verifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace xlr {

struct XlrUtils {
  // A text not starting with `quote` comes back unchanged. Otherwise the quoted
  // part (a doubled quote reads as one) followed by whatever stands after the
  // closing quote. No closing quote: no result (the text is malformed).
  static std::optional<std::u16string> UnQuote(std::u16string_view text, char16_t quote);

  // Same length and bytes; two empty arrays are equal.
  static bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b);
  // Whether a[offsetA, offsetA + count) equals b[offsetB, offsetB + count);
  // false when either range does not fit in its array.
  static bool CompareMem(std::span<const uint8_t> a, int64_t offsetA, std::span<const uint8_t> b,
                         int64_t count, int64_t offsetB);

  // x rounded to 8 decimals, halves to even: doubles that print alike compare alike.
  static double RoundForCompare(double x);
};

}  // namespace xlr
