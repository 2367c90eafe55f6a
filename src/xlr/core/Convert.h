// Number <-> text conversions with the invariant or the user's settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xlr/core/FormatSettings.h"

namespace xlr {

// Pattern formatting of a floating-point value: sections "pos;neg;zero", digit
// placeholders "0" and "#", "." decimal point, "," thousands, "E+00"/"E-00"
// exponents, quoted literals. An empty pattern gives the general format.
std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& fs);
// The general format with the given significant digits (15 by default): fixed while the
// value is at least 0.00001 and has no more integer digits than the precision, else "1.5E-7".
std::u16string FloatToStrGeneral(double value, const TFormatSettings& fs, int precision = 15);

// Removes thousand separators standing between digits at proper three-digit group
// positions of the integer part (left of the decimal separator, else of the exponent);
// others stay (and the parse that follows fails).
std::u16string RemoveThousands(char16_t thousandSep, char16_t decimalSep, std::u16string text);

// Parses a float with the given settings (thousand separators removed first); no throw.
bool TryStrToFloatEx(std::u16string_view text, double& value, const TXlrFormatSettings& settings);
bool TryStrToFloatEx(std::u16string_view text, double& value, const TFormatSettings& settings);

// Parses a decimal integer, or hexadecimal after "$" / "0x"; spaces before are skipped.
bool TryStrToInt64(std::u16string_view text, int64_t& value);

// For a decimal that std::from_chars found past the double range (sign, digits, point,
// exponent): the largest finite double with its sign when it is past the largest, else 0
// (writers round the largest double up when they print it).
double ClampPastDoubleRange(const char* begin, const char* end);

// A text as an error quotes it: a value may be as long as the part that holds it, so past
// MaxQuotedLength characters only its start and "…" are quoted.
inline constexpr size_t MaxQuotedLength = 40;
std::u16string QuotedText(std::u16string_view text);
// EXlrConvertError for a text that is no number of that kind ("integer", "floating
// point"), quoting it as above.
[[noreturn]] void ThrowNotValid(std::u16string_view text, std::u16string_view kind);

struct Convert {
  static constexpr int CurrentCulture = 1;
  // provider 1: the current culture; anything else: invariant. Raises EXlrConvertError.
  static double ToDouble(std::u16string_view text, int provider = 0);
  static int32_t ToInt32(std::u16string_view text);
  static int64_t ToInt64(std::u16string_view text);
  // Rounds halves to even; EXlrRangeError outside the target range.
  static int32_t ToInt32(double value);
  static int64_t ToInt64(double value);
  static std::u16string ToString(int64_t value);
  static std::u16string ToString(double value, int provider);
  static std::u16string ToStringRoundtrip(double value, int provider);
};

struct XlrMisc {
  static int64_t HexToNumber(std::u16string_view text);
  static bool TryParse(std::u16string_view text, int32_t& value);
  static bool TryParse(std::u16string_view text, int64_t& value);
  static double DecimalFromOACurrency(int64_t value) { return static_cast<double>(value) / 10000.0; }
};

// The formula token texts of a boolean.
inline std::u16string XlrboolToStr(bool value) { return value ? u"TRUE" : u"FALSE"; }

}  // namespace xlr
