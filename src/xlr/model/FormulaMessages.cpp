#include "xlr/model/FormulaMessages.h"

#include <string>

#include "xlr/core/Convert.h"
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

std::u16string TFormulaMessages::FloatToString(double x) { return Convert::ToString(x, 0); }

}  // namespace xlr
