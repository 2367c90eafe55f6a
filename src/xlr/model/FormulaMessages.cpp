/*
 * Maps formula error codes to and from their resource texts, and formula tokens to fixed texts.
 * Error texts are fetched through errorText on every call, so both directions follow the message
 * resources. Tokens index a 39-entry table in enum order.
 */
#include "xlr/model/FormulaMessages.h"

#include <string>

#include "xlr/core/Convert.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// The error texts come from the message resources; codes outside 0..50 have none.
std::u16string errorText(int64_t code) {
  return code < 0 || code > 50 ? std::u16string() : TXlrFormulaErrorValueMap(static_cast<int>(code));
}

constexpr const char16_t* TokenTexts[] = {
    u"#", u"TRUE", u"FALSE", u"=", u".", u",", u",", u",", u" ", u"{", u"}", u"(", u")",
    u";", u",", u"$", u":", u"'", u"!", u"[", u"]", u"TABLE", u"+", u"-", u"*", u"/", u"^",
    u"%", u"&", u"<", u"<=", u"=", u">=", u">", u"<>", u"R", u"C", u"[", u"]",
};
// The table is indexed by the token's value, so its entries must stay in TFormulaToken order and
// its size must match the 39 enumerators.
static_assert(sizeof(TokenTexts) / sizeof(TokenTexts[0]) == 39);

}  // namespace

bool IsValidFormulaErrorValue(int64_t code) { return !errorText(code).empty(); }

std::u16string TFormulaMessages::ErrString(int64_t code) {
  if (code < 0 || code > 50) return u"#N/A";
  return errorText(code);
}

TXlrFormulaErrorValue TFormulaMessages::StringToErrCode(std::u16string_view text, bool raiseIfInvalid) {
  static constexpr TXlrFormulaErrorValue order[] = {
      TXlrFormulaErrorValue::ErrDiv0,  TXlrFormulaErrorValue::ErrNA,          TXlrFormulaErrorValue::ErrName,
      TXlrFormulaErrorValue::ErrNull,  TXlrFormulaErrorValue::ErrNum,         TXlrFormulaErrorValue::ErrRef,
      TXlrFormulaErrorValue::ErrValue, TXlrFormulaErrorValue::ErrGettingData, TXlrFormulaErrorValue::ErrCalc,
      TXlrFormulaErrorValue::ErrSpill, TXlrFormulaErrorValue::ErrField,
  };
  // The eleven codes are tried in this order against their resource texts, and the first exact
  // match is returned.
  for (auto e : order)
    if (text == errorText(int32_t(e))) return e;
  if (raiseIfInvalid) TXlrMessages::ThrowException(TXlrErr::ErrInvalidErrorCode, {std::u16string(text)});
  return TXlrFormulaErrorValue::ErrNA;
}

std::u16string TFormulaMessages::TokenString(TFormulaToken token) {
  const auto i = size_t(token);
  // A negative token converts to a huge size_t, so the same test that catches one past the end
  // catches it too.
  if (i >= 39) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  return TokenTexts[i];
}

char16_t TFormulaMessages::TokenChar(TFormulaToken token) { return TokenString(token)[0]; }

std::u16string TFormulaMessages::FloatToString(double x) { return Convert::ToString(x, 0); }

}  // namespace xlr
