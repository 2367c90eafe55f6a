// The in-memory workbook: the globals and the list of sheets, and the two ways of
// loading them (a binary record loader walking substreams, a package loader reading
// parts in a fixed order).
//
// A workbook belongs to one thread at a time, even for reading: const methods fill caches
// as they go (the format list's built-in dictionary, the XFs' hash codes). Different
// workbooks may be read on different threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlr/model/RecordLoader.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/WorkbookGlobals.h"

namespace xlr {

class TProtection;
class TCoreExcelFile;

class TWorkbook {
public:
  explicit TWorkbook(TCoreExcelFile* xlsFile = nullptr);
  ~TWorkbook();
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  // Binary files: walks the substreams by BOF type. In a workbook with a sheet directory
  // whose BOUNDSHEET offsets each name a sheet substream of their own, each sheet is read
  // at its offset (others are never read); otherwise the substreams after the globals
  // are the directory's sheets in stream order. A record other than BOF or EOF between
  // substreams, a sheet substream in a workbook whose directory lists no sheet, or a
  // stream that ends before every sheet of the directory was loaded, is XlsErr 4.
  // protection (may be null) receives the password that opened it.
  void LoadFromStream(TBinRecordLoader& loader, TProtection* protection);
  // Packages: workbook part, styles, fix-ups, shared strings, then every sheet of the
  // directory in order. A package without sheets is XlsErr 4.
  void LoadFromStream(TBaseXlsxRecordLoader& loader, TProtection* protection, bool& isMacroEnabled);

  // Fresh globals and an empty sheet list.
  void NewFile();

  TWorkbookGlobals& Globals() const { return *FGlobals; }
  TSheetList& Sheets() const { return *FSheets; }
  bool GlobalsLoaded = false;

  // 0-based active sheet of a workbook window.
  int32_t GetActiveSheet(int32_t window) const;
  // Clears every sheet's selection in that window, resets its first visible tab, makes
  // sheet active and selected.
  void SetActiveSheet(int32_t window, int32_t sheet);
  bool IsWorkSheet(int32_t index) const;
  TSheetType SheetType(int32_t index) const;
  // The sheet as a worksheet; XlsErr 11 for other kinds.
  TWorkSheet& WorkSheets(int32_t index) const;
  // Index of the directory entry with that name (case ignored).
  bool FindSheet(const std::u16string& name, int32_t& index) const;
  // Appends empty worksheets until there are count sheets.
  void AddEmptySheets(int32_t count);
  bool Get_IsXltTemplate() const { return FGlobals->FIsXltTemplate; }
  void Set_IsXltTemplate(bool value) { FGlobals->FIsXltTemplate = value; }
  bool Get_R1C1() const { return !FGlobals->CalcOptions.A1RefMode; }
  void Set_R1C1(bool value) { FGlobals->CalcOptions.A1RefMode = !value; }

  // End of loading: trailing default rows go, and every sheet gets its windows.
  void FixRows();
  void FixWindows();

private:
  void LoadBinWorkbook(TBinRecordLoader& loader);
  // Right after the globals: loads every sheet of the directory from the offset its
  // BOUNDSHEET gives and returns true. Returns false, the input where it was, when an
  // offset names no substream of the sheet's kind of its own.
  bool LoadSheetsAtTheirOffsets(TBinRecordLoader& loader);
  // An empty sheet of the kind a substream's BOF names.
  std::unique_ptr<TSheet> SheetFor(const TBOFRecord& bof);
  std::unique_ptr<TSheet> LoadSheet(TBinRecordLoader& loader, std::unique_ptr<TBOFRecord> bof);
  void EndLoading();

  TCoreExcelFile* FXlsFile;  // not owned
  std::unique_ptr<TWorkbookGlobals> FGlobals;
  std::unique_ptr<TSheetList> FSheets;
  // Per window, the sheets whose tab may be selected: found by one walk over the sheets
  // (again when the sheet list changed), then kept by SetActiveSheet, so that activating
  // every sheet in turn does not walk every sheet each time.
  struct TSelectedTabs {
    int32_t SheetCount = -1;
    std::vector<int32_t> Sheets;
  };
  std::vector<TSelectedTabs> FSelectedTabs;
};

}  // namespace xlr
