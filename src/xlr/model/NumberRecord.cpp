/*
 * Builds a NUMBER cell from the double at body offset 6 and hands it out as a numeric value.
 */
#include "xlr/model/NumberRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/CellValue.h"

namespace xlr {

TNumberRecord::TNumberRecord(std::span<const uint8_t> body) : NumValue(TSpanReader(body).F64(6)) {}

void TNumberRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const { value = TCellValue(NumValue); }

}  // namespace xlr
