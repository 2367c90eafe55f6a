#pragma once
// The product grid as the user sees it: the catalogue's columns with display
// names, and the list of product rows that the filters left, in catalogue order.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/catalogue/Catalogue.h"

namespace qv {

enum class TFilterMode { Equal = 1, Contains = 2, StartsWith = 3 };

class TCatalogueView {
 public:
  TCatalogueView() = default;
  explicit TCatalogueView(std::shared_ptr<const TCatalogue> catalogue);

  const TCatalogue* Catalogue() const { return FCat.get(); }
  std::shared_ptr<const TCatalogue> SharedCatalogue() const { return FCat; }

  // All products back, names without their "+" and ">" markers.
  void RestoreGrid();

  // Keeps the rows whose cell in column `col` matches; a text holding "<>" is a
  // numeric range "lo<>hi" whatever the mode.
  void SetFilter(int col, const QString& text, TFilterMode mode);

  // Grid-like access: row 0 holds the display names, rows 1.. the products left.
  int ColCount() const { return int(FNames.size()); }
  int RowCount() const { return 1 + int(FRows.size()); }
  QString Cells(int col, int row) const;
  const QString& DisplayName(int col) const { return FNames[std::size_t(col)]; }
  // Columns of fields marked "!" or "#" are not shown in the grid.
  bool ColumnHidden(int col) const;

  // Catalogue row (0-based product) of a grid row (1-based).
  uint32_t ProductOfRow(int row) const { return FRows[std::size_t(row - 1)]; }
  const std::vector<uint32_t>& Rows() const { return FRows; }

 private:
  std::shared_ptr<const TCatalogue> FCat;
  std::vector<QString> FNames;
  std::vector<uint32_t> FRows;
};

// Name as the grid shows it: a leading "+" or ">" dropped.
QString DisplayNameOf(const QString& name);

// Whether a cell text matches a filter text (the rule behind SetFilter, for one cell).
bool FilterMatches(const QString& cell, const QString& text, TFilterMode mode);

// Splits "lo<>hi" into its two bounds; false when the text holds no "<>".
bool SplitRange(const QString& text, double& lo, double& hi);

}  // namespace qv
