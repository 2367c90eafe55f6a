// The sheets of a workbook. A sheet loads its own substream from a record loader; the
// package loader creates sheets directly and fills their cell list and columns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlr/model/BOFRecord.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

class TCellList;
class TColInfoList;
class TMiscRecordList;

using TSheetGuid = std::array<uint8_t, 16>;
// A fresh random identifier (version 4 layout).
TSheetGuid NewSheetGuid();

// Sheet-level settings the reader keeps.
class TSheetGlobals {
public:
  TSheetGlobals();
  ~TSheetGlobals();
  // DEFAULTROWHEIGHT record, or null.
  std::unique_ptr<TDefaultRowHeightRecord> DefRowHeight;
  // The sheet is a dialog sheet (WSBOOL flag or a package dialog sheet).
  bool Dialog = false;
};

// Per-window settings of a sheet (WINDOW2 and friends are kept opaque).
struct TSheetWindow {
  bool Selected = false;  // once loaded, changed only through TWorkbook::SetActiveSheet
  std::vector<std::unique_ptr<TxBaseRecord>> Records;
};

class TSheet : public TBaseSection {
public:
  TSheet(TWorkbookGlobals& globals, bool isMacro, const TSheetGuid& sheetId);
  ~TSheet() override;

  // Pushes itself on the loader, loads records until its EOF arrives, then completes
  // itself (EnsureRequiredRecords) and takes the BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  virtual TSheetType Get_SheetType() const = 0;
  // A BOF of the sheet's type when missing, an EOF when missing, and a first window.
  virtual void EnsureRequiredRecords();

  TWorkbookGlobals& WorkbookGlobals() const { return FWorkbookGlobals; }
  const TSheetGuid& SheetID() const { return FSheetID; }
  TCellList& Cells() const { return *FCells; }
  TColInfoList& Columns() const { return *FColumns; }
  TSheetGlobals& SheetGlobals() { return FSheetGlobals; }
  const TSheetGlobals& SheetGlobals() const { return FSheetGlobals; }
  TMiscRecordList& FutureRecords() const { return *FFutureRecords; }
  // DIMENSIONS as read; nothing is derived from it.
  std::unique_ptr<TDimensionsRecord> OriginalDimensions;
  std::vector<TSheetWindow> Window;

  // Height of the DEFAULTROWHEIGHT record, 255 when there is none.
  int32_t Get_DefRowHeight() const;
  int32_t Get_DefRowFlags() const;
  // Stores the DEFAULTROWHEIGHT record and tells the cell list (default rows use it).
  void SetDefaultRowHeight(std::unique_ptr<TDefaultRowHeightRecord> record);
  // The same from values (package loader: sheetFormatPr).
  void SetDefaultRowHeight(int32_t height, uint16_t flags);
  // Drops row records that differ in nothing from the sheet defaults (end of loading).
  void DeleteEmptyRowRecords();
  // BIFF2-4 column defaults; a negative XF counts as 0.
  void SetColFormat(int32_t column, int32_t xf, bool applyToCells);
  // Marks the sheet as coming from a package before its part is read.
  void InitXlsx() { FIsXlsx = true; }
  bool IsXlsx() const { return FIsXlsx; }
  // One window per workbook window (one when there are none).
  void EnsureWindow();

protected:
  // The records of a substream kept opaque until its nesting level returns to 0.
  void LoadUnsupported(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof);

private:
  TWorkbookGlobals& FWorkbookGlobals;
  TSheetGuid FSheetID;
  TSheetGlobals FSheetGlobals;
  std::unique_ptr<TColInfoList> FColumns;
  std::unique_ptr<TCellList> FCells;
  std::unique_ptr<TMiscRecordList> FFutureRecords;
  bool FIsXlsx = false;
};

class TWorkSheet : public TSheet {
public:
  explicit TWorkSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId = NewSheetGuid());
  TSheetType Get_SheetType() const override;
};

class TMacroSheet : public TSheet {
public:
  explicit TMacroSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId = NewSheetGuid());
  TSheetType Get_SheetType() const override { return TSheetType::Macro; }
  bool Get_International() const { return FInternational; }
  void Set_International(bool value) { FInternational = value; }

private:
  bool FInternational = false;
};

// A chart sheet: its substream is consumed to its EOF and kept opaque; no cells.
class TXlrChart : public TSheet {
public:
  explicit TXlrChart(TWorkbookGlobals& globals, const TSheetGuid& sheetId = NewSheetGuid());
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  TSheetType Get_SheetType() const override { return TSheetType::Chart; }
};

// A sheet of a kind the reader does not know: every record kept opaque, nested BOF/EOF
// pairs included; no cells.
class TXlrUnsupportedSheet : public TSheet {
public:
  explicit TXlrUnsupportedSheet(TWorkbookGlobals& globals, const TSheetGuid& sheetId = NewSheetGuid());
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  TSheetType Get_SheetType() const override { return TSheetType::Other; }
};

class TSheetList {
public:
  // Appends and returns the new index.
  int32_t Add(std::unique_ptr<TSheet> sheet);
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  // Index outside 0..count-1: "Index out of bounds".
  TSheet& Get_Item(int32_t index) const;
  TSheet& operator[](int32_t index) const { return Get_Item(index); }
  void Set_Item(int32_t index, std::unique_ptr<TSheet> sheet);
  void Insert(int32_t index, std::unique_ptr<TSheet> sheet);
  // First index whose SheetID equals id, -1 when none.
  int32_t FindSheetID(const TSheetGuid& id) const;
  void Clear() { FList.clear(); }

private:
  std::vector<std::unique_ptr<TSheet>> FList;
};

}  // namespace xlr
