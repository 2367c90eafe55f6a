#include <gtest/gtest.h>

#include "app/core/catalogue/PanelLayout.h"

using namespace qv;

namespace {
std::vector<QString> Fields(int n, const char* prefix = "F") {
  std::vector<QString> out;
  for (int i = 0; i < n; ++i) out.push_back(QString::fromUtf8(prefix) + QString::number(i));
  return out;
}
TControlMetrics Metrics() { return {20, 30, [](const QString& s) { return int(s.size()) * 7; }, {}}; }
}  // namespace

TEST(CatalogueLayout, SideBySideNumbers) {
  TPanelSettings s;  // side-by-side defaults, three columns
  EXPECT_EQ(SideBySideLabelWidth(900, s), 88);
  EXPECT_EQ(SideBySidePanelHeight(7, s), 105);
  TPanelLayout l = LayoutPanel(Fields(7), s, 900, 500, 0, Metrics());
  EXPECT_EQ(l.PanelHeight, 105);
  EXPECT_EQ(l.LabelWidth, 88);
  // Columns wrap when y reaches 75: 3, 3 and 1 fields.
  std::vector<std::pair<int, int>> at;
  for (const auto& f : l.Fields) at.emplace_back(f.Label.Left, f.Label.Top);
  const int col2 = 10 + 88 + 200 + 5;
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{10, 15}, {10, 40}, {10, 65}, {col2, 15}, {col2, 40},
                                                  {col2, 65}, {2 * col2 - 10, 15}}));
  const TFieldLayout& f = l.Fields[0];
  EXPECT_EQ(f.List, (TBox{10 + 88 + 5, 10, 200}));
  EXPECT_EQ(f.Clear, (TBox{10 + 88 + 5 + 200 - 30, 15, 30}));
  EXPECT_EQ(f.Range, (TBox{10 + 88 - 20, 15, 20}));
  // "Numero colonne" of 0 counts as one column.
  s.NumColumn = 0;
  EXPECT_EQ(SideBySideLabelWidth(900, s), 900 - 20 - 205);
}

TEST(CatalogueLayout, FieldsNotUsedAreNotPlaced) {
  TPanelSettings s;
  auto names = std::vector<QString>{QStringLiteral("A"), QStringLiteral("!Foto"), QStringLiteral(" "),
                                    QStringLiteral("#Peso")};
  TPanelLayout l = LayoutPanel(names, s, 900, 500, 0, Metrics());
  ASSERT_EQ(l.Fields.size(), 3u);  // the blank name gets no controls
  EXPECT_FALSE(l.Fields[1].Placed);
  EXPECT_TRUE(l.Fields[2].Placed);
  EXPECT_EQ(l.Fields[2].Caption, QStringLiteral("Peso"));
  // Two placed fields make one row: the panel is 55 high and the second field wraps.
  EXPECT_EQ(l.PanelHeight, 1 * 25 + 10 + 20);
  EXPECT_EQ(l.Fields[2].Label, (TBox{10 + 88 + 200 + 5, 15, 88}));
}

TEST(CatalogueLayout, StackedNumbersAndTablet) {
  TPanelSettings s;
  s.DisplayMode = TDisplayMode::Stacked;
  s.L = kStackedDefaults;
  TPanelLayout l = LayoutPanel(Fields(7), s, 900, 330, 77, Metrics());
  EXPECT_EQ(l.PanelHeight, 330);
  EXPECT_EQ(l.LabelWidth, 77);
  // y = 10, 52, 94, 136, 178, 220; after 220 comes 262 >= 250: a new column.
  EXPECT_EQ(l.Fields[5].Label, (TBox{10, 220, 14}));
  EXPECT_EQ(l.Fields[6].Label, (TBox{10 + 180 + 10, 10, 14}));
  EXPECT_EQ(l.Fields[0].List, (TBox{10, 25, 180}));
  EXPECT_EQ(l.Fields[0].Range, (TBox{10 + 14 + 5, 10, 20}));
  EXPECT_EQ(l.Fields[0].Clear, (TBox{10 + 180 - 30, 10, 30}));

  s.TabletAspect = true;
  l = LayoutPanel(Fields(1), s, 900, 330, 77, Metrics());
  EXPECT_EQ(l.Fields[0].List.Width, 145);
  EXPECT_EQ(l.Fields[0].Tablet, (TBox{145 + 10 + 1, 10 + 15 - 2, 30}));
  EXPECT_EQ(l.Fields[0].Clear.Left, l.Fields[0].Tablet.Left);

  TPanelSettings side;
  side.TabletAspect = true;
  l = LayoutPanel(Fields(1), side, 900, 330, 0, Metrics());
  EXPECT_EQ(l.Fields[0].Tablet, (TBox{165 + 10 + 88 + 5 + 1, 8, 30}));
  EXPECT_EQ(l.Fields[0].Clear.Left, l.Fields[0].Tablet.Left + 33);
}

TEST(CatalogueLayout, AStackedCaptionEndsBeforeTheLabelsOnItsLine) {
  // Captions 7 pixels a character; the list is 180 wide, "Canc" 30 at its right end, "Range" 20.
  TPanelSettings s;
  s.DisplayMode = TDisplayMode::Stacked;
  s.L = kStackedDefaults;
  TControlMetrics m = Metrics();
  m.RangeField = [](int field) { return field == 1; };
  const std::vector<QString> names = {QString(40, u'a'), QString(40, u'b'), QStringLiteral("Corto")};
  struct Case {
    bool tablet;
    int field, width;
  };
  const Case cases[] = {
      {false, 0, 180 - 30 - 5},           // up to "Canc" and a gap
      {false, 1, 180 - 30 - 5 - 20 - 5},  // and room for "Range" after it
      {false, 2, 35},                     // a short caption keeps its own width
      {true, 0, 145 + 1 - 5},             // up to the tablet button right of the shorter list
      {true, 1, 145 + 1 - 5 - 20 - 5},
  };
  for (const Case& c : cases) {
    s.TabletAspect = c.tablet;
    const TPanelLayout l = LayoutPanel(names, s, 900, 330, 77, m);
    const TFieldLayout& f = l.Fields[std::size_t(c.field)];
    EXPECT_EQ(f.Label.Width, c.width) << c.tablet << ' ' << c.field;
    EXPECT_EQ(f.Range.Left, f.Label.Left + f.Label.Width + 5);
  }
}

TEST(CatalogueLayout, NoMoreSideBySideColumnsThanHoldTheirNames) {
  // Captions 7 pixels a character; "(R)" 20 wide. The widest name ("Codice interno", 98) or a
  // range field's name with its "(R)" ("Prezzo", 42 + 20 + 5) sets the room a label needs; a
  // caption counts for at most half a list (100), longer ones are cut.
  TControlMetrics m = Metrics();
  m.RangeField = [](int field) { return field == 1; };
  const std::vector<QString> names = {QStringLiteral("Codice interno"), QStringLiteral("Prezzo"),
                                      QStringLiteral("!Foto"), QStringLiteral("#Codice")};
  TPanelSettings s;
  EXPECT_EQ(SideBySideNeededLabelWidth(names, s, m), 98);
  EXPECT_EQ(SideBySideNeededLabelWidth({QStringLiteral("Prezzo"), QStringLiteral("Prezzo")}, s, m), 42 + 25);
  EXPECT_EQ(SideBySideNeededLabelWidth({QString(60, u'x')}, s, m), 100);
  struct Case {
    int width, asked, columns, labelWidth;
  };
  const Case cases[] = {
      {1004, 3, 3, 123},  // (1004 - 20 - 615) / 3
      {1004, 4, 3, 123},  // 4 would leave labels 41 wide
      {1004, 5, 3, 123},  // 5 would leave none
      {1260, 5, 4, 105},  // (1260 - 20 - 820) / 4
      {300, 3, 1, 98},    // one column narrower than its names: wider, the panel scrolls
      {1004, 0, 1, 779},  // 0 counts as one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 wide, %2 asked").arg(c.width).arg(c.asked).toStdString());
    s.NumColumn = c.asked;
    EXPECT_EQ(SideBySideColumns(names, s, c.width, m), c.columns);
    const TPanelLayout l = LayoutPanel(names, s, c.width, 500, 0, m);
    EXPECT_EQ(l.Columns, c.columns);
    EXPECT_EQ(l.LabelWidth, c.labelWidth);
    // The range label lies inside its label's room, never over the list before it.
    EXPECT_GE(l.Fields[1].Range.Left, l.Fields[1].Label.Left);
    EXPECT_EQ(l.PanelHeight, SideBySidePanelHeight(3, TPanelSettings{s.L, s.DisplayMode, false, c.columns}));
  }
}
