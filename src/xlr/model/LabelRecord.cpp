/*
 * Reads the text of string cells. LABEL and RSTRING bodies hold a BIFF8 string at offset 6,
 * decoded by StrOps::GetSimpleString, and RSTRING adds font runs after that string. TxLabelRecord
 * simply wraps its stored text.
 */
#include "xlr/model/LabelRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/RecordCursor.h"
#include "xlr/model/StrOps.h"

namespace xlr {

std::u16string TLabelRecord::Text() const {
  size_t n;
  return StrOps::GetSimpleString(true, Data, 6, n);
}

std::unique_ptr<TLabelRecord> TLabelRecord::CreateFromRecord(const TxBaseRecord& record) {
  TRecordCursor cursor(record);
  std::vector<uint8_t> body;
  cursor.Append(body, 6);  // row, column, XF
  const TExcelString text = TExcelString::Create(TStrLenLength::is16bits, cursor, false);
  // The text, now read whole across the CONTINUE records, is written after the six header bytes,
  // where Text() expects it.
  TExcelString::CreateRaw(text.Data, {}).CopyToPtr(body, body.size(), true);
  return std::make_unique<TLabelRecord>(record.Id, std::move(body));
}

void TLabelRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const {
  value = TCellValue(TRichString(Text()));
}

std::u16string TRStringRecord::Text() const {
  size_t n;
  return StrOps::GetSimpleString(true, Data, 6, n);
}

std::vector<uint8_t> TRStringRecord::RunBytes() const {
  size_t n;
  StrOps::GetSimpleString(true, Data, 6, n);
  TSpanReader r(Data);
  // n is the string's size in the body, so the run count follows it; a body that ends there yields
  // no runs.
  size_t p = 6 + n;
  if (!r.Has(p, 2)) return {};
  size_t runs = r.U16(p);
  auto bytes = r.Bytes(p + 2, runs * 4);
  return {bytes.begin(), bytes.end()};
}

void TRStringRecord::GetValue(const ICellList* cellList, const TWState&, TCellValue& value) const {
  std::vector<uint8_t> rt = RunBytes();
  TRTFRunList runs;
  // Fonts can only be looked up through a cell list, so without one the text carries no runs.
  if (cellList)
    for (size_t i = 0; i + 4 <= rt.size(); i += 4)
      runs.emplace_back(rt[i] | (rt[i + 1] << 8), cellList->GetFont(rt[i + 2] | (rt[i + 3] << 8)));
  value = TCellValue(TRichString::CreateWithoutCopy(Text(), std::move(runs)));
}

void TxLabelRecord::GetValue(const ICellList*, const TWState&, TCellValue& value) const {
  value = TCellValue(TRichString(Value));
}

}  // namespace xlr
