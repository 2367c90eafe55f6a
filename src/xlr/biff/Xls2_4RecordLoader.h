// Reads the oldest binary worksheets: a BIFF2, BIFF3 or BIFF4 worksheet stored as a raw
// record stream, without a compound file around it and without workbook globals. The
// file becomes a one-sheet workbook: every record understood is rewritten into the
// body the model's record classes read and handed to the record dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xlr/model/RecordLoader.h"
#include "xlr/model/StrOps.h"

namespace xlr {

class TStream;
class TXlrEncoding;
class TFontRecord;
class TWorkbookGlobals;
class TWorkbook;

class TXls2_4RecordLoader : public TBinRecordLoader {
public:
  // The globals' XF map is created when missing. fileName and recoveryMode go to the
  // number formats' error reports.
  TXls2_4RecordLoader(TStream& dataStream, TWorkbookGlobals& globals, std::unique_ptr<TEncryptionData> encryption,
                      TCoreExcelFile* workbook, std::u16string fileName = {}, bool recoveryMode = false);
  ~TXls2_4RecordLoader() override;

  // True when the input starts with a BIFF2-4 worksheet BOF; false leaves the loader
  // unusable and the caller puts the input position back.
  bool CheckHeader();
  // encoding: forced by the caller (CODEPAGE records are then ignored), or null for
  // Windows 1252 until a CODEPAGE record says otherwise.
  void Prepare(const TXlrEncoding* encoding);

  // Whether the stream starts with a worksheet this loader reads; the position is kept.
  static bool IsBiff2To4(TStream& stream);
  // A loader over stream (which IsBiff2To4 accepted), prepared with encoding, whose
  // sheet has been added to the globals' directory under the name fileName gives.
  static std::unique_ptr<TXls2_4RecordLoader> CreateForOpen(TStream& stream, TWorkbookGlobals& globals,
                                                           std::unique_ptr<TEncryptionData> encryption,
                                                           TCoreExcelFile* workbook, const TXlrEncoding* encoding,
                                                           const std::u16string& fileName, bool recoveryMode);

  // The name of the only sheet: the file name without folder and extension, or
  // "Sheet" when there is none, made valid as a sheet name.
  static std::u16string SheetNameFromFile(const std::u16string& fileName);

  TGridSize Get_GridSize() const override { return TGridSize::Grid95; }
  bool HasMultipleSheets() const override { return false; }
  void ReadHeader() override;
  bool Get_Eof() override { return DataStreamPosition >= DataStreamLength; }
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX* rcx, bool inGlobals) override;
  void SkipRecord() override;
  void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  // A one-sheet file has no other sheet to move to: XlsErr 0.
  void MoveToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) override;
  void ReturnTo(int64_t position) override;
  void FinishLoading(TWorkbook& workbook) override;

  int32_t BiffVersion = 0;  // 2, 3 or 4; a 0x0809 BOF's version word
  // The code page of 8-bit text; null after the BOF of a raw BIFF8 worksheet, whose
  // strings are BIFF8 strings.
  const TXlrEncoding* CodePage = nullptr;
  bool ForcedEncoding = false;

private:
  // Reads the current record into FRecord (the BOF from BofData), skips the CONTINUE
  // records after it and reads the next header; a made-up EOF at the end of the input.
  uint16_t ProcessHeader(TRCX* rcx);
  void ShRead(uint8_t* buffer, size_t count);
  bool Eof2(int64_t n) const { return DataStreamPosition + n > DataStreamLength; }
  bool NoHeaderFollows() override { return Eof2(4); }
  void ReadBody(std::vector<uint8_t>& body) override;
  TTextDecoder Decoder() const;
  void GetEncoding(std::span<const uint8_t> body);

  // Column and XF of a BIFF2 cell record (the XF in its first attribute byte).
  void LoadRCX2(TRCX& rcx) const;
  void AddXF(const std::vector<uint8_t>& biff5Body);
  void LoadBiff2XF(std::span<const uint8_t> body);
  void LoadFont(uint16_t id, std::span<const uint8_t> body);
  // Cell records need a sheet (XlsErr 4 in the globals or without a position).
  TRCX& Cell(TRCX* rcx) const;

  TStream& DataStream;
  TWorkbookGlobals& Globals;
  std::u16string FileName;
  bool RecoveryMode;
  std::optional<std::vector<uint8_t>> BofData;  // the first record, header included
  int64_t DataStreamLength = 0;
  int64_t DataStreamPosition = 0;
  bool FirstBiff2XF = true;
  TFontRecord* LastFont = nullptr;  // owned by the font list; lives for one record
  int32_t FmtPos = 0;
  int32_t NextXF = 0;
  bool Biff8Cells = false;  // a raw BIFF8 (or BIFF5) worksheet: 0x0006 is a BIFF8 FORMULA
};

}  // namespace xlr
