// Files the typed records that a binary loader reads into the workbook model: cells into
// the current sheet's cell list, strings into the shared string table, formula
// companions onto the last formula, globals records into the globals, and everything
// else into the section's opaque list. Keeps the per-sheet link state (TLoaderInfo) on a
// stack so a substream loaded inside another gets its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/model/RecordLoader.h"
#include "xlr/model/WorkbookLoader.h"

namespace xlr {

class TSheet;
class TCellList;
class TWorkbookGlobals;
class TBaseRecord;
class TMiscRecordList;
class TxBaseRecord;
class TCellRecord;
class TLabelRecord;
class TRStringRecord;
class TFormulaRecord;
class TStringRecord;
class TBiff8XFMap;
class TRowRecord;
class TColInfoRecord;
class TFontRecord;
class TFormatRecord;
class TXFRecord;
class TXFExtRecord;
class TStyleRecord;
class TStyleExRecord;
class TSSTRecord;
class TPaletteRecord;
class TBoundSheetRecord;
class TWindow1Record;
class TCodePageRecord;
class TDimensionsRecord;
class TDefaultRowHeightRecord;
class TEOFRecord;

class TRecordDispatcher {
public:
  TRecordDispatcher(TSheet* sheet, TWorkbookLoader* workbookLoader, TBaseRecordLoader& recordLoader,
                   TWorkbookGlobals& globals, TCellList* cells);
  ~TRecordDispatcher();
  TRecordDispatcher(const TRecordDispatcher&) = delete;
  TRecordDispatcher& operator=(const TRecordDispatcher&) = delete;

  TSheet* ws = nullptr;           // current sheet; null while the globals load
  TCellList* Cells = nullptr;     // its cell list
  TWorkbookGlobals& Globals;
  TBaseRecordLoader& RecordLoader;
  TLoaderInfo Loader;             // state of the current section
  TWorkbookLoader* WorkbookLoader = nullptr;

  void SetLastId(int32_t id) { Loader.LastId = id; }
  void PushCurrentSheet(TSheet* sheet);
  // Restores the previous target; popping an empty stack is an internal error.
  void PopCurrentSheet();
  void EndReadingConditionalFormats() {}

  // ---- cells (sheet only; a cell record met in the globals is XlsErr 4)
  // NUMBER, RK, BOOLERR, LABELSST entries and other single cells.
  void LoadCellIntoSheet(const TRCX& rcx, std::unique_ptr<TCellRecord> record);
  void LoadBlankIntoSheet(const TRCX& rcx);
  // NUMBER, RK and LABELSST cells straight into their slots (no record of their own).
  void LoadNumberIntoSheet(const TRCX& rcx, double value);
  void LoadRKIntoSheet(const TRCX& rcx, uint32_t rk);
  // The cell of a file string index; XlsErr 4 for an index outside the string table.
  void LoadSharedStringIntoSheet(const TRCX& rcx, int64_t index);
  // The cells of a MULRK (id 0x00BD) or MULBLANK body, read in place.
  void LoadMulCellsIntoSheet(const TRCX& rcx, uint16_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap);
  // LABEL / RSTRING: the text goes to the shared string table, the cell refers to it.
  void LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TLabelRecord> record);
  void LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TRStringRecord> record);
  // FORMULA: becomes the last formula; an ARRAY or TABLE record that follows at once is
  // loaded and attached before the formula is filed.
  void LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TFormulaRecord> record);
  // STRING: the string result of the last formula (XlsErr 4 without one).
  void LoadIntoSheet(std::unique_ptr<TStringRecord> record);
  // ARRAY / TABLE / SHRFMLA: kept opaque with the last formula (XlsErr 4 without one;
  // SHRFMLA also when the last formula is no shared-formula member).
  void LoadArrayRecordIntoSheet(std::unique_ptr<TxBaseRecord> record);
  void LoadTableRecordIntoSheet(std::unique_ptr<TxBaseRecord> record);
  void LoadTBiff8ShrFmlaRecordIntoSheet(std::unique_ptr<TxBaseRecord> record);
  void LoadIntoSheet(const TRCX& rcx, std::unique_ptr<TRowRecord> record);
  // A ROW record from its BIFF body, made by the cell list.
  void LoadRowIntoSheet(const TRCX& rcx, std::span<const uint8_t> body, const TBiff8XFMap* xfMap);
  void LoadIntoSheet(std::unique_ptr<TDimensionsRecord> record);
  void LoadIntoSheet(std::unique_ptr<TColInfoRecord> record);
  void LoadIntoSheet(std::unique_ptr<TDefaultRowHeightRecord> record);
  void LoadDefColWidthIntoSheet(std::span<const uint8_t> body);
  void LoadStandardWidthIntoSheet(std::span<const uint8_t> body);
  // BIFF2-4 COLUMNDEFAULT: column firstColumn + i takes XF xfs[i] when it is above 0.
  void LoadTColumnDefaultRecordIntoSheet(int32_t firstColumn, std::span<const int32_t> xfs);
  // GCW: a count word of 32 and a map of columns 0..255 (bit column mod 8 of byte
  // 2 + column / 8); the columns marked there lose the custom-width bit. A body of any
  // other shape changes nothing.
  void LoadTGCWRecordIntoSheet(std::span<const uint8_t> body);

  // ---- globals
  void LoadIntoWorkbook(std::unique_ptr<TBoundSheetRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TFontRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TFormatRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TXFRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TXFExtRecord> record);
  // XFCRC body: the announced XF count (u16 at 14) and CRC (u32 at 16).
  void LoadXFCRCIntoWorkbook(std::span<const uint8_t> body);
  void LoadIntoWorkbook(std::unique_ptr<TStyleRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TStyleExRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TSSTRecord> record);
  void LoadIntoWorkbook(std::unique_ptr<TCodePageRecord> record);
  void LoadT1904RecordIntoWorkbook(std::span<const uint8_t> body);
  void LoadTTabIdRecordIntoWorkbook(std::span<const uint8_t> body);
  void LoadTTemplateRecordIntoWorkbook();
  // WINDOW1: appended in the globals; in a sheet dropped when the loader has several
  // sheets, else filed in the globals (BIFF2-4 keeps it in the only sheet's stream).
  void LoadIntoWorkbook(std::unique_ptr<TWindow1Record> record);
  void LoadIntoSheet(std::unique_ptr<TWindow1Record> record);
  void LoadIntoWorkbook(std::unique_ptr<TPaletteRecord> record);
  void LoadIntoSheet(std::unique_ptr<TPaletteRecord> record);
  // EOF ends the section for the walk.
  void LoadIntoWorkbook(std::unique_ptr<TEOFRecord> record);
  void LoadIntoSheet(std::unique_ptr<TEOFRecord> record);
  // Known records of features the reader keeps opaque (OBPROJ, BOOKBOOL, CODENAME ...):
  // stored in the globals' field of that id, else with the other records.
  void LoadKeptRecordIntoWorkbook(std::unique_ptr<TxBaseRecord> record);
  void LoadInterfaceHdrIntoWorkbook(std::unique_ptr<TBaseRecord> record);
  void LoadInterfaceEndIntoWorkbook(std::unique_ptr<TBaseRecord> record);
  // A hyperlink tooltip (0x0800) belongs right after its hyperlink (0x01B8); kept
  // opaque with the sheet. Anywhere else: XlsErr 4.
  void LoadScreenTipIntoSheet(std::unique_ptr<TxBaseRecord> record);
  // Records stored unparsed. A BOF met inside a sheet opens a nested substream (an
  // embedded chart): it is consumed whole, by nesting level, and kept out of the sheet.
  void LoadBaseRecordIntoWorkbook(std::unique_ptr<TBaseRecord> record);
  void LoadBaseRecordIntoSheet(std::unique_ptr<TBaseRecord> record);

  // Records kept opaque, which nothing reads, go into their list while those kept so far in
  // this load cost less than OpaqueBytes (a record costing OpaqueRecordCost beside its
  // bodies); later ones are dropped, so that a stream of such records costs no memory
  // per record.
  static constexpr size_t OpaqueBytes = size_t(1) << 20;
  static constexpr size_t OpaqueRecordCost = 64;
  void KeepOpaque(TMiscRecordList& list, std::unique_ptr<TBaseRecord> record);

private:
  TCellList& SheetCells();
  // The last formula when it is still in the cell list (or being filed); else null.
  TFormulaRecord* LastFormula() const;
  void SkipNestedSubstream();

  std::vector<TSheet*> SheetStack;
  std::vector<TLoaderInfo> LoaderStack;
  TFormulaRecord* FilingFormula = nullptr;  // the formula whose ARRAY/TABLE is loading
  size_t FOpaqueKept = 0;                   // what the opaque records kept so far cost
};

}  // namespace xlr
