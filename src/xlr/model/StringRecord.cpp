/*
 * Builds a STRING record from text and reads its value back through a record cursor as a string
 * with a 16-bit length, following the string across CONTINUE records.
 */
#include "xlr/model/StringRecord.h"

#include "xlr/model/ExcelString.h"
#include "xlr/model/RecordCursor.h"

namespace xlr {

std::unique_ptr<TStringRecord> TStringRecord::CreateFromText(const std::u16string& text) {
  TExcelString s = TExcelString::CreateRaw(text, {});
  std::vector<uint8_t> body;
  s.CopyToPtr(body, 0, true);
  return std::make_unique<TStringRecord>(0x0207, std::move(body));
}

std::u16string TStringRecord::Value() const {
  TRecordCursor cursor(*this);
  return TExcelString::Create(TStrLenLength::is16bits, cursor, false).Data;
}

}  // namespace xlr
