#pragma once
// A plain grid of texts (the rules grid), with the sheet row each grid row came from.

#include <QString>
#include <vector>

namespace qv {

class TStringGrid {
 public:
  int ColCount() const { return FCols; }
  int RowCount() const { return int(FRows.size()); }
  void SetColumnCount(int cols);
  void AddRow(const std::vector<QString>& cells, int sheetRow);
  void Clear();
  QString Cells(int col, int row) const;
  // 0-based row of the sheet this grid row was read from.
  int SheetRow(int row) const { return FSheetRows[std::size_t(row)]; }

 private:
  int FCols = 0;
  std::vector<std::vector<QString>> FRows;
  std::vector<int> FSheetRows;
};

}  // namespace qv
