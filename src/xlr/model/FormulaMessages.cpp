#include "xlr/model/FormulaMessages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

const char16_t* errorText(int64_t code) {
  switch (code) {
    case 0: return u"#NULL!";
    case 7: return u"#DIV/0!";
    case 15: return u"#VALUE!";
    case 23: return u"#REF!";
    case 29: return u"#NAME?";
    case 36: return u"#NUM!";
    case 42: return u"#N/A";
    case 43: return u"#GETTING_DATA";
    case 48: return u"#CALC!";
    case 49: return u"#SPILL!";
    case 50: return u"#FIELD!";
    default: return nullptr;
  }
}

constexpr const char16_t* TokenTexts[] = {
    u"#", u"TRUE", u"FALSE", u"=", u".", u",", u",", u",", u" ", u"{", u"}", u"(", u")",
    u";", u",", u"$", u":", u"'", u"!", u"[", u"]", u"TABLE", u"+", u"-", u"*", u"/", u"^",
    u"%", u"&", u"<", u"<=", u"=", u">=", u">", u"<>", u"R", u"C", u"[", u"]",
};
static_assert(sizeof(TokenTexts) / sizeof(TokenTexts[0]) == 39);

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

bool IsValidFormulaErrorValue(int64_t code) { return errorText(code) != nullptr; }

std::u16string TFormulaMessages::ErrString(int64_t code) {
  if (code < 0 || code > 50) return u"#N/A";
  const char16_t* t = errorText(code);
  return t ? std::u16string(t) : std::u16string();
}

TXlrFormulaErrorValue TFormulaMessages::StringToErrCode(std::u16string_view text, bool raiseIfInvalid) {
  static constexpr TXlrFormulaErrorValue order[] = {
      TXlrFormulaErrorValue::ErrDiv0,  TXlrFormulaErrorValue::ErrNA,          TXlrFormulaErrorValue::ErrName,
      TXlrFormulaErrorValue::ErrNull,  TXlrFormulaErrorValue::ErrNum,         TXlrFormulaErrorValue::ErrRef,
      TXlrFormulaErrorValue::ErrValue, TXlrFormulaErrorValue::ErrGettingData, TXlrFormulaErrorValue::ErrCalc,
      TXlrFormulaErrorValue::ErrSpill, TXlrFormulaErrorValue::ErrField,
  };
  for (auto e : order)
    if (text == errorText(int32_t(e))) return e;
  if (raiseIfInvalid) TXlrMessages::ThrowException(TXlrErr::ErrInvalidErrorCode, {std::u16string(text)});
  return TXlrFormulaErrorValue::ErrNA;
}

std::u16string TFormulaMessages::TokenString(TFormulaToken token) {
  const auto i = size_t(token);
  if (i >= 39) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  return TokenTexts[i];
}

char16_t TFormulaMessages::TokenChar(TFormulaToken token) { return TokenString(token)[0]; }

std::u16string TFormulaMessages::FloatToString(double x) {
  if (std::isnan(x)) return u"NAN";
  if (std::isinf(x)) return x > 0 ? u"INF" : u"-INF";
  const double a = std::fabs(x);
  char buf[64];
  if ((a > 0 && a <= 0.001) || a >= 1e14) {
    // "#.##############E+00": one leading digit, up to 14 decimals, signed exponent of two or more digits.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string s(buf);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp = std::stoi(s.substr(e + 1));
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return ascii(mant + ebuf);
  }
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return ascii(buf);
}

}  // namespace xlr
