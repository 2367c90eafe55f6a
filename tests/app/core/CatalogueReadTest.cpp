/*
 * Drives the workbook reading and the catalogue load against an in-memory workbook and a recording
 * host, so no real files are involved. FakeHost's opener turns each registered sheet into the
 * second sheet of a FakeBook, after a one-cell sheet "Altro", and makes it the active one. Names
 * it does not hold raise on opening, yet "locked.xlsx" still counts as existing. The tests call
 * LeggiTabellaXLS or LoadCatalogue and compare the grid, the catalogue, the roles and every line
 * the host recorded, most of them once with one thread and once with four.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/core/catalogue/LoadProcedure.h"

using namespace qv;

namespace {
using Sheet = std::vector<std::vector<const char*>>;

// An in-memory workbook: sheets of texts; a cell "!boom" raises like a broken record.
class FakeBook : public IWorkbookSource {
 public:
  // The interface numbers sheets from 1, so sheet i is Sheets[i - 1], and Active counts the same
  // way.
  std::vector<std::pair<QString, Sheet>> Sheets;
  int Active = 1;
  int SheetCount() override { return int(Sheets.size()); }
  QString SheetName(int i) override { return Sheets[std::size_t(i - 1)].first; }
  void SetActiveSheet(int i) override { Active = i; }
  const Sheet& S() { return Sheets[std::size_t(Active - 1)].second; }
  int RowCount() override { return int(S().size()); }
  // A sheet is as wide as its longest row; shorter rows read as empty past their end in CellText.
  int ColCount() override {
    std::size_t n = 0;
    for (const auto& r : S()) n = std::max(n, r.size());
    return int(n);
  }
  QString CellText(int r, int c) override {
    const auto& row = S()[std::size_t(r)];
    if (std::size_t(c) >= row.size()) return {};
    // The message is fixed whatever row holds the cell, and the load test looks for it in the
    // error line it logs.
    if (std::string(row[std::size_t(c)]) == "!boom") throw TReadError(QStringLiteral("Invalid row index: \"7\""));
    return QString::fromUtf8(row[std::size_t(c)]);
  }
  // The threads the opener gave; with more than one, rows' texts are made on a worker
  // however small the sheet.
  int ThreadCount = 1;
  int Threads() override { return ThreadCount; }
  int64_t RowThreadMinCells() override { return 0; }
};

// Records what the window would show.
struct FakeHost : ILoadHost {
  std::vector<QString> Log, Boxes, Status;
  std::map<QString, Sheet> Files;  // file name -> first sheet
  int Threads = 1;                 // for the books opened
  void Messaggio(const QString& t) override { Log.push_back(t); }
  // The suffix " in corso..." is 12 characters long, the count MessaggioEnd chops off to replace
  // it.
  void MessaggioStart(const QString& t) override { Log.push_back(t + QStringLiteral(" in corso...")); }
  // Takes the last logged line to be one from MessaggioStart: its 12-character suffix becomes a
  // space and the closing text, so a started and ended reading leaves a single log line.
  void MessaggioEnd(const QString& t) override { Log.back() = Log.back().chopped(12) + u' ' + t; }
  void StatusText(const QString& t) override { Status.push_back(t); }
  void ShowInformation(const QString& t) override { Boxes.push_back(t); }
  // "locked.xlsx" exists without being in Files, so the opener raises on it; it stands for a file
  // another program holds open.
  bool FileExists(const QString& f) override { return Files.count(f) || f == u"locked.xlsx"; }
  // The long work runs on the calling thread, so a load has finished by the time LoadCatalogue
  // returns.
  void RunLong(const std::function<void()>& work, TReadProgress&) override { work(); }
  TWorkbookOpener Opener() {
    return [this](const QString& f) -> std::unique_ptr<IWorkbookSource> {
      // Any name that is not registered raises the reader's own error type, as a file that cannot
      // be read would.
      if (!Files.count(f)) throw TReadError(QStringLiteral("The file has zero bytes."));
      auto b = std::make_unique<FakeBook>();
      // The data goes to the second sheet, which is made active: a read with no sheet name takes
      // "Prodotti", and a read naming " altro " gets the one-cell sheet.
      b->Sheets = {{QStringLiteral("Altro"), {{"x"}}}, {QStringLiteral("Prodotti"), Files[f]}};
      b->Active = 2;
      // Copying the host's thread count lets one test run the same load in line and on a worker.
      b->ThreadCount = Threads;
      return b;
    };
  }
};
}  // namespace

// Runs twice, with rows' texts made in line and on four threads, under the same expectations.
TEST(CatalogueRead, TableSkipsBlankRowsAndLogs) {
  for (bool thread : {false, true}) {
  SCOPED_TRACE(thread ? "texts on a thread" : "texts in line");
  FakeHost host;
  host.Threads = thread ? 4 : 1;
  // Sheet rows 0 and 2 are blank (a cell of spaces counts as blank), so the grid keeps rows 1, 3
  // and 4: the header and two products.
  host.Files[QStringLiteral("a.xlsx")] = {{"", ""}, {"Codice", "Nome"}, {" ", ""}, {"A1", " x "}, {"A2", ""}};
  TStringGrid grid;
  TGridSink sink(grid);
  auto res = LeggiTabellaXLS(QStringLiteral("a.xlsx"), QString(), sink, QStringLiteral("Lettura file"), false,
                             host.Opener(), host);
  ASSERT_TRUE(res.Ok);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Codice"));
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral(" x "));  // kept with its blanks
  // SheetRow maps grid row 1 back to sheet row 3, the row of "A1", counting the skipped blank
  // rows.
  EXPECT_EQ(grid.SheetRow(1), 3);
  // The start and end messages join into one line, and the count of 3 includes the header row.
  EXPECT_EQ(host.Log, std::vector<QString>{QStringLiteral(
                          "Lettura file: a.xlsx - Griglia dati: \"Lettura file\" terminata. Letti nr. 3 record")});
  EXPECT_EQ(host.Status.back(), QStringLiteral("Termine lettura file"));

  // A sheet by name, letter case and blanks ignored; a missing one is refused.
  grid.Clear();
  EXPECT_TRUE(LeggiTabellaXLS(QStringLiteral("a.xlsx"), QStringLiteral(" altro "), sink, QStringLiteral("g"), false,
                              host.Opener(), host).Ok);
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("x"));
  EXPECT_FALSE(LeggiTabellaXLS(QStringLiteral("a.xlsx"), QStringLiteral("Nessuno"), sink, QStringLiteral("g"), false,
                               host.Opener(), host).Ok);
  EXPECT_EQ(host.Boxes.back(), QStringLiteral("Attenzione il foglio [Nessuno] del file [a.xlsx] non è stato trovato "
                                              "oppure il file risulta utilizzato da un altro programma."));
  }
}

TEST(CatalogueRead, RowsReadOnAThreadComeInOrderAndFailAlike) {
  // Over many batches of rows, blank ones among them: the grid is the same either way; a
  // cell that raises, or a sink that fails, ends the reading with the same message.
  std::vector<std::string> texts;
  Sheet sheet;
  // All texts are stored before the next loop takes any pointer to them, so no growth of the
  // vector can move the buffers the sheet points into.
  for (int r = 0; r < 2000; ++r) texts.push_back("r" + std::to_string(r));
  // Every row with r % 7 == 3 is blank (rows 3, 10, 17 and so on), so blank rows are spread
  // through the whole sheet.
  for (int r = 0; r < 2000; ++r)
    sheet.push_back(r % 7 == 3 ? std::vector<const char*>{"", " "} : std::vector<const char*>{texts[std::size_t(r)].c_str(), "x"});
  struct TFailingSink : TGridSink {
    using TGridSink::TGridSink;
    int FailAt = -1;
    // Failing on a sheet row rather than a grid row keeps the point of failure the same however
    // many blank rows came before it.
    void AddRow(std::vector<QString>& cells, int sheetRow) override {
      if (sheetRow == FailAt) throw TReadError(QStringLiteral("sink full"));
      TGridSink::AddRow(cells, sheetRow);
    }
  };
  // A FailAt of -1 matches no sheet row; 1500 % 7 is 2, so row 1500 is not blank and reaches the
  // sink.
  for (int failAt : {-1, 1500}) {
    for (const char* boom : {static_cast<const char*>(nullptr), "!boom"}) {
      Sheet s = sheet;
      // 1700 % 7 is 6, so row 1700 has two cells, and its second cell becomes the raising one.
      if (boom) s[1700][1] = boom;
      std::vector<QString> results;
      for (bool thread : {false, true}) {
        FakeHost host;
        host.Threads = thread ? 4 : 1;
        host.Files[QStringLiteral("a.xlsx")] = s;
        TStringGrid grid;
        TFailingSink sink(grid);
        sink.FailAt = failAt;
        const auto res = LeggiTabellaXLS(QStringLiteral("a.xlsx"), QString(), sink, QStringLiteral("g"), false,
                                         host.Opener(), host);
        // The result line holds the error or "ok", then every grid row with its sheet row and both
        // cells, so order, content and the row where reading stopped are all compared.
        QString seen = res.Ok ? QStringLiteral("ok") : res.Error;
        for (int r = 0; r < grid.RowCount(); ++r)
          seen += u'|' + QString::number(grid.SheetRow(r)) + u':' + grid.Cells(0, r) + u',' + grid.Cells(1, r);
        results.push_back(seen);
      }
      // Each combination is compared between the two thread settings, not against a fixed
      // expectation.
      EXPECT_EQ(results[0], results[1]) << failAt << (boom ? " boom" : "");
      // Only the run with neither a failing sink nor a raising cell may succeed.
      EXPECT_EQ(results[0].startsWith(u"ok"), failAt < 0 && !boom);
    }
  }
}

TEST(CatalogueRead, FailuresAreReportedAndOnlyACellFailureEndsTheLoad) {
  // The catalogue read before: its grid shows "Prezzo" for "+Prezzo" and keeps "!Foto".
  FakeHost before;
  before.Files[QStringLiteral("old.xlsx")] = {{"Codice", "Prezzo", "Foto"}, {"A1", "5", "a.jpg"}, {"A2", "7", ""}};
  before.Files[QStringLiteral("Config.xlsx")] = {{"Campo", "Regola"}, {"prezzo", "range"}, {"foto", "notuse"}};
  // This earlier catalogue is handed to the cases below as the one already shown; its Names[1]
  // carries the "+" that the range rule adds.
  const TLoadResult old = LoadCatalogue({QStringLiteral("old.xlsx"), QStringLiteral("Config.xlsx"), QStringLiteral("/app"), {}, {}},
                                        before.Opener(), before);
  ASSERT_TRUE(old.Ok);
  ASSERT_EQ(old.Catalogue->Names[1], QStringLiteral("+Prezzo"));

  const QString lockedBox =
      QStringLiteral("Attenzione il file [locked.xlsx] risulta utilizzato da un altro programma. Impossibile procedere con la lettura.");
  struct Case {
    const char* what;
    const char* data;
    Sheet sheet;
    bool rules;          // the rules file exists (it marks "codice" to be searched by range)
    bool ok;             // the load goes on
    int products;        // ... with this many products
    const char* names;   // ... and these names
    bool box;            // the message box of a file in use
    const char* readLine;  // the line of the data table's reading (empty: none)
  } cases[] = {
      {"missing file", "none.xlsx", {}, true, true, 2, "+Codice|+Prezzo|!Foto", false, ""},
      {"missing file, no rules", "none.xlsx", {}, false, true, 2, "Codice|Prezzo|!Foto", false, ""},
      {"unreadable file", "locked.xlsx", {}, true, true, 0, "", true,
       "Lettura file: locked.xlsx - Griglia dati: \"Lettura file\" terminata. Letti nr. 1 record"},
      {"a cell that raises", "bad.xlsx", {{"A"}, {"!boom"}}, true, false, 0, "", false,
       "Lettura file: bad.xlsx - Griglia dati: \"Lettura file\" terminata. Letti nr. 1 record"},
  };
  // Each case runs on one thread and on four. The data file is registered only when the case gives
  // a sheet, so "none.xlsx" and "locked.xlsx" never open.
  for (const auto& c : cases) for (bool thread : {false, true}) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.Threads = thread ? 4 : 1;
    if (!c.sheet.empty()) host.Files[QString::fromUtf8(c.data)] = c.sheet;
    // These rules mark "codice" and "prezzo" as range fields.
    if (c.rules) host.Files[QStringLiteral("Config.xlsx")] = {{"Campo", "Regola"}, {"codice", "range"}, {"prezzo", "range"}};
    TLoadInput in{QString::fromUtf8(c.data), QStringLiteral("Config.xlsx"), QStringLiteral("/app"), {}, old.Catalogue};
    // A media index of 9 cannot come from these rules, so it shows whether the roles were kept
    // from before (9) or built again (0).
    in.PreviousRoles.MediaIndex = 9;
    TLoadResult r = LoadCatalogue(in, host.Opener(), host);
    ASSERT_EQ(r.Ok, c.ok);
    EXPECT_EQ(host.Boxes, c.box ? std::vector<QString>{lockedBox} : std::vector<QString>{});
    const QString readLine = QString::fromUtf8(c.readLine);
    // When no table was read, the first log line is the notice that the data file is missing.
    if (readLine.isEmpty()) EXPECT_EQ(host.Log.front(), QStringLiteral("Il file [none.xlsx] non esiste."));
    else EXPECT_EQ(host.Log.front(), readLine);
    // Only a raising cell ends the load: no catalogue comes back, and the last log line carries
    // the reader's message.
    if (!c.ok) {
      EXPECT_FALSE(r.Catalogue);
      EXPECT_EQ(host.Log.back(), QStringLiteral("Errore nella lettura del file [bad.xlsx]: Invalid row index: \"7\""));
      continue;
    }
    // The procedure went on: the rules were read again.
    EXPECT_EQ(r.RulesRead, c.rules);
    EXPECT_EQ(r.Roles.MediaIndex, c.rules ? 0 : 9);
    ASSERT_TRUE(r.Catalogue);
    // A missing file keeps the 2 earlier products; a file that cannot be opened gives an empty
    // catalogue.
    EXPECT_EQ(r.Catalogue->ProductCount(), c.products);
    QString names;
    for (const QString& n : r.Catalogue->Names) names += (names.isEmpty() ? QString() : QStringLiteral("|")) + n;
    // With rules, both fields get "+"; without them the "+" is gone; "!Foto" is kept either way.
    EXPECT_EQ(names, QString::fromUtf8(c.names));
    if (c.products) {
      // Row 0 of the catalogue holds the names, so Cells(0, 2) is the code of the second product.
      EXPECT_EQ(r.Catalogue->Cells(0, 2), QStringLiteral("A2"));
    }
  }
  // The first "Lettura", without a data table: an empty catalogue.
  FakeHost host;
  // With no data file and no earlier catalogue, the load still succeeds, with no columns at all.
  TLoadResult r = LoadCatalogue({QStringLiteral("none.xlsx"), QStringLiteral("Config.xlsx"), QStringLiteral("/app"), {}, {}},
                                host.Opener(), host);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Catalogue->ColCount(), 0);
  EXPECT_EQ(r.Catalogue->ProductCount(), 0);
  // A rules workbook the reader cannot open: an empty rules grid, the first roles.
  host.Files[QStringLiteral("Example.xlsx")] = {{"Codice", "Prezzo"}, {"A1", "5"}};
  // The rules file exists as far as the host can tell, but it raises when opened.
  TLoadInput in{QStringLiteral("Example.xlsx"), QStringLiteral("locked.xlsx"), QStringLiteral("/app"), {}, {}};
  in.PreviousRoles.MediaIndex = 9;
  r = LoadCatalogue(in, host.Opener(), host);
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.RulesRead);
  EXPECT_LE(r.Rules.RowCount(), 1);  // nothing but the cleared grid
  EXPECT_EQ(r.Roles.MediaIndex, 0);
  // Rules that cannot be read give the first roles: media index 0, the "data/" folder under the
  // application folder, and codes at columns 0 and 1, while the product still loads.
  EXPECT_EQ(r.Roles.MediaDir, QStringLiteral("/app/data/"));
  EXPECT_EQ(std::make_pair(r.Roles.TheCode1, r.Roles.TheCode2), std::make_pair(0, 1));
  EXPECT_EQ(r.Catalogue->ProductCount(), 1);
}

TEST(CatalogueRead, LoadAppliesRulesAndKeepsRolesWithoutRulesFile) {
  FakeHost host;
  // The header ends in two unnamed columns. Of the unnamed names only the one between Foto and
  // Peso stays in the catalogue, even though the product row has "z" under the last column.
  host.Files[QStringLiteral("Example.xlsx")] = {
      {"Codice", "Prezzo", "Foto", "", "Peso", "", ""}, {"A1", "0", "a.jpg", "x", "1", "", "z"}};
  // The "x" marks in the last two columns of the "codice" and "peso" rows yield 4 and 0 for both
  // the code pair and the search pair.
  host.Files[QStringLiteral("Config.xlsx")] = {{"Campo", "Regola", "Foto", "Titolo", "Cerca"},
                                               {"codice", "", "", "x", "x"},
                                               {"prezzo", "range"},
                                               {"foto", "notuse", "img"},
                                               {},
                                               {"peso", "notingrid", "", "x", "x"}};
  TLoadInput in{QStringLiteral("Example.xlsx"), QStringLiteral("Config.xlsx"), QStringLiteral("/app"), {}, {}};
  TLoadResult r = LoadCatalogue(in, host.Opener(), host);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Catalogue->Names, (std::vector<QString>{QStringLiteral("Codice"), QStringLiteral("+Prezzo"),
                                                      QStringLiteral("!Foto"), QString(), QStringLiteral("#Peso")}));
  // The price "0" in the range field reads "-" in the catalogue.
  EXPECT_EQ(r.Catalogue->Cells(1, 1), QStringLiteral("-"));
  EXPECT_EQ(r.Roles.MediaIndex, 2);
  // The folder given in the rules' Foto column is joined to the application folder.
  EXPECT_EQ(r.Roles.MediaDir, QStringLiteral("/app/img"));
  // The blank rules row still counts: Peso's row (the fifth) stands for column 4.
  EXPECT_EQ(std::make_pair(r.Roles.TheCode1, r.Roles.TheCode2), std::make_pair(4, 0));
  EXPECT_EQ(std::make_pair(r.Roles.Search1, r.Roles.Search2), std::make_pair(4, 0));

  // Without the rules file the load reports RulesRead false, keeps the earlier media index and
  // drops the "+" from Prezzo.
  host.Files.erase(QStringLiteral("Config.xlsx"));
  in.PreviousRoles.MediaIndex = 9;
  r = LoadCatalogue(in, host.Opener(), host);
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.RulesRead);
  EXPECT_EQ(r.Roles.MediaIndex, 9);
  EXPECT_EQ(r.Catalogue->Names[1], QStringLiteral("Prezzo"));
}
