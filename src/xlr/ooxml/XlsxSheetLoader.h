// Shared strings and sheet parts: one shared string (TxSSTRecord) and the reading of a
// sheet's columns, rows and cells (TXlsxCellReader).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "xlr/core/CompactText.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/RichString.h"
#include "xlr/ooxml/OpenXmlReader.h"

namespace xlr {

class TSheet;
class TWorkbookGlobals;
class TCellList;
class TSST;
class TCoreExcelFile;

// One string item of the shared-strings part (or an inline string).
class TxSSTRecord {
public:
  std::u16string Text;
  TRTFRunList RTFRuns;

  // At an "si" (or "is") element; the cursor then stands after it.
  static void LoadFromXml(TOpenXmlReader& cursor, TxSSTRecord& record);
};

void LoadRichStringFromXml(TOpenXmlReader& cursor, TRichString& result);

// A cell range of a formula ("ref"), 0-based; HasValue false for none.
struct TXlsxRange {
  bool HasValue = false;
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// Most member cells the reader makes up per workbook for array and data-table ranges
// whose cells the file does not give (Excel writes them all); more would only exhaust
// memory, so a range past it keeps its anchor alone. The ranges themselves may span any
// part of the sheet.
inline constexpr int64_t MaxArrayMembersPerWorkbook = 262144;

// Column ranges of a sheet do not overlap, so there are at most as many as columns; many
// more, overlapping, would each move the column list around.
inline constexpr int32_t MaxColElementsPerSheet = 16384;

// What the reader makes beyond what the file spells out, counted over a workbook.
struct TXlsxMadeCells {
  int64_t ArrayMembers = 0;
};

class TXlsxCellReader {
public:
  // xls serves the fonts of inline rich strings. made counts what was made so far in the
  // workbook (the reader's own count when null).
  TXlsxCellReader(TOpenXmlReader& cursor, TSheet& sheet, TWorkbookGlobals& globals, TSST& sst, TCoreExcelFile* xls,
                  TXlsxMadeCells* made = nullptr);

  // At "sheetData"; the cursor then stands after it.
  void ReadSheetData();
  // At "cols".
  void ReadCols();
  // At "sheetFormatPr".
  void ReadSheetFormatPr();
  // The sheet's default row height in points.
  double GetDefaultRowHeight() const;

  // "A1:C3" or "A1" as a range; a sheet-qualified or malformed reference is XlsErr 4.
  static TXlsxRange ReadFormulaReferences(std::u16string_view ref);

private:
  enum class TCellType { Number, Boolean, Date, Error, SharedString, InlineString, String };
  struct TSharedFmlaData {
    int32_t Row = 0, Col = 0;
    TFormulaText Text;  // the master's, which every member refers to
  };
  struct TFormulaRead {
    bool Present = false;      // an "f" element was met
    bool HasFormula = false;   // it gives the cell a formula
    std::u16string Text;       // formula text as read (masters, plain and array formulas)
    TFormulaText Expr;         // the cell's expression: its own text, or its master's
    int32_t BaseRow = -1, BaseCol = -1;  // where the text was written, for shared members
    bool AlwaysCalc = false, ArrayAlwaysCalc = false, bx = false;
    TXlsxRange ArrayRange, TableRange;
    int32_t TableRow1 = -1, TableCol1 = -1, TableRow2 = -1, TableCol2 = -1;
    uint16_t TableOptions = 0;
  };

  void ReadRow();
  // Column, format and type of a cell from its r, s and t.
  // Inlined into both cell paths: called for every cell, the call itself weighed (its
  // three views passed through memory) as much as the work.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void CellPlace(std::u16string_view r, std::u16string_view s, std::u16string_view t, int32_t& col, int32_t& xf,
                 TCellType& type);
  void GetCell(int32_t row);
  // Cells in their plainest form, each read and filed in one pass: false when the next
  // node is not one. With nextRows, also across the ends and starts of plain rows (row
  // then is the row of the last cell read).
  bool ReadPlainCells(int32_t& row, bool nextRows);
  // A row without attributes but its number, filed as ReadRow files it; row becomes it.
  void StartPlainRow(int32_t& row, int32_t newRow);
  void AddFastCell(int32_t row, const TXmlCell& cell);
  void GetSimpleCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue, std::u16string_view value);
  void GetFormula(int32_t row, int32_t col);
  void AddFormulaCell(int32_t row, int32_t col, int32_t xf, TCellType type);
  struct TPendingArray {
    int32_t Row = 0, Col = 0, XF = 0;
    uint16_t OptionFlags = 0;
    bool IsTable = false;
    TXlsxRange Range;
    TFormulaText Text;
  };
  // walk: the cells the sheet's ranges may still walk, spent here.
  void PopulateArrayFormula(const TPendingArray& array, int64_t& walk);
  void AddNumber(int32_t row, int32_t col, int32_t xf, double value);
  double ParseNumber(std::u16string_view text) const;
  double ParseDate(std::u16string_view text) const;
  static TCellType CellTypeOf(std::u16string_view t);

  TOpenXmlReader& FCursor;
  TSheet& FSheet;
  TWorkbookGlobals& FGlobals;
  TCellList& FCells;
  TSST& FSST;
  TCoreExcelFile* FXls;
  int32_t FPrevRow = -1;
  int32_t FPrevCol = -1;
  bool FHasMultiCellArrays = false;
  TXlsxMadeCells FOwnMade;
  int32_t FColsRead = 0;
  TXlsxMadeCells* FMade;
  std::unordered_map<int32_t, TSharedFmlaData> FSharedFormulas;
  std::vector<TPendingArray> FPendingArrays;

  // Reused per cell so that reading a cell allocates nothing.
  std::u16string FValue;
  bool FHasValue = false;
  bool FHasInline = false;
  TxSSTRecord FInline;
  TFormulaRead FFormula;
  TXmlCell FFastCell;
  // The text result of the formula cell filed last, shared with its record.
  TCompactText FLastText;
};

}  // namespace xlr
