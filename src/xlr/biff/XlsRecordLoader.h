// The BIFF8 record loader: reads the "Workbook" stream of a compound file record by
// record (body, decryption after a FILEPASS record, CONTINUE chain), builds the record
// each id stands for and hands it to the record dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/crypt/FilePassRecord.h"
#include "xlr/biff/Ole2RecordLoader.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

class TBorderList;
class TPatternList;
class TContinueRecord;

class TXlsRecordLoader : public TOle2RecordLoader {
public:
  // The globals give the string table, the XF map (InitBiff8X before loading), the
  // number formats and the border and pattern lists that XF records fill.
  TXlsRecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                   std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook);
  ~TXlsRecordLoader() override;

  TBorderList& BorderList;
  TPatternList& PatternList;
  // Makes the decryption engine of a FILEPASS record; empty means the record's own.
  TEncryptionEngineFactory EngineFactory;

  TGridSize Get_GridSize() const override { return TGridSize::Grid97; }
  void LoadRecord(TRCX* rcx, bool inGlobals) override;
  void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;

private:
  // Reads the body of the current header into FRecord.Body (decrypted), the continuation
  // chain into FRecord.Continues, and the header after them (a made-up EOF at the end).
  uint16_t ProcessHeader(TRCX* rcx) {
    const uint16_t id = RecordHeader.Id;
    const size_t size = BodySize();
    // A body in the clear that lies in the compound file's buffer together with the next
    // header is used where it is, and the header read from there (the stream goes on
    // after it, so it is no made-up EOF). Continuations (reading them may refill the
    // buffer) and all else take the copying way.
    if (!Encryption->Engine && !FRecord.Continues) {
      if (const uint8_t* inPlace = DataStream.Peek(size + TRecordHeader::Len)) {
        const uint8_t* h = inPlace + size;
        const uint16_t nextId = static_cast<uint16_t>(h[0] | (h[1] << 8));
        if (!RecordId::IsContinue(nextId)) {
          DataStream.ReadInPlace(size + TRecordHeader::Len);
          FRecord.Id = id;
          FRecord.Body = std::span<const uint8_t>(inPlace, size);
          SetHeader(h);
          StartRCX(rcx);
          return id;
        }
      }
    }
    return ProcessHeaderCopied(rcx);
  }
  // The same through FBodyStore: decryption, continuations, a body the buffer does not
  // hold whole with the header after it.
  uint16_t ProcessHeaderCopied(TRCX* rcx);
  // The body of the current header, decrypted; boundSheet keeps its first 4 bytes.
  void ReadBodyDecoded(std::vector<uint8_t>& body, bool boundSheet);
  void ReadBody(std::vector<uint8_t>& body) override { ReadBodyDecoded(body, false); }
  // Loads a NUMBER, RK, LABELSST, BLANK, MULRK, MULBLANK or ROW record (and drops a
  // DBCELL); false for any other id.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline bool LoadPlainCell(uint16_t id, TRCX* rcx);
  // Loads the plain cell records of a sheet from the one whose header was processed last,
  // and returns the id of the first other record (its header processed).
  uint16_t LoadPlainRun(uint16_t id, TRCX& rcx);
  void LoadUnnamed(uint16_t id, bool inGlobals);
  // BIFF8 text is read as it is stored.
  TTextDecoder Text() const override { return TTextDecoder(); }
  std::unique_ptr<TXFRecord> MakeXF(uint16_t id) override;
  // A globals record in a sheet, or a sheet record in the globals, is kept opaque there.
  void LoadMisplaced(uint16_t id, bool inGlobals) override { LoadUnnamed(id, inGlobals); }
  void PrefetchSharedStrings(const TSST& sst) const;
  void LoadFilePass();

  std::vector<uint8_t> FDecoded;
};

}  // namespace xlr
