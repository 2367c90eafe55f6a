/*
 * Serves the catalogue as a filtered grid. The view holds the shared catalogue, the display names
 * and the indices of the product rows still shown. RestoreGrid refills both lists. Each SetFilter
 * only narrows the rows left so far, so filters on several columns add up until the next
 * RestoreGrid. A text holding "<>" compares cell numbers with a range; any other text compares
 * trimmed, upper-cased texts by mode. FilterMatches applies the same rule to a single cell.
 */
#include "app/core/catalogue/CatalogueView.h"

#include <numeric>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
const QString kRangeSep = QStringLiteral("<>");

// The rule for one trimmed, upper-cased cell text against a trimmed, upper-cased filter text.
bool MatchUpper(const QString& cellUpper, const QString& key, TFilterMode mode) {
  switch (mode) {
    case TFilterMode::Equal: return cellUpper == key;
    // With an empty key, Equal matches blank cells, StartsWith matches every cell and Contains
    // matches none.
    case TFilterMode::Contains: return !key.isEmpty() && cellUpper.contains(key);
    case TFilterMode::StartsWith: return cellUpper.startsWith(key);
  }
  return false;
}

// Any NaN makes both comparisons false, so a cell that is not a number never matches, and neither
// does any cell against an unreadable bound, as in "5<>".
bool InRange(double v, double lo, double hi) { return lo <= v && v <= hi; }
}  // namespace

QString DisplayNameOf(const QString& name) {
  return name.startsWith(u'+') || name.startsWith(u'>') ? name.mid(1) : name;
}

bool SplitRange(const QString& text, double& lo, double& hi) {
  qsizetype p = text.indexOf(kRangeSep);
  if (p < 0) return false;
  lo = ParseNumberText(text.left(p));
  // Only the first "<>" splits: "10<>20" gives 10 and 20, while in "1<>2<>3" the upper part "2<>3"
  // parses to NaN.
  hi = ParseNumberText(text.mid(p + kRangeSep.size()));
  return true;
}

bool FilterMatches(const QString& cell, const QString& text, TFilterMode mode) {
  double lo, hi;
  if (SplitRange(text, lo, hi)) return InRange(ParseNumberText(cell), lo, hi);
  return MatchUpper(UpperText(TrimText(cell)), UpperText(TrimText(text)), mode);
}

TCatalogueView::TCatalogueView(std::shared_ptr<const TCatalogue> catalogue) : FCat(std::move(catalogue)) {
  RestoreGrid();
}

void TCatalogueView::RestoreGrid() {
  FNames.clear();
  FRows.clear();
  if (!FCat) return;
  FNames.reserve(FCat->Names.size());
  for (const QString& n : FCat->Names) FNames.push_back(DisplayNameOf(n));
  FRows.resize(std::size_t(FCat->ProductCount()));
  std::iota(FRows.begin(), FRows.end(), 0u);
}

void TCatalogueView::SetFilter(int col, const QString& text, TFilterMode mode) {
  if (!FCat) return;
  double lo = 0, hi = 0;
  const bool range = SplitRange(text, lo, hi);
  const QString key = UpperText(TrimText(text));
  if (col < 0 || col >= FCat->ColCount()) {
    // A field that is not there reads as empty cells.
    bool keep = range ? false : MatchUpper(QString(), key, mode);
    if (!keep) FRows.clear();
    return;
  }
  const TCatalogueColumn& column = FCat->Columns[std::size_t(col)];
  // Decide once per distinct text, then keep rows by their code.
  std::vector<char> match(column.DistinctCount());
  for (uint32_t code = 0; code < column.DistinctCount(); ++code)
    match[code] = range ? InRange(column.Number(code), lo, hi) : MatchUpper(column.Upper(code), key, mode);
  std::size_t w = 0;
  // Compacts in place over the rows left by earlier filters, keeping catalogue order.
  for (uint32_t row : FRows)
    if (match[column.Codes[row]]) FRows[w++] = row;
  FRows.resize(w);
}

QString TCatalogueView::Cells(int col, int row) const {
  if (!FCat || col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  if (row == 0) return FNames[std::size_t(col)];
  return FCat->Columns[std::size_t(col)].Cell(FRows[std::size_t(row - 1)]);
}

bool TCatalogueView::ColumnHidden(int col) const {
  if (!FCat || col < 0 || col >= FCat->ColCount()) return false;
  const QString& n = FCat->Names[std::size_t(col)];
  // Checks the catalogue's own names, since the display names keep "!" and "#".
  return n.startsWith(u'!') || n.startsWith(u'#');
}

}  // namespace qv
