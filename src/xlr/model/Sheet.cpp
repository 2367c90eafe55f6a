/*
 * Creates, loads and lists the sheets of a workbook. A sheet's constructor builds its column list
 * first and hands it to its cell list, along with the workbook's fonts and date system. Loading
 * reads records through a loader on which the sheet is pushed, then calls EnsureRequiredRecords,
 * so a loaded sheet has a BOF, an EOF and at least one window. Chart and unknown sheets keep their
 * whole substream as opaque records. A new default row height is passed on to the cell list.
 */
#include "xlr/model/Sheet.h"

#include <random>

#include <unistd.h>

#include "xlr/core/Lists.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/CellList.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/RecordLoader.h"

namespace xlr {

TSheetGuid NewSheetGuid() {
  // One engine per thread, so that threads opening workbooks at once share nothing; seeded
  // again in a forked child, whose guids would otherwise repeat its parent's.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // seededIn is the process that seeded this thread's engine; a different getpid means this runs
  // in a forked child, which inherited the parent's engine state and is seeded again.
  thread_local pid_t seededIn = getpid();
  if (seededIn != getpid()) {
    seededIn = getpid();
    rng.seed(std::random_device{}());
  }
  // Each 64-bit draw fills eight bytes, lowest byte first, so the 16-byte guid takes two draws.
  TSheetGuid g{};
  for (size_t i = 0; i < g.size(); i += 8) {
    const uint64_t v = rng();
    for (size_t k = 0; k < 8; ++k) g[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  // Byte 6's high nibble becomes 4 and byte 8's top two bits become 10, the random UUID layout;
  // e.g. 0xA7 at byte 6 becomes 0x47, and 0xFF at byte 8 becomes 0xBF.
  g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);
  return g;
}

TSheetGlobals::TSheetGlobals() = default;
TSheetGlobals::~TSheetGlobals() = default;

// ---- TSheet

TSheet::TSheet(TWorkbookGlobals& globals, bool isMacro, const TSheetGuid& sheetId)
    : FWorkbookGlobals(globals),
      FSheetID(sheetId),
      FColumns(std::make_unique<TColInfoList>(&globals, true)),
      FCells(std::make_unique<TCellList>(&globals, FColumns.get(), &FSheetGlobals, isMacro)),
      FFutureRecords(std::make_unique<TMiscRecordList>()) {
  FCells->SetFontList(&globals.Fonts());
  FCells->SetDates1904(globals.Dates1904);
  // One window from the start; EnsureWindow later adds one per workbook window.
  Window.emplace_back();
}

TSheet::~TSheet() = default;

void TSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  loader.PushCurrentSheet(this);
  try {
    TRCX rcx;
    while (!FEOF()) loader.LoadRecord(&rcx, false);
    loader.EndReadingConditionalFormats();
    EnsureRequiredRecords();
  } catch (...) {
    // The sheet is popped on the throwing path as well as the normal one, so a failed load never
    // leaves it on the loader.
    loader.PopCurrentSheet();
    throw;
  }
  loader.PopCurrentSheet();
  // The given BOF is set last, replacing the empty one EnsureRequiredRecords makes when the
  // records held none.
  SetBOF(std::move(bof));
}

void TSheet::LoadUnsupported(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // Level 1 stands for this substream's own BOF; the loop runs until LoadUnsupportedRecord brings
  // it back to 0, nested BOF/EOF pairs included.
  int32_t level = 1;
  while (level > 0) loader.LoadUnsupportedRecord(*FFutureRecords, level);
  EnsureRequiredRecords();
  SetBOF(std::move(bof));
}

void TSheet::EnsureRequiredRecords() {
  if (!FBOF()) SetBOF(TBOFRecord::CreateEmptyWorksheet(Get_SheetType()));
  if (!FEOF()) SetEOF(std::make_unique<TEOFRecord>());
  if (Window.empty()) Window.emplace_back();
}

int32_t TSheet::Get_DefRowHeight() const {
  return FSheetGlobals.DefRowHeight ? FSheetGlobals.DefRowHeight->Get_Height() : 255;
}

int32_t TSheet::Get_DefRowFlags() const {
  return FSheetGlobals.DefRowHeight ? FSheetGlobals.DefRowHeight->Get_Flags() : 0;
}

void TSheet::SetDefaultRowHeight(std::unique_ptr<TDefaultRowHeightRecord> record) {
  FSheetGlobals.DefRowHeight = std::move(record);
  // Height and flags are read back from the stored record, so a null record passes 255 and 0.
  FCells->SetDefaultRowHeight(Get_DefRowHeight(), Get_DefRowFlags());
}

void TSheet::SetDefaultRowHeight(int32_t height, uint16_t flags) {
  auto rec = std::make_unique<TDefaultRowHeightRecord>();
  rec->Set_Height(height);
  rec->Set_Flags(flags);
  SetDefaultRowHeight(std::move(rec));
}

void TSheet::DeleteEmptyRowRecords() { FCells->DeleteEmptyRowRecords(Get_DefRowHeight(), Get_DefRowFlags()); }

void TSheet::SetColFormat(int32_t column, int32_t xf, bool applyToCells) {
  const bool given = xf >= 0;
  // A column already in the list gets a new entry only when its XF differs, keeping its width and
  // options; a column not yet listed gets one only for an XF that was given.
  if (!given) xf = 0;
  if (const TColInfo* existing = FColumns->ColumnAtCol(column)) {
    if (existing->XF != xf)
      FColumns->AddCol(std::make_unique<TColInfo>(column, column, existing->Width(), xf, existing->Options(), true));
  } else if (given) {
    FColumns->AddCol(std::make_unique<TColInfo>(column, column, FColumns->Get_DefColWidth(), xf, 0, true));
  }
  if (!applyToCells) return;
  // Find sets index to the cell's place within the row; rows with no cell in the column are passed
  // over.
  for (int32_t row = 0; row < FCells->Get_Count(); ++row) {
    int32_t index = 0;
    if (FCells->Find(row, column, index)) FCells->SetXF(row, index, xf);
  }
}

void TSheet::EnsureWindow() {
  // At least one window, even when the workbook has none.
  const int32_t count = std::max(1, FWorkbookGlobals.Window1Count());
  while (static_cast<int32_t>(Window.size()) < count) Window.emplace_back();
}

// ---- sheet kinds

TWorkSheet::TWorkSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId) : TSheet(globals, false, sheetId) {}

TSheetType TWorkSheet::Get_SheetType() const {
  return SheetGlobals().Dialog ? TSheetType::Dialog : TSheetType::Worksheet;
}

TMacroSheet::TMacroSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId) : TSheet(globals, true, sheetId) {}

TXlrChart::TXlrChart(TWorkbookGlobals& globals, const TSheetGuid& sheetId) : TSheet(globals, false, sheetId) {}

void TXlrChart::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  LoadUnsupported(loader, std::move(bof));
}

TXlrUnsupportedSheet::TXlrUnsupportedSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId)
    : TSheet(globals, false, sheetId) {}

void TXlrUnsupportedSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  LoadUnsupported(loader, std::move(bof));
}

// ---- TSheetList

int32_t TSheetList::Add(std::unique_ptr<TSheet> sheet) {
  FList.push_back(std::move(sheet));
  return Get_Count() - 1;
}

TSheet& TSheetList::Get_Item(int32_t index) const {
  if (index < 0 || index >= Get_Count()) RaiseIndexOutOfBounds();
  return *FList[static_cast<size_t>(index)];
}

void TSheetList::Set_Item(int32_t index, std::unique_ptr<TSheet> sheet) {
  // Called only for its bounds check, which raises before the old sheet is dropped.
  Get_Item(index);
  FList[static_cast<size_t>(index)] = std::move(sheet);
}

void TSheetList::Insert(int32_t index, std::unique_ptr<TSheet> sheet) {
  // Unlike Get_Item, index may equal the count, which appends.
  if (index < 0 || index > Get_Count()) RaiseIndexOutOfBounds();
  FList.insert(FList.begin() + index, std::move(sheet));
}

int32_t TSheetList::FindSheetID(const TSheetGuid& id) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->SheetID() == id) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace xlr
