/*
 * Reads records from a compound-file stream for the BIFF5/7 and BIFF8 loaders. Headers are read
 * ahead: each read ends with the next record's header, so the current record's position is the
 * stream position minus one header. LoadSharedRecord files the records that both versions hold
 * alike through the dispatcher: cells and rows to the sheet, and formatting and window records to
 * the globals. A record found on the wrong side goes to the version's LoadMisplaced hook. It
 * returns false for ids that the version-specific loader must handle itself.
 */
#include "xlr/biff/Ole2RecordLoader.h"

#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/BoolErrRecord.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/StyleRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/XFRecord.h"

namespace xlr {

TOle2RecordLoader::TOle2RecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                                     std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook)
    : TBinRecordLoader(&globals.SST(), globals, globals.Biff8XF(), xlsBiffVersion, std::move(encryption), workbook),
      DataStream(dataStream) {}

TOle2RecordLoader::~TOle2RecordLoader() = default;

void TOle2RecordLoader::MoveToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) {
  // The sheet's stream offset as the BOUNDSHEET record gave it. Moving backwards, or past the
  // stream's end, counts as a damaged file.
  const int64_t offset = globals.BoundSheets().BoundSheets().Get_Item(sheetIndex).GetOffset();
  // The header RecordHeader holds has been read already: the input goes on from its start.
  // What lies between belongs to no sheet: it is not read (the compound file reads from
  // the new position on, or goes on in what it holds when the offset lies there).
  if (offset < RecordPosition() || offset > DataStream.Length()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  DataStream.SetPosition(offset);
}

void TOle2RecordLoader::ReturnTo(int64_t position) {
  DataStream.SetPosition(position);
  // Reading the header right after seeking keeps the rule that RecordHeader describes the record
  // at the current position.
  ReadHeader();
}

size_t TOle2RecordLoader::PeekAt(int64_t offset, uint8_t* dest, size_t count) {
  return DataStream.PeekAt(offset, dest, count);
}

void TOle2RecordLoader::LoadMulCells(uint16_t id, TRCX* rcx) {
  // A MULRK or MULBLANK needs the row that the caller read. Without it the file is treated as
  // damaged.
  if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  rdisp->LoadMulCellsIntoSheet(*rcx, id, FRecord.Body, XFMap);
}

void TOle2RecordLoader::LoadBiff8Label(TRCX* rcx) {
  TRCX& c = LoadRCX(rcx);
  // A label whose text runs into CONTINUE records is built across them. Otherwise the body alone
  // makes the record.
  if (FRecord.Continues)
    rdisp->LoadIntoSheet(c, TLabelRecord::CreateFromRecord(TxBaseRecord(FRecord.Id, FRecord.Continues, TakeBody())));
  else rdisp->LoadIntoSheet(c, std::make_unique<TLabelRecord>(FRecord.Id, TakeBody()));
}

bool TOle2RecordLoader::LoadSharedRecord(uint16_t id, TRCX* rcx, bool inGlobals) {
  TRecordDispatcher& d = *rdisp;
  // A view of the body read last, for the handlers that read it in place. Cases that hand the body
  // to a record object take it with TakeBody instead.
  const std::span<const uint8_t> body(FRecord.Body);
  switch (id) {
    // ---- cells
    case RecordId::Number: {
      TRCX& c = LoadRCX(rcx);
      // In BIFF8 the value follows the 6 bytes of row, column and XF.
      d.LoadNumberIntoSheet(c, TSpanReader(body).F64(6));
      break;
    }
    case RecordId::RK: {
      TRCX& c = LoadRCX(rcx);
      d.LoadRKIntoSheet(c, TSpanReader(body).U32(6));
      break;
    }
    case RecordId::Blank: d.LoadBlankIntoSheet(LoadRCX(rcx)); break;
    case RecordId::BoolErr: {
      TRCX& c = LoadRCX(rcx);
      d.LoadCellIntoSheet(c, std::make_unique<TBoolErrRecord>(body));
      break;
    }
    case RecordId::MulRK:
    case RecordId::MulBlank: LoadMulCells(id, rcx); break;
    case RecordId::Row:
      // A ROW record's row number reaches the dispatcher through rcx, so it cannot be filed
      // without it.
      if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      d.LoadRowIntoSheet(*rcx, body, XFMap);
      break;
    // Attaches to the preceding formula. The dispatcher raises when there is none.
    case RecordId::Table: d.LoadTableRecordIntoSheet(std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody())); break;

    // ---- sheet records
    case RecordId::DefaultRowHeight:
      // Sheet records met in the globals go to LoadMisplaced with true. Globals records met in a
      // sheet go to it with false.
      if (inGlobals) LoadMisplaced(id, true);
      else d.LoadIntoSheet(std::make_unique<TDefaultRowHeightRecord>(id, TakeBody()));
      break;
    case RecordId::DefColWidth:
      if (inGlobals) LoadMisplaced(id, true);
      else d.LoadDefColWidthIntoSheet(body);
      break;
    case RecordId::StandardWidth:
      if (inGlobals) LoadMisplaced(id, true);
      else d.LoadStandardWidthIntoSheet(body);
      break;

    // ---- globals records
    case RecordId::Eof:
      // EOF closes whichever substream is being read, globals or sheet.
      if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TEOFRecord>(id, TakeBody()));
      else d.LoadIntoSheet(std::make_unique<TEOFRecord>(id, TakeBody()));
      break;
    case RecordId::Font:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TFontRecord>(id, Text(), body));
      break;
    case RecordId::XF:
      if (!inGlobals) {
        LoadMisplaced(id, false);
        break;
      }
      d.LoadIntoWorkbook(MakeXF(id));
      // Each XF body that is filed also feeds a running CRC and a count, in file order.
      TXFCRCRecord::UpdateCRC(body, XFCRC);
      ++XFCount;
      break;
    case RecordId::Style:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TStyleRecord>(id, Text(), XFMap, body));
      break;
    case RecordId::StyleEx:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TStyleExRecord>(id, TakeBody()));
      break;
    case RecordId::XFExt:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TXFExtRecord>(id, TakeBody()));
      break;
    case RecordId::XFCRC:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadXFCRCIntoWorkbook(body);
      break;
    case RecordId::Date1904:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadT1904RecordIntoWorkbook(body);
      break;
    case RecordId::Template:
      if (!inGlobals) LoadMisplaced(id, false);
      else d.LoadTTemplateRecordIntoWorkbook();
      break;
    case RecordId::Window1:
      // In a sheet, the dispatcher keeps a WINDOW1 only when the file has a single sheet.
      if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TWindow1Record>(id, TakeBody()));
      else d.LoadIntoSheet(std::make_unique<TWindow1Record>(id, TakeBody()));
      break;
    case RecordId::Palette:
      // Continuations are passed along, so a palette split over CONTINUE records is read whole.
      if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TPaletteRecord>(id, FRecord.Continues, TakeBody()));
      else d.LoadIntoSheet(std::make_unique<TPaletteRecord>(id, FRecord.Continues, TakeBody()));
      break;
    // A continuation with no record before it.
    case RecordId::Continue: XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    // Any other id is left for the calling loader's own switch.
    default: return false;
  }
  return true;
}

}  // namespace xlr
