#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "app/core/views/Picture.h"
#include "app/core/views/PhotoPages.h"
#include "app/core/views/ProductCard.h"

using namespace qv;
using namespace qv::test;

namespace {
const TViewFields kFields{3, 1, 0};  // picture "!Foto", titles Nome and Codice

std::vector<QString> Titles(const TPhotoPage& p) {
  std::vector<QString> out;
  for (const TPhotoSlot& s : p.Slots) out.push_back(s.Title);
  return out;
}
}  // namespace

TEST(PhotoPages, ThirteenProductsPageAtOneSevenThirteen) {
  const TTextGrid t = NumberedProducts(13);
  const TGridTexts g = t.Texts();
  struct Case {
    int first;
    bool left, right;
    int filled;
  };
  for (const Case& c : {Case{1, false, true, 6}, Case{7, true, true, 6}, Case{13, true, false, 1}}) {
    SCOPED_TRACE(c.first);
    const TPhotoPage p = PhotoPage(g, c.first, kFields);
    EXPECT_EQ(p.LeftEnabled, c.left);
    EXPECT_EQ(p.RightEnabled, c.right);
    for (int k = 0; k < kPhotoSlots; ++k) EXPECT_EQ(p.Slots[std::size_t(k)].HasProduct(), k < c.filled);
  }
  EXPECT_EQ(NextPage(1, g.RowCount()), 7);
  EXPECT_EQ(NextPage(7, g.RowCount()), 13);
  EXPECT_EQ(NextPage(13, g.RowCount()), 14);  // never past the grid's row count
  EXPECT_EQ(PreviousPage(13), 7);
  EXPECT_EQ(PreviousPage(3), 1);

  const TPhotoPage last = PhotoPage(g, 13, kFields);
  EXPECT_EQ(Titles(last), (std::vector<QString>{"Prodotto 13", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(last.Slots[0].Counter, QStringLiteral("13/13"));
  EXPECT_EQ(last.Slots[1].Counter, QStringLiteral("-"));
  EXPECT_EQ(last.Slots[0].Picture, QStringLiteral("p13.jpg"));
  EXPECT_EQ(last.Slots[0].Codes, (std::array<QString, 3>{"Prodotto 13", "P13", "130"}));
}

TEST(PhotoPages, CounterAndTrimmedValues) {
  TTextGrid t = NumberedProducts(120);
  t.Rows[4][1] = QStringLiteral("  Lampada  ");
  t.Rows[4][3] = QStringLiteral(" p4.jpg ");
  const TPhotoPage p = PhotoPage(t.Texts(), 1, kFields);
  EXPECT_EQ(p.Slots[3].Counter, QStringLiteral("4/120"));
  EXPECT_EQ(p.Slots[3].Title, QStringLiteral("Lampada"));
  EXPECT_EQ(p.Slots[3].Picture, QStringLiteral("p4.jpg"));
  // No products: nothing to page through.
  const TPhotoPage none = PhotoPage(NumberedProducts(0).Texts(), 1, kFields);
  EXPECT_FALSE(none.LeftEnabled || none.RightEnabled || none.Slots[0].HasProduct());
}

TEST(Picture, OwnPictureElseNoImg) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-core/pictures");
  QDir(dir).removeRecursively();
  QDir().mkpath(dir + QStringLiteral("/data"));
  for (const char* name : {"data/p1.jpg", "data/NoImg.jpg"}) {
    QFile f(dir + u'/' + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString media = dir + QStringLiteral("/data");
  struct Case {
    QString value;
    bool real;
    QString file;
  };
  for (const Case& c : {Case{"p1.jpg", true, "data/p1.jpg"}, Case{" p1.jpg ", true, "data/p1.jpg"},
                        Case{"p2.jpg", false, "data/NoImg.jpg"}, Case{"", false, "data/NoImg.jpg"},
                        Case{"  ", false, "data/NoImg.jpg"}}) {
    SCOPED_TRACE(c.value.toStdString());
    const TPictureChoice p = ChoosePicture(media, c.value, dir);
    EXPECT_EQ(p.Real, c.real);
    EXPECT_EQ(p.File, dir + u'/' + c.file);
  }
  // A folder typed with backslashes, relative to the program folder.
  EXPECT_EQ(ChoosePicture(QStringLiteral("data\\"), QStringLiteral("p1.jpg"), dir).File, dir + QStringLiteral("/data/p1.jpg"));
}

TEST(ProductCard, FieldSelection) {
  TTextGrid t;
  t.Rows = {{"Codice", "!Foto", "#Interno", " ", "Colore", "Peso", "Note", "Vuoto"},
            {"ab-1", "p.jpg", "int 7", "x", "rosso chiaro ", "-", "urgente", "  "}};
  const std::vector<TCardField> f = CardFields(t.Texts(), 1);
  std::vector<std::pair<int, QString>> got;
  for (const TCardField& c : f) got.emplace_back(c.Field, c.Name + u'=' + c.Value);
  // "!" never, blank names never, "-" and blank values never; values upper-cased, not trimmed.
  EXPECT_EQ(got, (std::vector<std::pair<int, QString>>{
                     {0, "Codice=AB-1"}, {2, "#Interno=INT 7"}, {4, "Colore=ROSSO CHIARO "}, {6, "Note=URGENTE"}}));
  EXPECT_TRUE(CardFields(t.Texts(), 2).empty());  // no such row
}

TEST(ProductCard, GridRowsColumnsAndNote) {
  std::vector<TCardField> fields;
  for (int i = 0; i < 11; ++i) fields.push_back({i, QStringLiteral("F%1").arg(i), QStringLiteral("V%1").arg(i)});
  fields.insert(fields.begin() + 3, TCardField{20, QStringLiteral(" note "), QStringLiteral("URGENTE")});

  const TCardGrid g = CardGrid(fields, 260);
  EXPECT_EQ(g.RowsPerColumn, 10);
  EXPECT_EQ(g.ColCount, 4);  // the 11th field starts columns 2 and 3
  EXPECT_EQ(g.Cells[0][0], QStringLiteral("F0: "));
  EXPECT_EQ(g.Cells[1][9], QStringLiteral("V9"));
  EXPECT_EQ(g.Cells[2][0], QStringLiteral("F10: "));
  EXPECT_EQ(g.Cells[3][0], QStringLiteral("V10"));
  EXPECT_TRUE(g.HasNote);  // the note takes no grid row
  EXPECT_EQ(g.NoteLabel, QStringLiteral(" note :  "));
  EXPECT_EQ(g.NoteValue, QStringLiteral("URGENTE"));

  struct Case {
    int height, rows, cols;
  };
  for (const Case& c : {Case{24, 1, 22}, Case{0, 1, 22}, Case{25, 1, 22}, Case{50, 2, 12}, Case{1000, 40, 2}}) {
    SCOPED_TRACE(c.height);
    const TCardGrid h = CardGrid(fields, c.height);
    EXPECT_EQ(h.RowsPerColumn, c.rows);
    EXPECT_EQ(h.ColCount, c.cols);
  }
  EXPECT_FALSE(CardGrid({}, 260).HasNote);
}

TEST(ProductCard, StackedLabels) {
  std::vector<TCardField> fields;
  for (int i = 0; i < 5; ++i) fields.push_back({i, QStringLiteral("#F%1").arg(i), QStringLiteral("V")});
  fields.push_back({9, QStringLiteral("NOTE"), QStringLiteral("URGENTE")});
  TCardPanelLayoutInput in;  // stacked defaults: 10, 10, gap 10, step 42; width 180
  in.CardHeight = 500;
  in.NameHeight = 16;
  in.Limit = 130;
  const std::vector<TCardLabel> l = CardPanelLayout(fields, in);
  ASSERT_EQ(l.size(), 6u);
  std::vector<std::pair<int, int>> at;
  for (const TCardLabel& c : l) at.emplace_back(c.NameLeft, c.NameTop);
  // y = 10, 52, 94; 136 >= 130 starts a new column at 10 + 180 + 10.
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{10, 10}, {10, 52}, {10, 94}, {200, 10}, {200, 52}, {430, 410}}));
  EXPECT_EQ(l[0].Caption, QStringLiteral("F0"));  // without its "#"
  EXPECT_EQ(l[0].ValueTop, 10 + 16 + 5);
  EXPECT_TRUE(l[5].Note);
  // Side by side the labels start 15 lower.
  in.SideBySide = true;
  EXPECT_EQ(CardPanelLayout(fields, in)[0].NameTop, 25);
  EXPECT_EQ(CardPanelLimit(1000, 50, 20, 230, 60), 400);
  EXPECT_EQ(CardPanelLimit(700, 50, 20, 230, 60), 700 - 50 - 20 - 230 - 10 - 200);
}

TEST(ProductCard, GridValuesNarrowToTheCardsWidth) {
  struct Case {
    int colCount, gridWidth, value;
  };
  for (const Case& c : {Case{2, 900, 300}, Case{4, 900, 300}, Case{4, 639, 199}, Case{4, 500, 130},
                        Case{6, 639, 120}, Case{4, 0, 120}}) {
    SCOPED_TRACE(QStringLiteral("%1 columns in %2").arg(c.colCount).arg(c.gridWidth).toStdString());
    EXPECT_EQ(CardValueColumnWidth(c.colCount, c.gridWidth), c.value);
  }
}

TEST(ProductCard, StackedLabelsKeepWithinTheCard) {
  // Twelve fields and a note: the limit makes columns of three, four columns of 180 + 10, with
  // 10 on both sides, need 770. A card 650 wide holds three: columns of four fields.
  std::vector<TCardField> fields;
  for (int i = 0; i < 12; ++i) fields.push_back({i, QStringLiteral("F%1").arg(i), QStringLiteral("V")});
  fields.push_back({12, QStringLiteral("Note"), QStringLiteral("RICAMBI")});
  TCardPanelLayoutInput in;
  in.CardHeight = 190;
  in.NameHeight = 16;
  in.Limit = 130;
  const auto columnsOf = [](const std::vector<TCardLabel>& l) {
    std::vector<int> lefts;
    for (const TCardLabel& c : l)
      if (!c.Note && (lefts.empty() || lefts.back() != c.NameLeft)) lefts.push_back(c.NameLeft);
    return lefts;
  };
  in.Width = 770;
  std::vector<TCardLabel> l = CardPanelLayout(fields, in);
  EXPECT_EQ(columnsOf(l), (std::vector<int>{10, 200, 390, 580}));
  in.Width = 650;
  l = CardPanelLayout(fields, in);
  EXPECT_EQ(columnsOf(l), (std::vector<int>{10, 200, 390}));
  EXPECT_EQ(l[3].NameTop, 10 + 3 * 42);
  // The note (left 430, up to the card's edge) would cross the third column: it goes below it.
  const TCardLabel& note = l.back();
  ASSERT_TRUE(note.Note);
  EXPECT_EQ(note.NameTop, 10 + 3 * 42 + 16 + 5 + 16 + 10);
  // Columns left of the note leave it where it is.
  in.Width = 420;
  l = CardPanelLayout(fields, in);
  EXPECT_EQ(columnsOf(l), (std::vector<int>{10, 200}));
  EXPECT_EQ(l.back().NameTop, 190 - 90);
  // Columns no longer than the height holds, even where that makes more than the width holds:
  // the last value of four rows ends at 10 + 3 * 42 + 16 + 5 + 16, 5 above the bottom of the room.
  in.Height = 10 + 3 * 42 + 16 + 5 + 16 + 5;
  l = CardPanelLayout(fields, in);
  EXPECT_EQ(columnsOf(l), (std::vector<int>{10, 200, 390}));
  --in.Height;
  EXPECT_EQ(columnsOf(CardPanelLayout(fields, in)), (std::vector<int>{10, 200, 390, 580}));
}

TEST(ProductCard, ANoteTakesTheLinesItNeeds) {
  // Twelve fields in columns of three at 10, 200, 390 and 580; the last two reach into the note,
  // which lies below them: 10 + 2 * 42 + 16 + 5 + 16 + 10 = 141.
  std::vector<TCardField> fields;
  for (int i = 0; i < 12; ++i) fields.push_back({i, QStringLiteral("F%1").arg(i), QStringLiteral("V")});
  fields.push_back({12, QStringLiteral("Note"), QStringLiteral("FUORI PRODUZIONE: ULTIMI PEZZI")});
  struct Case {
    int cardHeight, height, noteLines;
    int top, lines;
  };
  for (const Case& c : {
           Case{300, 0, 1, 210, 1},               // at the card's foot, 90 above its bottom
           Case{300, 0, 4, 210, 4},               // four lines of 18 still end above the bottom
           Case{300, 0, 6, 300 - 6 * 18 - 5, 6},  // moved up, to end 5 above the bottom
           Case{250, 0, 6, 141, 6},               // no higher than the columns it crosses: the card grows
           Case{300, 400, 30, 141, 14},           // as many lines as end 5 above the room's bottom
           Case{141, 150, 3, 141, 1},             // no room: one line, to be cut
       }) {
    SCOPED_TRACE(
        QStringLiteral("card %1, room %2, %3 lines").arg(c.cardHeight).arg(c.height).arg(c.noteLines).toStdString());
    TCardPanelLayoutInput in;
    in.CardHeight = c.cardHeight;
    in.Height = c.height;
    in.NameHeight = 16;
    in.LineHeight = 18;
    in.Limit = 130;
    in.NoteLines = c.noteLines;
    const std::vector<TCardLabel> l = CardPanelLayout(fields, in);
    ASSERT_TRUE(l.back().Note);
    EXPECT_EQ(l.back().NameTop, c.top);
    EXPECT_EQ(l.back().ValueTop, c.top);
    EXPECT_EQ(l.back().Lines, c.lines);
    EXPECT_EQ(l.front().Lines, 1);
  }
}
