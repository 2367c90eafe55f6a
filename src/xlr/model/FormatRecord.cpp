#include "xlr/model/FormatRecord.h"

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrTrace.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/RecordCursor.h"

namespace xlr {

TFormatRecord::TFormatRecord(const TxBaseRecord& record) {
  TRecordCursor cursor(record);
  FFormatId = cursor.U16();
  // A count of 0 is the empty format, whatever follows it: writers may end the record
  // after the count, leaving out the option byte (an empty CONTINUE after it or not), or
  // after an option byte that announces rich-text runs or far-east data they left out.
  TRecordCursor count = cursor;
  if (count.U16() != 0) FFormatDef = TExcelString::Create(TStrLenLength::is16bits, cursor, false).Data;
}

TFormatRecord::TFormatRecord(const std::u16string& formatDef, int32_t formatId, bool allowLongFormats,
                             const std::u16string& fileName) {
  if (formatDef.size() > 255) {
    if (!allowLongFormats) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatStringLength, {formatDef});
    if (TXlrTrace::Get_HasListeners())
      TXlrTrace::Write(std::make_unique<TRecoveryInvalidFormat>(XlsMessages::GetString(TXlsErr::RecoveryInvalidFormat),
                                                                 fileName, formatDef));
  }
  if (formatId < 0) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatId);
  FFormatId = formatId;
  FFormatDef = formatDef;
}

std::unique_ptr<TBaseRecord> TFormatRecord::DoCopyTo(const TSheetInfo*) const {
  return std::make_unique<TFormatRecord>(FFormatDef, FFormatId, true, u"");
}

}  // namespace xlr
