// Read access to the product grid as the views see it: row 0 holds the field
// names, rows 1.. the products that the filters left.
#pragma once

#include <QString>

#include <algorithm>
#include <functional>

namespace qv {

struct TGridTexts {
  std::function<int()> ColCount;
  std::function<int()> RowCount;  // name row included
  std::function<QString(int col, int row)> Cells;
  // Identity of the product in a grid row, stable while the filters change.
  std::function<int(int row)> ProductKey;

  int Products() const { return std::max(RowCount() - 1, 0); }
  bool IsProductRow(int row) const { return row >= 1 && row < RowCount(); }
  // Empty outside the grid.
  QString Cell(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    return Cells(col, row);
  }
  QString Name(int col) const { return Cell(col, 0); }
  int Key(int row) const { return ProductKey ? ProductKey(row) : row; }
};

// The fields that give a product its picture and its titles.
struct TViewFields {
  int MediaIndex = 0;  // picture field
  int TheCode1 = 0;    // first title field
  int TheCode2 = 0;    // second title field
  static constexpr int Third = 4;  // the viewer's third value comes from column 4
};

}  // namespace qv
