#include "xlr/model/Workbook.h"

#include "xlr/core/XlrMessages.h"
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

void TWorkbook::LoadBinWorkbook(TBinRecordLoader& loader) {
  loader.ReadHeader();
  while (!loader.Eof() && loader.RecordHeader.Id != 0) {
    const uint16_t id = loader.RecordHeader.Id;
    std::unique_ptr<TBOFRecord> bof = loader.LoadBOFRecord();
    if (id == TBOFRecord::RecordId && bof) {
      loader.ActiveSheet = FSheets->Get_Count();
      switch (bof->Get_BOFType()) {
        case TBOFRecord::TypeGlobals:
          FGlobals->LoadFromStream(loader, std::move(bof));
          GlobalsLoaded = true;
          break;
        case TBOFRecord::TypeWorksheet: LoadSheet<TWorkSheet>(loader, std::move(bof)); break;
        case TBOFRecord::TypeChart: LoadSheet<TXlrChart>(loader, std::move(bof)); break;
        case TBOFRecord::TypeMacro: LoadSheet<TMacroSheet>(loader, std::move(bof)); break;
        default: LoadSheet<TXlrUnsupportedSheet>(loader, std::move(bof)); break;
      }
    } else if (id != TEOFRecord::RecordId) {
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    }
    const int32_t declared = FGlobals->Get_SheetCount();
    if (declared > 0 && FSheets->Get_Count() >= declared) break;
  }
  // A stream that ends before every sheet of the directory arrived is damaged.
  if (FSheets->Get_Count() < FGlobals->Get_SheetCount()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

template <class TKind>
void TWorkbook::LoadSheet(TBinRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  const int32_t index = FSheets->Add(std::make_unique<TKind>(*FGlobals));
  FSheets->Get_Item(index).LoadFromStream(loader, std::move(bof));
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
