#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "app/core/catalogue/CatalogueText.h"
#include "app/core/views/Comparison.h"

using namespace qv;
using namespace qv::test;
using Kind = TComparison::TAddKind;

namespace {
std::vector<QString> NamesOf(const TTextGrid& t) { return t.Rows[0]; }

// The shown grid as "field:cell1|cell2|..." for the product columns in use.
std::vector<QString> Shown(const TComparison& c, int columns) {
  std::vector<QString> out;
  for (int r = 0; r < c.RowCount(); ++r) {
    QString line = c.Row(r)[0] + u':';
    for (int k = 1; k <= columns; ++k) line += (k > 1 ? QStringLiteral("|") : QString()) + c.Row(r)[std::size_t(k)];
    out.push_back(line);
  }
  return out;
}
}  // namespace

TEST(Comparison, AddRefuseClearAndReAdd) {
  const TTextGrid t = NumberedProducts(12);
  const TGridTexts g = t.Texts();
  TComparison c;
  c.SetFields(NamesOf(t));
  for (int row = 1; row <= 8; ++row) {
    const auto r = c.Add(g, row, 1);
    ASSERT_EQ(r.Kind, Kind::Added);
    EXPECT_EQ(r.Column, row);
  }
  EXPECT_EQ(c.Add(g, 1, 1).Message, QStringLiteral("Il codice PRODOTTO 1 non può essere inserito perché il modulo di confronto è completo."));
  EXPECT_EQ(c.Add(g, 9, 1).Kind, Kind::Full);

  c.Clear(3);
  EXPECT_FALSE(c.Holds(3));
  const auto dup = c.Add(g, 2, 1);
  EXPECT_EQ(dup.Kind, Kind::Duplicate);
  EXPECT_EQ(dup.Message, QStringLiteral("Il codice PRODOTTO 2 è già stato inserito nel modulo di confronto."));
  const auto added = c.Add(g, 9, 1);
  EXPECT_EQ(added.Kind, Kind::Added);
  EXPECT_EQ(added.Column, 3);  // the cleared column is the next target
  EXPECT_EQ(added.Message, QStringLiteral("Il codice PRODOTTO 9 è stato inserito nel modulo di confronto."));
  EXPECT_EQ(c.ProductList(), QStringLiteral("PRODOTTO 1, PRODOTTO 2, PRODOTTO 9, PRODOTTO 4, PRODOTTO 5, PRODOTTO 6, "
                                            "PRODOTTO 7, PRODOTTO 8"));
  for (int k = 1; k <= 8; ++k) c.Clear(k);
  EXPECT_FALSE(c.HasProducts());
  EXPECT_EQ(c.ProductList(), QString());
  EXPECT_EQ(c.Add(g, 3, 1).Column, 1);
  EXPECT_EQ(c.Add(g, 99, 1).Kind, Kind::Nothing);  // no such row
}

TEST(Comparison, DuplicatesGoByProductNotByCode) {
  TTextGrid t;
  t.Rows = {{"Codice", "Nome"}, {"", "senza codice"}, {"", "altro"}, {"A1", "uno"}};
  t.Keys = {10, 11, 12};
  TComparison c;
  c.SetFields(NamesOf(t));
  // Two products without a code are two products; the same product twice is refused.
  EXPECT_EQ(c.Add(t.Texts(), 1, 0).Column, 1);
  EXPECT_EQ(c.Add(t.Texts(), 2, 0).Column, 2);
  EXPECT_EQ(c.Add(t.Texts(), 1, 0).Kind, Kind::Duplicate);
  // The same product seen at another grid row (after filtering) is still a duplicate.
  TTextGrid filtered = t;
  filtered.Rows = {t.Rows[0], t.Rows[3]};
  filtered.Keys = {12};
  EXPECT_EQ(c.Add(t.Texts(), 3, 0).Column, 3);
  EXPECT_EQ(c.Add(filtered.Texts(), 1, 0).Kind, Kind::Duplicate);
}

TEST(Comparison, ALongCodeIsCutInItsMessagesOnly) {
  TTextGrid t;
  const QString code = QString(2400, u'x') + QStringLiteral("\U0001F600");
  t.Rows = {{"Codice"}, {code}, {"b"}};
  TComparison c;
  c.SetFields(NamesOf(t));
  const auto r = c.Add(t.Texts(), 1, 0);
  EXPECT_EQ(r.Message, QStringLiteral("Il codice ") + QString(99, u'X') + QChar(0x2026) +
                           QStringLiteral(" è stato inserito nel modulo di confronto."));
  EXPECT_EQ(c.ProductList(), code.toUpper());  // the grid and the list keep it whole
  EXPECT_EQ(c.Add(t.Texts(), 1, 0).Message.size(), r.Message.size() + 4);  // "già "
  EXPECT_EQ(CutText(QStringLiteral("ab\U0001F600"), 3), QStringLiteral("ab") + QChar(0x2026));  // no half character
  EXPECT_EQ(CutText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
}

TEST(Comparison, RowsDroppedAndCodesInTheFirstRows) {
  TTextGrid t;
  t.Rows = {{"Codice", "Nome", "#Interno", "Colore", "Peso", "!Foto", "Vuoto", "#NOTE", "Ultimo"},
            {"a1", " Uno ", "#x", "-", "", "p.jpg", " ", "", "10"},
            {"a2", "Due", "", "-", "", "", "", "nota", "10.0"}};
  TComparison c;
  c.SetFields(NamesOf(t));
  EXPECT_EQ(c.MasterRow(2)[0], QStringLiteral("Interno"));
  EXPECT_EQ(c.MasterRow(5)[0], QString());  // "!" fields have no name row
  ASSERT_EQ(c.Add(t.Texts(), 1, 1).Kind, Kind::Added);
  // Rows 0..7 hold the code where the product has no value (the "!" field's row too);
  // a row of "-" goes.
  EXPECT_EQ(Shown(c, 1), (std::vector<QString>{"Codice:a1", "Nome:Uno", "Interno:x", "Peso: UNO ", ": UNO ",
                                               "Vuoto: UNO ", "NOTE: UNO ", "Ultimo:10"}));
  ASSERT_EQ(c.Add(t.Texts(), 2, 1).Kind, Kind::Added);
  EXPECT_EQ(Shown(c, 2), (std::vector<QString>{"Codice:a1|a2", "Nome:Uno|Due", "Interno:x|DUE", "Peso:UNO|DUE",
                                               ":UNO|DUE", "Vuoto:UNO|DUE", "Note:UNO|nota", "Ultimo:10|10.0"}));
  EXPECT_EQ(c.FieldOfRow(3), 4);
  EXPECT_EQ(c.FieldOfRow(7), 8);
  EXPECT_EQ(c.ProductList(), QStringLiteral("UNO, DUE"));
}

TEST(Comparison, BoldRules) {
  using R = TComparison::TRow;
  const auto row = [](std::initializer_list<std::pair<int, const char*>> cells) {
    R r;
    for (auto [k, v] : cells) r[std::size_t(k)] = QString::fromUtf8(v);
    return r;
  };
  struct Case {
    R row;
    bool bold, empty;
  };
  const Case cases[] = {
      {row({{1, "10"}, {2, "10"}}), false, false},
      {row({{1, "10"}, {2, "10.0"}}), true, false},
      {row({{1, "a"}, {2, "A"}}), true, false},  // case-sensitive
      {row({{1, "10"}, {3, "10"}}), false, false},  // empty cells take no part
      {row({{7, "solo"}}), false, false},          // a product alone in columns 1..7 is the reference
      {row({{8, "solo"}}), true, false},           // column 8 alone differs from the empty reference
      {row({{2, "-"}, {5, "x"}}), true, false},     // "-" is a value here
      {row({{1, "-"}, {4, " "}}), false, true},
      {row({}), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TComparison::RigaDiversa(c.row), c.bold);
    EXPECT_EQ(TComparison::RigaVuota(c.row), c.empty);
  }

  TTextGrid t;
  t.Rows = {{"Codice", "Nome", "Prezzo", "Colore"}, {"a", "x", "10", "rosso"}, {"b", "y", "10", "blu"}};
  TComparison c;
  c.SetFields(NamesOf(t));
  c.Add(t.Texts(), 1, 0);
  c.Add(t.Texts(), 2, 0);
  EXPECT_TRUE(c.RowBold(0));  // the fixed rows
  EXPECT_FALSE(c.RowBold(2));
  EXPECT_TRUE(c.RowBold(3));
  // Clearing a product re-evaluates the rows without dropping them.
  c.Clear(2);
  EXPECT_EQ(c.RowCount(), 4);
  EXPECT_FALSE(c.RowBold(3));
}

TEST(Comparison, ANewTableKeepsTheProductsAndRenewsTheFields) {
  TTextGrid t;
  t.Rows = {{"Codice", "Nome", "#NOTE", "Peso"}, {"a1", "uno", "nota", ""}, {"a2", "due", "", ""}, {"a3", "tre", "", "5"}};
  TComparison c;
  c.SetFields(NamesOf(t));
  ASSERT_EQ(c.Add(t.Texts(), 2, 0).Column, 1);
  ASSERT_EQ(c.Add(t.Texts(), 1, 0).Column, 2);  // with a note: its row reads "Note"
  // The new table: a field renamed, one more; the products and their values stay, a row
  // that no product fills is not shown.
  TTextGrid n;
  n.Rows = {{"Codice", "Denominazione", "#NOTE", "Peso", "Colore"}, {"b1", "x", "", "1", "rosso"}, {"a2", "y", "", "2", ""}};
  c.SetFields(NamesOf(n));
  EXPECT_EQ(Shown(c, 2), (std::vector<QString>{"Codice:a2|a1", "Denominazione:due|uno", "Note:A2|nota", "Peso:A2|A1"}));
  EXPECT_EQ(c.MasterRow(4)[0], QStringLiteral("Colore"));
  EXPECT_EQ(c.ProductList(), QStringLiteral("A2, A1"));
  // Carried products are known by their codes, no longer by their rows: row 1 of the new table
  // is another product, and "a2" is the one already held.
  EXPECT_EQ(c.Add(n.Texts(), 1, 0).Column, 3);
  EXPECT_EQ(c.Add(n.Texts(), 2, 0).Kind, Kind::Duplicate);
  // Emptied, the comparison shows every field of the table again.
  for (int k = 1; k <= 3; ++k) c.Clear(k);
  c.SetFields(NamesOf(t));
  EXPECT_EQ(c.RowCount(), 4);
  EXPECT_EQ(c.Add(t.Texts(), 2, 0).Column, 1);
}
