// The part the record loaders of compound-file streams (BIFF8 "Workbook", BIFF5/7
// "Book") share: record headers, the end of the stream, the current body and the cell
// position read from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/RecordLoader.h"
#include "xlr/model/StrOps.h"
#include "xlr/ole2/Ole2File.h"

namespace xlr {

class TXFRecord;

class TOle2RecordLoader : public TBinRecordLoader {
public:
  TOle2RecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                    std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook);
  ~TOle2RecordLoader() override;

  TOle2File& DataStream;  // not owned; positioned in the selected stream

  void ReadHeader() final {
    uint8_t h[TRecordHeader::Len];
    DataStream.Read(h, TRecordHeader::Len);
    SetHeader(h);
  }
  bool Get_Eof() final { return DataStream.NextEof(3); }
  // Every reading operation ends with the next header read, so it lies right behind.
  int64_t RecordPosition() const final { return DataStream.Position() - TRecordHeader::Len; }
  void SkipRecord() final { DataStream.SeekForward(DataStream.Position() + RecordHeader.Size); }

protected:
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
  // A MULRK (id 0x00BD) or MULBLANK record from the body just read, into the sheet.
  void LoadMulCells(uint16_t id, TRCX* rcx);
  // Loads a record that BIFF5/7 and BIFF8 streams hold alike (cells of a number, an RK
  // value, a blank or an error, rows, column widths, EOF, fonts, styles and the other
  // globals records whose bodies both versions share), whose body was read last; false
  // for any other id.
  bool LoadSharedRecord(uint16_t id, TRCX* rcx, bool inGlobals);
  // The hooks where the two versions differ: how 8-bit text is decoded (BIFF8 has none),
  // how an XF body is read, and what becomes of a globals record met in a sheet or a
  // sheet record met in the globals.
  virtual TTextDecoder Text() const = 0;
  virtual std::unique_ptr<TXFRecord> MakeXF(uint16_t id) = 0;
  virtual void LoadMisplaced(uint16_t id, bool inGlobals) = 0;
  // The body as a record's own copy.
  std::vector<uint8_t> TakeBody() { return std::vector<uint8_t>(FRecord.Body.begin(), FRecord.Body.end()); }
  // Reads the current header's body into FBodyStore and points FRecord.Body at it.
  void ReadBodyStored() {
    ReadBody(FBodyStore);
    FRecord.Body = FBodyStore;
  }

  // The record being loaded. Its body is FBodyStore, or bytes the compound file holds in
  // its buffer (valid until the stream reads past them); a record object may take its
  // continuations.
  TRecordView FRecord;
  std::vector<uint8_t> FBodyStore;

private:
  int32_t FLastXF = -1;
  int32_t FLastMappedXF = 0;
  int32_t FLastXFMapCount = -1;
};

}  // namespace xlr
