#include "xlr/model/XlrConvert.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

std::u16string XlrConvert::ToString(const TCellValue& value) {
  switch (value.ValueType()) {
    case TCellValueType::Empty: return std::u16string();
    case TCellValueType::Boolean:
      return TFormulaMessages::TokenString(value.FNumber != 0 ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
    default: return value.ToSimpleString();
  }
}

bool XlrConvert::ToXlsxBoolean(std::u16string_view text) {
  if (text == u"true" || text == u"1" || text == u"on") return true;
  if (text == u"false" || text == u"0" || text == u"off") return false;
  TXlrMessages::ThrowException(TXlrErr::ErrInvalidCellValue, {std::u16string(text)});
}

}  // namespace xlr
