// Text conversions of cell values, and numbers read from text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xlr/core/FormatSettings.h"
#include "xlr/model/CellValue.h"

namespace xlr {

struct XlrConvert {
  // Empty -> "", Boolean -> "TRUE"/"FALSE", others their simple text.
  static std::u16string ToString(const TCellValue& value);
  static std::u16string ToStringWithArrays(const TCellValue& value) { return value.ToSimpleString(); }
  // "true", "1", "on" / "false", "0", "off" exactly; anything else XlrErr 1.
  static bool ToXlsxBoolean(std::u16string_view text);
};

enum class CultureInfo : int32_t { InvariantCulture = 0, CurrentCulture = 1 };

// What surrounded a number written as text: "%", a currency symbol, "(...)".
struct TNumberFormat {
  std::u16string Text;  // the bare number
  bool HasPercent = false;
  bool HasCurrency = false;
  bool HasNegParent = false;
  bool HasExp = false;

  // Strips blanks, a leading or trailing "%", the currency symbol and
  // enclosing parentheses; a trailing "-" moves to the front.
  static TNumberFormat Create(std::u16string_view text, const TFormatSettings& settings);
};

// Whether the text is a number under the culture's settings; value receives it.
bool ConvertToNumber(std::u16string_view text, CultureInfo culture, double& value);
bool ConvertToNumber(std::u16string_view text, CultureInfo culture, double& value, TNumberFormat& format);
bool ConvertToNumber(std::u16string_view text, const TFormatSettings& settings, double& value, TNumberFormat& format);
// Every group after a thousands separator has exactly three digits, up to the
// decimal separator; the first group any length. Empty text is fine.
bool HasCorrectGroups(std::u16string_view text, const TFormatSettings& settings);

struct TExcelTypes {
  // DateTime -> Number (1904 serial), Formula -> its cached result; others unchanged.
  static TCellValue ConvertToAllowedObject(const TCellValue& value);
  // The numeric view of a value: Number -> (1, 255, n); Error -> (5, code, 0);
  // others their kind, 255, and 1 for true or non-empty text, else 0.
  static double GetNumberFromObject(const TCellValue& value, TCellValueType& kind, int32_t& errorCode);
};

}  // namespace xlr
