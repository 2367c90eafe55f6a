/*
 * Implements quote stripping, byte-range comparison with bounds checks, and rounding of doubles so
 * that they can be tested for equality. Each function stands alone and keeps no state.
 */
#include "xlr/core/XlrUtils.h"

#include <cmath>
#include <cstring>

namespace xlr {

std::optional<std::u16string> XlrUtils::UnQuote(std::u16string_view text, char16_t quote) {
  // Example with quote ': 'a''b'!x gives a'b!x, because the doubled quote becomes one and the text
  // after the closing quote is appended as is.
  if (text.empty() || text[0] != quote) return std::u16string(text);
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      result += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == quote) {
      result += quote;
      ++i;
      continue;
    }
    result.append(text.substr(i + 1));
    return result;
  }
  return std::nullopt;  // never closed
}

bool XlrUtils::CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  return a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool XlrUtils::CompareMem(std::span<const uint8_t> a, int64_t offsetA, std::span<const uint8_t> b, int64_t count,
                          int64_t offsetB) {
  if (offsetA < 0 || offsetB < 0 || count < 0) return false;
  // The bounds are tested as count > size - offset, so offset + count is never computed and cannot
  // overflow.
  if (offsetA > int64_t(a.size()) || count > int64_t(a.size()) - offsetA) return false;
  if (offsetB > int64_t(b.size()) || count > int64_t(b.size()) - offsetB) return false;
  return count == 0 || std::memcmp(a.data() + offsetA, b.data() + offsetB, size_t(count)) == 0;
}

double XlrUtils::RoundForCompare(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 1e15) return x;
  // Example: 0.1 + 0.2 = 0.30000000000000004, times 1e8 is 30000000.000000004, which rounds to
  // 30000000, and dividing by 1e8 gives 0.3.
  return std::nearbyint(x * 1e8) / 1e8;  // default rounding mode: halves to even
}

}  // namespace xlr
