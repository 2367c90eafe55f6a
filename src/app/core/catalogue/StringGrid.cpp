/*
 * Stores the grid's texts row by row, each with the sheet row it came from; the column count
 * bounds every row.
 */
#include "app/core/catalogue/StringGrid.h"

#include <algorithm>

namespace qv {

void TStringGrid::SetColumnCount(int cols) {
  FCols = std::max(cols, 0);
  // Existing rows are padded or cut to the new count.
  for (auto& r : FRows) r.resize(std::size_t(FCols));
}

void TStringGrid::AddRow(const std::vector<QString>& cells, int sheetRow) {
  std::vector<QString> row(static_cast<std::size_t>(FCols));
  // Cells past the column count are dropped; missing ones stay empty.
  for (std::size_t c = 0; c < row.size() && c < cells.size(); ++c) row[c] = cells[c];
  FRows.push_back(std::move(row));
  FSheetRows.push_back(sheetRow);
}

void TStringGrid::Clear() {
  FRows.clear();
  FSheetRows.clear();
}

QString TStringGrid::Cells(int col, int row) const {
  // Cells out of range read as empty text.
  if (col < 0 || col >= FCols || row < 0 || row >= RowCount()) return {};
  return FRows[std::size_t(row)][std::size_t(col)];
}

}  // namespace qv
