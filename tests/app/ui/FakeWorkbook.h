// An in-memory table standing in for a workbook in widget tests.
#pragma once

#include <QString>
#include <vector>

#include "app/core/catalogue/TableReader.h"

namespace qv::test {

using Sheet = std::vector<std::vector<QString>>;

// One sheet held in memory, whatever sheet index is asked for. The row count is the outer vector's
// size and the column count is the first row's width, so an empty sheet reports zero of both.
class SheetBook : public IWorkbookSource {
 public:
  explicit SheetBook(Sheet s) : S(std::move(s)) {}
  int SheetCount() override { return 1; }
  QString SheetName(int) override { return QStringLiteral("Foglio1"); }
  void SetActiveSheet(int) override {}
  int RowCount() override { return int(S.size()); }
  int ColCount() override { return S.empty() ? 0 : int(S[0].size()); }
  // Rows may be shorter than the first row: a column past a row's end reads as empty text.
  QString CellText(int r, int c) override {
    const auto& row = S[std::size_t(r)];
    return std::size_t(c) < row.size() ? row[std::size_t(c)] : QString();
  }
  Sheet S;
};

}  // namespace qv::test
