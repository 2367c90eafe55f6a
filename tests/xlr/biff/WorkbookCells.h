// Reading back the cells of a loaded workbook.
#pragma once

#include <cstdint>
#include <string>

#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/Workbook.h"

namespace xlr::test {

// The value of a cell; xf, when given, receives the cell's XF.
inline TCellValue Value(const TWorkbook& wb, int sheet, int row, int col, int32_t* xf = nullptr) {
  TCellValue v;
  int32_t x = -1;
  wb.Sheets()[sheet].Cells().GetValue(row, col, -1, v, x, TWState{});
  if (xf) *xf = x;
  return v;
}

// The text of a cell, or of a formula's result.
inline std::u16string Text(const TWorkbook& wb, int sheet, int row, int col) {
  TCellValue v = Value(wb, sheet, row, col);
  if (v.IsFormula()) return v.FFormulaResult.FString;
  return v.IsString() ? v.AsString().Value() : u"<not a string>";
}

}  // namespace xlr::test
