/*
 * Converts cell values to text and reads numbers that were typed as text. TNumberFormat::Create
 * strips the decorations around the number and records which ones it found. ConvertToNumber then
 * parses the bare text with the culture's settings, applies percent and parentheses, and rejects
 * misplaced thousands separators through HasCorrectGroups. TExcelTypes reduce any cell value to a
 * number, a kind and an error code.
 */
#include "xlr/model/XlrConvert.h"

#include "xlr/core/Convert.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrDateTime.h"

namespace xlr {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string XlrConvert::ToString(const TCellValue& value) {
  switch (value.ValueType()) {
    case TCellValueType::Empty: return std::u16string();
    case TCellValueType::Boolean:
      // A boolean is held in FNumber, where any nonzero value is true.
      return TFormulaMessages::TokenString(value.FNumber != 0 ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
    default: return value.ToSimpleString();
  }
}

bool XlrConvert::ToXlsxBoolean(std::u16string_view text) {
  if (text == u"true" || text == u"1" || text == u"on") return true;
  if (text == u"false" || text == u"0" || text == u"off") return false;
  // The comparison is exact, so "TRUE", " 1" or "yes" raise here.
  TXlrMessages::ThrowException(TXlrErr::ErrInvalidCellValue, {QuotedText(text)});
}

TNumberFormat TNumberFormat::Create(std::u16string_view text, const TFormatSettings& settings) {
  TNumberFormat f;
  std::u16string_view s = trim(text);
  const std::u16string_view currency = settings.CurrencyString;
  bool negative = false;
  // Peel what may surround the number, in any order, from both ends.
  for (bool changed = true; changed && !s.empty();) {
    changed = false;
    if (!f.HasNegParent && s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
      f.HasNegParent = true;
      s = trim(s.substr(1, s.size() - 2));
      changed = true;
    }
    if (!f.HasPercent && !s.empty() && (s.front() == u'%' || s.back() == u'%')) {
      f.HasPercent = true;
      s = trim(s.front() == u'%' ? s.substr(1) : s.substr(0, s.size() - 1));
      changed = true;
    }
    if (!f.HasCurrency && !currency.empty()) {
      if (s.substr(0, currency.size()) == currency) {
        s = trim(s.substr(currency.size()));
        f.HasCurrency = changed = true;
      } else if (s.size() >= currency.size() && s.substr(s.size() - currency.size()) == currency) {
        s = trim(s.substr(0, s.size() - currency.size()));
        f.HasCurrency = changed = true;
      }
    }
    // The size check keeps a lone "-" as the text instead of stripping it to nothing.
    if (!negative && s.size() > 1 && (s.front() == u'-' || s.back() == u'-')) {
      // "- 12", "-$12" or "12-": one leading sign on the bare number.
      s = trim(s.front() == u'-' ? s.substr(1) : s.substr(0, s.size() - 1));
      negative = changed = true;
    }
  }
  f.Text.assign(s);
  // The sign goes back in front, so "12-" becomes "-12".
  if (negative) f.Text.insert(f.Text.begin(), u'-');
  f.HasExp = f.Text.find_first_of(u"eE") != std::u16string::npos;
  return f;
}

bool HasCorrectGroups(std::u16string_view text, const TFormatSettings& settings) {
  text = trim(text);
  const char16_t sep = settings.ThousandSeparator;
  // Text with no separator character configured is never rejected.
  if (text.empty() || sep == 0) return true;
  const size_t dec = text.find(settings.DecimalSeparator);
  const size_t end = dec == std::u16string_view::npos ? text.size() : dec;
  // With no separator, or the first one after the decimal separator, pos is not below end and the
  // loop is skipped. For "1,234,56" with ",", the group "234" passes and "56" fails on its length.
  for (size_t pos = text.find(sep); pos < end;) {
    size_t next = text.find(sep, pos + 1);
    if (next > end) next = end;
    if (next - pos - 1 != 3) return false;
    for (size_t i = pos + 1; i < next; ++i)
      if (!isDigit(text[i])) return false;
    pos = next;
  }
  return true;
}

bool ConvertToNumber(std::u16string_view text, const TFormatSettings& settings, double& value,
                     TNumberFormat& format) {
  format = TNumberFormat::Create(text, settings);
  value = 0;
  // A lone decimal separator such as "." is refused before parsing.
  if (format.Text.size() == 1 && format.Text[0] == settings.DecimalSeparator) return false;
  bool ok = TryStrToFloatEx(format.Text, value, settings);
  if (!ok) value = 0;
  // Percent is applied even on failure, where value is already 0.
  if (format.HasPercent) value /= 100;
  if (ok && format.HasNegParent) value = -value;
  // The group check comes after parsing, so value still holds the parsed number when false is
  // returned here.
  if (ok && !HasCorrectGroups(format.Text, settings)) return false;
  return ok;
}

bool ConvertToNumber(std::u16string_view text, CultureInfo culture, double& value, TNumberFormat& format) {
  // CurrentCulture selects the current settings; any other value selects the invariant ones.
  const auto settings = TXlrFormatSettings::CurrentOrInvariant(culture == CultureInfo::CurrentCulture);
  return ConvertToNumber(text, settings->Format(), value, format);
}

bool ConvertToNumber(std::u16string_view text, CultureInfo culture, double& value) {
  TNumberFormat format;
  return ConvertToNumber(text, culture, value, format);
}

TCellValue TExcelTypes::ConvertToAllowedObject(const TCellValue& value) {
  switch (value.ValueType()) {
    // Passing true selects the 1904 system, which subtracts 1462 days from the date-time.
    case TCellValueType::DateTime: return TCellValue(TXlrDateTime::ToOADate(true, value.FNumber));
    case TCellValueType::Formula: return TCellValue(value.FFormulaResult);
    default: return value;
  }
}

double TExcelTypes::GetNumberFromObject(const TCellValue& value, TCellValueType& kind, int32_t& errorCode) {
  const TCellValue v = ConvertToAllowedObject(value);
  kind = v.ValueType();
  // The code stays 255 for every kind except Error.
  errorCode = 255;
  switch (kind) {
    case TCellValueType::Number: return v.FNumber;
    case TCellValueType::Error: errorCode = int32_t(v.FNumber); return 0;
    case TCellValueType::Boolean: return v.FNumber != 0 ? 1 : 0;
    // Text counts as 1 when non-empty and 0 when empty, whatever it says.
    case TCellValueType::StringValue: return v.FString.Value().empty() ? 0 : 1;
    default: return 0;
  }
}

}  // namespace xlr
