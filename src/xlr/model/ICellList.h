// What a cell record may ask of the sheet it lives in, and the reading state of
// the workbook object that cell values are produced for.
#pragma once

#include <cstdint>

namespace xlr {

class TWorkbookGlobals;
class TFormulaRecord;
struct TXlrFont;

// Reading state of the workbook object, passed down to formula cells.
struct TWState {
  int32_t FormulaReferenceStyle = 0;  // 0 A1, 1 R1C1
  bool IgnoreFormulaText = false;
};

class ICellList {
public:
  virtual ~ICellList() = default;
  virtual TWorkbookGlobals* Globals() const = 0;
  // The workbook's font by index (font numbering skips 4); used for rich-text runs.
  virtual TXlrFont GetFont(int32_t index) const = 0;
  // The formula record of a cell, or nullptr; used to find array and table anchors.
  virtual const TFormulaRecord* FormulaAt(int32_t row, int32_t col) const = 0;
};

}  // namespace xlr
