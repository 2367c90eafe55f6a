/*
 * Keeps a master table with one row per field and one column per compared product, and derives
 * from it the shown table, which leaves out the rows that no product fills. Add copies a grid row
 * into the first free column, SetFields rebuilds the master for a newly read table while keeping
 * the products held, and Clear empties one column. The shown table is always rebuilt from the
 * master and then filtered, with FShownField mapping each shown row back to its field. FKeys alone
 * says which columns are held.
 */
#include "app/core/views/Comparison.h"

#include <numeric>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
// A code in a message box is cut, so that the box keeps a size a user can read.
constexpr int kMessageCodeChars = 100;
// A product cell counts as empty when it is blank after trimming or is "-", so RigaVuota drops a
// row of dashes just as it drops a blank one.
bool NoValue(const QString& cell) {
  const QString t = TrimText(cell);
  return t.isEmpty() || t == QStringLiteral("-");
}
// Fields named blank or with a leading "!" get no label in column 0.
bool Placed(const QString& name) { return !IsBlankText(name) && !name.startsWith(u'!'); }
}  // namespace

void TComparison::SetFields(const std::vector<QString>& names) {
  // A "#NOTE" field labelled "Note" by an addition keeps that label.
  std::vector<bool> note(names.size(), false);
  // The note labels are gathered from the shown rows before these are replaced below.
  for (std::size_t r = 0; r < FShown.size(); ++r)
    if (FShown[r][0] == QStringLiteral("Note") && std::size_t(FShownField[r]) < names.size())
      note[std::size_t(FShownField[r])] = true;
  FMaster.resize(names.size());
  // Only column 0 is rewritten: existing master rows keep their product values, and rows added by
  // the resize start empty.
  for (std::size_t i = 0; i < names.size(); ++i) FMaster[i][0] = Placed(names[i]) ? AltoBasso(names[i]) : QString();
  // Held products lose their grid key because the new table's rows need not match the old ones;
  // from now on Add finds duplicates of them by code only.
  for (int k = 1; k <= kComparisonProducts; ++k)
    if (Holds(k)) FKeys[std::size_t(k)] = kCarried;
  if (HasProducts()) {
    RipristinaConfronto();
    ConfrontoSetFilter();
  } else {
    FShown = FMaster;
    FShownField.resize(FShown.size());
    std::iota(FShownField.begin(), FShownField.end(), 0);
  }
  // Puts the "Note" label back on rows whose field is still named #NOTE, matched by field index
  // through FShownField.
  for (std::size_t r = 0; r < FShown.size(); ++r) {
    const std::size_t field = std::size_t(FShownField[r]);
    if (note[field] && UpperText(TrimText(names[field])) == QStringLiteral("#NOTE")) FShown[r][0] = QStringLiteral("Note");
  }
}

bool TComparison::HasProducts() const {
  for (int k = 1; k <= kComparisonProducts; ++k)
    if (Holds(k)) return true;
  return false;
}

// Returns Nothing for the name row or a row past the end. A full table is reported before a
// duplicate, so a code already held still gets the full message when all eight columns are taken.
TComparison::TAddResult TComparison::Add(const TGridTexts& grid, int row, int theCode1) {
  TAddResult r;
  if (!grid.IsProductRow(row)) return r;
  r.Code = UpperText(grid.Cell(theCode1, row));
  const int key = grid.Key(row);
  int j = 0;
  bool present = false;
  for (int k = 1; k <= kComparisonProducts; ++k) {
    if (!Holds(k)) {
      // j keeps the lowest free column; 0 means none is free.
      if (j == 0) j = k;
    } else if (FKeys[std::size_t(k)] == key ||
               (FKeys[std::size_t(k)] == kCarried && !TrimText(r.Code).isEmpty() && FCodes[std::size_t(k)] == r.Code)) {
      present = true;
    }
  }
  if (j == 0) {
    r.Kind = TAddKind::Full;
    r.Message = QStringLiteral("Il codice ") + CutText(r.Code, kMessageCodeChars) +
                QStringLiteral(" non può essere inserito perché il modulo di confronto è completo.");
    return r;
  }
  if (present) {
    r.Kind = TAddKind::Duplicate;
    r.Message = QStringLiteral("Il codice ") + CutText(r.Code, kMessageCodeChars) + QStringLiteral(" è già stato inserito nel modulo di confronto.");
    return r;
  }

  // The filter is undone first, so that each shown row lines up with its master row by index while
  // the new column is written.
  RipristinaConfronto();
  const std::size_t col = std::size_t(j);
  const int rows = MasterRowCount();
  // The first eight rows show the code where the product has no value of its own.
  for (int i = 0; i < std::min(rows, kComparisonProducts); ++i) FMaster[std::size_t(i)][col] = FShown[std::size_t(i)][col] = r.Code;
  // Only fields the grid has are filled; master rows past the grid's columns keep the code or stay
  // empty.
  for (int i = 0; i < std::min(rows, grid.ColCount()); ++i) {
    const QString name = grid.Name(i);
    const QString value = grid.Cell(i, row);
    if (TrimText(value).isEmpty() || name.startsWith(u'!')) continue;
    FMaster[std::size_t(i)][col] = FShown[std::size_t(i)][col] = AltoBasso(value);
    if (UpperText(TrimText(name)) == QStringLiteral("#NOTE")) FShown[std::size_t(i)][0] = QStringLiteral("Note");
  }
  FKeys[col] = key;
  FCodes[col] = r.Code;
  // A theCode1 outside the master gives an empty title.
  FTitles[col] = theCode1 >= 0 && theCode1 < rows ? FMaster[std::size_t(theCode1)][col] : QString();
  ConfrontoSetFilter();

  r.Kind = TAddKind::Added;
  r.Column = j;
  r.Message = QStringLiteral("Il codice ") + CutText(r.Code, kMessageCodeChars) + QStringLiteral(" è stato inserito nel modulo di confronto.");
  return r;
}

void TComparison::RipristinaConfronto() {
  FShown = FMaster;
  for (TRow& row : FShown)
    for (QString& cell : row) cell = AltoBasso(cell);
  FShownField.resize(FShown.size());
  std::iota(FShownField.begin(), FShownField.end(), 0);
}

void TComparison::ConfrontoSetFilter() {
  // Compacts in place and keeps the order. For example, with shown rows 0 to 4 and row 3 empty,
  // rows 0, 1, 2 and 4 end up at positions 0 to 3.
  std::size_t w = 0;
  for (std::size_t r = 0; r < FShown.size(); ++r) {
    if (r >= std::size_t(FixedRows) && RigaVuota(FShown[r])) continue;
    if (w != r) {
      FShown[w] = std::move(FShown[r]);
      FShownField[w] = FShownField[r];
    }
    ++w;
  }
  FShown.resize(w);
  FShownField.resize(w);
}

void TComparison::Clear(int column) {
  if (column < 1 || column > kComparisonProducts) return;
  const std::size_t col = std::size_t(column);
  // Rows are not filtered again here, so a row that only this product filled stays shown, empty,
  // until the next Add.
  for (TRow& row : FMaster) row[col].clear();
  for (TRow& row : FShown) row[col].clear();
  FKeys[col] = kNone;
  FCodes[col].clear();
  FTitles[col].clear();
}

QString TComparison::ProductList() const {
  QString list;
  // For example, titles "ab" and "cd" give "AB, CD". With no product held the list is empty, and
  // chopping it leaves it empty.
  for (int k = 1; k <= kComparisonProducts; ++k)
    if (Holds(k)) list += FTitles[std::size_t(k)] + QStringLiteral(", ");
  list = UpperText(list);
  list.chop(2);
  return list;
}

bool TComparison::RowBold(int row) const {
  if (row < FixedRows) return true;
  return RigaDiversa(FShown[std::size_t(row)]);
}

bool TComparison::RigaVuota(const TRow& row) {
  for (int k = 1; k <= kComparisonProducts; ++k)
    if (!NoValue(row[std::size_t(k)])) return false;
  return true;
}

bool TComparison::RigaDiversa(const TRow& row) {
  // The reference is the first value among columns 1..7; with none there it is empty and taken
  // from column 1, so a value in column 8 alone differs from it.
  int c = 1;
  while (c < kComparisonProducts && TrimText(row[std::size_t(c)]).isEmpty()) ++c;
  // For example, columns 1 to 8 holding "", "A", "A", "", "B" start at c = 2 with ref "A", and the
  // "B" in column 5 makes the row differ. Blank cells never differ.
  if (c == kComparisonProducts) c = 1;
  const QString ref = TrimText(row[std::size_t(c)]).isEmpty() ? QString() : row[std::size_t(c)];
  for (int k = c + 1; k <= kComparisonProducts; ++k) {
    const QString& cell = row[std::size_t(k)];
    if (!TrimText(cell).isEmpty() && cell != ref) return true;
  }
  return false;
}

}  // namespace qv
