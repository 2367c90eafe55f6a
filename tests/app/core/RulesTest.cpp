/*
 * Checks how the rules sheet marks field names and how it picks the picture, title and search
 * fields. A local helper turns sheet rows into the rules grid that the catalogue code reads,
 * keeping each row's sheet position even when blank rows are dropped. The first test runs
 * ApplyRuleKeywords and RuleMarker over that grid, and the second runs FindFieldRoles over a table
 * of sheets.
 */
#include <gtest/gtest.h>

#include "app/core/catalogue/Rules.h"

using namespace qv;

namespace {
// Rules grid from sheet rows; a row given as {} is blank in the sheet and is not in the grid.
TStringGrid Rules(const std::vector<std::vector<const char*>>& sheet) {
  TStringGrid g;
  g.SetColumnCount(5);
  for (int r = 0; r < int(sheet.size()); ++r) {
    // A blank row is left out of the grid, but r still advances, so every later row keeps its
    // sheet number; the last case of the second test relies on this.
    if (sheet[std::size_t(r)].empty()) continue;
    std::vector<QString> cells;
    for (const char* s : sheet[std::size_t(r)]) cells.push_back(QString::fromUtf8(s));
    g.AddRow(cells, r + 2);  // the header is the third row of the sheet
  }
  return g;
}
std::vector<QString> Names(std::initializer_list<const char*> l) {
  std::vector<QString> out;
  for (const char* s : l) out.push_back(QString::fromUtf8(s));
  return out;
}
}  // namespace

TEST(Rules, KeywordsMarkNamesFirstWins) {
  // Names match the first column after trimming and ignoring case, and only the first rule for a
  // name counts, so " prezzo " with "RANGE " wins over the later "notuse" and gives "+". An
  // unknown keyword or an empty one leaves the name as it is.
  auto rules = Rules({{"Campo", "Regola"},
                      {" prezzo ", "RANGE "},
                      {"Prezzo", "notuse"},
                      {"Foto", "notuse"},
                      {"Peso", "notingrid"},
                      {"Note", "findcont"},
                      {"Colore", "altro"},
                      {"Codice", ""}});
  auto names = Names({"Prezzo", "Foto", "peso", "Note", "Colore", "Codice", "PREZZO"});
  ApplyRuleKeywords(rules, names);
  EXPECT_EQ(names, Names({"+Prezzo", "!Foto", "#peso", ">Note", "Colore", "Codice", "+PREZZO"}));
  EXPECT_EQ(RuleMarker(QStringLiteral("NotInGrid")), QStringLiteral("#"));
  EXPECT_TRUE(RuleMarker(QStringLiteral("note")).isEmpty());
}

TEST(Rules, PictureTitleAndSearchFieldsByRowPosition) {
  struct Case {
    const char* what;
    std::vector<std::vector<const char*>> sheet;
    // Expected indices count rows below the header, so "b" at sheet index 2 is field 1. A relative
    // picture folder is joined to the program folder, and /app/data/ is the default.
    int media; const char* dir; int code1, code2, search1, search2;
  } cases[] = {
      {"no marks: defaults", {{"h"}, {"a"}, {"b"}}, 0, "/app/data/", 0, 1, 0, 1},
      {"C on rows 2 and 5: row 2 wins; D on 3 and 7 bottom-up; E only on 1",
       {{"h"}, {"a", "", "", "", "x"}, {"b", "", "foto"}, {"c", "", "", "x"}, {"d"}, {"e", "", "/img"}, {"f"},
        {"g", "", "", "x"}},
       1, "/app/foto", 6, 2, 0, 1},
      {"D only on row 4; absolute folders as typed",
       {{"h"}, {"a", "", "C:\\foto"}, {"b"}, {"c"}, {"d", "", "", "x"}}, 0, "C:\\foto", 3, 0, 0, 1},
      {"blank sheet rows keep the positions (E on rules rows 3 and 5)",
       {{"h"}, {"a"}, {}, {"c", "", "", "", "x"}, {}, {"e", "", "", "", "y"}}, 0, "/app/data/", 0, 1, 4, 2},
  };
  for (const auto& c : cases) {
    TFieldRoles r = FindFieldRoles(Rules(c.sheet), QStringLiteral("/app"));
    EXPECT_EQ(r.MediaIndex, c.media) << c.what;
    EXPECT_EQ(r.MediaDir, QString::fromUtf8(c.dir)) << c.what;
    EXPECT_EQ(std::make_pair(r.TheCode1, r.TheCode2), std::make_pair(c.code1, c.code2)) << c.what;
    EXPECT_EQ(std::make_pair(r.Search1, r.Search2), std::make_pair(c.search1, c.search2)) << c.what;
  }
}
