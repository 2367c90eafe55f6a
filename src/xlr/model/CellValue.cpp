#include "xlr/model/CellValue.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrDateTime.h"

namespace xlr {

namespace {

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// General number text: up to 15 significant digits, fixed notation unless
// the number is very large or very small ("1E20", "1.5E-7").
std::u16string generalFloat(double x, char16_t decimalSeparator) {
  if (std::isnan(x)) return u"NAN";
  if (std::isinf(x)) return x > 0 ? u"INF" : u"-INF";
  if (x == 0) return u"0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  std::string s(buf);
  const size_t e = s.find('e');
  const int exp = std::stoi(s.substr(e + 1));
  std::string out;
  if (exp < 15 && std::fabs(x) >= 0.00001) {
    std::snprintf(buf, sizeof buf, "%.*f", exp >= 14 ? 0 : 14 - exp, x);
    out = buf;
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
  } else {
    std::string mant = s.substr(0, e);
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
    out = mant + "E" + std::to_string(exp);
  }
  std::u16string r = ascii(out);
  for (auto& c : r)
    if (c == u'.') c = decimalSeparator;
  return r;
}

std::u16string pad2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return ascii(buf);
}

// Date, then the time when it is not midnight.
std::u16string dateTimeText(double v) {
  if (std::isnan(v) || v < TXlrDateTime::MinDateTime || v >= TXlrDateTime::MaxDateTime) return generalFloat(v, u'.');
  const auto d = TXlrDateTime::DecodeDateTime(v);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", d.Year);
  std::u16string s = ascii(buf) + u"-" + pad2(d.Month) + u"-" + pad2(d.Day);
  if (d.Hour || d.Minute || d.Second) s += u" " + pad2(d.Hour) + u":" + pad2(d.Minute) + u":" + pad2(d.Second);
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
    case TFormulaValueType::Error: *this = FromErrorCode(int32_t(v.FNumber)); break;
    default: break;  // Empty, MissingArg and kinds the reader never keeps
  }
}

void TCellValue::ClearValue() {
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
  return TXlrFormulaErrorValue(int32_t(std::nearbyint(FNumber)));
}

TFormula TCellValue::AsFormula() const {
  if (!IsFormula()) RaiseValueTypeException(*this, TCellValueType::Formula);
  return TFormula(FString.Value(), FFormulaResult, FFormulaSpan);
}

TSingleFormulaValue TCellValue::ToSingleFormulaValue() const {
  switch (FValueType) {
    case TCellValueType::Number: return TSingleFormulaValue::Number(FNumber);
    case TCellValueType::DateTime: return {TFormulaValueType::DateTime, FNumber, {}};
    case TCellValueType::StringValue: return TSingleFormulaValue::String(FString.Value());
    case TCellValueType::Boolean: return TSingleFormulaValue::Boolean(FNumber != 0);
    case TCellValueType::Error: return TSingleFormulaValue::Error(int32_t(std::nearbyint(FNumber)));
    case TCellValueType::Formula: return FFormulaResult;
    default: return TSingleFormulaValue();
  }
}

TRichString TCellValue::ToString() const {
  if (IsString()) return FString;
  return TRichString(ToSimpleString());
}

std::u16string TCellValue::ToSimpleString() const {
  switch (FValueType) {
    case TCellValueType::Empty: return std::u16string();
    case TCellValueType::Number: return generalFloat(FNumber, u'.');
    case TCellValueType::DateTime: return dateTimeText(FNumber);
    case TCellValueType::StringValue: return FString.Value();
    case TCellValueType::Boolean:
      return TFormulaMessages::TokenString(FNumber != 0 ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
    case TCellValueType::Error: return TFormulaMessages::ErrString(int64_t(std::nearbyint(FNumber)));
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
    case TCellValueType::Boolean: return (FNumber != 0) == (o.FNumber != 0);
    case TCellValueType::Error: return std::nearbyint(FNumber) == std::nearbyint(o.FNumber);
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
    case TCellValueType::Formula: return valuehash::Finish(valuehash::Text(FString.Value()));
    case TCellValueType::Boolean: return FNumber != 0 ? 1 : 0;
    case TCellValueType::Error: return valuehash::Finish(uint32_t(int64_t(std::nearbyint(FNumber))));
  }
  return 0;
}

}  // namespace xlr
