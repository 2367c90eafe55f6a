#include "xlr/ooxml/XlsxValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "xlr/core/Convert.h"
#include "xlr/core/FormatSettings.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrConvert.h"

namespace xlr {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view TrimView(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

[[noreturn]] void ThrowNotFloat(std::u16string_view text) { ThrowNotValid(text, u"floating point"); }

[[noreturn]] void ThrowNotInteger(std::u16string_view text) { ThrowNotValid(text, u"integer"); }

// Plain decimal integers; false for anything else (left to the general conversion).
template <typename T>
bool TryFastInteger(std::u16string_view text, T& value) {
  // Short unsigned decimals, the common case, without any copying.
  if (!text.empty() && text.size() <= 9) {
    T v = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c < u'0' || c > u'9') break;
      v = static_cast<T>(v * 10 + (c - u'0'));
    }
    if (i == text.size()) {
      value = v;
      return true;
    }
  }
  text = TrimView(text);
  if (text.empty() || text.size() > 24) return false;
  char buf[24];
  size_t n = 0;
  size_t i = 0;
  if (text[0] == u'+') i = 1;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!((c >= u'0' && c <= u'9') || (c == u'-' && n == 0))) return false;
    buf[n++] = static_cast<char>(c);
  }
  const auto r = std::from_chars(buf, buf + n, value);
  return r.ec == std::errc() && r.ptr == buf + n;
}

}  // namespace

std::u16string Trim(std::u16string_view text) { return std::u16string(TrimView(text)); }

// Plain decimals ("-1234.56") of at most 2^53 in their digits: the digits and a power of
// ten are both exact, so one division gives the correctly rounded value. Anything else
// (exponents, blanks, long mantissas) is left to the general parser.
static bool TryParsePlainDecimal(std::u16string_view text, double& value) {
  static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  const bool negative = p < end && *p == u'-';
  if (negative) ++p;
  // At most 18 digits are read: more could overflow, and the text is refused then anyway.
  const char16_t* const stop = end - p > 19 ? p + 19 : end;
  uint64_t mantissa = 0;
  const char16_t* const whole = p;
  for (; p < stop && static_cast<uint32_t>(*p - u'0') <= 9; ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - u'0');
  ptrdiff_t digits = p - whole;
  ptrdiff_t fraction = 0;
  if (p < end && *p == u'.') {
    const char16_t* const first = ++p;
    const char16_t* const fractionStop = end - p > 19 ? p + 19 : end;
    for (; p < fractionStop && static_cast<uint32_t>(*p - u'0') <= 9; ++p)
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - u'0');
    fraction = p - first;
    digits += fraction;
  }
  if (p != end || digits == 0 || digits > 18 || mantissa > (uint64_t(1) << 53) || fraction > 22) return false;
  double v = static_cast<double>(mantissa);
  if (fraction > 0) v /= Pow10[fraction];
  value = negative ? -v : v;
  return true;
}

bool TryParseInvariantDouble(std::u16string_view text, double& value) {
  if (TryParsePlainDecimal(text, value)) return true;
  text = TrimView(text);
  const size_t n = text.size();
  if (n == 0) return false;
  // A decimal may be spelled out with any number of digits ("1" and 400 zeros is past the
  // range just as "1e400" is): the short ones, nearly all, are copied without allocating.
  char shortText[64];
  std::string longText;
  char* buf = shortText;
  if (n > sizeof shortText) {
    longText.resize(n);
    buf = longText.data();
  }
  size_t start = 0;
  if (text[0] == u'+') start = 1;
  size_t len = 0;
  for (size_t i = start; i < n; ++i) {
    const char16_t c = text[i];
    // Digits, sign, point and exponent only: this keeps out "inf", "nan" and hex forms.
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return false;
    buf[len++] = static_cast<char>(c);
  }
  if (len == 0) return false;
  double v = 0;
  const auto r = std::from_chars(buf, buf + len, v, std::chars_format::general);
  if (r.ptr != buf + len) return false;
  if (r.ec == std::errc::result_out_of_range) {
    v = ClampPastDoubleRange(buf, buf + len);
  } else if (r.ec != std::errc() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

double XlsxDouble(std::u16string_view text) {
  double value = 0;
  if (TryParseInvariantDouble(text, value)) return value;
  // Thousands separators and other spellings the invariant conversion allows.
  if (TryStrToFloatEx(text, value, TXlrFormatSettings::Invariant()) && std::isfinite(value)) {
    // Only plain numeric characters may get here; words such as "inf" are refused.
    for (char16_t c : text)
      if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u'e' ||
            c == u'E' || IsSpace(c)))
        ThrowNotFloat(text);
    return value;
  }
  ThrowNotFloat(text);
}

int32_t XlsxInt32(std::u16string_view text) {
  int32_t value = 0;
  if (TryFastInteger(text, value)) return value;
  return Convert::ToInt32(TrimView(text));
}

int64_t XlsxInt64(std::u16string_view text) {
  int64_t value = 0;
  if (TryFastInteger(text, value)) return value;
  return Convert::ToInt64(TrimView(text));
}

uint32_t XlsxHex(std::u16string_view text) {
  const std::u16string_view t = TrimView(text);
  if (t.empty() || t.size() > 8) ThrowNotInteger(text);
  uint32_t value = 0;
  for (char16_t c : t) {
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      ThrowNotInteger(text);
    value = value * 16 + d;
  }
  return value;
}

bool XlsxBoolean(std::u16string_view text) { return XlrConvert::ToXlsxBoolean(text); }

}  // namespace xlr
