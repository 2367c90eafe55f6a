/*
 * Converts between numbers and UTF-16 text under a TFormatSettings that supplies the decimal and
 * thousand separators. Formatting runs FormatFloat, then SplitSections, then FormatSection, which
 * reads one pattern section into placeholder counts and literals and takes its digits from printf
 * rounding in FixedDigits or ScientificDigits. FloatToStrGeneral builds the general form from the
 * same scientific digits. Parsing trims blanks, may strip thousand separators with
 * RemoveThousands, rewrites the text as ASCII for std::from_chars in ParseFloatPlain, and clamps
 * out-of-range results with ClampPastDoubleRange. Integers go through TryStrToInt64, and the
 * Convert and XlrMisc wrappers turn failures into EXlrConvertError or EXlrRangeError.
 */
#include "xlr/core/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// Each char becomes the char16_t of the same value; callers pass only digits, signs and exponent
// texts made by snprintf and to_string.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Decimal digits of |value| rounded to a number of decimals: integer digits and fraction digits.
void FixedDigits(double absValue, int decimals, std::string& intPart, std::string& fracPart) {
  // The first call only measures: snprintf with a null buffer returns the length, and the +1 holds
  // the terminator. The length grows with the value, so 1e300 at 2 decimals needs over 300
  // characters.
  std::vector<char> raw(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, absValue)) + 1);
  std::snprintf(raw.data(), raw.size(), "%.*f", decimals, absValue);
  const std::string buf(raw.data());
  const size_t dot = buf.find('.');
  intPart = buf.substr(0, dot);
  // Example: 3.14159 at 2 decimals prints "3.14", giving "3" and "14"; at 0 decimals there is no
  // point and fracPart stays empty.
  fracPart = dot == std::string::npos ? std::string() : buf.substr(dot + 1);
}

// |value| as significant digits d0 d1 ... with value = d0.d1... * 10^exp.
void ScientificDigits(double absValue, int significant, std::string& digits, int& exp) {
  if (significant < 1) significant = 1;
  char buf[64];
  // %.*e with significant-1 decimals yields exactly that many digits, rounding included: 1234.5 at
  // 3 gives "1.23e+03", so digits "123" and exp 3; a carry such as 9.99 at 2 gives "1.0e+01",
  // already in the exponent.
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, absValue);
  std::string s(buf);
  const size_t e = s.find('e');
  exp = std::atoi(s.c_str() + e + 1);
  digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') digits.push_back(s[i]);
}

// Example: "1234567" with ',' gives "1,234,567": a separator follows a digit when the count of
// digits to its right is a positive multiple of three. A zero sep adds none.
std::u16string GroupThousands(const std::string& intDigits, char16_t sep) {
  std::u16string out;
  const size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char16_t>(intDigits[i]));
    const size_t left = n - i - 1;
    if (sep && left > 0 && left % 3 == 0) out.push_back(sep);
  }
  return out;
}

// Splits at semicolons outside quotes; a quote runs to the same quote character, or to the end
// when unclosed. There is always at least one section: an empty pattern gives one empty view,
// "0;;" gives three.
std::vector<std::u16string_view> SplitSections(std::u16string_view p) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  char16_t quote = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const char16_t c = p[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u';') {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(start));
  return out;
}

// Two stages: the loop turns placeholders, point, comma and exponent marker into counts, sending
// every other character, quoted or not, to prefix before the first placeholder or point and to
// suffix after it; then digits are made and shaped to those counts. absValue is the magnitude,
// negative asks for a minus.
std::u16string FormatSection(std::u16string_view sec, double absValue, bool negative, const TFormatSettings& fs) {
  std::u16string prefix, suffix;
  int intZeros = 0, intPlaces = 0, fracPlaces = 0, fracMin = 0;
  bool seenDigit = false, seenDot = false, thousands = false, sci = false, sciPlus = false;
  char16_t sciChar = u'E';
  int expZeros = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    const char16_t c = sec[i];
    std::u16string* lit = seenDigit ? &suffix : &prefix;
    if (c == u'\'' || c == u'"') {
      const size_t end = sec.find(c, i + 1);
      const size_t stop = end == std::u16string_view::npos ? sec.size() : end;
      lit->append(sec.substr(i + 1, stop - i - 1));
      i = stop;
    } else if ((c == u'0' || c == u'#') && !sci) {
      seenDigit = true;
      if (seenDot) {
        ++fracPlaces;
        // fracMin ends as the position of the last '0' among the fraction placeholders, the
        // fraction digits that must stay: "0.0#" gives fracPlaces 2, fracMin 1.
        if (c == u'0') fracMin = fracPlaces;
      } else {
        ++intPlaces;
        if (c == u'0') ++intZeros;
      }
    } else if (c == u'.' && !seenDot && !sci) {
      seenDot = true;
      seenDigit = true;
    } else if (c == u',' && !sci) {
      // A comma after the point is consumed with no effect; any comma before it turns grouping on,
      // wherever it stands.
      if (!seenDot) thousands = true;
    } else if ((c == u'E' || c == u'e') && !sci && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
      sci = true;
      sciChar = c;
      sciPlus = sec[i + 1] == u'+';
      // Only E or e directly followed by a sign starts an exponent, else it is literal; the zeros
      // after the sign set the exponent's minimum width. After it, digits, point and comma become
      // literal suffix text.
      ++i;
      while (i + 1 < sec.size() && sec[i + 1] == u'0') {
        ++expZeros;
        ++i;
      }
    } else {
      lit->push_back(c);
    }
  }
  if (intPlaces == 0 && fracPlaces == 0 && !sci) {
    // No digit placeholder: the literal text only.
    return prefix + suffix;
  }
  std::string intDigits, fracDigits;
  std::u16string expText;
  if (sci) {
    // As many integer digits as the section has integer zeros, at least one, with the exponent
    // lowered to match. Example "00.0E+00" with 12345: three significant digits "123", exp 4
    // lowered to 3, shown "12.3E+03".
    const int intDigitsWanted = intZeros > 1 ? intZeros : 1;
    std::string digits;
    int exp = 0;
    if (absValue == 0) {
      // Zero has no exponent to find: its digits are all zeros and exp stays 0.
      digits.assign(static_cast<size_t>(intDigitsWanted + fracPlaces), '0');
    } else {
      ScientificDigits(absValue, intDigitsWanted + fracPlaces, digits, exp);
      exp -= intDigitsWanted - 1;
    }
    intDigits = digits.substr(0, static_cast<size_t>(intDigitsWanted));
    fracDigits = digits.substr(static_cast<size_t>(intDigitsWanted));
    std::string e = std::to_string(exp < 0 ? -exp : exp);
    while (static_cast<int>(e.size()) < expZeros) e.insert(e.begin(), '0');
    expText.push_back(sciChar);
    if (exp < 0) expText.push_back(u'-');
    else if (sciPlus) expText.push_back(u'+');
    expText += Ascii(e);
  } else {
    FixedDigits(absValue, fracPlaces, intDigits, fracDigits);
  }
  // Trailing fraction zeros go down to fracMin: "0.0#" with 1.5 gets "50" from FixedDigits and
  // shows "1.5".
  while (static_cast<int>(fracDigits.size()) > fracMin && !fracDigits.empty() && fracDigits.back() == '0')
    fracDigits.pop_back();
  // Leading zeros beyond the required ones go.
  size_t firstNonZero = 0;
  while (firstNonZero < intDigits.size() && intDigits[firstNonZero] == '0') ++firstNonZero;
  // The integer part is then padded back to intZeros: 0.5 under "#.##" shows ".5", under "0.##" it
  // shows "0.5".
  intDigits.erase(0, firstNonZero);
  while (static_cast<int>(intDigits.size()) < intZeros) intDigits.insert(intDigits.begin(), '0');
  std::u16string out = prefix;
  // The minus goes after the prefix and only when a nonzero digit is shown, so -0.001 under "0.00"
  // prints "0.00", not "-0.00".
  if (negative && (!intDigits.empty() || !fracDigits.empty()) &&
      (intDigits.find_first_not_of('0') != std::string::npos || fracDigits.find_first_not_of('0') != std::string::npos))
    out.push_back(u'-');
  out += thousands ? GroupThousands(intDigits, fs.ThousandSeparator) : Ascii(intDigits);
  if (!fracDigits.empty()) {
    out.push_back(fs.DecimalSeparator);
    out += Ascii(fracDigits);
  }
  out += expText;
  out += suffix;
  return out;
}

// Whether a decimal text that std::from_chars parsed whole is at least 1 in magnitude: for
// one out of the double range, whether it is past the largest rather than below the
// smallest. (Its first significant digit's power of ten and its exponent decide.)
bool ExceedsOne(const char* p, const char* end) {
  if (p < end && (*p == '-' || *p == '+')) ++p;
  int64_t whole = 0, fraction = 0;  // digits read before and after the point
  int64_t first = -1;               // index of the first significant digit among them
  bool point = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (first < 0 && *p != '0') first = whole + fraction;
    ++(point ? fraction : whole);
  }
  // A text of zeros only is below one. Example: "0.05" counts whole 1 and first 2 (the 5 is the
  // third digit read), so 1-1-2 = -2, the 5 standing for 10^-2; "123.4e-2" gives 3-1-0-2 = 0, so
  // at least 1.
  if (first < 0) return false;
  int64_t exponent = 0;
  if (p < end) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    // The exponent is capped at 2^40 while read so that a very long exponent cannot overflow
    // int64_t; any capped value is far past the double range either way.
    for (; p < end; ++p) exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), int64_t(1) << 40);
    if (negative) exponent = -exponent;
  }
  // The first significant digit stands for 10^(whole - 1 - first).
  return whole - 1 - first + exponent >= 0;
}

// The text without the blanks (spaces and tabs) a number may stand between.
std::u16string_view TrimBlanks(std::u16string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  while (n > i && (text[n - 1] == u' ' || text[n - 1] == u'\t')) --n;
  return text.substr(i, n - i);
}

bool ParseFloatPlain(std::u16string_view text, double& value, char16_t decimalSep) {
  text = TrimBlanks(text);
  size_t i = 0;
  const size_t n = text.size();
  std::string s;
  // '+' is dropped and '-' kept, and the decimal separator becomes '.', so s is in the form
  // std::from_chars reads whatever the settings.
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') s.push_back('-');
    ++i;
  }
  bool digits = false, dot = false;
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      s.push_back(static_cast<char>(c));
      digits = true;
    } else if (c == decimalSep && !dot) {
      s.push_back('.');
      dot = true;
    } else {
      break;
    }
  }
  // At least one mantissa digit is needed: ".5" and "5." parse, "." and "-" fail.
  if (!digits) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    s.push_back('e');
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) s.push_back(static_cast<char>(text[i++]));
    bool expDigits = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      s.push_back(static_cast<char>(text[i]));
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  // Anything left over, such as a letter or a second decimal separator, fails the whole parse.
  if (i != n) return false;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ptr != s.data() + s.size()) return false;
  // from_chars reports out of range both past the largest double and below the smallest;
  // ClampPastDoubleRange tells which: "1e400" gives the largest finite double, "1e-400" gives 0.
  if (r.ec == std::errc::result_out_of_range) v = ClampPastDoubleRange(s.data(), s.data() + s.size());
  else if (r.ec != std::errc() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

int64_t RoundHalfEvenChecked(double value, double lo, double hi) {
  if (std::isnan(value)) throw EXlrRangeError();
  // nearbyint uses the current rounding mode, which by default sends halves to even: 2.5 gives 2,
  // 3.5 gives 4. The negated range test also throws for an infinite result.
  const double r = std::nearbyint(value);
  if (!(r >= lo && r <= hi)) throw EXlrRangeError();
  return static_cast<int64_t>(r);
}

}  // namespace

std::u16string FloatToStrGeneral(double value, const TFormatSettings& fs, int precision) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  std::string digits;
  int exp = 0;
  // Trailing zeros of the significant digits are then dropped, keeping at least one: 1500 gives
  // "15" with exp 3.
  ScientificDigits(std::fabs(value), precision, digits, exp);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::u16string out;
  if (value < 0) out.push_back(u'-');
  // Scientific when the exponent reaches the precision or is below -5: at precision 15, 1e15 gives
  // "1E15" and 0.00000015 gives "1.5E-7".
  if (exp >= precision || exp < -5) {
    out.push_back(static_cast<char16_t>(digits[0]));
    if (digits.size() > 1) {
      out.push_back(fs.DecimalSeparator);
      out += Ascii(digits.substr(1));
    }
    out.push_back(u'E');
    out += Ascii(std::to_string(exp));
    return out;
  }
  // Example: 0.00012345 has exp -4, giving "0", the separator, three zeros, then "12345".
  if (exp < 0) {
    out += u"0";
    out.push_back(fs.DecimalSeparator);
    out += Ascii(std::string(static_cast<size_t>(-exp - 1), '0'));
    out += Ascii(digits);
    return out;
  }
  // intLen counts the integer digits: 1500 (digits "15", exp 3) is padded to "1500"; 12.5 ("125",
  // exp 1) splits into "12" and "5".
  const size_t intLen = static_cast<size_t>(exp) + 1;
  if (digits.size() <= intLen) {
    out += Ascii(digits);
    out += Ascii(std::string(intLen - digits.size(), '0'));
  } else {
    out += Ascii(digits.substr(0, intLen));
    out.push_back(fs.DecimalSeparator);
    out += Ascii(digits.substr(intLen));
  }
  return out;
}

std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& fs) {
  // NaN, infinities and an empty pattern skip the sections.
  if (std::isnan(value) || std::isinf(value) || pattern.empty()) return FloatToStrGeneral(value, fs);
  const auto sections = SplitSections(pattern);
  // A nonempty second section takes negatives as a magnitude with no minus, leaving signs to the
  // section's own text; when it is empty, as in "0;;", the first section shows them with a minus.
  // A nonempty third section takes zero, -0.0 included, since it compares equal to 0.
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) return FormatSection(sections[1], -value, false, fs);
  if (value == 0 && sections.size() > 2 && !sections[2].empty()) return FormatSection(sections[2], 0, false, fs);
  return FormatSection(sections[0], std::fabs(value), value < 0, fs);
}

std::u16string RemoveThousands(char16_t thousandSep, char16_t decimalSep, std::u16string text) {
  // Groups are counted leftwards from where the integer part ends: at the decimal
  // separator, else at the exponent, else at the end. A separator three places before
  // that, or before the last one dropped, goes when digits stand on both sides of it. The
  // walk goes leftwards and a removal moves only what lies right of it, so the separators
  // are marked first and dropped in one pass (one by one, a long run of groups would cost
  // its length squared).
  const auto digit = [&](size_t i) { return text[i] >= u'0' && text[i] <= u'9'; };
  size_t end = 0;
  while (end < text.size() && text[end] != decimalSep && text[end] != u'e' && text[end] != u'E') ++end;
  std::vector<size_t> drop;  // descending
  // Example: in "1,234,567.89" end is 9, the '.'; p 9 checks index 5, a ',' with a digit before
  // and three after, so it is marked and p becomes 5; p 5 marks index 1; then p is below 5 and the
  // walk stops, giving "1234567.89". Keeping p at least 5 keeps q-1 in range.
  for (size_t p = end; p >= 5;) {
    const size_t q = p - 4;
    if (text[q] == thousandSep && digit(q - 1) && digit(q + 1) && digit(q + 2) && digit(q + 3)) {
      drop.push_back(q);
      p = q;
    } else {
      p -= 3;
    }
  }
  if (drop.empty()) return text;
  std::u16string out;
  out.reserve(text.size() - drop.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // drop is descending, so its back is the smallest mark not yet passed and each mark is met as
    // i rises.
    if (!drop.empty() && drop.back() == i) {
      drop.pop_back();
      continue;
    }
    out += text[i];
  }
  return out;
}

bool TryStrToFloatEx(std::u16string_view text, double& value, const TFormatSettings& settings) {
  // Blanks around the number do not shift its groups.
  text = TrimBlanks(text);
  // A zero thousand separator means none. A text of four characters or fewer cannot hold a digit,
  // a separator and three digits, so it is parsed as it is.
  if (settings.ThousandSeparator != 0 && text.size() > 3) {
    const std::u16string t = RemoveThousands(settings.ThousandSeparator, settings.DecimalSeparator, std::u16string(text));
    return ParseFloatPlain(t, value, settings.DecimalSeparator);
  }
  return ParseFloatPlain(text, value, settings.DecimalSeparator);
}

bool TryStrToFloatEx(std::u16string_view text, double& value, const TXlrFormatSettings& settings) {
  return TryStrToFloatEx(text, value, settings.Format());
}

double ClampPastDoubleRange(const char* begin, const char* end) {
  if (!ExceedsOne(begin, end)) return 0.0;
  // The sign comes from the text's first character.
  return std::copysign(std::numeric_limits<double>::max(), begin < end && *begin == '-' ? -1.0 : 1.0);
}

std::u16string QuotedText(std::u16string_view text) {
  if (text.size() <= MaxQuotedLength) return std::u16string(text);
  size_t n = MaxQuotedLength;
  // Not between the two halves of a surrogate pair.
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  // The result is at most MaxQuotedLength characters of the text plus the ellipsis.
  return std::u16string(text.substr(0, n)) + u"\u2026";
}

void ThrowNotValid(std::u16string_view text, std::u16string_view kind) {
  throw EXlrConvertError(u"'" + QuotedText(text) + u"' is not a valid " + std::u16string(kind) + u" value");
}

bool TryStrToInt64(std::u16string_view text, int64_t& value) {
  // Only spaces are skipped, and only before the number; a tab or a trailing space fails the
  // parse.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) neg = text[i++] == u'-';
  int base = 10;
  if (i < n && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  uint64_t acc = 0;
  // Decimal input is held to the int64_t range by sign, a magnitude up to 2^63 when negative;
  // hexadecimal takes any 64 bits and wraps, so "$FFFFFFFFFFFFFFFF" gives -1, as does "-$1".
  const uint64_t limit = base == 10 ? (neg ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1) : ~uint64_t(0);
  for (; i < n; ++i) {
    const char16_t c = text[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // The overflow test runs before the multiply: with the positive decimal limit
    // 9223372036854775807, acc 922337203685477580 takes a last digit 7 but not 8.
    if (acc > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    acc = acc * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // 0 - acc wraps in unsigned arithmetic, so a magnitude of 2^63 becomes the int64_t minimum.
  value = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

double Convert::ToDouble(std::u16string_view text, int provider) {
  double v = 0;
  const auto s = TXlrFormatSettings::CurrentOrInvariant(provider == CurrentCulture);
  // Unlike TryStrToFloatEx, no thousand separators are removed here; only provider CurrentCulture
  // picks the user's decimal separator.
  if (!ParseFloatPlain(text, v, s->Format().DecimalSeparator))
    ThrowNotValid(text, u"floating point");
  return v;
}

int64_t Convert::ToInt64(std::u16string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) ThrowNotValid(text, u"integer");
  return v;
}

int32_t Convert::ToInt32(std::u16string_view text) {
  // Going through ToInt64 reads hexadecimal in 64 bits before the range test: "$FFFFFFFF" is
  // 4294967295 and throws.
  const int64_t v = ToInt64(text);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    ThrowNotValid(text, u"integer");
  return static_cast<int32_t>(v);
}

int32_t Convert::ToInt32(double value) {
  return static_cast<int32_t>(RoundHalfEvenChecked(value, -2147483648.0, 2147483647.0));
}

int64_t Convert::ToInt64(double value) {
  // 2^63 itself is out of range; -2^63 is in.
  if (value >= 9223372036854775808.0) throw EXlrRangeError();
  return RoundHalfEvenChecked(value, -9223372036854775808.0, 9223372036854775807.0);
}

std::u16string Convert::ToString(int64_t value) { return Ascii(std::to_string(value)); }

std::u16string Convert::ToString(double value, int provider) {
  const auto settings = TXlrFormatSettings::CurrentOrInvariant(provider == CurrentCulture);
  const TFormatSettings& fs = settings->Format();
  const double a = std::fabs(value);
  // Magnitudes up to 0.001 or from 1e14 on use the pattern, whose fraction placeholders hide
  // trailing zeros: 0.001 gives "1E-03". Zero always takes the general form, "0".
  if (value != 0 && (a <= 0.001 || a >= 1e14)) return FormatFloat(u"#.##############E+00", value, fs);
  return FloatToStrGeneral(value, fs, 15);
}

std::u16string Convert::ToStringRoundtrip(double value, int provider) {
  const auto settings = TXlrFormatSettings::CurrentOrInvariant(provider == CurrentCulture);
  const TFormatSettings& fs = settings->Format();
  std::u16string s = ToString(value, provider);
  double back = 0;
  // The 15-digit text is kept when it reads back to the same double; else 17 significant digits,
  // which are enough for any double: 0.1 + 0.2 shows "0.3", which reads back differently, so
  // "0.30000000000000004".
  if (ParseFloatPlain(s, back, fs.DecimalSeparator) && back == value) return s;
  const double a = std::fabs(value);
  if (value != 0 && (a <= 0.001 || a >= 1e14)) return FormatFloat(u"#.################E+00", value, fs);
  return FloatToStrGeneral(value, fs, 17);
}

int64_t XlrMisc::HexToNumber(std::u16string_view text) {
  // Built by appending: g++ 12 at -O3 sees a false overlap in "$" + text (-Wrestrict).
  std::u16string hex;
  hex.reserve(text.size() + 1);
  // The '$' makes TryStrToInt64 read the text in base 16, so "FF" gives 255; a failing text is
  // quoted in the error with the '$'.
  hex += u'$';
  hex += text;
  return Convert::ToInt64(hex);
}

bool XlrMisc::TryParse(std::u16string_view text, int64_t& value) { return TryStrToInt64(text, value); }

// As Convert::ToInt32 on text, but answers false instead of throwing.
bool XlrMisc::TryParse(std::u16string_view text, int32_t& value) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace xlr
