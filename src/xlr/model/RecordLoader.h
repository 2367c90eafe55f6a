// The loader interface through which the workbook model reads a file: the binary
// record loaders (BIFF8, BIFF5/7, BIFF2-4) and the package loader implement it; the
// workbook walk, the globals and the sheets drive it without knowing the format.
//
// The binary loaders live in biff/; their shared frame (TBaseRecordLoader,
// TBinRecordLoader) is declared here because the model drives it. Its constructors and
// destructors are defined in biff/BinRecordLoader.cpp, where the record dispatcher and
// the encryption data are complete types.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

class TBaseRecord;
class TxBaseRecord;
class TContinueRecord;
class TBOFRecord;
class TMiscRecordList;
class TSST;
class TFormatRecordList;
class TBiff8XFMap;
class TWorkbook;
class TWorkbookGlobals;
class TWorkbookLoader;
class TSheet;
class TSheetList;
class TProtection;
class TEncryptionData;
class TCoreExcelFile;
class TRecordDispatcher;

// Where the cell record being loaded sits: 0-based row and column as stored, and the
// cell XF after translation through the XF map.
struct TRCX {
  int32_t rRow = 0;
  int32_t rCol = 0;
  int32_t rXF = 0;
};

// One record of a BIFF stream as the binary loaders' record reader gives it: its id, its
// body and the continuation records that follow it (owned until a record object takes
// them over).
struct TRecordView {
  uint16_t Id = 0;
  std::span<const uint8_t> Body;
  std::unique_ptr<TContinueRecord> Continues;
};

// Root of every loader.
class TCoreBaseRecordLoader {
public:
  virtual ~TCoreBaseRecordLoader() = default;
};

// State and operations shared by the binary record loaders. RecordHeader always holds
// the header of the record that the next reading operation processes: every reading
// operation reads the following header before it returns.
class TBaseRecordLoader : public TCoreBaseRecordLoader {
public:
  struct TRecordHeaderData {
    uint16_t Id = 0;
    uint16_t Size = 0;  // as the header gives it (BodySize checks it)
  };

  TBaseRecordLoader(TSST* sst, TFormatRecordList* formatList, TBiff8XFMap* xfMap,
                    TXlsBiffVersion xlsBiffVersion, std::unique_ptr<TEncryptionData> encryption,
                    TCoreExcelFile* fontList);
  ~TBaseRecordLoader() override;
  TBaseRecordLoader(const TBaseRecordLoader&) = delete;
  TBaseRecordLoader& operator=(const TBaseRecordLoader&) = delete;

  TBiff8XFMap* XFMap = nullptr;          // not owned
  TRecordHeaderData RecordHeader;        // the header of the next record
  TSST* SST = nullptr;                   // not owned
  TCoreExcelFile* FontList = nullptr;    // not owned; font source for rich strings
  // Owned; a fresh empty one when the creator gives none.
  std::unique_ptr<TEncryptionData> Encryption;
  uint32_t XFCRC = 0;                    // running CRC over the XF bodies read so far
  int32_t XFCount = 0;                   // number of XF records read so far
  TXlsBiffVersion XlsBiffVersion = TXlsBiffVersion::Excel2007;
  TFormatRecordList* FormatList = nullptr;  // not owned

  TGridSize GridSize() const { return Get_GridSize(); }

  virtual TGridSize Get_GridSize() const = 0;
  // Reads the current record with its continuations, routes it into the model and
  // reads the next header. rcx is null in the globals.
  virtual void LoadRecord(TRCX* rcx, bool inGlobals) = 0;
  void LoadRecord(bool inGlobals) { LoadRecord(nullptr, inGlobals); }
  // Keeps the current record opaque in records; a BOF raises level, an EOF lowers it.
  virtual void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) = 0;
  // Moves past the body of the current record; the next header is not read.
  virtual void SkipRecord() = 0;
  virtual void ReadHeader() = 0;
  virtual bool HasMultipleSheets() const { return true; }
  // The current record as an opaque record with its continuation chain.
  virtual std::unique_ptr<TxBaseRecord> LoadxBaseRecord() = 0;
  // The current record as a BOF record when it is one; anything else is dropped (null).
  virtual std::unique_ptr<TBOFRecord> LoadBOFRecord() = 0;
  virtual void SetWorkbookLoader(TWorkbookLoader* workbookLoader);
  virtual void PushCurrentSheet(TSheet* sheet);
  virtual void PopCurrentSheet();
  // Chart cells are read only by loaders of chart sheets: XlsErr 0 here.
  virtual std::unique_ptr<TBaseRecord> LoadCellForChartRecord(TRCX& rcx);
  virtual void EndReadingConditionalFormats();

  // At the end of a load the protection learns the password that opened the file.
  virtual void CopyOpenPassword(TProtection* protection);
};

// The binary loader with its record dispatcher; what the workbook walk drives.
class TBinRecordLoader : public TBaseRecordLoader {
public:
  // The number formats come from globals.
  TBinRecordLoader(TSST* sst, TWorkbookGlobals& globals, TBiff8XFMap* xfMap,
                   TXlsBiffVersion xlsBiffVersion, std::unique_ptr<TEncryptionData> encryption,
                   TCoreExcelFile* fontList);
  ~TBinRecordLoader() override;

  std::unique_ptr<TRecordDispatcher> rdisp;  // owned
  int32_t ActiveSheet = -1;                 // index of the sheet being loaded

  bool Eof() { return Get_Eof(); }
  // True when no further record header can be read.
  virtual bool Get_Eof() = 0;
  // The stream offset of the record whose header RecordHeader holds: where a BOUNDSHEET
  // record points for its sheet's BOF. -1 when the loader cannot tell.
  virtual int64_t RecordPosition() const { return -1; }
  // Called once by the workbook object right after the walk.
  virtual void FinishLoading(TWorkbook& workbook);
  // Positions the input at the stream offset the globals' BOUNDSHEET record of sheet
  // sheetIndex gives, where that sheet's BOF should start; the caller then reads the
  // header there. The input only moves forward: an offset before the record RecordHeader
  // holds is XlsErr 4. The bytes passed over are not read. Formats with one sheet and no
  // directory have nothing to move to (XlsErr 0).
  virtual void MoveToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) = 0;
  // Back to a record met before (position as RecordPosition gave it), its header read:
  // the walk's one step back, when sheets read at their offsets turn out not to be the
  // substreams the offsets seemed to name. Formats without a directory: XlsErr 0.
  virtual void ReturnTo(int64_t position) = 0;
  // The substream type of the BOF record at stream offset (its header and the type word
  // of its body), or -1 when no BOF can be read there. Nothing is read for good: the next
  // reading operation goes on where it would have.
  int32_t SubstreamTypeAt(int64_t offset);
  // Called at the very end of an open, after the active sheet is set.
  virtual void AfterLoaded();

  void SetWorkbookLoader(TWorkbookLoader* workbookLoader) override;
  void PushCurrentSheet(TSheet* sheet) override;
  void PopCurrentSheet() override;
  void EndReadingConditionalFormats() override;

protected:
  // ---- the record reader every binary loader reads its stream with: a record is its id,
  // its body and the continuation records that follow it.
  // Decodes a 4-byte header into RecordHeader. The size is checked when the body is read
  // (BodySize): a header after the last record a workbook needs is never read any further.
  void SetHeader(const uint8_t* header) {
    RecordHeader.Id = static_cast<uint16_t>(header[0] | (header[1] << 8));
    RecordHeader.Size = static_cast<uint16_t>(header[2] | (header[3] << 8));
  }
  // The size of the body RecordHeader announces, for reading it; over 8,233 bytes is XlsErr 4.
  uint16_t BodySize() const { return TRecordHeader{RecordHeader.Id, RecordHeader.Size}.Size(); }
  // Reads the next header, or makes up an EOF (id 0x000A, size 0) when no header can
  // follow, so that a stream ending without its EOF still closes its section.
  void LookAhead();
  // Gathers the continuation records that follow the record just read, reading the header
  // after each: into chain, in file order, or stepped over when chain is null.
  void GatherContinues(std::unique_ptr<TContinueRecord>* chain);
  // True when fewer than 4 bytes are left, so that no header can follow.
  virtual bool NoHeaderFollows() { return Get_Eof(); }
  // Up to count bytes of the stream at offset into dest (fewer where the stream ends), the
  // input left where it was: the number given, 0 when the stream cannot give them there.
  // Streams without a directory of sheet offsets are never asked.
  virtual size_t PeekAt(int64_t offset, uint8_t* dest, size_t count) {
    (void)offset, (void)dest, (void)count;
    return 0;
  }
  // Reads the body of the current header, as the loader's bodies are read (decrypted).
  virtual void ReadBody(std::vector<uint8_t>& body) = 0;
  // Reads the record RecordHeader announces into FRecord: its id, its body (into
  // FBodyStore, as ReadBody reads it), the header after it and its continuations, kept
  // in FRecord.Continues when keepContinues, else stepped over.
  void ReadRecord(bool keepContinues) {
    FRecord.Id = RecordHeader.Id;
    ReadBody(FBodyStore);
    EndRecord(keepContinues);
  }
  // The same once FRecord.Id is set and the body read into FBodyStore.
  void EndRecord(bool keepContinues) {
    FRecord.Body = FBodyStore;
    FRecord.Continues.reset();
    LookAhead();
    GatherContinues(keepContinues ? &FRecord.Continues : nullptr);
  }
  // For a record just read with its continuations kept, whose 8-bit text (length word at
  // lengthAt) goes on byte for byte in them (BIFF2-7 writers split long LABEL and STRING
  // records so): the body becomes its head, the length and the whole text, read across
  // the continuations, which are used up.
  void JoinByteText(size_t lengthAt);
  // The body as a record's own copy.
  std::vector<uint8_t> TakeBody() const { return std::vector<uint8_t>(FRecord.Body.begin(), FRecord.Body.end()); }

  // The row of a cell record from the body just read (0 for a body too short to be a
  // cell); column and XF wait for LoadRCX.
  void StartRCX(TRCX* rcx) const {
    if (!rcx) return;
    rcx->rRow = FRecord.Body.size() >= 3 ? TSpanReader(FRecord.Body).U16(0) : 0;
    rcx->rCol = 0;
    rcx->rXF = 0;
  }
  // Column and XF of a cell record; XlsErr 4 for a cell without a cell position.
  TRCX& LoadRCX(TRCX* rcx) {
    // Cell records belong in a sheet; one met in the globals has nowhere to go.
    if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    TSpanReader r(FRecord.Body);
    rcx->rCol = r.U16(2);
    rcx->rXF = MapCellXF(r.U16(4));
    return *rcx;
  }
  // The cell XF of a file XF through the XF map. Neighbouring cells mostly share theirs:
  // the last mapping is kept (while the map holds as many XFs as when it was made).
  int32_t MapCellXF(int32_t xf) {
    if (!XFMap) return xf;
    if (xf != FLastXF || XFMap->MapCount() != FLastXFMapCount) {
      FLastMappedXF = XFMap->GetCellXF2007(xf);
      FLastXF = xf;
      FLastXFMapCount = XFMap->MapCount();
    }
    return FLastMappedXF;
  }

  // The record being loaded. Its body is FBodyStore, or bytes the stream holds in its
  // buffer (valid until the stream reads past them); a record object may take its
  // continuations.
  TRecordView FRecord;
  std::vector<uint8_t> FBodyStore;

private:
  int32_t FLastXF = -1;
  int32_t FLastMappedXF = 0;
  int32_t FLastXFMapCount = -1;
};

// The package (.xlsx) loader as the workbook model drives it; the parts are read in
// this order: workbook, styles, shared strings, then each sheet of the directory.
class TBaseXlsxRecordLoader : public TCoreBaseRecordLoader {
public:
  // At the end of a load the protection learns the password that opened the package
  // (nothing to do for a package that was not encrypted).
  virtual void CopyOpenPassword(TProtection* protection) { (void)protection; }
  // Fills the sheet directory (BOUNDSHEET with relationship ids), the WINDOW1 records
  // and the workbook options; isMacroEnabled tells whether the package has macros.
  virtual void ReadWorkbook(TWorkbookGlobals& globals, bool& isMacroEnabled) = 0;
  virtual void ReadStyles(TWorkbookGlobals& globals) = 0;
  virtual void ReadSST() = 0;
  virtual void SwitchSheets() {}
  // Appends one sheet object of the right kind to sheets and fills it from the part
  // that relationshipId names (an empty id gives an empty worksheet).
  virtual void ReadSheet(const std::u16string& relationshipId, TSheetList& sheets,
                         TWorkbookGlobals& globals) = 0;
};

}  // namespace xlr
