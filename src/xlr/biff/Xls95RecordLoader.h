// Reads Excel 5.0/95 workbooks (BIFF5/7, the "Book" stream of a compound file): every
// record is turned into the BIFF8 record object the model knows, so the workbook is
// filled as from a BIFF8 stream. 8-bit strings are decoded with the workbook's code
// page, or for cell text with the code page of the cell's font.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/biff/FontCodepageCache.h"
#include "xlr/biff/Ole2RecordLoader.h"
#include "xlr/model/StrOps.h"

namespace xlr {

class TXlrEncoding;

// A BIFF5 NAME record as read. Defined names are kept by the platform side, not by the
// reader's model, so the loader only checks it.
struct TBiff5Name {
  uint16_t Options = 0;
  char16_t Key = 0;
  std::u16string Name;
  int32_t SheetIndex = -1;  // 0-based, -1 for a global name
  std::vector<uint8_t> Tokens;
  std::u16string Menu, Description, Help, Status;
};

class TXls95RecordLoader : public TOle2RecordLoader {
public:
  // forcedEncoding: the caller's encoding, which CODEPAGE records and BIFF8 globals BOFs
  // do not change; null for Windows 1252 until a CODEPAGE record says otherwise.
  // fileName and recoveryMode go to the number formats' error reports.
  TXls95RecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                     std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook,
                     const TXlrEncoding* forcedEncoding, std::u16string fileName = {}, bool recoveryMode = false);
  ~TXls95RecordLoader() override;

  TGridSize Get_GridSize() const override { return TGridSize::Grid95; }
  void LoadRecord(TRCX* rcx, bool inGlobals) override;
  void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;

  // BIFF5 bodies in their BIFF8 form (exposed for tests).
  // RSTRING: the text decoded in encoding, the runs moved to the characters they
  // started on in the 8-bit text.
  static std::vector<uint8_t> GetBiff8RString(std::span<const uint8_t> body, const TXlrEncoding* encoding);
  static TBiff5Name CreateNameRecord(std::span<const uint8_t> body, const TTextDecoder& text);

  // The workbook code page; null after a BIFF8 globals BOF (strings are BIFF8 then).
  const TXlrEncoding* CodePage = nullptr;
  bool ForcedEncoding = false;
  TFontCodepageCache FontCodepageCache;

private:
  uint16_t ProcessHeader(TRCX* rcx);
  void ReadBody(std::vector<uint8_t>& body) override {
    body.resize(BodySize());
    if (!body.empty()) DataStream.Read(body.data(), body.size());
  }
  void GetEncoding(std::span<const uint8_t> body);
  const TXlrEncoding* FontCodePage(size_t offset) { return FontCodepageCache.FontCodePage(FRecord.Body, offset, CodePage); }
  TTextDecoder Text() const override;
  std::unique_ptr<TXFRecord> MakeXF(uint16_t id) override;
  // A globals record in a sheet, or a sheet record in the globals, is dropped.
  void LoadMisplaced(uint16_t, bool) override {}
  // Records kept opaque with the section they belong to.
  void LoadKept(uint16_t id, bool inGlobals, std::vector<uint8_t> body);

  TWorkbookGlobals& Globals;
  std::u16string FileName;
  bool RecoveryMode;
};

}  // namespace xlr
