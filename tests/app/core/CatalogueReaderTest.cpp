/*
 * Loads real workbooks through OpenWorkbook: the bundled sample into a catalogue and its parameter
 * panel, corpus files to check that reading a row whole matches reading cell by cell, the sample
 * saved as .xls against the .xlsx, and files the reader must refuse. Host records log lines and
 * boxes the way the fake host of the other catalogue tests does. It asks the file system whether a
 * file exists and runs long work in line. The corpus and .xls tests are compiled only when their
 * directory macros are defined.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "CorpusFile.h"
#include "app/core/catalogue/LoadProcedure.h"
#include "app/core/catalogue/ParameterPanel.h"
#include "app/core/catalogue/WorkbookReader.h"

using namespace qv;

namespace {
struct Host : ILoadHost {
  std::vector<QString> Log, Boxes;
  void Messaggio(const QString& t) override { Log.push_back(t); }
  void MessaggioStart(const QString& t) override { Log.push_back(t + QStringLiteral(" in corso...")); }
  // The last line must come from MessaggioStart, whose 12-character suffix " in corso..." this
  // replaces.
  void MessaggioEnd(const QString& t) override { Log.back() = Log.back().chopped(12) + u' ' + t; }
  void StatusText(const QString&) override {}
  void ShowInformation(const QString& t) override { Boxes.push_back(t); }
  bool FileExists(const QString& f) override { return QFile::exists(f); }
  void RunLong(const std::function<void()>& work, TReadProgress&) override { work(); }
};
const QString kSamples = QStringLiteral(QV_SOURCE_DIR "/samples/");
}  // namespace

TEST(CatalogueReader, BundledSampleLoadsAndNarrows) {
  Host host;
  TLoadInput in{kSamples + QStringLiteral("Example.xlsx"), kSamples + QStringLiteral("Config.xlsx"),
                QStringLiteral("/app"), {}, {}};
  // If the load fails, the reader's last logged line is printed.
  TLoadResult r = LoadCatalogue(in, OpenWorkbook, host);
  ASSERT_TRUE(r.Ok) << (host.Log.empty() ? "" : host.Log.back().toStdString());
  EXPECT_EQ(r.Catalogue->ProductCount(), 36);
  EXPECT_EQ(r.Catalogue->Names[4], QStringLiteral("+Prezzo"));
  EXPECT_EQ(r.Catalogue->Names[10], QStringLiteral("!Foto"));
  // The sample's rules put the media at column 10, the "!Foto" column, with its folder under
  // "/app".
  EXPECT_EQ(r.Roles.MediaIndex, 10);
  EXPECT_EQ(r.Roles.MediaDir, QStringLiteral("/app/data"));
  EXPECT_EQ(std::make_pair(r.Roles.TheCode1, r.Roles.TheCode2), std::make_pair(2, 0));
  EXPECT_EQ(std::make_pair(r.Roles.Search1, r.Roles.Search2), std::make_pair(0, 1));
  // The last log line reports a reading of 14 records.
  EXPECT_TRUE(host.Log.back().endsWith(QStringLiteral("terminata. Letti nr. 14 record")));

  TCatalogueView view(r.Catalogue);
  TParameterPanel panel;
  TPanelSettings s;
  std::vector<QString> names;
  for (int c = 0; c < view.ColCount(); ++c) names.push_back(view.DisplayName(c));
  // The panel is laid out 1000 by 400 with default metrics, from the names the view shows.
  panel.Build(*r.Catalogue, s, {}, LayoutPanel(names, s, 1000, 400, 0, {}));
  TSearchBoxes boxes;
  // With nothing picked, all 36 products are selected.
  EXPECT_EQ(panel.Aggiorna(view, boxes, r.Roles).Selected, 36);
  panel.SelectItem(3, QStringLiteral("Lampada"));
  view.RestoreGrid();
  // After "Lampada" is picked in field 3, some products remain selected, but not all of them.
  const int lamps = panel.Aggiorna(view, boxes, r.Roles).Selected;
  EXPECT_GT(lamps, 0);
  EXPECT_LT(lamps, 36);
}

#ifdef QV_SHARED_DIR
TEST(CatalogueReader, RowsReadWholeGiveTheTextsOfTheirCells) {
  // Rich text, inline and shared strings, numbers, dates and gaps: a row read whole
  // (shared strings made once) gives each cell the text reading it alone gives.
  for (const char* name : {"biff8/calamine_biff5-rich-text-string.xls", "biff8/sheetjs_rich_text_stress.xls",
                           "biff8/calamine_sst_continue.xls", "xlsx/szxx_inline.xlsx",
                           "xlsx/sheetjs_rich_text_stress.xlsx", "xlsx/calamine_inlineStr_cdata.xlsx"}) {
    SCOPED_TRACE(name);
    const QString file = QString::fromStdString(qv::test::CorpusFile(name));
    auto whole = OpenWorkbook(file);
    auto single = OpenWorkbook(file);
    int texts = 0;
    for (int sheet = 1; sheet <= whole->SheetCount(); ++sheet) {
      whole->SetActiveSheet(sheet);
      single->SetActiveSheet(sheet);
      // ColCount is called on both books so they have had the same calls before their rows are
      // read.
      const int cols = whole->ColCount();
      single->ColCount();
      // The row has one slot more than the columns, all set to "stale", so an unwritten slot, or a
      // text past the last column, differs from what CellText gives.
      std::vector<QString> row(std::size_t(cols + 1), QStringLiteral("stale"));
      for (int r = 0; r < whole->RowCount(); ++r) {
        whole->RowTexts(r, row);
        for (int c = 0; c <= cols; ++c) {
          ASSERT_EQ(row[std::size_t(c)], single->CellText(r, c)) << "row " << r << " col " << c;
          texts += !row[std::size_t(c)].isEmpty();
        }
      }
    }
    // At least one text must be non-empty, so the comparison did not pass on empty sheets alone.
    EXPECT_GT(texts, 0);
  }
}
#endif

#ifdef QV_SAMPLE_XLS_DIR
TEST(CatalogueReader, SampleSavedAsExcel97LoadsLikeTheOriginal) {
  // The bundled sample written again as .xls (table and rules) reads as the .xlsx does.
  const QString xlsDir = QStringLiteral(QV_SAMPLE_XLS_DIR "/");
  Host hostXlsx, hostXls;
  TLoadResult a = LoadCatalogue({kSamples + QStringLiteral("Example.xlsx"), kSamples + QStringLiteral("Config.xlsx"),
                                 QStringLiteral("/app"), {}, {}},
                                OpenWorkbook, hostXlsx);
  TLoadResult b = LoadCatalogue({xlsDir + QStringLiteral("Example.xls"), xlsDir + QStringLiteral("Config.xls"),
                                 QStringLiteral("/app"), {}, {}},
                                OpenWorkbook, hostXls);
  ASSERT_TRUE(a.Ok);
  ASSERT_TRUE(b.Ok) << (hostXls.Log.empty() ? "" : hostXls.Log.back().toStdString());
  ASSERT_EQ(b.Catalogue->ProductCount(), a.Catalogue->ProductCount());
  EXPECT_EQ(b.Catalogue->Names, a.Catalogue->Names);
  EXPECT_EQ(b.Roles.MediaIndex, a.Roles.MediaIndex);
  EXPECT_EQ(std::make_pair(b.Roles.Search1, b.Roles.Search2), std::make_pair(a.Roles.Search1, a.Roles.Search2));
  ASSERT_EQ(b.Catalogue->ColCount(), a.Catalogue->ColCount());
  // Row 0 holds the names, compared above; rows 1 to ProductCount are the products.
  for (int row = 1; row <= a.Catalogue->ProductCount(); ++row)
    for (int col = 0; col < a.Catalogue->ColCount(); ++col)
      EXPECT_EQ(b.Catalogue->Cells(col, row), a.Catalogue->Cells(col, row)) << row << "," << col;
  EXPECT_TRUE(hostXls.Log.back().endsWith(QStringLiteral("terminata. Letti nr. 14 record"))) << hostXls.Log.back().toStdString();
}
#endif

TEST(CatalogueReader, FilesTheReaderCannotOpenGiveItsMessage) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/catalogue-reader");
  QDir().mkpath(dir);
  QFile f(dir + QStringLiteral("/not-a-workbook.xlsx"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("just some text, not a workbook");
  f.close();
  // A text file with a workbook extension and a missing file must each raise an exception whose
  // message begins with the given text.
  struct Case { QString file; const char* begins; } cases[] = {
      {f.fileName(), "The file is not on any on the formats supported by Xlr"},
      {dir + QStringLiteral("/missing.xlsx"), "Cannot open file"},
  };
  for (const auto& c : cases) {
    try {
      OpenWorkbook(c.file);
      ADD_FAILURE() << c.file.toStdString();
    } catch (const std::exception& e) {
      // rfind from position 0 can only match the text as a prefix of the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.begins, 0), 0u) << e.what();
    }
  }
}
