/*
 * Builds and reads BOF and a few sheet records over a raw body. Loader constructors keep the body
 * as read and check its BIFF8 version, while the factories start from a fixed template body and
 * patch words or bytes in place. Accessors read fields at fixed offsets through a span reader, so
 * a body too short for a field raises an error instead of being read past its end.
 */
#include "xlr/model/BOFRecord.h"

#include <algorithm>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

TSpanReader Reader(const std::vector<uint8_t>& data) { return TSpanReader(data.data(), data.size()); }

void PutWord(std::vector<uint8_t>& data, size_t offset, uint16_t value) {
  // The bounds are checked before the word is written low byte first.
  Reader(data).Check(offset, 2);
  data[offset] = static_cast<uint8_t>(value & 0xFF);
  data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void CheckBiff8Version(const std::vector<uint8_t>& body) {
  if (Reader(body).U16(0) != 0x0600) XlsMessages::ThrowException(TXlsErr::ErrInvalidVersion);
}

}  // namespace

// ---- TBOFRecord

TBOFRecord::TBOFRecord(int32_t id, std::unique_ptr<TContinueRecord> continuation, std::vector<uint8_t> body)
    : TxBaseRecord(id, continuation, std::move(body)) {
  // Only bodies read from a file are checked; bodies made from the template skip this.
  CheckBiff8Version(Data);
}

TBOFRecord::TBOFRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {
  CheckBiff8Version(Data);
}

TBOFRecord::TBOFRecord(TTemplate, std::vector<uint8_t> body) : TxBaseRecord(RecordId, std::move(body)) {}

std::vector<uint8_t> TBOFRecord::TemplateBody() {
  return {0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00};
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateFromBiff5(std::span<const uint8_t> body) {
  const uint16_t type = TSpanReader(body).U16(2);
  // Globals: format 4 and build -1 match neither patch in CreateEmptyWorkbook, so the template
  // comes back unchanged.
  if (type == TypeGlobals) return CreateEmptyWorkbook(4, -1);
  auto bof = std::unique_ptr<TBOFRecord>(new TBOFRecord(TTemplate{}, TemplateBody()));
  // Other types, a chart for instance, keep the template but take the BIFF5 type word.
  PutWord(bof->Data, 2, type);
  return bof;
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateSheetFromBiff2_4() {
  auto bof = std::unique_ptr<TBOFRecord>(new TBOFRecord(TTemplate{}, TemplateBody()));
  PutWord(bof->Data, 2, TypeWorksheet);
  return bof;
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateEmptyWorkbook(int32_t fileFormat, int32_t build) {
  auto body = TemplateBody();
  // A build of zero or below leaves the template's build word.
  if (build > 0) PutWord(body, 4, static_cast<uint16_t>(build));
  // The byte 13 set here is what BiffFileFormat reads: 6 gives v2010, 7 gives v2013, and 8 gives
  // v2016 or v2021 by build. Format 4 and below keep the template's byte.
  if (fileFormat == 5) {
    body[13] = 6;
  } else if (fileFormat > 5) {
    // The build also selects the flag bytes: the top two bits of byte 9 are set below the
    // threshold and cleared from it on.
    if (build < 14420) {
      body[13] = 7;
      body[10] = 1;
      body[9] = static_cast<uint8_t>(body[9] | 0xC0);
    } else {
      body[13] = 8;
      body[10] = 2;
      body[9] = static_cast<uint8_t>(body[9] & 0x3F);
    }
  }
  return std::unique_ptr<TBOFRecord>(new TBOFRecord(TTemplate{}, std::move(body)));
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateEmptyWorksheet(TSheetType sheetType) {
  auto body = TemplateBody();
  switch (sheetType) {
    case TSheetType::Worksheet:
    // Dialog sheets share the worksheet type word.
    case TSheetType::Dialog: PutWord(body, 2, TypeWorksheet); break;
    case TSheetType::Chart: PutWord(body, 2, TypeChart); break;
    case TSheetType::Macro: PutWord(body, 2, TypeMacro); break;
    // Other keeps the template's type word.
    case TSheetType::Other: break;
  }
  return std::unique_ptr<TBOFRecord>(new TBOFRecord(TTemplate{}, std::move(body)));
}

uint16_t TBOFRecord::Get_BOFType() const { return Reader().U16(2); }

TExcelFileFormat TBOFRecord::BiffFileFormat() const {
  const auto r = Reader();
  // Byte value 5 has no case and falls into the default.
  switch (r.U8(13)) {
    case 0: case 1: case 2: case 3: return TExcelFileFormat::v2003;
    case 4: return TExcelFileFormat::v2007;
    case 6: return TExcelFileFormat::v2010;
    case 7: return TExcelFileFormat::v2013;
    // Version 8 is split by the build word at offset 4.
    case 8: return r.U16(4) <= 16729 ? TExcelFileFormat::v2016 : TExcelFileFormat::v2021;
    default: return TExcelFileFormat::v2021;
  }
}

// ---- TDimensionsRecord

uint32_t TDimensionsRecord::FirstRow() const { return Reader().U32(0); }
uint32_t TDimensionsRecord::LastRow() const { return Reader().U32(4); }
uint16_t TDimensionsRecord::FirstCol() const { return Reader().U16(8); }
uint16_t TDimensionsRecord::LastCol() const { return Reader().U16(10); }

// ---- TDefaultRowHeightRecord

TDefaultRowHeightRecord::TDefaultRowHeightRecord() : TxBaseRecord(RecordId, std::vector<uint8_t>(4, 0)) {
  // The body exists before this call, so SetWord's length check passes.
  Set_Height(255);
}

uint16_t TDefaultRowHeightRecord::Get_Flags() const { return Reader().U16(0); }
void TDefaultRowHeightRecord::Set_Flags(uint16_t flags) { SetWord(0, flags); }
uint16_t TDefaultRowHeightRecord::Get_Height() const { return Reader().U16(2); }
void TDefaultRowHeightRecord::Set_Height(int32_t height) {
  constexpr int32_t MaxRowHeight = 8190;
  // Example: 9000 stores 8190, and -5 stores 0.
  SetWord(2, static_cast<uint16_t>(std::clamp(height, 0, MaxRowHeight)));
}

}  // namespace xlr
