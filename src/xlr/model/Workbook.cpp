#include "xlr/model/Workbook.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "xlr/core/XlrMessages.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/CellList.h"
#include "xlr/model/SST.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/XFRecord.h"

namespace xlr {

TWorkbook::TWorkbook(TCoreExcelFile* xlsFile)
    : FXlsFile(xlsFile), FGlobals(std::make_unique<TWorkbookGlobals>(xlsFile)), FSheets(std::make_unique<TSheetList>()) {}

TWorkbook::~TWorkbook() {
  // The sheets go first, then the globals with the string table their slots refer to.
  FGlobals->SST().Retire();
  FSheets.reset();
}

void TWorkbook::NewFile() {
  // Sheets refer to the globals: they go first.
  FGlobals->SST().Retire();
  FSheets = std::make_unique<TSheetList>();
  FGlobals = std::make_unique<TWorkbookGlobals>(FXlsFile);
  FSelectedTabs.clear();
  GlobalsLoaded = false;
}

void TWorkbook::LoadFromStream(TBinRecordLoader& loader, TProtection* protection) {
  GlobalsLoaded = false;
  FGlobals->Patterns().EnsureRequiredFills();
  LoadBinWorkbook(loader);
  EndLoading();
  loader.CopyOpenPassword(protection);
  GlobalsLoaded = true;
}

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

}  // namespace

void TWorkbook::LoadBinWorkbook(TBinRecordLoader& loader) {
  // The substreams after the globals are the sheets of the directory in stream order,
  // unless the directory's offsets say otherwise (LoadSheetsAtTheirOffsets). With
  // globals (BIFF5-8), a sheet is made only for a directory entry: substreams after the
  // last are not read. A BIFF2-4 stream has no globals: its first substream is its one
  // sheet, under the name its loader gave it.
  loader.ReadHeader();
  // The offsets are tried once, after the first globals that declare sheets: a walk that
  // has to start again from there (LoadSheetsAtTheirOffsets) goes on in stream order.
  bool offsetsTried = false;
  while (!loader.Eof() && loader.RecordHeader.Id != 0) {
    const uint16_t id = loader.RecordHeader.Id;
    std::unique_ptr<TBOFRecord> bof = loader.LoadBOFRecord();
    if (id == TBOFRecord::RecordId && bof) {
      if (bof->Get_BOFType() == TBOFRecord::TypeGlobals) {
        loader.ActiveSheet = FSheets->Get_Count();
        FGlobals->LoadFromStream(loader, std::move(bof));
        GlobalsLoaded = true;
        if (!offsetsTried && FSheets->Get_Count() == 0 && FGlobals->Get_SheetCount() > 0) {
          offsetsTried = true;
          if (LoadSheetsAtTheirOffsets(loader)) break;
        }
      } else {
        // No directory: whatever follows, the workbook has no sheet to fill.
        if (loader.HasMultipleSheets() && FGlobals->Get_SheetCount() == 0) Invalid();
        loader.ActiveSheet = FSheets->Get_Count();
        FSheets->Add(LoadSheet(loader, std::move(bof)));
      }
    } else if (id != TEOFRecord::RecordId) {
      Invalid();
    }
    const int32_t declared = FGlobals->Get_SheetCount();
    if (declared > 0 && FSheets->Get_Count() >= declared) break;
  }
  // A stream that ends before every sheet of the directory arrived is damaged.
  if (FSheets->Get_Count() < FGlobals->Get_SheetCount()) Invalid();
}

bool TWorkbook::LoadSheetsAtTheirOffsets(TBinRecordLoader& loader) {
  // A workbook's directory (BIFF5-8) gives each sheet the stream offset of its BOF and its
  // kind. When every offset is a place of its own after the globals where a BOF of the
  // kind its entry declares stands, each sheet is read there, whatever the order of the
  // substreams, and substreams no sheet names are never read (nor can one that never
  // closes swallow the sheets after it). Writers that leave the offsets unset (or wrong)
  // still write the sheets in directory order: the walk then reads them in stream order.
  // So it does when an offset names a chart embedded in a worksheet (a worksheet's entry
  // does not declare a chart).
  const int32_t declared = FGlobals->Get_SheetCount();
  if (!loader.HasMultipleSheets() || declared == 0) return false;
  const int64_t start = loader.RecordPosition();
  const TBoundSheetRecordList& directory = FGlobals->BoundSheets().BoundSheets();
  std::vector<std::pair<int64_t, int32_t>> order;  // (offset, directory index)
  order.reserve(static_cast<size_t>(declared));
  for (int32_t i = 0; i < declared; ++i) order.emplace_back(directory.Get_Item(i).GetOffset(), i);
  std::sort(order.begin(), order.end());
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [offset, index] = order[k];
    if (offset < start || (k > 0 && offset == order[k - 1].first)) return false;
    const int32_t type = directory.Get_Item(index).SubstreamType();
    if (type < 0 || loader.SubstreamTypeAt(offset) != type) return false;
  }
  // In stream order, so that the input only moves forward.
  std::vector<std::unique_ptr<TSheet>> sheets(static_cast<size_t>(declared));
  for (const auto& [offset, index] : order) {
    if (offset < loader.RecordPosition()) {
      // The sheet read last went on past this offset: what stands there is a substream
      // nested in it (a chart sheet's offset onto a chart embedded in a worksheet, say).
      // The offsets do not describe the stream after all; the walk starts again from the
      // globals' end in stream order, once.
      loader.ReturnTo(start);
      return false;
    }
    loader.MoveToSheet(index, *FGlobals);
    loader.ReadHeader();
    std::unique_ptr<TBOFRecord> bof = loader.LoadBOFRecord();
    if (!bof) Invalid();
    loader.ActiveSheet = index;
    sheets[static_cast<size_t>(index)] = LoadSheet(loader, std::move(bof));
  }
  for (auto& sheet : sheets) FSheets->Add(std::move(sheet));
  return true;
}

std::unique_ptr<TSheet> TWorkbook::SheetFor(const TBOFRecord& bof) {
  switch (bof.Get_BOFType()) {
    case TBOFRecord::TypeWorksheet: return std::make_unique<TWorkSheet>(*FGlobals);
    case TBOFRecord::TypeChart: return std::make_unique<TXlrChart>(*FGlobals);
    case TBOFRecord::TypeMacro: return std::make_unique<TMacroSheet>(*FGlobals);
    default: return std::make_unique<TXlrUnsupportedSheet>(*FGlobals);
  }
}

std::unique_ptr<TSheet> TWorkbook::LoadSheet(TBinRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  std::unique_ptr<TSheet> sheet = SheetFor(*bof);
  sheet->LoadFromStream(loader, std::move(bof));
  return sheet;
}

void TWorkbook::LoadFromStream(TBaseXlsxRecordLoader& loader, TProtection* protection, bool& isMacroEnabled) {
  GlobalsLoaded = false;
  loader.ReadWorkbook(*FGlobals, isMacroEnabled);
  loader.ReadStyles(*FGlobals);
  FGlobals->EnsureRequiredRecords(true);
  FGlobals->MakeXFUnique();
  GlobalsLoaded = true;
  if (FGlobals->Get_SheetCount() == 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  loader.ReadSST();
  for (int32_t i = 0; i < FGlobals->Get_SheetCount(); ++i) {
    loader.SwitchSheets();
    const int32_t before = FSheets->Get_Count();
    loader.ReadSheet(FGlobals->SheetRelationshipId(i), *FSheets, *FGlobals);
    if (FSheets->Get_Count() != before + 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    FSheets->Get_Item(before).EnsureRequiredRecords();
  }
  FGlobals->Patterns().EnsureRequiredFills();
  EndLoading();
  loader.CopyOpenPassword(protection);
  GlobalsLoaded = true;
}

void TWorkbook::EndLoading() {
  FGlobals->SST().ClearIndexData();
  FixRows();
  FixWindows();
}

void TWorkbook::FixRows() {
  for (int32_t i = 0; i < FSheets->Get_Count(); ++i) FSheets->Get_Item(i).DeleteEmptyRowRecords();
}

void TWorkbook::FixWindows() {
  for (int32_t i = 0; i < FSheets->Get_Count(); ++i) FSheets->Get_Item(i).EnsureWindow();
}

int32_t TWorkbook::GetActiveSheet(int32_t window) const { return FGlobals->GetActiveSheet(window); }

void TWorkbook::SetActiveSheet(int32_t window, int32_t sheet) {
  // A window the workbook does not have is refused (XlrErr 5) before anything changes or
  // a list grows to its number.
  FGlobals->GetWindow1(window);
  const int32_t count = FSheets->Get_Count();
  auto selectedIn = [&](int32_t i) -> bool* {
    auto& s = FSheets->Get_Item(i);
    return window < static_cast<int32_t>(s.Window.size()) ? &s.Window[static_cast<size_t>(window)].Selected : nullptr;
  };
  TSelectedTabs* tabs = nullptr;
  if (window >= 0) {
    if (static_cast<size_t>(window) >= FSelectedTabs.size()) FSelectedTabs.resize(static_cast<size_t>(window) + 1);
    tabs = &FSelectedTabs[static_cast<size_t>(window)];
    if (tabs->SheetCount != count) {
      tabs->Sheets.clear();
      for (int32_t i = 0; i < count; ++i)
        if (bool* selected = selectedIn(i); selected && *selected) tabs->Sheets.push_back(i);
      tabs->SheetCount = count;
    }
    for (int32_t i : tabs->Sheets)
      if (bool* selected = selectedIn(i)) *selected = false;
    tabs->Sheets.clear();
  }
  FGlobals->SetFirstSheetVisible(window, 0);
  FGlobals->SetActiveSheet(window, sheet);
  if (sheet >= 0 && sheet < FSheets->Get_Count()) {
    auto& s = FSheets->Get_Item(sheet);
    if (window >= 0) {
      while (static_cast<int32_t>(s.Window.size()) <= window) s.Window.emplace_back();
      s.Window[static_cast<size_t>(window)].Selected = true;
      tabs->Sheets.push_back(sheet);
    }
  }
}

bool TWorkbook::IsWorkSheet(int32_t index) const { return dynamic_cast<TWorkSheet*>(&FSheets->Get_Item(index)) != nullptr; }

TSheetType TWorkbook::SheetType(int32_t index) const { return FSheets->Get_Item(index).Get_SheetType(); }

TWorkSheet& TWorkbook::WorkSheets(int32_t index) const {
  auto* ws = dynamic_cast<TWorkSheet*>(&FSheets->Get_Item(index));
  if (!ws) XlsMessages::ThrowException(TXlsErr::ErrWrongType);
  return *ws;
}

bool TWorkbook::FindSheet(const std::u16string& name, int32_t& index) const {
  index = FGlobals->BoundSheets().SheetNames().Get_Item(name);
  return index >= 0;
}

void TWorkbook::AddEmptySheets(int32_t count) {
  while (FSheets->Get_Count() < count) {
    const int32_t i = FSheets->Add(std::make_unique<TWorkSheet>(*FGlobals));
    FSheets->Get_Item(i).EnsureRequiredRecords();
  }
}

}  // namespace xlr
