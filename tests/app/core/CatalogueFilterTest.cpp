#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "app/core/catalogue/CatalogueView.h"

using namespace qv;
using namespace qv::test;

namespace {
std::vector<QString> Column(const TCatalogueView& v, int col) {
  std::vector<QString> out;
  for (int r = 1; r < v.RowCount(); ++r) out.push_back(v.Cells(col, r));
  return out;
}
std::vector<QString> Q(std::initializer_list<const char*> l) {
  std::vector<QString> out;
  for (const char* s : l) out.push_back(QString::fromUtf8(s));
  return out;
}
}  // namespace

TEST(CatalogueBuild, ZeroBecomesDashAndTrailingUnnamedColumnsGo) {
  auto cat = MakeCatalogue({{"A", "", "C", " ", ""}, {"0", "x", " 0", "y", "z"}, {"0.0", "0", "1", "", ""}});
  // A blank name in the middle keeps its column; the blank names at the right end go.
  ASSERT_EQ(cat->ColCount(), 3);
  EXPECT_EQ(cat->Cells(0, 1), QStringLiteral("-"));
  EXPECT_EQ(cat->Cells(2, 1), QStringLiteral(" 0"));
  EXPECT_EQ(cat->Cells(0, 2), QStringLiteral("0.0"));
  EXPECT_EQ(cat->Cells(1, 2), QStringLiteral("-"));
  EXPECT_EQ(cat->ProductCount(), 2);
  auto named0 = MakeCatalogue({{"0", "B"}, {"1", "2"}});
  EXPECT_EQ(named0->Names[0], QStringLiteral("-"));
}

TEST(CatalogueBuild, TextsHandedOutAgainOrCopiedGetOneCodeEach) {
  // A source hands out the same text object for a repeated value (as the workbook source
  // does) or a fresh copy of it; across several blocks of rows every cell keeps its text
  // and each distinct text its one code.
  std::vector<QString> pool;
  for (int i = 0; i < 45; ++i) pool.push_back(QStringLiteral("Valore %1").arg(i));
  TCatalogueBuilder b;
  b.SetColumnCount(2);
  b.ExpectRows(600);  // fewer than come: the columns grow past the room made
  std::vector<QString> row{QStringLiteral("A"), QStringLiteral("B")};
  b.AddRow(row);
  std::vector<int> expected;
  for (int r = 0; r < 1000; ++r) {
    const int k = (r * 7 + r / 13) % 45;
    expected.push_back(k);
    row = {r % 3 ? pool[std::size_t(k)] : QString(pool[std::size_t(k)].data(), pool[std::size_t(k)].size()),
           r % 5 ? QStringLiteral("0") : pool[std::size_t(k)]};
    b.AddRow(row);
  }
  const auto cat = b.Finish();
  ASSERT_EQ(cat->ProductCount(), 1000);
  EXPECT_EQ(cat->Columns[0].DistinctCount(), 46u);  // the 45 texts and the empty one
  for (int r = 0; r < 1000; ++r) {
    ASSERT_EQ(cat->Cells(0, r + 1), pool[std::size_t(expected[std::size_t(r)])]) << r;
    ASSERT_EQ(cat->Cells(1, r + 1), r % 5 ? QStringLiteral("-") : pool[std::size_t(expected[std::size_t(r)])]) << r;
  }
}

TEST(CatalogueBuild, RoomMadeAheadStaysModest) {
  // A sheet whose last row and column are far away (few cells) asks for no room.
  TCatalogueBuilder wide;
  wide.SetColumnCount(16384);
  wide.ExpectRows(1048576);
  std::vector<QString> row{QStringLiteral("A")};
  wide.AddRow(row);
  wide.AddRow(row);
  const auto cat = wide.Finish();
  ASSERT_EQ(cat->ProductCount(), 1);
  EXPECT_LT(cat->Columns[0].Codes.capacity(), 1000u);
}

TEST(CatalogueView, RestoreDropsRangeAndContainsMarkers) {
  auto cat = MakeCatalogue({{"+Prezzo", ">Note", "#Peso", "!Foto", "Codice"}, {"1", "a", "2", "f.jpg", "c"}});
  TCatalogueView v(cat);
  EXPECT_EQ(v.Cells(0, 0), QStringLiteral("Prezzo"));
  EXPECT_EQ(v.Cells(1, 0), QStringLiteral("Note"));
  EXPECT_EQ(v.Cells(2, 0), QStringLiteral("#Peso"));
  EXPECT_EQ(v.Cells(3, 0), QStringLiteral("!Foto"));
  EXPECT_EQ(cat->Names[0], QStringLiteral("+Prezzo"));
  std::vector<bool> hidden;
  for (int c = 0; c < v.ColCount(); ++c) hidden.push_back(v.ColumnHidden(c));
  EXPECT_EQ(hidden, (std::vector<bool>{false, false, true, true, false}));
}

TEST(CatalogueView, SetFilterModesKeepRowOrder) {
  auto cat = OneColumn({"ab12", "xab", "AB-3", " ab ", "b", "10", "15.5", "20", "9.99", "20.01", "15,5", "-"});
  struct Case { const char* text; TFilterMode mode; std::vector<QString> kept; } cases[] = {
      {"AB", TFilterMode::StartsWith, Q({"ab12", "AB-3", " ab "})},
      {" ab", TFilterMode::Contains, Q({"ab12", "xab", "AB-3", " ab "})},
      {"ab", TFilterMode::Equal, Q({" ab "})},
      {"", TFilterMode::Contains, {}},  // an empty text contains nothing
      {"10<>20", TFilterMode::Equal, Q({"10", "15.5", "20", "15,5"})},
      {"15,5<>15.5", TFilterMode::Contains, Q({"15.5", "15,5"})},  // either separator in bounds and cells
      {"x<>20", TFilterMode::Equal, {}},                           // a bound that is no number matches nothing
  };
  for (const auto& c : cases) {
    TCatalogueView v(cat);
    v.SetFilter(0, QString::fromUtf8(c.text), c.mode);
    EXPECT_EQ(Column(v, 0), c.kept) << c.text;
  }
}

TEST(CatalogueView, FiltersCombineAndRestoreBringsAllBack) {
  auto cat = MakeCatalogue({{"Codice", "Colore"}, {"A1", "rosso"}, {"A2", "blu"}, {"B1", "rosso"}, {"A3", "Rosso"}});
  TCatalogueView v(cat);
  v.SetFilter(0, QStringLiteral("a"), TFilterMode::StartsWith);
  v.SetFilter(1, QStringLiteral("ROSSO"), TFilterMode::Equal);
  EXPECT_EQ(Column(v, 0), Q({"A1", "A3"}));
  v.SetFilter(5, QStringLiteral("x"), TFilterMode::Equal);  // a missing field reads as empty cells
  EXPECT_EQ(v.RowCount(), 1);
  EXPECT_EQ(v.Cells(0, 0), QStringLiteral("Codice"));
  v.RestoreGrid();
  EXPECT_EQ(v.RowCount(), 5);
}
