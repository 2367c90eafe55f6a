/*
 * Files loaded records into the current sheet's cell list or into the workbook globals. Push and
 * pop of the current sheet must pair: each level saves the outer sheet and its per-sheet loader
 * state. The last formula is tracked, so that STRING, ARRAY, TABLE and SHRFMLA records can attach
 * to it, and only while the cell list still holds it at its position. Records kept without being
 * understood are charged against one OpaqueBytes budget. A record that needs a sheet when none is
 * current raises ErrExcelInvalid.
 */
#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"

#include "xlr/core/XlrConsts.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellRecord.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecord.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/MultipleValueRecord.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/StringRecord.h"
#include "xlr/model/StyleRecord.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFRecord.h"

namespace xlr {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

}  // namespace

TRecordDispatcher::TRecordDispatcher(TSheet* sheet, TWorkbookLoader* workbookLoader, TBaseRecordLoader& recordLoader,
                                   TWorkbookGlobals& globals, TCellList* cells)
    : ws(sheet), Cells(cells), Globals(globals), RecordLoader(recordLoader), WorkbookLoader(workbookLoader) {}

TRecordDispatcher::~TRecordDispatcher() = default;

void TRecordDispatcher::PushCurrentSheet(TSheet* sheet) {
  // The outer sheet and loader state are saved, and the inner sheet starts with fresh state. This
  // way a formula of the outer sheet never pairs with the inner sheet's records.
  SheetStack.push_back(ws);
  ws = sheet;
  Cells = sheet ? &sheet->Cells() : nullptr;
  LoaderStack.push_back(std::move(Loader));
  Loader = TLoaderInfo();
}

void TRecordDispatcher::PopCurrentSheet() {
  // A pop without a matching push is an internal error, not a damaged file.
  if (SheetStack.empty() || LoaderStack.empty()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  ws = SheetStack.back();
  SheetStack.pop_back();
  Cells = ws ? &ws->Cells() : nullptr;
  Loader = std::move(LoaderStack.back());
  LoaderStack.pop_back();
}

TCellList& TRecordDispatcher::SheetCells() {
  // Cell records only belong in a sheet.
  if (!Cells) Invalid();
  return *Cells;
}

TFormulaRecord* TRecordDispatcher::LastFormula() const {
  // While an ARRAY or TABLE is loaded for a formula that is not filed yet, that formula answers
  // first.
  if (FilingFormula) return FilingFormula;
  if (!Loader.LastFormula || !Cells) return nullptr;
  // The formula may have been replaced by a later cell at its position: pair only with
  // the record the cell list still holds there.
  int32_t index = 0;
  // Find gives the cell's index within its row, which is used against that row's cells.
  if (!Cells->Find(Loader.LastFormulaRow, Loader.LastFormulaCol, index)) return nullptr;
  const auto cells = Cells->Cells(Loader.LastFormulaRow);
  const TFormulaRecord* f = Cells->Get_AsFormula(cells[static_cast<size_t>(index)]);
  return f == Loader.LastFormula ? Loader.LastFormula : nullptr;
}

// ---- cells

void TRecordDispatcher::LoadCellIntoSheet(const TRCX& rcx, std::unique_ptr<TCellRecord> record) {
  SheetCells().AddRecord(std::move(record), rcx.rRow, rcx.rCol, rcx.rXF);
}

void TRecordDispatcher::LoadBlankIntoSheet(const TRCX& rcx) { SheetCells().AddBlank(rcx.rRow, rcx.rCol, rcx.rXF); }

void TRecordDispatcher::LoadNumberIntoSheet(const TRCX& rcx, double value) {
  SheetCells().AddNumber(rcx.rRow, rcx.rCol, rcx.rXF, value);
}

void TRecordDispatcher::LoadRKIntoSheet(const TRCX& rcx, uint32_t rk) { SheetCells().AddRK(rcx.rRow, rcx.rCol, rcx.rXF, rk); }

void TRecordDispatcher::LoadSharedStringIntoSheet(const TRCX& rcx, int64_t index) {
  SheetCells().AddSharedString(Globals.SST(), index, rcx.rRow, rcx.rCol, rcx.rXF);
}

void TRecordDispatcher::LoadMulCellsIntoSheet(const TRCX& rcx, uint16_t id, std::span<const uint8_t> body,
                                             const TBiff8XFMap* xfMap) {
  // Row, first column, then whole cells (6 bytes for MULRK, 2 for MULBLANK) and the last
  // column: a body of any other length is damaged.
  const bool rk = id == RecordId::MulRK;
  const size_t cellSize = rk ? 6 : 2;
  // For example, a MULRK with 2 cells has 4 + 12 + 2 = 18 bytes, and (18 - 6) % 6 = 0. A MULBLANK
  // with 3 cells has 12 bytes, and (12 - 6) % 2 = 0. A MULRK of 17 bytes is rejected.
  if (body.size() < 6 + cellSize || (body.size() - 6) % cellSize != 0) Invalid();
  SheetCells().AddMultipleCells(rcx.rRow, rk, body, xfMap);
}

void TRecordDispatcher::LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TLabelRecord> record) {
  // With the string table given, the cell list stores the text there and the cell
  // refers to the entry.
  SheetCells().AddRecord(std::move(record), rcx.rRow, rcx.rCol, rcx.rXF, false, &Globals.SST());
}

void TRecordDispatcher::LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TRStringRecord> record) {
  auto& cells = SheetCells();
  // The rich text and its run bytes go into the string table, and the cell is filed as that table
  // entry.
  auto entry = Globals.SST().AddStringRaw(record->Text(), record->RunBytes());
  cells.AddRecord(std::move(entry), rcx.rRow, rcx.rCol, rcx.rXF);
}

void TRecordDispatcher::LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TFormulaRecord> record) {
  auto& cells = SheetCells();
  TFormulaRecord* formula = record.get();
  // Cleared first, so that if the nested load below raises, no earlier formula stays paired with
  // later records.
  Loader.LastFormula = nullptr;
  // An ARRAY or TABLE record right after the formula attaches to it before it is filed.
  const uint16_t next = RecordLoader.RecordHeader.Id;
  if (next == RecordId::Array || next == RecordId::Biff2Array || next == RecordId::Table) {
    FilingFormula = formula;
    try {
      // Loads that one record now. LastFormula returns this formula through FilingFormula even
      // though it is not in the cell list yet.
      RecordLoader.LoadRecord(nullptr, false);
    } catch (...) {
      // Reset on failure, so that later records cannot attach to a formula that was never filed.
      FilingFormula = nullptr;
      throw;
    }
    FilingFormula = nullptr;
  }
  cells.AddRecord(std::move(record), rcx.rRow, rcx.rCol, rcx.rXF);
  // Remembered with its position, so LastFormula can check that a later cell has not replaced it.
  Loader.LastFormula = formula;
  Loader.LastFormulaRow = rcx.rRow;
  Loader.LastFormulaCol = rcx.rCol;
}

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TStringRecord> record) {
  TFormulaRecord* f = LastFormula();
  // A STRING carries the text result of a formula, so a STRING with no formula before it is
  // damaged.
  if (!f) Invalid();
  f->SetFormulaValue(record->Value());
}

void TRecordDispatcher::LoadArrayRecordIntoSheet(std::unique_ptr<TxBaseRecord> record) {
  TFormulaRecord* f = LastFormula();
  if (!f) Invalid();
  f->Set_ArrayRecord(std::move(record));
}

void TRecordDispatcher::LoadTableRecordIntoSheet(std::unique_ptr<TxBaseRecord> record) {
  TFormulaRecord* f = LastFormula();
  if (!f) Invalid();
  f->Set_TableRecord(std::move(record));
}

void TRecordDispatcher::LoadTBiff8ShrFmlaRecordIntoSheet(std::unique_ptr<TxBaseRecord> record) {
  TFormulaRecord* f = LastFormula();
  if (!f) Invalid();
  // The anchor values are only tested here, not used.
  int32_t row = 0, col = 0;
  bool isTable = false;
  // A shared formula follows a member of it: a formula that is one tExp token.
  if (!f->GetTokenAnchor(row, col, isTable) || isTable) Invalid();
  // The expression stays opaque; keep the body with the sheet's shared formulas.
  Loader.FShrFmlas.push_back(std::move(record));
}

void TRecordDispatcher::LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TRowRecord> record) {
  SheetCells().AddRowRecord(rcx.rRow, std::move(record));
}

void TRecordDispatcher::LoadRowIntoSheet(const TRCX& rcx, std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  SheetCells().AddRowRecord(rcx.rRow, body, xfMap);
}

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TDimensionsRecord> record) {
  if (!ws) Invalid();
  ws->OriginalDimensions = std::move(record);
}

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TColInfoRecord> record) {
  if (!ws) Invalid();
  ws->Columns().AddBiff8Record(*record);
}

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TDefaultRowHeightRecord> record) {
  if (!ws) Invalid();
  ws->SetDefaultRowHeight(std::move(record));
}

void TRecordDispatcher::LoadDefColWidthIntoSheet(std::span<const uint8_t> body) {
  if (!ws) Invalid();
  // DEFCOLWIDTH sets the width in characters, while STANDARDWIDTH below sets the 1/256-character
  // field.
  ws->Columns().DefColWidthChars = TWordRecord::Value(body);
}

void TRecordDispatcher::LoadStandardWidthIntoSheet(std::span<const uint8_t> body) {
  if (!ws) Invalid();
  ws->Columns().DefColWidthChars256 = TWordRecord::Value(body);
}

void TRecordDispatcher::LoadTColumnDefaultRecordIntoSheet(int32_t firstColumn, std::span<const int32_t> xfs) {
  if (!ws) Invalid();
  for (size_t i = 0; i < xfs.size(); ++i) {
    const int32_t col = firstColumn + static_cast<int32_t>(i);
    // Columns past the sheet's last one have no column information to carry the format.
    if (col > TXlrConsts::Get_Max_Columns()) break;
    // An XF of 0 or less leaves the column's format as it is.
    if (xfs[i] > 0) ws->SetColFormat(col, xfs[i], false);
  }
}

void TRecordDispatcher::LoadTGCWRecordIntoSheet(std::span<const uint8_t> body) {
  if (!ws) Invalid();
  constexpr size_t MapBytes = 32;
  // A word of 32 followed by a 32-byte bitmap covers columns 0 to 255. A body of any other shape
  // is ignored without error.
  if (body.size() != 2 + MapBytes || TWordRecord::Value(body) != MapBytes) return;
  // The map goes by the first column of each run: a run is never split, so one that
  // reaches the end of the sheet keeps doing so and does not widen the column count.
  TColInfoList& columns = ws->Columns();
  for (int32_t i = 0; i < columns.Get_Count(); ++i) {
    TColInfo& info = *columns.ColumnAtPos(i);
    const int32_t col = info.FirstCol;
    // For example, column 10 is bit 2 of bitmap byte 1, which is body byte 3. A column whose bit
    // is clear is skipped.
    if (col < 0 || col > 255 || (body[2 + static_cast<size_t>(col / 8)] & (1u << (col % 8))) == 0) continue;
    // Clears the bit of value 2 in the options of each flagged run.
    info.SetOptions(info.Options() & ~2);
  }
}

// ---- globals

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TBoundSheetRecord> record) {
  Globals.BoundSheets().AddFromFile(std::move(record));
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TFontRecord> record) { Globals.Fonts().Add(std::move(record)); }

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TFormatRecord> record) {
  Globals.Formats().SetBucket(std::move(record));
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TXFRecord> record) {
  // The XF list is created when the first XF record arrives.
  if (!Globals.Biff8XF()) Globals.InitBiff8X();
  Globals.Biff8XF()->Add(std::move(record));
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TXFExtRecord> record) {
  // Without a workbook loader, XFEXT records are dropped.
  if (WorkbookLoader) WorkbookLoader->XFExtList.push_back(std::move(record));
}

void TRecordDispatcher::LoadXFCRCIntoWorkbook(std::span<const uint8_t> body) {
  if (!WorkbookLoader) return;
  TSpanReader r(body);
  // The count and CRC are read from fixed offsets 14 and 16 of the XFCRC body.
  WorkbookLoader->XFCount = r.U16(14);
  WorkbookLoader->XFCRC = r.U32(16);
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TStyleRecord> record) { Globals.Styles().Add(std::move(record)); }

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TStyleExRecord> record) { Globals.Styles().AddStyleEx(*record); }

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TSSTRecord> record) {
  Globals.SST().Load(*record);
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TCodePageRecord> record) { Globals.CodePage = std::move(record); }

void TRecordDispatcher::LoadT1904RecordIntoWorkbook(std::span<const uint8_t> body) {
  Globals.Dates1904 = TBoolRecord::Value(body);
}

void TRecordDispatcher::LoadTTabIdRecordIntoWorkbook(std::span<const uint8_t> body) {
  Globals.BoundSheets().AddTabIdFromFile(body);
}

void TRecordDispatcher::LoadTTemplateRecordIntoWorkbook() { Globals.FIsXltTemplate = true; }

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TWindow1Record> record) { Globals.AddWindow1(std::move(record)); }

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TWindow1Record> record) {
  // With several sheets, a sheet's WINDOW1 is dropped. A single-sheet file takes it as the
  // workbook's.
  if (RecordLoader.HasMultipleSheets()) return;
  Globals.AddWindow1(std::move(record));
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TPaletteRecord> record) { Globals.SetPalette(std::move(record)); }

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TPaletteRecord> record) {
  // With several sheets, a sheet's palette is kept opaque with the sheet, within the opaque
  // budget, rather than replacing the workbook's.
  if (RecordLoader.HasMultipleSheets()) {
    if (ws) KeepOpaque(ws->FutureRecords(), std::move(record));
    return;
  }
  Globals.SetPalette(std::move(record));
}

void TRecordDispatcher::LoadIntoWorkbook(std::unique_ptr<TEOFRecord> record) { Globals.SetEOF(std::move(record)); }

void TRecordDispatcher::LoadIntoSheet(std::unique_ptr<TEOFRecord> record) {
  if (!ws) Invalid();
  ws->SetEOF(std::move(record));
}

void TRecordDispatcher::LoadKeptRecordIntoWorkbook(std::unique_ptr<TxBaseRecord> record) {
  // A listed id replaces any record already in its slot, so the last one in the file wins. Other
  // ids are kept opaque with the globals.
  std::unique_ptr<TxBaseRecord>* slot = nullptr;
  switch (record->Id) {
    case RecordId::ObjProj: slot = &Globals.ObjProj; break;
    case RecordId::ObNoMacros: slot = &Globals.ObNoMacros; break;
    case RecordId::CodeName: slot = &Globals.CodeNameRecord; break;
    case RecordId::BookBool: slot = &Globals.BookBool; break;
    case RecordId::MTRSettings: slot = &Globals.MTRSettings; break;
    case RecordId::ForceFullCalculation: slot = &Globals.ForceFullCalculation; break;
    case RecordId::CompressPictures: slot = &Globals.CompressPictures; break;
    case RecordId::Compat12: slot = &Globals.Compat12; break;
    case RecordId::Excel9File: slot = &Globals.Excel9File; break;
    case RecordId::Country: slot = &Globals.Country; break;
    case RecordId::RecalcId: slot = &Globals.RecalcId; break;
    case RecordId::WOpt: slot = &Globals.WOpt; break;
    case RecordId::BookExt: slot = &Globals.BookExt; break;
    case RecordId::Theme: slot = &Globals.ThemeRecord; break;
    case RecordId::GUIDTypeLib: slot = &Globals.GUIDTypeLib; break;
    case RecordId::ClrtClient: slot = &Globals.ClrtClient; break;
    case RecordId::OleObjectSize: slot = &Globals.OleObjectSize; break;
    default: break;
  }
  if (slot) *slot = std::move(record);
  else LoadBaseRecordIntoWorkbook(std::move(record));
}

void TRecordDispatcher::LoadInterfaceHdrIntoWorkbook(std::unique_ptr<TBaseRecord> record) {
  // The flag stays set from INTERFACEHDR until INTERFACEEND is stored.
  Globals.LoadingInterfaceHdr = true;
  LoadBaseRecordIntoWorkbook(std::move(record));
}

void TRecordDispatcher::LoadInterfaceEndIntoWorkbook(std::unique_ptr<TBaseRecord> record) {
  LoadBaseRecordIntoWorkbook(std::move(record));
  Globals.LoadingInterfaceHdr = false;
}

void TRecordDispatcher::LoadScreenTipIntoSheet(std::unique_ptr<TxBaseRecord> record) {
  // A screen tip is only valid right after an HLINK record in a sheet.
  if (!ws || Loader.LastId != RecordId::HLink) Invalid();
  KeepOpaque(ws->FutureRecords(), std::move(record));
}

void TRecordDispatcher::LoadBaseRecordIntoWorkbook(std::unique_ptr<TBaseRecord> record) {
  KeepOpaque(Globals.FutureRecords(), std::move(record));
}

void TRecordDispatcher::LoadBaseRecordIntoSheet(std::unique_ptr<TBaseRecord> record) {
  if (!ws) Invalid();
  // A BOF inside a sheet starts an embedded substream. It is skipped up to its EOF and nothing of
  // it is kept.
  if (record->Get_GetId() == TBOFRecord::RecordId) {
    SkipNestedSubstream();
    return;
  }
  KeepOpaque(ws->FutureRecords(), std::move(record));
}

void TRecordDispatcher::KeepOpaque(TMiscRecordList& list, std::unique_ptr<TBaseRecord> record) {
  // A record that is not a TxBaseRecord costs a flat OpaqueRecordCost.
  size_t cost = OpaqueRecordCost;
  if (const auto* raw = dynamic_cast<const TxBaseRecord*>(record.get())) {
    // Each piece (the record and every continuation) costs a record beside its body.
    const int64_t bodies = raw->TotalSizeNoHeaders();
    // For example, a 100-byte record with one 50-byte continuation has bodies of 150 and 2 pieces.
    // It costs 2 * OpaqueRecordCost + 150.
    const int64_t pieces = (raw->TotalSize() - bodies) / TRecordHeader::Len;
    cost = static_cast<size_t>(pieces) * OpaqueRecordCost + static_cast<size_t>(bodies);
  }
  // Past the budget the record is dropped silently. A smaller record later can still fit.
  if (FOpaqueKept + cost > OpaqueBytes) return;
  FOpaqueKept += cost;
  list.Add(std::move(record));
}

void TRecordDispatcher::SkipNestedSubstream() {
  // The BOF has been read; consume records until its EOF (nested pairs counted). The
  // loader makes up EOF records at the end of the stream, so this always ends.
  TMiscRecordList skipped;
  int32_t level = 1;
  while (level > 0) {
    // The loader moves level up on a nested BOF and down on an EOF. Clearing after each record
    // keeps only one skipped record in memory.
    RecordLoader.LoadUnsupportedRecord(skipped, level);
    skipped.Clear();
  }
}

}  // namespace xlr
