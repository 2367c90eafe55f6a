/*
 * Implements the tagged cell value: typed accessors that reject every other kind, conversion to
 * and from single formula values, display text, equality and hashing. Dates and times become text
 * through the current format settings, using a small pattern formatter for the short date and long
 * time patterns. Formula values carry their text in FString and a cached result that the text and
 * formula-value conversions use.
 */
#include "xlr/model/CellValue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "xlr/core/Convert.h"
#include "xlr/core/FormatSettings.h"
#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrDateTime.h"

namespace xlr {

namespace {

// Writes v in decimal, left-padded with zeros to width but never truncated: number(7, 2) gives
// "07" and number(2024, 2) gives "2024".
std::u16string number(int32_t v, int width) {
  std::u16string s;
  do {
    s.insert(s.begin(), char16_t(u'0' + v % 10));
    v /= 10;
  } while (v > 0);
  while (int(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

// Date-time text with a date or time pattern of the settings ("dd/MM/yyyy",
// "h:mm:ss AMPM"): d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh (12-hour with
// AMPM/tt), H HH, m mm, s ss, quoted literals, "/" and ":" as the separators.
std::u16string formatDateTime(std::u16string_view pattern, const TXlrDateTime::TDecoded& d,
                              const TFormatSettings& fs) {
  // The whole pattern is scanned once, so an AMPM or tt anywhere switches every h run to the
  // 12-hour clock.
  const bool twelveHour = pattern.find(u"AMPM") != std::u16string_view::npos ||
                          pattern.find(u"tt") != std::u16string_view::npos;
  std::u16string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    switch (c) {
      case u'd':
        // Four or more d give the long day name, three the short name, and one or two the
        // zero-padded day; M works the same way with months.
        if (n >= 4) out += fs.LongDayNames[size_t(d.DayOfWeek)];
        else if (n == 3) out += fs.ShortDayNames[size_t(d.DayOfWeek)];
        else out += number(d.Day, int(n));
        break;
      case u'M':
        if (n >= 4) out += fs.LongMonthNames[size_t(d.Month - 1)];
        else if (n == 3) out += fs.ShortMonthNames[size_t(d.Month - 1)];
        else out += number(d.Month, int(n));
        break;
      // One or two y give the year mod 100 in two digits, and three or more give four digits, so
      // 2024 becomes "24" or "2024".
      case u'y': out += n <= 2 ? number(d.Year % 100, 2) : number(d.Year, 4); break;
      case u'h':
        // Hour 0 shows as 12 and hour 13 as 1 in 12-hour mode; runs longer than two still pad to
        // two digits.
        out += number(twelveHour ? (d.Hour % 12 == 0 ? 12 : d.Hour % 12) : d.Hour, int(std::min<size_t>(n, 2)));
        break;
      case u'H': out += number(d.Hour, int(std::min<size_t>(n, 2))); break;
      case u'm': out += number(d.Minute, int(std::min<size_t>(n, 2))); break;
      case u's': out += number(d.Second, int(std::min<size_t>(n, 2))); break;
      case u't': out += d.Hour < 12 ? fs.TimeAMString : fs.TimePMString; break;
      case u'/': out.append(n, fs.DateSeparator); break;
      case u':': out.append(n, fs.TimeSeparator); break;
      case u'\'':
      case u'"': {
        // Text up to the matching quote is copied as is; an unclosed quote copies the rest of the
        // pattern.
        const size_t close = pattern.find(c, i + 1);
        const size_t stop = close == std::u16string_view::npos ? pattern.size() : close;
        out.append(pattern.substr(i + 1, stop - i - 1));
        i = stop == pattern.size() ? stop : stop + 1;
        continue;
      }
      case u'A':
        if (pattern.substr(i, 4) == u"AMPM") {
          out += d.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
          i += 4;
          continue;
        }
        // An A that does not start AMPM is copied literally like any other unknown character run.
        [[fallthrough]];
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

// Short date, then the long time when the value is not midnight.
std::u16string dateTimeText(double v, const TFormatSettings& fs) {
  // NaN and values outside the date range fall back to general number text instead of decoding.
  if (std::isnan(v) || v <= TXlrDateTime::MinDateTime || v >= TXlrDateTime::MaxDateTime)
    return FloatToStrGeneral(v, fs);
  const auto d = TXlrDateTime::DecodeDateTime(v);
  std::u16string s = formatDateTime(fs.ShortDateFormat, d, fs);
  if (d.Hour || d.Minute || d.Second) {
    s += u' ';
    s += formatDateTime(fs.LongTimeFormat, d, fs);
  }
  return s;
}

}  // namespace

std::u16string CellValueTypeName(TCellValueType t) {
  switch (t) {
    case TCellValueType::Empty: return u"Empty";
    case TCellValueType::Number: return u"Number";
    case TCellValueType::DateTime: return u"DateTime";
    case TCellValueType::StringValue: return u"StringValue";
    case TCellValueType::Boolean: return u"Boolean";
    case TCellValueType::Error: return u"Error";
    case TCellValueType::Formula: return u"Formula";
  }
  // Reached only for a value outside the enumerators, which gets an empty name.
  return std::u16string();
}

void RaiseValueTypeException(const TCellValue& value, TCellValueType wanted) {
  throw EXlrCoreException(u"The TCellValue contains a " + CellValueTypeName(value.FValueType) +
                              u" and it can't be automatically converted to " + CellValueTypeName(wanted),
                          TXlrErr::ErrInternal);
}

TCellValue::TCellValue(const TSingleFormulaValue& v) {
  switch (v.FValueType) {
    case TFormulaValueType::Number: *this = TCellValue(v.FNumber); break;
    case TFormulaValueType::DateTime: *this = FromDateTime(v.FNumber); break;
    case TFormulaValueType::StringValue:
    case TFormulaValueType::CellAddress: *this = TCellValue(v.FString); break;
    case TFormulaValueType::Boolean: *this = TCellValue(v.FNumber != 0); break;
    // The error code is stored as the number, truncated to an integer.
    case TFormulaValueType::Error: *this = FromErrorCode(int32_t(v.FNumber)); break;
    // Returning without assignment keeps the default members, so the result is Empty.
    default: break;  // Empty, MissingArg and kinds the reader never keeps
  }
}

void TCellValue::ClearValue() {
  // Every payload is reset, not just the kind, so stale text or a cached result cannot leak into
  // later comparisons or conversions.
  FValueType = TCellValueType::Empty;
  FNumber = 0;
  FString.Clear();
  FFormulaResult = TSingleFormulaValue();
  FFormulaSpan = TFormulaSpan(0, 0, false);
}

double TCellValue::AsNumber() const {
  if (!IsNumber()) RaiseValueTypeException(*this, TCellValueType::Number);
  return FNumber;
}

double TCellValue::AsDateTime() const {
  if (!IsDateTime()) RaiseValueTypeException(*this, TCellValueType::DateTime);
  return FNumber;
}

TRichString TCellValue::AsString() const {
  if (!IsString()) RaiseValueTypeException(*this, TCellValueType::StringValue);
  return FString;
}

bool TCellValue::AsBoolean() const {
  if (!IsBoolean()) RaiseValueTypeException(*this, TCellValueType::Boolean);
  return FNumber != 0;
}

TXlrFormulaErrorValue TCellValue::AsError() const {
  if (!IsError()) RaiseValueTypeException(*this, TCellValueType::Error);
  // Error codes are held as doubles, so they are rounded to the nearest integer before conversion.
  return TXlrFormulaErrorValue(int32_t(std::nearbyint(FNumber)));
}

TFormula TCellValue::AsFormula() const {
  if (!IsFormula()) RaiseValueTypeException(*this, TCellValueType::Formula);
  return TFormula(FString.Value(), FFormulaResult, FFormulaSpan);
}

TSingleFormulaValue TCellValue::ToSingleFormulaValue() const {
  switch (FValueType) {
    case TCellValueType::Number: return TSingleFormulaValue::Number(FNumber);
    // DateTime keeps its kind here rather than becoming a plain number.
    case TCellValueType::DateTime: return {TFormulaValueType::DateTime, FNumber, {}};
    case TCellValueType::StringValue: return TSingleFormulaValue::String(FString.Value());
    case TCellValueType::Boolean: return TSingleFormulaValue::Boolean(FNumber != 0);
    case TCellValueType::Error: return TSingleFormulaValue::Error(int32_t(std::nearbyint(FNumber)));
    // A formula is represented by its cached result, not by its text.
    case TCellValueType::Formula: return FFormulaResult;
    default: return TSingleFormulaValue();
  }
}

TRichString TCellValue::ToString() const {
  // Only strings keep their rich formatting; every other kind becomes plain text.
  if (IsString()) return FString;
  return TRichString(ToSimpleString());
}

std::u16string TCellValue::ToSimpleString() const {
  switch (FValueType) {
    case TCellValueType::Empty: return std::u16string();
    case TCellValueType::Number: return FloatToStrGeneral(FNumber, TXlrFormatSettings::Current()->Format());
    case TCellValueType::DateTime: return dateTimeText(FNumber, TXlrFormatSettings::Current()->Format());
    case TCellValueType::StringValue: return FString.Value();
    case TCellValueType::Boolean:
      return TFormulaMessages::TokenString(FNumber != 0 ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
    case TCellValueType::Error: return TFormulaMessages::ErrString(int64_t(std::nearbyint(FNumber)));
    // The cached result is converted to a cell value first, so a DateTime result shows as date
    // text.
    case TCellValueType::Formula: return TCellValue(FFormulaResult).ToSimpleString();
  }
  return u"ERROR";
}

bool TCellValue::operator==(const TCellValue& o) const {
  if (FValueType != o.FValueType) return false;
  switch (FValueType) {
    case TCellValueType::Empty: return true;
    case TCellValueType::Number:
    case TCellValueType::DateTime: return FNumber == o.FNumber;
    case TCellValueType::StringValue: return FString == o.FString;
    // Booleans compare by truth value and errors by their rounded code, so the stored doubles need
    // not match exactly.
    case TCellValueType::Boolean: return (FNumber != 0) == (o.FNumber != 0);
    case TCellValueType::Error: return std::nearbyint(FNumber) == std::nearbyint(o.FNumber);
    // Formulas compare by span and text only; two formulas with different cached results are
    // equal.
    case TCellValueType::Formula: return FFormulaSpan == o.FFormulaSpan && FString.Value() == o.FString.Value();
  }
  return false;
}

int32_t TCellValue::GetHashCode() const {
  switch (FValueType) {
    case TCellValueType::Empty: return 17;
    case TCellValueType::Number:
    case TCellValueType::DateTime: return valuehash::Finish(valuehash::Double(FNumber));
    case TCellValueType::StringValue:
    // Formulas hash their text alone, which matches equality ignoring the cached result.
    case TCellValueType::Formula: return valuehash::Finish(valuehash::Text(FString.Value()));
    case TCellValueType::Boolean: return FNumber != 0 ? 1 : 0;
    case TCellValueType::Error: return valuehash::Finish(uint32_t(int64_t(std::nearbyint(FNumber))));
  }
  return 0;
}

}  // namespace xlr
