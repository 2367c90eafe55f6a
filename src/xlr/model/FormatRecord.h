// FORMAT (0x041E): a number-format string with its id.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "xlr/model/BaseRecord.h"

namespace xlr {

class TFormatRecord : public TBaseRecord {
public:
  // From a BIFF8 record: id at 0, the string (2-byte length) at 2, which may run on into
  // the record's CONTINUE records.
  explicit TFormatRecord(const TxBaseRecord& record);
  // From values: more than 255 characters is XlsErr 81 unless long formats are
  // allowed (then the trace is told); a negative id is XlsErr 82.
  TFormatRecord(const std::u16string& formatDef, int32_t formatId, bool allowLongFormats, const std::u16string& fileName);

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int32_t Get_GetId() const override { return 0x041E; }
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }

  int32_t FormatId() const { return FFormatId; }
  const std::u16string& FormatDef() const { return FFormatDef; }
  bool Equals(const TFormatRecord& o) const { return FFormatId == o.FFormatId && FFormatDef == o.FFormatDef; }

  int32_t FFormatId = 0;
  std::u16string FFormatDef;
};

}  // namespace xlr
