// Catalogue benchmark: building the catalogue from a loaded workbook and the
// faceted refresh, on seeded synthetic catalogues.
// Prints one line per case: name, TAB, median milliseconds.

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/core/catalogue/CatalogueText.h"
#include "app/core/catalogue/CellText.h"
#include "app/core/catalogue/LoadProcedure.h"
#include "app/core/catalogue/ParameterPanel.h"
#include "app/core/catalogue/TableReader.h"
#include "app/core/catalogue/WorkbookReader.h"
#include "xlr/XlsFile.h"

using namespace qv;

namespace {

// Before each run, setup runs outside the timed span, and only work is timed. The times are sorted
// and the element at index size/2 is returned. Callers pass 3 or 15 runs, both odd, so this is the
// true middle: for 15 runs it is ms[7].
double MedianMs(int runs, const std::function<void()>& setup, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    setup();
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A seeded catalogue held as a workbook would hold it: per column either
// numbers or texts, a few blanks and zeros.
class SyntheticBook : public IWorkbookSource {
 public:
  // The mt19937 is fed the given seed, so the same seed always gives the same book. Column 0 is
  // always the code column. Each other column draws text or number, then a distinct-value count
  // from sizes.
  SyntheticBook(int rows, int cols, unsigned seed) : FRows(rows), FCols(cols) {
    std::mt19937 rng(seed);
    FKind.resize(std::size_t(cols));
    FDistinct.resize(std::size_t(cols));
    for (int c = 0; c < cols; ++c) {
      FKind[std::size_t(c)] = c == 0 ? 0 : int(rng() % 2) + 1;  // 0 unique code, 1 text, 2 number
      static const int sizes[] = {3, 8, 20, 50, 200, 1000, 5000};
      FDistinct[std::size_t(c)] = sizes[rng() % 7];
    }
    FCells.resize(std::size_t(rows) * std::size_t(cols));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // Each value is below its column's distinct count, at most 5000. A text column uses it to
        // index FWords, which holds at least 5000 words.
        uint32_t v = rng() % uint32_t(FDistinct[std::size_t(c)]);
        // About one cell in 20 becomes a blank, marked with UINT32_MAX.
        if (rng() % 20 == 0) v = UINT32_MAX;  // blank
        FCells[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = v;
      }
    // There are max(rows, 5000) words. Data rows 1..rows then map through row % size to different
    // codes, and the row equal to size maps to 0, which no other row uses.
    for (int i = 0; i < std::max(rows, 5000); ++i) {
      std::u16string w = u"Valore ";
      for (char ch : std::to_string(i)) w += char16_t(ch);
      FWords.push_back(w);
    }
  }
  int SheetCount() override { return 1; }
  QString SheetName(int) override { return QStringLiteral("Foglio1"); }
  void SetActiveSheet(int) override {}
  // The extra row is the header, row 0, which Value answers with a field name.
  int RowCount() override { return FRows + 1; }
  // FTexts is given the column count here, as a side effect of being asked for it.
  int ColCount() override {
    FTexts.SetColumnCount(FCols);
    return FCols;
  }
  // The cell as the workbook object hands it over, then its grid text.
  QString CellText(int row, int col) override { return FTexts.Text(Value(row, col), col); }

  xlr::TCellValue Value(int row, int col) const {
    // The name is a letter for col % 26 and a digit for col / 26: column 27 gives "Campo B1".
    if (row == 0) return xlr::TCellValue(u"Campo " + std::u16string(1, char16_t(u'A' + col % 26)) +
                                         char16_t(u'0' + col / 26));
    const uint32_t v = FCells[std::size_t(row - 1) * std::size_t(FCols) + std::size_t(col)];
    const int kind = FKind[std::size_t(col)];
    // The code column ignores FCells, so it is never blank.
    if (kind == 0) return xlr::TCellValue(u"P" + FWords[std::size_t(row) % FWords.size()]);
    if (v == UINT32_MAX) return {};
    // Numbers come in quarter steps, so v = 6 gives 1.5 and v = 0 gives 0.0.
    if (kind == 2) return xlr::TCellValue(v == 0 ? 0.0 : v * 0.25);
    return xlr::TCellValue(FWords[v]);
  }

 private:
  int FRows, FCols;
  std::vector<int> FKind, FDistinct;
  std::vector<uint32_t> FCells;
  std::vector<std::u16string> FWords;
  TCellTexts FTexts{u','};
};

// Drops every message, reports every file as existing and runs long work on the calling thread.
// The timed load therefore includes no waiting on a host.
struct InlineHost : ILoadHost {
  void Messaggio(const QString&) override {}
  void MessaggioStart(const QString&) override {}
  void MessaggioEnd(const QString&) override {}
  void StatusText(const QString&) override {}
  void ShowInformation(const QString&) override {}
  bool FileExists(const QString&) override { return true; }
  void RunLong(const std::function<void()>& work, TReadProgress&) override { work(); }
};

// The read feeds the sink, which fills the builder. The pointer from Finish is then owned by the
// returned shared_ptr.
std::shared_ptr<TCatalogue> BuildFrom(const TWorkbookOpener& opener) {
  InlineHost host;
  TCatalogueBuilder b;
  TCatalogueSink sink(b);
  LeggiTabellaXLS(QStringLiteral("bench"), QString(), sink, QStringLiteral("Lettura file"), false, opener, host);
  return std::shared_ptr<TCatalogue>(b.Finish());
}

std::shared_ptr<TCatalogue> Build(SyntheticBook& book) {
  // The opener hands back a Ref that forwards to book by reference. Its unique_ptr owns only that
  // wrapper, so book must outlive the build.
  return BuildFrom([&](const QString&) -> std::unique_ptr<IWorkbookSource> {
    struct Ref : IWorkbookSource {
      SyntheticBook& B;
      explicit Ref(SyntheticBook& b) : B(b) {}
      int SheetCount() override { return 1; }
      QString SheetName(int i) override { return B.SheetName(i); }
      void SetActiveSheet(int) override {}
      int RowCount() override { return B.RowCount(); }
      int ColCount() override { return B.ColCount(); }
      QString CellText(int r, int c) override { return B.CellText(r, c); }
    };
    return std::make_unique<Ref>(book);
  });
}

// The same catalogue written as an .xlsx (made once by the generator and kept
// in the build folder), opened with the reader, then built into the catalogue.
void XlsxCases() {
  namespace fs = std::filesystem;
  // QV_BENCH_DIR and QV_SOURCE_DIR are macros, and QV_SOURCE_DIR is joined to the neighbouring
  // string literals at compile time.
  const fs::path file = fs::path(QV_BENCH_DIR) / "catalogue-100000x100.xlsx";
  if (!fs::exists(file)) {
    const std::string cmd = "/usr/bin/python3 \"" QV_SOURCE_DIR "/bench/make_catalogue_xlsx.py\" \"" +
                            file.string() + "\" 100000 100";
    // If the generator fails, or leaves no file behind, both .xlsx cases are skipped with a note
    // on stderr.
    if (std::system(cmd.c_str()) != 0 || !fs::exists(file)) {
      std::fprintf(stderr, "(no .xlsx catalogue: python3-xlsxwriter is needed to make it)\n");
      return;
    }
  }
  const std::u16string name = QString::fromStdString(file.string()).toStdU16String();
  std::unique_ptr<xlr::TXlsFile> xls;
  // Setup resets xls, so the previous workbook is destroyed outside the timed open.
  double ms = MedianMs(3, [&] { xls.reset(); }, [&] { xls = std::make_unique<xlr::TXlsFile>(name); });
  std::printf("open_xlsx_100000x100\t%.3f\n", ms);
  std::shared_ptr<TCatalogue> cat;
  ms = MedianMs(
      3, [&] { cat.reset(); },
      [&] { cat = BuildFrom([&](const QString&) { return WorkbookSource(*xls); }); });
  std::printf("build_catalogue_from_xlsx_100000x100\t%.3f\n", ms);
}

void RefreshCases(const char* name, int rows, int cols) {
  // The seed depends on rows, so each size gets its own book, the same on every run.
  SyntheticBook book(rows, cols, 20240501u + unsigned(rows));
  auto cat = Build(book);
  TCatalogueView view(cat);
  TParameterPanel panel;
  TPanelSettings s;
  TControlMetrics m{20, 30, {}, {}};
  std::vector<QString> names;
  for (int c = 0; c < view.ColCount(); ++c) names.push_back(view.DisplayName(c));
  panel.Build(*cat, s, m, LayoutPanel(names, s, 1200, 600, 0, m));
  TFieldRoles roles;
  roles.Search1 = 0;
  roles.Search2 = 1;
  TSearchBoxes boxes;
  panel.Aggiorna(view, boxes, roles);
  // Choose the first offered value of the first field that offers several.
  int col = 1;
  while (col < cat->ColCount() && panel.Field(col)->Items.size() < 2) ++col;
  const QString value = panel.ItemText(col, 0);
  // Setting the choice is untimed. Each timed run restores the grid and refreshes the panel, so
  // the median covers the refresh under that choice.
  double ms = MedianMs(
      15, [&] { panel.SelectItem(col, value); },
      [&] {
        view.RestoreGrid();
        panel.Aggiorna(view, boxes, roles);
      });
  std::printf("refresh_after_choice_%s\t%.3f\n", name, ms);
  // The same refresh is timed again with the choice cleared before each run.
  ms = MedianMs(
      15, [&] { panel.ClearSelect(col); },
      [&] {
        view.RestoreGrid();
        panel.Aggiorna(view, boxes, roles);
      });
  std::printf("refresh_all_rows_%s\t%.3f\n", name, ms);
}

}  // namespace

int main() {
  RefreshCases("5000x40", 5000, 40);
  RefreshCases("100000x100", 100000, 100);
  // This book's seed, 7, is separate from the seeds the refresh cases use.
  SyntheticBook big(100000, 100, 7u);
  std::shared_ptr<TCatalogue> cat;
  double ms = MedianMs(3, [&] { cat.reset(); }, [&] { cat = Build(big); });
  std::printf("build_catalogue_100000x100\t%.3f\n", ms);
  // Lines still buffered go out before XlsxCases may start the generator with std::system, whose
  // output would share stdout.
  std::fflush(stdout);
  XlsxCases();
  std::fflush(stdout);
  return 0;
}
