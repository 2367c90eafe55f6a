// The part the record loaders of compound-file streams (BIFF8 "Workbook", BIFF5/7
// "Book") share: record headers and bodies from the compound file, the end of the
// stream, and the records both versions hold alike.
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
  void SkipRecord() final { DataStream.SeekForward(DataStream.Position() + BodySize()); }
  void MoveToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) final;
  void ReturnTo(int64_t position) final;

protected:
  size_t PeekAt(int64_t offset, uint8_t* dest, size_t count) final;
  // A LABEL in the BIFF8 layout from the record just read, into the sheet: a text that
  // runs on into continuations is read across them.
  void LoadBiff8Label(TRCX* rcx);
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
};

}  // namespace xlr
