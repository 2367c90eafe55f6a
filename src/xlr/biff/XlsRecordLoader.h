// The BIFF8 record loader: reads the "Workbook" stream of a compound file record by
// record (body, decryption after a FILEPASS record, CONTINUE chain), builds the record
// each id stands for and hands it to the record dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/crypt/FilePassRecord.h"
#include "xlr/model/RecordLoader.h"

namespace xlr {

class TOle2File;
class TBorderList;
class TPatternList;
class TContinueRecord;

class TXlsRecordLoader : public TBinRecordLoader {
public:
  // The globals give the string table, the XF map (InitBiff8X before loading), the
  // number formats and the border and pattern lists that XF records fill.
  TXlsRecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                   std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook);
  ~TXlsRecordLoader() override;

  TOle2File& DataStream;  // not owned; positioned in the selected stream
  TBorderList& BorderList;
  TPatternList& PatternList;
  // Makes the decryption engine of a FILEPASS record; empty means the record's own.
  TEncryptionEngineFactory EngineFactory;

  TGridSize Get_GridSize() const override { return TGridSize::Grid97; }
  void LoadRecord(TRCX* rcx, bool inGlobals) override;
  void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) override;
  void SkipRecord() override;
  void ReadHeader() override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  bool Get_Eof() override;

  // Continuation ids: a record with one of them that follows another continues it.
  static bool IsContinueId(uint16_t id) {
    return id == 0x003C || id == 0x043C || id == 0x0812 || id == 0x0875 || id == 0x087F || id == 0x089F;
  }

private:
  // Reads the body of the current header into FBody (decrypted), the continuation
  // chain into FChain, and the header after them (a made-up EOF at the end).
  uint16_t ProcessHeader(TRCX* rcx);
  // The body of the current header, decrypted; boundSheet keeps its first 4 bytes.
  void ReadBody(std::vector<uint8_t>& body, bool boundSheet);
  // Reads the next header, or makes up an EOF when no header can follow.
  void LookAhead();
  void LoadContinues();
  // Column and XF of a cell record; XlsErr 4 for a cell without a cell position.
  TRCX& LoadRCX(TRCX* rcx);
  // The body as a record's own copy.
  std::vector<uint8_t> TakeBody() { return std::vector<uint8_t>(FBody.begin(), FBody.end()); }
  void LoadUnnamed(uint16_t id, bool inGlobals);
  void PrefetchSharedStrings(const TSST& sst) const;
  void LoadFilePass();

  std::vector<uint8_t> FBody;
  std::vector<uint8_t> FDecoded;
  std::unique_ptr<TContinueRecord> FChain;
};

}  // namespace xlr
