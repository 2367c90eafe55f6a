/*
 * Expands numbered placeholders in message text: Format walks the pattern once, copying text,
 * folding brace runs and, for each valid "{n}" or "{n:fmt}", appending args[n] as FormatArg
 * renders it by type. Anything that does not parse as a placeholder is copied as text, not
 * rejected. The four public entry points differ only in their argument container and in whether
 * floating-point values use invariant or current settings.
 */
#include "xlr/core/StringFormat.h"

#include <string>
#include <type_traits>
#include <variant>

#include "xlr/core/Convert.h"
#include "xlr/core/FormatSettings.h"

namespace xlr {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Integers go to FormatInt, doubles to FormatFloatCulture, bools become TRUE or FALSE whatever fmt
// says, and any other alternative is returned unchanged, ignoring fmt.
std::u16string FormatArg(const TMessageValue& v, std::u16string_view fmt, bool invariant) {
  return std::visit(
      [&](const auto& x) -> std::u16string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int64_t>) return FormatInt(fmt, x);
        else if constexpr (std::is_same_v<T, double>) return FormatFloatCulture(fmt, invariant, x);
        else if constexpr (std::is_same_v<T, bool>) return x ? u"TRUE" : u"FALSE";
        else return x;
      },
      v);
}

std::u16string Format(std::u16string_view f, std::span<const TMessageValue> args, bool invariant) {
  std::u16string out;
  out.reserve(f.size() + 16);
  const size_t len = f.size();
  const int64_t lastIndex = static_cast<int64_t>(args.size()) - 1;
  size_t i = 0;  // 0-based here; "last character" is index len - 1
  while (i < len) {
    const char16_t c = f[i];
    if (c != u'{' && c != u'}') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == u'}') {
      // "}}": the first writes nothing, the second is handled as a single "}".
      if (!(i + 1 < len && f[i + 1] == u'}')) out.push_back(u'}');
      ++i;
      continue;
    }
    // c == '{'
    if (i + 1 < len && f[i + 1] == u'{' && i + 1 != len - 1) {
      out.push_back(u'{');
      i += 2;
      continue;
    }
    size_t j = i + 1;
    int64_t n = 0;
    bool anyDigit = false, tooBig = false;
    while (j < len - 1 && IsDigit(f[j])) {  // the last character is never read as a digit
      if (n > 100) {
        tooBig = true;
        break;
      }
      n = n * 10 + (f[j] - u'0');
      anyDigit = true;
      ++j;
    }
    // With no arguments lastIndex is -1, so every placeholder is copied as text; with three
    // arguments, "{5}" stays "{5}".
    if (tooBig || !anyDigit || n > lastIndex) {
      out.push_back(u'{');
      ++i;
      continue;
    }
    std::u16string_view fmt;
    if (j < len && f[j] == u':') {
      const size_t close = f.find(u'}', j + 1);
      if (close == std::u16string_view::npos) {
        // A format part that never closes: copy the rest as text.
        out.push_back(u'{');
        ++i;
        continue;
      }
      fmt = f.substr(j + 1, close - j - 1);
      j = close;
    }
    // For "{0a}" the brace is dropped and "0a}" is copied.
    if (j >= len || f[j] != u'}') {
      ++i;  // the "{" is dropped; what follows is copied
      continue;
    }
    out += FormatArg(args[static_cast<size_t>(n)], fmt, invariant);
    i = j + 1;
  }
  return out;
}

}  // namespace

std::u16string FormatInt(std::u16string_view fmt, int64_t value) {
  if (!fmt.empty() && (fmt[0] == u'X' || fmt[0] == u'x')) {
    int64_t width = 0;
    bool ok = fmt.size() > 1;
    for (size_t k = 1; k < fmt.size() && ok; ++k) {
      if (!IsDigit(fmt[k]) || width > 1000) ok = false;
      else width = width * 10 + (fmt[k] - u'0');
    }
    // A bare "X", or a width with any non-digit, falls back to 1, and the do-while below still
    // writes "0" for zero.
    if (!ok) width = 1;
    const char* digits = fmt[0] == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Negative values come out in two's complement: -1 with "X" gives sixteen F digits, while 255
    // with "X4" gives "00FF".
    uint64_t u = static_cast<uint64_t>(value);
    std::u16string s;
    do {
      s.insert(s.begin(), static_cast<char16_t>(digits[u & 15]));
      u >>= 4;
    } while (u);
    while (static_cast<int64_t>(s.size()) < width) s.insert(s.begin(), u'0');
    return s;
  }
  return Convert::ToString(value);
}

std::u16string FormatFloatCulture(std::u16string_view fmt, bool invariant, double value) {
  return FormatFloat(fmt, value, TXlrFormatSettings::CurrentOrInvariant(!invariant)->Format());
}

std::u16string StringFormat(std::u16string_view format, std::span<const TMessageValue> args) {
  return Format(format, args, false);
}
std::u16string StringFormat(std::u16string_view format, TMessageValues args) {
  return Format(format, std::span<const TMessageValue>(args.begin(), args.size()), false);
}
std::u16string StringFormatInvariant(std::u16string_view format, std::span<const TMessageValue> args) {
  return Format(format, args, true);
}
std::u16string StringFormatInvariant(std::u16string_view format, TMessageValues args) {
  return Format(format, std::span<const TMessageValue>(args.begin(), args.size()), true);
}

}  // namespace xlr
