#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "app/core/catalogue/ParameterPanel.h"

using namespace qv;
using namespace qv::test;

namespace {
// A catalogue with its view and a panel built over it, side by side, desktop.
struct Panel {
  std::shared_ptr<TCatalogue> cat;
  TCatalogueView view;
  TParameterPanel panel;
  TFieldRoles roles;
  TSearchBoxes boxes;

  explicit Panel(const Rows& rows, bool tablet = false) : cat(MakeCatalogue(rows)), view(cat) {
    TPanelSettings s;
    s.TabletAspect = tablet;
    TControlMetrics m{20, 30, {}, {}};
    std::vector<QString> names;
    for (int c = 0; c < view.ColCount(); ++c) names.push_back(view.DisplayName(c));
    panel.Build(*cat, s, m, LayoutPanel(names, s, 900, 400, 0, m));
    roles.Search1 = 0;
    roles.Search2 = 1;
  }
  TRefreshResult Refresh() {
    view.RestoreGrid();
    return panel.Aggiorna(view, boxes, roles);
  }
  std::vector<QString> Items(int col) { return panel.ItemTexts(col); }
};

std::vector<QString> Q(std::initializer_list<const char*> l) {
  std::vector<QString> out;
  for (const char* s : l) out.push_back(QString::fromUtf8(s));
  return out;
}

const Rows kShop = {{"Codice", "Produttore", "Colore", "+Prezzo", ">Note", "Vuoto", "Trattino"},
                    {"AB1", "Acme", "rosso", "10", "forte e leggero", "", "-"},
                    {"AB2", "Acme", "Rosso", "20,5", "leggero", " ", "-"},
                    {"XAB", "Beta", "blu", "30", "pesante", " 0", "0"},
                    {"C4", "Gamma", "verde", "20.5", "", "", "-"}};
}  // namespace

TEST(FilterPanel, ListStatesForNoneOneAndMany) {
  Panel p(kShop);
  auto res = p.Refresh();
  EXPECT_EQ(res.Total, 4);
  EXPECT_EQ(res.Selected, 4);
  struct Case { int col; TListState state; bool listEnabled, labelEnabled; const char* text; std::vector<QString> items; } cases[] = {
      {2, TListState::Free, true, true, "", Q({"blu", "rosso", "verde"})},  // "rosso" and "Rosso" are one value, first spelling kept
      {5, TListState::Fixed, false, false, "", {}},                       // blank and "0" are never offered
      {6, TListState::Fixed, false, false, "", Q({"-"})},                 // a lone "-" shows nothing
  };
  for (const auto& c : cases) {
    const TFieldControls* f = p.panel.Field(c.col);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->State, c.state) << c.col;
    EXPECT_EQ(f->ListEnabled, c.listEnabled) << c.col;
    EXPECT_EQ(f->LabelEnabled, c.labelEnabled) << c.col;
    EXPECT_EQ(f->Text, QString::fromUtf8(c.text)) << c.col;
    EXPECT_EQ(p.Items(c.col), c.items) << c.col;
  }
  EXPECT_EQ(ColourOf(TListState::Chosen), TListColour::MoneyGreen);
  EXPECT_EQ(ColourOf(TListState::Free), TListColour::Window);
  EXPECT_EQ(ColourOf(TListState::Fixed), TListColour::ButtonFace);

  // One value left: shown, list disabled, label enabled.
  p.panel.SelectItem(0, QStringLiteral("ab2"));
  res = p.Refresh();
  EXPECT_EQ(res.Selected, 1);
  EXPECT_TRUE(res.ShowUnlock);
  const TFieldControls* colour = p.panel.Field(2);
  EXPECT_EQ(colour->State, TListState::Fixed);
  EXPECT_EQ(colour->Text, QStringLiteral("Rosso"));
  EXPECT_FALSE(colour->ListEnabled);
  EXPECT_TRUE(colour->LabelEnabled);
}

TEST(FilterPanel, RangeLabelNeedsMoreThanTwoValues) {
  Panel p(kShop);
  p.Refresh();
  // "20,5" and "20.5" are two spellings, so Prezzo has 10, 20,5, 20.5, 30.
  EXPECT_TRUE(p.panel.IsForRange(3));
  EXPECT_TRUE(p.panel.Field(3)->RangeVisible);
  EXPECT_FALSE(p.panel.IsForRange(2));  // no "+" marker
  p.boxes.Produttore = QStringLiteral("acme");
  p.Refresh();
  EXPECT_EQ(p.Items(3), Q({"10", "20,5"}));
  EXPECT_FALSE(p.panel.IsForRange(3));
  EXPECT_FALSE(p.panel.Field(3)->RangeVisible);
}

TEST(FilterPanel, ChosenValuesFilterByEqualityOrContains) {
  struct Case { int col; const char* text; int selected; } cases[] = {
      {2, "ROSSO", 2},
      {4, "leggero", 2},        // ">" field: contains
      {3, "20<>25", 2},         // range with either separator in the cells
      {3, "20,5<>20,5", 2},
      {0, "AB", 0},             // equality, not a prefix
  };
  for (const auto& c : cases) {
    Panel p(kShop);
    p.Refresh();
    p.panel.SelectItem(c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(p.panel.Field(c.col)->State, TListState::Chosen);
    EXPECT_EQ(p.Refresh().Selected, c.selected) << c.text;
    EXPECT_EQ(p.panel.Field(c.col)->Text, QString::fromUtf8(c.text));  // a chosen list keeps its text
  }
}

TEST(FilterPanel, SearchBoxesAndTheSecondPass) {
  struct Case { const char* codice; bool starts; int search1; int selected; } cases[] = {
      {"ab", true, 0, 2},   // AB1, AB2; XAB does not start with it
      {"ab", false, 0, 3},  // contains keeps XAB too
      {"le", false, 4, 0},  // Search1 on Note, then column 0 must contain "le" as well
      {"  ", true, 0, 0},   // only blanks: the second pass keeps nothing
  };
  for (const auto& c : cases) {
    Panel p(kShop);
    p.roles.Search1 = c.search1;
    p.boxes.Codice = QString::fromUtf8(c.codice);
    p.boxes.CodiceStartsWith = c.starts;
    EXPECT_EQ(p.Refresh().Selected, c.selected) << c.codice << " " << c.search1;
  }
}

TEST(FilterPanel, ClearAndResetReturnToFreeAndFixed) {
  Panel p(kShop);
  p.Refresh();
  p.panel.SelectItem(2, QStringLiteral("blu"));
  EXPECT_TRUE(p.panel.Field(2)->ClearVisible);
  EXPECT_EQ(p.Refresh().Selected, 1);
  p.panel.ClearSelect(2);
  EXPECT_EQ(p.panel.Field(2)->State, TListState::Free);
  EXPECT_FALSE(p.panel.Field(2)->ClearVisible);
  EXPECT_EQ(p.Refresh().Selected, 4);
  EXPECT_TRUE(p.panel.Field(2)->Text.isEmpty());

  p.panel.SelectItem(2, QString());  // an emptied list acts as a clear
  EXPECT_EQ(p.panel.Field(2)->State, TListState::Free);

  p.panel.Azzera();
  for (const auto& f : p.panel.Fields()) {
    EXPECT_EQ(f.State, TListState::Fixed);
    EXPECT_TRUE(f.Items.empty());
    EXPECT_FALSE(f.LabelEnabled);
  }
}

TEST(FilterPanel, TabletButtonTakesTheClearGlyphWhileChosen) {
  Panel p(kShop, true);
  p.Refresh();
  p.panel.ChooseText(2, QStringLiteral("verde"));
  EXPECT_EQ(p.panel.Field(2)->Glyph, TTabletGlyph::Clear);
  EXPECT_FALSE(p.panel.Field(2)->ClearVisible);
  EXPECT_EQ(p.panel.Field(2)->ListWidth, 200 - 35);
  p.panel.ClearSelectButton(2);
  EXPECT_EQ(p.panel.Field(2)->Glyph, TTabletGlyph::List);
  EXPECT_EQ(p.panel.Field(2)->State, TListState::Free);
}

TEST(FilterPanel, RangeDialogStartsWithLowestAndHighest) {
  Panel p(kShop);
  p.Refresh();
  TRangeChoice r = p.panel.RangeChoice(3, u',');
  EXPECT_EQ(r.Items, Q({"10", "20,5", "20.5", "30"}));
  EXPECT_EQ(r.From, QStringLiteral("10"));
  EXPECT_EQ(r.To, QStringLiteral("30"));
  // Only "-" left: the starting values stay.
  TRangeChoice dash = p.panel.RangeChoice(6, u'.');
  EXPECT_EQ(dash.From, QStringLiteral("999999999"));
  EXPECT_EQ(dash.To, QStringLiteral("-999999999"));
}

TEST(FilterPanel, UnlockKeepsCheckedValuesChosen) {
  Panel p(kShop);
  p.Refresh();
  p.panel.SelectItem(0, QStringLiteral("C4"));
  p.Refresh();
  auto entries = p.panel.UnlockEntries();
  std::vector<QString> texts;
  for (const auto& e : entries) texts.push_back(e.Text);
  // Every list with a text: the chosen code and the single values shown; not "-" lists.
  EXPECT_EQ(texts, Q({"Codice: C4", "Produttore: Gamma", "Colore: verde", "Prezzo: 20.5"}));
  // Keep the colour, free the code and the rest.
  std::vector<bool> checked{false, false, true, false};
  p.panel.ApplyUnlock(entries, checked);
  EXPECT_EQ(p.panel.Field(2)->State, TListState::Chosen);
  EXPECT_TRUE(p.panel.Field(2)->ListEnabled);
  EXPECT_EQ(p.panel.Field(0)->State, TListState::Free);
  EXPECT_TRUE(p.panel.Field(0)->Text.isEmpty());
  EXPECT_EQ(p.Refresh().Selected, 1);  // only C4 is green
  EXPECT_EQ(p.view.Cells(0, 1), QStringLiteral("C4"));
}
