/*
 * Builds an RK cell from the word at offset 6, or by encoding a double that needs an exact RK
 * form. Reads decode it.
 */
#include "xlr/model/RKRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"

namespace xlr {

TRKRecord::TRKRecord(std::span<const uint8_t> body) : RK(TSpanReader(body).U32(6)) {}

TRKRecord::TRKRecord(double value) {
  if (!xlr::EncodeRK(value, RK)) TXlrMessages::ThrowException(TXlrErr::ErrInvalidCellValue, {value});
}

void TRKRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const { value = TCellValue(DecodeRK(RK)); }

}  // namespace xlr
