// The records that frame a section of a workbook stream (BOF, EOF) and two sheet
// records kept with them (DIMENSIONS, DEFAULTROWHEIGHT).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

// BOF (0x0809). Type word at 2: 0x0005 globals, 0x0006 VB module, 0x0010 worksheet or
// dialog, 0x0020 chart, 0x0040 macro sheet.
class TBOFRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x0809;
  static constexpr uint16_t TypeGlobals = 0x0005;
  static constexpr uint16_t TypeVBModule = 0x0006;
  static constexpr uint16_t TypeWorksheet = 0x0010;
  static constexpr uint16_t TypeChart = 0x0020;
  static constexpr uint16_t TypeMacro = 0x0040;

  // Loader constructors: the version word at 0 must be 0x0600 (XlsErr 16 otherwise;
  // XlsErr 4 when the body is too short to hold it).
  TBOFRecord(int32_t id, std::unique_ptr<TContinueRecord> continuation, std::vector<uint8_t> body);
  TBOFRecord(int32_t id, std::vector<uint8_t> body);

  // A BIFF5/7 BOF: the globals become the empty-workbook BOF, other types the template
  // with the type read.
  static std::unique_ptr<TBOFRecord> CreateFromBiff5(std::span<const uint8_t> body);
  static std::unique_ptr<TBOFRecord> CreateSheetFromBiff2_4();
  static std::unique_ptr<TBOFRecord> CreateEmptyWorkbook(int32_t fileFormat, int32_t build);
  static std::unique_ptr<TBOFRecord> CreateEmptyWorksheet(TSheetType sheetType);

  // The substream type; XlsErr 4 when the body is shorter than 4 bytes.
  uint16_t Get_BOFType() const;
  TExcelFileFormat BiffFileFormat() const;

private:
  struct TTemplate {};
  TBOFRecord(TTemplate, std::vector<uint8_t> body);
  static std::vector<uint8_t> TemplateBody();
};

// EOF (0x000A), empty body.
class TEOFRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x000A;
  TEOFRecord() : TxBaseRecord(RecordId, std::vector<uint8_t>{}) {}
  TEOFRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}
};

// DIMENSIONS (0x0200), kept as read; nothing is derived from it.
class TDimensionsRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x0200;
  TDimensionsRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}
  // Each checks the body length (XlsErr 4).
  uint32_t FirstRow() const;
  uint32_t LastRow() const;
  uint16_t FirstCol() const;
  uint16_t LastCol() const;
};

// DEFAULTROWHEIGHT (0x0225): flags u16 at 0, height in twips u16 at 2.
class TDefaultRowHeightRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x0225;
  TDefaultRowHeightRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}
  // Four zero bytes, then height 255.
  TDefaultRowHeightRecord();

  // Each checks the body length (XlsErr 4).
  uint16_t Get_Flags() const;
  void Set_Flags(uint16_t flags);
  uint16_t Get_Height() const;
  // Negative stores 0; above 8190 stores 8190.
  void Set_Height(int32_t height);
};

}  // namespace xlr
