/*
 * Decodes a BOOLERR cell body into a value byte and an error flag, and reports it as a cell value
 * or a numeric view. A set flag makes the byte an error code, mapped in reading mode; otherwise
 * any nonzero byte is true.
 */
#include "xlr/model/BoolErrRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/CellValue.h"

namespace xlr {

TBoolErrRecord::TBoolErrRecord(std::span<const uint8_t> body) {
  TSpanReader r(body);
  BoolErr = r.U8(6);
  ErrFlag = r.U8(7);
}

int32_t TBoolErrRecord::ErrCodeToXlrFormulaErrorValue(uint8_t code, bool reading) {
  // Only when saving: a code of 48 or more becomes #VALUE! before the validity check, which
  // otherwise keeps valid codes and turns the rest into #N/A.
  if (!reading && code >= 48) return int32_t(TXlrFormulaErrorValue::ErrValue);
  if (IsValidFormulaErrorValue(code)) return code;
  return int32_t(TXlrFormulaErrorValue::ErrNA);
}

void TBoolErrRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const {
  if (ErrFlag != 0) value = TCellValue::FromErrorCode(ErrCodeToXlrFormulaErrorValue(BoolErr, true));
  else value = TCellValue(BoolErr != 0);
}

double TBoolErrRecord::GetNumericValue(int32_t& kind, int32_t& errorCode) const {
  if (ErrFlag != 0) {
    kind = 5;
    errorCode = ErrCodeToXlrFormulaErrorValue(BoolErr, true);
    return 0;
  }
  kind = 4;
  errorCode = 255;
  return BoolErr != 0 ? 1 : 0;
}

}  // namespace xlr
