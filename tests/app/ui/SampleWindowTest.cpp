// The window with the bundled sample catalogue at the two sizes users have: 1,024 x 728 and
// 1,280 x 900. The parameter panel, the product card and keyboard use.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "FakePlatform.h"
#include "TestFolder.h"
#include "FakeWorkbook.h"
#include "app/core/Config.h"
#include "app/core/catalogue/CatalogueText.h"
#include "app/core/catalogue/WorkbookReader.h"
#include "app/platform/QtPlatform.h"
#include "app/ui/AppWindows.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Choose.h"
#include "app/ui/Elide.h"
#include "app/ui/Main.h"
#include "app/ui/Range.h"
#include "app/ui/Splash.h"
#include "app/ui/TabletInput.h"

namespace qv::test {
namespace {

// A workbook of the sample read with the reader, cell by cell, so that a test can change cells.
Sheet ReadSample(const QString& file) {
  const std::unique_ptr<IWorkbookSource> book = OpenWorkbook(file);
  Sheet s(std::size_t(book->RowCount()));
  for (int r = 0; r < book->RowCount(); ++r)
    for (int c = 0; c < book->ColCount(); ++c) s[std::size_t(r)].push_back(book->CellText(r, c));
  return s;
}

// Sample fields (columns).
enum { kCodice = 0, kDescrizione = 2, kCategoria = 3, kPrezzo = 4, kMateriali = 8 };

class SampleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = UseTestFolder(Fake.Folders, "sample/");
    QDir().mkpath(Dir + QStringLiteral("/data"));
    const QString samples = QStringLiteral(QV_SOURCE_DIR "/samples/");
    for (const QString& f : QDir(samples + QStringLiteral("data")).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(samples + QStringLiteral("data/") + f, Dir + QStringLiteral("/data/") + f));
    for (const char* f : {"Example.xlsx", "Config.xlsx"})
      ASSERT_TRUE(QFile::copy(samples + QString::fromUtf8(f), Dir + u'/' + QString::fromUtf8(f)));
    Data = ReadSample(samples + QStringLiteral("Example.xlsx"));
    ASSERT_EQ(Data[0][kMateriali], QStringLiteral("Materiali"));
    W = CreateApplicationWindows(Fake.Services());
    W->UpdateUrl.clear();
    W->Main.ShowSplash = false;
    // The data table as the test left it; the rules as the sample has them.
    W->CatalogueUi().Opener = [this](const QString& file) -> std::unique_ptr<IWorkbookSource> {
      if (file.endsWith(QStringLiteral("Config.xlsx"))) return OpenWorkbook(file);
      return std::make_unique<SheetBook>(Data);
    };
    W->show();
    W->mnuConfig->trigger();  // the configuration panel out of the way, as users work
    QApplication::setActiveWindow(W.get());
    Settle();
  }
  void TearDown() override {
    W.reset();
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Desktop interface, the panel in `mode`, the card in `card`; the window `size`; "Lettura".
  void Open(QSize size, int mode = 1, int card = 1, bool tablet = false) {
    W->Main.TabletAspect = tablet;
    W->Main.DisplayMode = mode;
    W->Main.DataSheetMode = card;
    W->Main.UseLayoutOfDisplayMode();
    W->resize(size);
    Settle();
    W->sbLoad->click();
    Settle();
  }
  TCatalogueUi& Ui() { return W->CatalogueUi(); }
  int Row(const QString& code) {
    for (int r = 0; r < W->SG->model()->rowCount(); ++r)
      if (W->SG->model()->index(r, kCodice).data().toString() == code) return r;
    return -1;
  }
  int SampleRow(const QString& code) {
    for (std::size_t r = 1; r < Data.size(); ++r)
      if (Data[r][kCodice] == code) return int(r);
    return -1;
  }
  void Choose(int field, const QString& value) {
    Ui().SelectItem(field, value);
    W->Timer1Timer();
    Settle();
  }
  void OpenCard(const QString& code) {
    W->SG->setCurrentIndex(W->SG->model()->index(Row(code), 0));
    W->SGDblClick();
    Settle();
  }
  // The labels the stacked card shows.
  std::vector<QWidget*> CardLabels() {
    std::vector<QWidget*> out;
    for (std::size_t i = 0; i < Ui().ArLSP.size(); ++i)
      for (QLabel* l : {Ui().ArLSP[i], Ui().ArLSPV[i]})
        if (l && l->isVisible()) out.push_back(l);
    return out;
  }
  // The stacked card within the view area, its labels over nothing else and in view without scrolling.
  void ExpectStackedCardInView();
  // The card and the photo pages closed, every product back.
  void CloseCard() {
    W->sbExit->click();
    Settle();
    if (W->PanelShowArticoli->isVisible()) W->sbExit3->click();
    W->sbReload->click();
    Settle();
  }
  // The log's last line, without its time.
  QString LastLogLine() const {
    return W->Memo->count() ? W->Memo->item(W->Memo->count() - 1)->text().section(QStringLiteral(" > "), 1) : QString();
  }
  static void Press(QWidget* w, int key) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();  // what a text box types
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }

  QString Dir;
  Sheet Data;
  TFakePlatform Fake;
  std::unique_ptr<TfrmMain> W;
};

const QSize kSmall(1024, 728), kLarge(1280, 900);

// The visible controls of the parameter panel.
std::vector<QWidget*> PanelControls(TCatalogueUi& ui) {
  std::vector<QWidget*> out;
  for (std::size_t i = 0; i < ui.ArC.size(); ++i)
    for (QWidget* w : {static_cast<QWidget*>(ui.ArL[i]), static_cast<QWidget*>(ui.ArC[i]),
                       static_cast<QWidget*>(ui.ArR[i]), static_cast<QWidget*>(ui.ArX[i]),
                       static_cast<QWidget*>(ui.ArB[i])})
      if (w && w->isVisible()) out.push_back(w);
  return out;
}

// Pairs of widgets among `ws` that lie over each other, as "a / b".
std::vector<std::string> Overlapping(const std::vector<QWidget*>& ws) {
  std::vector<std::string> out;
  for (std::size_t a = 0; a < ws.size(); ++a)
    for (std::size_t b = a + 1; b < ws.size(); ++b)
      if (ws[a]->geometry().intersects(ws[b]->geometry()))
        out.push_back(ws[a]->objectName().toStdString() + ws[a]->metaObject()->className() + " / " +
                      ws[b]->metaObject()->className());
  return out;
}

// Whether every child of `area`'s widget lies inside its viewport (no scrolling needed to see it).
bool AllInView(QScrollArea* area) {
  for (QWidget* w : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible() && !area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size())))
      return false;
  return true;
}

void SampleWindowTest::ExpectStackedCardInView() {
  EXPECT_EQ(Overlapping(CardLabels()), std::vector<std::string>{});
  QScrollArea* area = W->SheetPanelScroll;
  EXPECT_TRUE(AllInView(area));
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_TRUE(QRect(QPoint(0, 0), W->ScreenPanelContainer->size()).contains(W->SheetPanel->geometry()));
}

TEST_F(SampleWindowTest, ValueListsKeepTheStartOfALongValue) {
  const QString material = QStringLiteral("Acciaio inossidabile AISI 304, Ottone");
  const QString description = QStringLiteral("Lampada Luce Piana con diffusore in vetro soffiato a mano");
  const int lam028 = SampleRow(QStringLiteral("LAM-028"));
  Data[std::size_t(lam028)][kMateriali] = material;
  Data[std::size_t(lam028)][kDescrizione] = description;
  for (const bool tablet : {false, true})
    for (const int mode : {1, 2}) {
      SCOPED_TRACE(QStringLiteral("tablet %1 mode %2").arg(tablet).arg(mode).toStdString());
      Open(kSmall, mode, 1, tablet);
      // The drop-down keeps an item's start too, the whole value in its tooltip.
      QComboBox* materials = Ui().ArC[kMateriali];
      EXPECT_EQ(materials->view()->textElideMode(), Qt::ElideRight);
      const int item = materials->findText(material);
      ASSERT_GE(item, 0);
      EXPECT_EQ(materials->model()->index(item, 0).data(Qt::ToolTipRole).toString(), material);

      // Chosen (green) and, with one product left, fixed (disabled); the focus then elsewhere.
      Choose(kMateriali, material);
      ASSERT_EQ(W->SG->model()->rowCount(), 1);
      W->SG->setFocus();
      Settle();
      ASSERT_FALSE(Ui().ArC[kDescrizione]->isEnabled());
      for (const auto& [field, whole] : {std::pair{kMateriali, material}, std::pair{kDescrizione, description}}) {
        auto* box = qobject_cast<TElidedLineEdit*>(Ui().ArC[std::size_t(field)]->lineEdit());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), whole);
        const QString shown = box->ShownText();
        EXPECT_TRUE(shown.startsWith(whole.left(12))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
        EXPECT_EQ(box->toolTip(), whole);
      }
      // A value that fits is shown whole, without a tooltip.
      auto* category = static_cast<TElidedLineEdit*>(Ui().ArC[kCategoria]->lineEdit());
      EXPECT_EQ(category->ShownText(), QStringLiteral("Lampada"));
      EXPECT_TRUE(category->toolTip().isEmpty());
    }
}

TEST_F(SampleWindowTest, TheStackedCardOfLam028Fits) {
  for (const QSize size : {kSmall, kLarge}) {
    SCOPED_TRACE(size.width());
    Open(size, 1, 2);
    OpenCard(QStringLiteral("LAM-028"));
    ASSERT_TRUE(W->SheetPanel->isVisible());
    std::vector<QWidget*> labels;
    for (std::size_t i = 0; i < Ui().ArLSP.size(); ++i)
      for (QLabel* l : {Ui().ArLSP[i], Ui().ArLSPV[i]})
        if (l && l->isVisible()) labels.push_back(l);
    ASSERT_EQ(labels.size(), 2u * 11);  // 10 fields and the note ("Classe energetica" has none)
    EXPECT_EQ(Overlapping(labels), std::vector<std::string>{});
    // Every column within the card, left of its picture: nothing to scroll to.
    QScrollArea* area = W->SheetPanelScroll;
    EXPECT_TRUE(AllInView(area));
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_LT(area->geometry().right(), W->PanelImageSheet->x());
    EXPECT_TRUE(QRect(QPoint(0, 0), W->ScreenPanelContainer->size()).contains(W->SheetPanel->geometry()));
    W->sbExit->click();
  }
}

TEST_F(SampleWindowTest, TheStackedCardShowsEveryFieldWithoutScrolling) {
  // The tablet interface, the panel side by side; cards with and without a note, one opened
  // from the photo pages.
  for (const QSize size : {kSmall, kLarge})
    for (const char* code : {"LAM-007", "LAM-028", "VEN-084"}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(size.width()).arg(QString::fromUtf8(code)).toStdString());
      Open(size, 1, 2, true);
      if (QByteArray(code) == "VEN-084") {
        Choose(kCodice, QString::fromUtf8(code));
        W->sbFoto->click();
        Settle();
        W->sbScheda[1]->click();
        Settle();
      } else {
        OpenCard(QString::fromUtf8(code));
      }
      ASSERT_TRUE(W->SheetPanel->isVisible());
      ASSERT_EQ(W->GridTexts().Cell(kCodice, W->RowSelected), QString::fromUtf8(code));
      ASSERT_GE(CardLabels().size(), 2u * 6);
      ExpectStackedCardInView();
      CloseCard();
    }
}

TEST_F(SampleWindowTest, TheGridCardAt1024CutsValuesAtTheirEnd) {
  const QString material = QStringLiteral("Tessuto, Vetro, Alluminio spazzolato");
  Data[std::size_t(SampleRow(QStringLiteral("LAM-007")))][kMateriali] = material;
  Open(kSmall);
  OpenCard(QStringLiteral("LAM-007"));
  QTableWidget* grid = W->SGSheetPanel;
  ASSERT_TRUE(grid->isVisible());
  ASSERT_EQ(grid->columnCount(), 4);  // "Materiali" in the second pair
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
  const QList<QTableWidgetItem*> found = grid->findItems(material.toUpper(), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  QTableWidgetItem* value = found[0];
  // Too long for its column, on one line, cut at its end; whole in its tooltip.
  EXPECT_GT(QFontMetrics(value->font()).horizontalAdvance(value->text()), grid->columnWidth(value->column()));
  EXPECT_FALSE(grid->wordWrap());
  EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
  EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualItemRect(value)));
  EXPECT_EQ(value->toolTip(), material.toUpper());
}

// A note of about a hundred characters for LAM-007, which has a picture.
const QString kLongNote = QStringLiteral(
    "Disponibile su ordinazione presso i rivenditori autorizzati, consegna in quindici giorni lavorativi");
enum { kNote = 12 };

TEST_F(SampleWindowTest, TheGridCardsNoteStopsAtThePicture) {
  Data[std::size_t(SampleRow(QStringLiteral("LAM-007")))][kNote] = kLongNote;
  for (const QSize size : {kSmall, kLarge}) {
    SCOPED_TRACE(size.width());
    Open(size);
    OpenCard(QStringLiteral("LAM-007"));
    ASSERT_TRUE(W->PanelNota->isVisible());
    ASSERT_TRUE(W->PanelImageSheet->isVisible());
    QLabel* note = W->LabelData;
    const QRect picture = W->PanelImageSheet->geometry();
    const QRect text(note->mapTo(W->SheetPanel, QPoint(0, 0)), note->size());
    EXPECT_FALSE(text.intersects(picture));
    EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), note->width());
    // At 1,024 the picture reaches down to the note line: the note ends in "…" left of it.
    const bool cut = picture.bottom() >= W->PanelNota->y();
    EXPECT_EQ(cut, size == kSmall);
    EXPECT_EQ(note->text().endsWith(QChar(0x2026)), cut) << note->text().toStdString();
    EXPECT_EQ(note->toolTip(), cut ? kLongNote.toUpper() : QString());
    if (!cut) {
      EXPECT_EQ(note->text(), kLongNote.toUpper());
    } else {
      // A larger window gives the whole note back to the open card.
      W->resize(kLarge);
      Settle();
      EXPECT_EQ(note->text(), kLongNote.toUpper());
    }
    W->sbExit->click();
  }
}

TEST_F(SampleWindowTest, TheStackedCardsNoteTakesTheRoomThereIs) {
  // From the photo pages, in both interfaces: ASP-252's short note, LAM-007's long one, and one
  // longer than the view area holds even with the card at its top.
  const QString endless = (kLongNote + QStringLiteral("; ")).repeated(40);
  Data[std::size_t(SampleRow(QStringLiteral("LAM-007")))][kNote] = kLongNote;
  Data[std::size_t(SampleRow(QStringLiteral("LAM-028")))][kNote] = endless;
  const QString asp252 = Data[std::size_t(SampleRow(QStringLiteral("ASP-252")))][kNote];
  ASSERT_EQ(asp252, QStringLiteral("Fuori produzione: ultimi pezzi"));
  struct Case {
    const char* code;
    QString note;
    bool cut;
  };
  for (const QSize size : {kSmall, kLarge})
    for (const bool tablet : {false, true})
      for (const Case& c : {Case{"ASP-252", asp252, false}, Case{"LAM-007", kLongNote, false},
                            Case{"LAM-028", endless, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2, tablet %3")
                         .arg(QString::fromUtf8(c.code))
                         .arg(size.width())
                         .arg(tablet)
                         .toStdString());
        Open(size, 1, 2, tablet);
        Choose(kCodice, QString::fromUtf8(c.code));
        W->sbFoto->click();
        Settle();
        W->sbScheda[1]->click();
        Settle();
        ASSERT_TRUE(W->SheetPanel->isVisible());
        QLabel* note = Ui().ArLSPV[kNote];
        ASSERT_TRUE(note->isVisible());
        const QString whole = c.note.toUpper();
        // Whole in as many lines as it takes, or cut at the end of the last line the view area holds.
        const QStringList lines = note->text().split(u'\n');
        if (c.cut) {
          EXPECT_TRUE(note->text().endsWith(QChar(0x2026)));
          EXPECT_TRUE(whole.startsWith(lines.join(u' ').chopped(1))) << note->text().toStdString();
          EXPECT_EQ(note->toolTip(), whole);
        } else {
          EXPECT_EQ(lines.join(u' '), whole);
          EXPECT_TRUE(note->toolTip().isEmpty());
        }
        for (const QString& line : lines) EXPECT_LE(note->fontMetrics().horizontalAdvance(line), note->width());
        ExpectStackedCardInView();
        CloseCard();
      }
}

TEST_F(SampleWindowTest, MoreColumnsThanTheScreenHolds) {
  struct Case {
    QSize size;
    int asked, shown;
  };
  for (const Case& c : {Case{kSmall, 5, 3}, Case{kSmall, 4, 3}, Case{kSmall, 3, 3}, Case{kLarge, 5, 4}}) {
    SCOPED_TRACE(QStringLiteral("%1 wide, %2 columns").arg(c.size.width()).arg(c.asked).toStdString());
    W->Main.NumColumn = c.asked;
    W->Memo->clear();
    Open(c.size);
    TCatalogueUi& ui = Ui();
    std::set<int> columns;
    for (std::size_t i = 0; i < ui.ArC.size(); ++i)
      if (ui.ArC[i]->isVisible()) columns.insert(ui.ArC[i]->x());
    EXPECT_EQ(int(columns.size()), c.shown);
    // Every name whole, nothing over anything else: "(R)" lies outside the lists.
    for (std::size_t i = 0; i < ui.ArL.size(); ++i)
      if (ui.ArL[i]->isVisible()) {
        EXPECT_EQ(ui.ArL[i]->text(), AltoBasso(Data[0][i]));
      }
    EXPECT_EQ(Overlapping(PanelControls(ui)), std::vector<std::string>{});
    EXPECT_TRUE(ui.ArR[kPrezzo]->isVisible());
    EXPECT_TRUE(AllInView(W->ScreenPanelScroll));
    // The number that cannot be honoured is said in the log.
    const QString said = QStringLiteral("Numero colonne %1: a questa larghezza il pannello dei parametri ne mostra %2.")
                             .arg(c.asked)
                             .arg(c.shown);
    EXPECT_EQ(LastLogLine() == said, c.asked != c.shown) << LastLogLine().toStdString();
  }
}

TEST_F(SampleWindowTest, EachNumberOfColumnsShownIsSaidOnce) {
  W->Main.NumColumn = 5;
  W->Memo->clear();
  Open(kSmall);
  for (int i = 0; i < 3; ++i)
    for (const QSize size : {kLarge, QSize(1150, 800), kSmall}) {
      W->resize(size);
      Settle();
    }
  std::map<QString, int> said;
  for (int i = 0; i < W->Memo->count(); ++i) {
    const QString line = W->Memo->item(i)->text().section(QStringLiteral(" > "), 1);
    if (line.startsWith(QStringLiteral("Numero colonne"))) ++said[line];
  }
  ASSERT_GE(said.size(), 2u);  // 3 at 1,024, 4 at 1,280
  for (const auto& [line, times] : said) EXPECT_EQ(times, 1) << line.toStdString();
}

TEST_F(SampleWindowTest, TheUnlockButtonLeavesTheTopBarAsItIs) {
  for (const QSize size : {kSmall, kLarge}) {
    SCOPED_TRACE(size.width());
    Open(size);
    ASSERT_FALSE(W->btnSblocca->isVisible());
    const auto places = [this] {
      std::map<QString, QRect> out;
      for (QWidget* w : W->PanelTop->findChildren<QWidget*>())
        if (w->isVisible() && w != W->btnSblocca)
          out[QString::fromUtf8(w->metaObject()->className()) + u':' + w->objectName() + u':' +
              w->property("text").toString() + u':' + QString::number(quintptr(w), 16)] =
              QRect(w->mapTo(W->PanelTop, QPoint(0, 0)), w->size());
      return out;
    };
    const std::map<QString, QRect> before = places();
    Choose(kCodice, QStringLiteral("LAM-028"));
    ASSERT_EQ(W->SG->model()->rowCount(), 1);
    ASSERT_TRUE(W->btnSblocca->isVisible());
    const std::map<QString, QRect> after = places();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, place] : before) {
      const auto it = after.find(name);
      ASSERT_NE(it, after.end()) << name.toStdString();
      EXPECT_EQ(it->second, place) << name.toStdString();
    }
    // The button whole, within the bar, over nothing else.
    QPushButton* unlock = W->btnSblocca;
    EXPECT_GE(unlock->width(), unlock->sizeHint().width());
    EXPECT_LE(unlock->geometry().right(), W->PanelTop->width());
    for (QWidget* w : W->PanelTop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != unlock && w->isVisible()) {
        EXPECT_FALSE(w->geometry().intersects(unlock->geometry())) << w->metaObject()->className();
      }
    W->sbReload->click();
    Settle();
  }
}

TEST_F(SampleWindowTest, TheUnlockButtonShowsWholeWhateverTheSearchNames) {
  struct Case {
    const char *code, *maker;
    bool cutAt1024, cutAt1280;
  };
  for (const Case& c : {Case{"Codice prodotto", "Marca produttore", false, false},
                        Case{"Caratteristica tecnica 3", "Caratteristica tecnica 4", true, false},
                        Case{"Codice articolo assegnato dal fornitore principale",
                             "Produttore o distributore autorizzato per l'Italia", true, true}}) {
    Data[0][kCodice] = QString::fromUtf8(c.code);
    Data[0][1] = QString::fromUtf8(c.maker);
    for (const QSize size : {kSmall, kLarge}) {
      SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromUtf8(c.code)).arg(size.width()).toStdString());
      Open(size);
      Choose(kCodice, QStringLiteral("LAM-028"));
      ASSERT_EQ(W->SG->model()->rowCount(), 1);
      QPushButton* unlock = W->btnSblocca;
      ASSERT_TRUE(unlock->isVisible());
      EXPECT_GE(unlock->width(), unlock->sizeHint().width());
      EXPECT_LE(unlock->geometry().right(), W->PanelTop->width());
      std::vector<QWidget*> shown;
      for (QWidget* w : W->PanelTop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) shown.push_back(w);
      EXPECT_EQ(Overlapping(shown), std::vector<std::string>{});
      // A name is cut only where the bar has no other room, whole in its tooltip; its box keeps
      // its minimum width.
      const bool cut = size == kSmall ? c.cutAt1024 : c.cutAt1280;
      for (const auto& [label, edit, whole] : {std::tuple{W->LabelCodice, W->EditCodice, c.code},
                                               std::tuple{W->LabelCodiceOriginale, W->EditProduttore, c.maker}}) {
        const QString name = QString::fromUtf8(whole);
        EXPECT_EQ(label->text() != name, cut) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), cut ? name : QString());
        if (cut) {
          EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
        }
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_GE(edit->width(), edit->minimumWidth());
        EXPECT_LE(label->width(), edit->maximumWidth());
      }
      // The room that comes back with a wider window gives the names back.
      if (size == kSmall) {
        W->resize(kLarge);
        Settle();
        EXPECT_EQ(W->LabelCodice->text() == QString::fromUtf8(c.code), !c.cutAt1280);
      }
      W->sbReload->click();
      Settle();
    }
  }
}

TEST_F(SampleWindowTest, ThePanelIsLaidOutAgainWhenTheWindowShrinks) {
  Open(kLarge);
  Choose(kCategoria, QStringLiteral("Lampada"));
  TCatalogueUi& ui = Ui();
  ASSERT_TRUE(ui.ArX[kCategoria]->isVisible());
  for (const QSize size : {kSmall, kLarge}) {
    SCOPED_TRACE(size.width());
    W->resize(size);
    Settle();
    EXPECT_TRUE(AllInView(W->ScreenPanelScroll));
    EXPECT_FALSE(W->ScreenPanelScroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Overlapping(PanelControls(ui)), std::vector<std::string>{});
    // The choice keeps its list, its colour and its "Canc".
    EXPECT_EQ(ui.Panel.Field(kCategoria)->State, TListState::Chosen);
    EXPECT_EQ(ui.ArC[kCategoria]->currentText(), QStringLiteral("Lampada"));
    EXPECT_TRUE(ui.ArX[kCategoria]->isVisible());
    EXPECT_LE(ui.ArX[kCategoria]->geometry().right(), W->ScreenPanel->width());
  }
}

TEST_F(SampleWindowTest, TheKeyboardReachesEveryControl) {
  Open(kSmall);
  TCatalogueUi& ui = Ui();
  // Tab from the second search box goes through the panel, "(R)" included, then into the grid.
  W->EditProduttore->setFocus();
  std::vector<QWidget*> path;
  for (int i = 0; i < 60 && QApplication::focusWidget() != W->SG; ++i) {
    Press(QApplication::focusWidget(), Qt::Key_Tab);
    path.push_back(QApplication::focusWidget());
  }
  const auto reached = [&path](QWidget* w) { return std::find(path.begin(), path.end(), w) != path.end(); };
  ASSERT_EQ(path.back(), W->SG);
  EXPECT_TRUE(reached(ui.ArC[kCodice]));
  EXPECT_TRUE(reached(ui.ArC[kMateriali]));
  EXPECT_TRUE(reached(ui.ArR[kPrezzo]));
  EXPECT_LT(std::find(path.begin(), path.end(), ui.ArC[kCodice]), std::find(path.begin(), path.end(), ui.ArC[kDescrizione]));

  // Tab leaves the grid at once, neither stepping through its cells nor scrolling it sideways.
  W->SG->setCurrentIndex(W->SG->model()->index(2, 0));
  const int scrolled = W->SG->horizontalScrollBar()->value();
  W->SG->setFocus();
  Press(W->SG, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), W->SG);
  EXPECT_EQ(W->SG->currentIndex(), W->SG->model()->index(2, 0));
  EXPECT_EQ(W->SG->horizontalScrollBar()->value(), scrolled);

  // Enter on a row opens its card.
  W->SG->setFocus();
  Press(W->SG, Qt::Key_Return);
  EXPECT_TRUE(W->SheetPanel->isVisible());
  EXPECT_EQ(W->GridTexts().Cell(kCodice, W->RowSelected), W->SG->model()->index(2, kCodice).data().toString());
  W->sbExit->click();

  // Enter on "(R)" opens the range dialog; on "Canc", once a value is chosen, clears it.
  bool rangeOpened = false;
  QTimer::singleShot(0, W->frmRange, [&] {
    rangeOpened = W->frmRange->isVisible();
    W->frmRange->reject();
  });
  ui.ArR[kPrezzo]->setFocus();
  Press(ui.ArR[kPrezzo], Qt::Key_Return);
  EXPECT_TRUE(rangeOpened);
  Choose(kCategoria, QStringLiteral("Lampada"));
  QLabel* clear = ui.ArX[kCategoria];
  ASSERT_TRUE(clear->isVisible());
  QApplication::setActiveWindow(W.get());  // back from the dialog
  ui.ArC[kCategoria]->setFocus();
  Press(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), clear);
  Press(clear, Qt::Key_Space);
  EXPECT_EQ(ui.Panel.Field(kCategoria)->State, TListState::Free);
}

TEST_F(SampleWindowTest, LetturaByKeyboardKeepsTheFocusAndLeavesTheFileNamesAlone) {
  W->mnuConfig->trigger();  // the configuration panel open, its file names next in the Tab order
  Settle();
  ASSERT_TRUE(W->FilenameEdit1->isVisible());
  const QString name = W->FilenameEdit1->text();
  ASSERT_FALSE(name.isEmpty());
  // Space on "Lettura", then again to read once more (the first time without "Ripristina"
  // enabled, the second with it), then "Salva".
  W->sbLoad->setFocus(Qt::TabFocusReason);
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE(read);
    Press(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
    ASSERT_GT(W->SG->model()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), W->sbLoad);
  }
  W->btnSalvaDefault->click();
  QStringList lines;
  ASSERT_TRUE(ReadConfigFile(W->DefaultConfigFile(), lines));
  EXPECT_EQ(lines.value(0).toStdString(), name.toStdString());
  EXPECT_EQ(W->FilenameEdit1->text().toStdString(), name.toStdString());

  // A control that the reading replaces (the panel's lists): the focus goes to the grid.
  Ui().ArC[kCategoria]->setFocus();
  W->sbLoad->click();
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), W->SG);
}

TEST_F(SampleWindowTest, TheCardKeepsTheKeyboardAndTheMouseFromThePanelUnderIt) {
  for (const int card : {1, 2}) {
    SCOPED_TRACE(card);
    Open(kLarge, 1, card);
    const int rows = W->SG->model()->rowCount();
    // Enter on LAM-035's row: the card takes the focus; Tab and Shift+Tab go round its controls.
    W->SG->setCurrentIndex(W->SG->model()->index(Row(QStringLiteral("LAM-035")), 0));
    W->SG->setFocus();
    Press(W->SG, Qt::Key_Return);
    ASSERT_TRUE(W->SheetPanel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), W->sbExit);
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      std::set<QWidget*> reached;
      for (int i = 0; i < 8; ++i) {
        Press(QApplication::focusWidget(), key);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && W->SheetPanel->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");
        reached.insert(focus);
      }
      // Its buttons only, which show the focus.
      EXPECT_EQ(reached, (std::set<QWidget*>{W->sbAdd, W->sbExit}));
    }
    // Keys and clicks given to the panel's controls under the card do nothing: no price chosen,
    // no range dialog.
    bool rangeOpened = false;
    QTimer::singleShot(0, W->frmRange, [&] {
      rangeOpened = W->frmRange->isVisible();
      W->frmRange->reject();
    });
    Press(Ui().ArC[kPrezzo], Qt::Key_Down);
    Press(Ui().ArR[kPrezzo], Qt::Key_Return);
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), Ui().ArR[kPrezzo]->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Ui().ArR[kPrezzo], &click);
    Settle();
    EXPECT_FALSE(rangeOpened);
    EXPECT_TRUE(W->SheetPanel->isVisible());
    EXPECT_EQ(Ui().Panel.Field(kPrezzo)->State, TListState::Free);
    EXPECT_EQ(W->SG->model()->rowCount(), rows);

    // Escape closes it; the focus is back on the grid, and the panel takes keys again.
    Press(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(W->SheetPanel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), W->SG);
    Press(Ui().ArC[kCategoria], Qt::Key_Down);
    EXPECT_EQ(Ui().Panel.Field(kCategoria)->State, TListState::Chosen);
    W->sbReload->click();
    Settle();
  }
  // Opened with "Scheda" from the photo pages, closed with "Chiudi": the focus is on "Scheda" again.
  W->sbFoto->click();
  Settle();
  W->sbScheda[2]->setFocus();
  Press(W->sbScheda[2], Qt::Key_Space);
  ASSERT_TRUE(W->SheetPanel->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), W->sbExit);
  Press(W->sbExit, Qt::Key_Space);
  EXPECT_TRUE(W->PanelShowArticoli->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), W->sbScheda[2]);
}

TEST_F(SampleWindowTest, TabSkipsThePanelUnderThePhotoPagesAndTheComparison) {
  Open(kSmall);
  // Whether Tab, pressed round the whole window from `from`, ever reaches the panel's controls.
  const auto tabReachesThePanel = [this](QWidget* from) {
    from->setFocus();
    for (int i = 0; i < 60; ++i) {
      Press(QApplication::focusWidget() ? QApplication::focusWidget() : W.get(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      if (focus && W->ScreenPanelScroll->isAncestorOf(focus)) return true;
    }
    return false;
  };
  ASSERT_TRUE(tabReachesThePanel(W->EditProduttore));
  W->sbFoto->click();
  Settle();
  W->sbSel[1]->click();
  EXPECT_FALSE(tabReachesThePanel(W->sbSel[1]));
  W->sbConfronto->click();
  Settle();
  ASSERT_TRUE(W->ScrollBoxConfronto->isVisible());
  EXPECT_FALSE(tabReachesThePanel(W->sbExit2));
  W->sbExit2->click();
  Settle();
  EXPECT_TRUE(tabReachesThePanel(W->EditProduttore));
}

TEST_F(SampleWindowTest, TheCutListOfComparedProductsShowsWholeInATooltipAfterEachConfirmation) {
  Open(kSmall);
  W->sbFoto->click();
  Settle();
  for (int k = 1; k <= 6; ++k) W->sbSel[k]->click();
  Settle();
  QLabel* list = W->LabelProdConfronto;
  ASSERT_TRUE(list->text().endsWith(QChar(0x2026))) << list->text().toStdString();
  EXPECT_EQ(list->toolTip().toStdString(), W->Confronto.ProductList().toStdString());
  // Each addition ends with the program's box over the window, closed as a user would. The
  // window is active again after it, as it would be under a window manager: Qt shows tooltips
  // (and takes keys) in the active window only.
  ASSERT_EQ(QApplication::activeWindow(), W.get());
  TQtMessageBoxes boxes;
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  boxes.Information(QStringLiteral("Il codice LAMPADA CUPOLA è stato inserito nel modulo di confronto."));
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), W.get());
}

TEST_F(SampleWindowTest, TheTabletDialogFollowsTheArrowKeys) {
  Open(kSmall, 1, 1, true);
  TfrmTabletInput& dlg = *W->frmTabletInput;
  struct Seen {
    bool okBefore = true, okAfter = false;
    QString edit;
  } seen;
  QTimer::singleShot(0, &dlg, [&] {
    seen.okBefore = dlg.btnOk->isEnabled();
    QWidget* focus = QApplication::focusWidget();
    Press(focus ? focus : dlg.ListBox1, Qt::Key_Down);
    Press(dlg.ListBox1, Qt::Key_Down);
    seen.edit = dlg.Edit1->text();
    seen.okAfter = dlg.btnOk->isEnabled();
    Press(dlg.ListBox1, Qt::Key_Return);  // confirms
    if (dlg.isVisible()) dlg.reject();
  });
  Ui().ArB[kCategoria]->click();
  EXPECT_FALSE(seen.okBefore);
  EXPECT_TRUE(seen.okAfter);
  ASSERT_FALSE(seen.edit.isEmpty());
  EXPECT_EQ(seen.edit, dlg.ListBox1->currentItem()->text());
  EXPECT_EQ(Ui().Panel.Field(kCategoria)->State, TListState::Chosen);
  EXPECT_EQ(Ui().Panel.Field(kCategoria)->Text, seen.edit);
}

TEST_F(SampleWindowTest, TheTabletDialogKeepsTheStartOfALongValue) {
  const QString material = QStringLiteral("Acciaio inossidabile AISI 304 spazzolato, Ottone anticato, Vetro soffiato a mano, Tessuto");
  Data[std::size_t(SampleRow(QStringLiteral("LAM-028")))][kMateriali] = material;
  for (const QSize size : {kSmall, kLarge}) {
    SCOPED_TRACE(size.width());
    Open(size, 1, 1, true);
    TfrmTabletInput& dlg = *W->frmTabletInput;
    struct Seen {
      QString tip, shown, boxTip;
      int cursor = -1, itemWidth = 0, listWidth = 0;
      Qt::TextElideMode elide = Qt::ElideNone;
    } seen;
    QTimer::singleShot(0, &dlg, [&] {
      const QList<QListWidgetItem*> found = dlg.ListBox1->findItems(material, Qt::MatchExactly);
      if (found.size() == 1) {
        QListWidgetItem* item = found[0];
        seen.tip = item->toolTip();
        seen.elide = dlg.ListBox1->textElideMode();
        seen.itemWidth = dlg.ListBox1->fontMetrics().horizontalAdvance(material);
        seen.listWidth = dlg.ListBox1->viewport()->width();
        dlg.ListBox1->setCurrentItem(item);
        emit dlg.ListBox1->itemClicked(item);
        QApplication::processEvents();
        auto* box = qobject_cast<TElidedLineEdit*>(dlg.Edit1);
        if (box) seen.shown = box->ShownText();
        seen.boxTip = dlg.Edit1->toolTip();
        seen.cursor = dlg.Edit1->cursorPosition();
      }
      dlg.reject();
    });
    Ui().ArB[kMateriali]->click();
    ASSERT_GT(seen.itemWidth, seen.listWidth);  // the value is longer than the list is wide
    EXPECT_EQ(seen.elide, Qt::ElideRight);
    EXPECT_EQ(seen.tip, material);
    EXPECT_TRUE(seen.shown.startsWith(material.left(12))) << seen.shown.toStdString();
    EXPECT_TRUE(seen.shown.endsWith(QChar(0x2026))) << seen.shown.toStdString();
    EXPECT_EQ(seen.boxTip, material);
    EXPECT_EQ(seen.cursor, 0);
  }
}

TEST_F(SampleWindowTest, TheRangeDialogStartsInDaAtEveryOpening) {
  Open(kSmall);
  TfrmRange& dlg = *W->frmRange;
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    QWidget* focus = nullptr;
    QString selected;
    QTimer::singleShot(0, &dlg, [&] {
      focus = dlg.focusWidget();
      selected = dlg.ComboDa->lineEdit()->selectedText();
      // Confirmed with a click on "Imposta", which takes the focus.
      dlg.BtnImposta->setFocus();
      dlg.BtnImposta->click();
    });
    Ui().SelectRange(kPrezzo);
    EXPECT_TRUE(focus == dlg.ComboDa || focus == dlg.ComboDa->lineEdit())
        << (focus ? focus->metaObject()->className() : "none");
    EXPECT_EQ(selected, dlg.ComboDa->currentText());
    Ui().ClearSelect(kPrezzo);
    W->Timer1Timer();
  }
}

// Keys typed one by one, as a user types them.
void Type(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void Click(QWidget* w, QPoint at) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

const char* ClassOf(const QWidget* w) { return w ? w->metaObject()->className() : "none"; }

TEST_F(SampleWindowTest, SpaceOnThePagingButtonsTurnsPagesOnly) {
  Open(kSmall);
  W->sbFoto->click();
  Settle();
  const int products = W->SG->model()->rowCount();
  ASSERT_GT(products, 24);
  // Space twice on "Succ.": two pages on, the focus still on "Succ.", nothing added.
  W->sbRight->setFocus(Qt::TabFocusReason);
  for (const int first : {7, 13}) {
    Press(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(W->imgShowed, first);
    EXPECT_EQ(QApplication::focusWidget(), W->sbRight) << ClassOf(QApplication::focusWidget());
  }
  EXPECT_FALSE(W->Confronto.HasProducts());
  EXPECT_EQ(Fake.Msg.Shown.join(u'|').toStdString(), "");
  // From "Prec." back a page, the focus stays; on the first page, where "Prec." is disabled, it
  // moves to "Succ.", and the next Space goes forward.
  W->sbLeft->setFocus(Qt::TabFocusReason);
  for (const int first : {7, 1}) {
    Press(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(W->imgShowed, first);
  }
  EXPECT_FALSE(W->sbLeft->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), W->sbRight) << ClassOf(QApplication::focusWidget());
  // Forward to the last page: there the focus moves to "Prec.".
  for (int i = 0; i < 10 && W->sbRight->isEnabled(); ++i) {
    Press(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
  }
  EXPECT_FALSE(W->sbRight->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), W->sbLeft) << ClassOf(QApplication::focusWidget());
  EXPECT_FALSE(W->Confronto.HasProducts());
}

TEST_F(SampleWindowTest, AfterTheUnlockATypedKeyChangesNoChosenValue) {
  Open(kLarge);
  TCatalogueUi& ui = Ui();
  // LAM-035 typed into the "Codice" list: one product left, "Sblocca" offered.
  ui.ArC[kCodice]->setFocus(Qt::MouseFocusReason);
  Type(ui.ArC[kCodice]->lineEdit(), QStringLiteral("LAM-035"));
  W->Timer1Timer();
  Settle();
  ASSERT_EQ(W->SG->model()->rowCount(), 1);
  ASSERT_TRUE(W->btnSblocca->isVisible());
  // "Sblocca" pressed; in the dialog "Codice" unchecked, then Return.
  W->btnSblocca->setFocus(Qt::MouseFocusReason);
  QTimer::singleShot(0, W->frmChoose, [this] {
    QListWidget* list = W->frmChoose->CLB;
    ASSERT_GT(list->count(), 1);
    list->item(0)->setCheckState(Qt::Unchecked);
    Press(list, Qt::Key_Return);
    if (W->frmChoose->isVisible()) W->frmChoose->reject();
  });
  Press(W->btnSblocca, Qt::Key_Space);
  W->Timer1Timer();
  Settle();
  ASSERT_EQ(W->SG->model()->rowCount(), 1);
  ASSERT_EQ(ui.Panel.Field(1)->State, TListState::Chosen);
  std::map<int, QString> chosen;
  for (const TFieldControls& f : ui.Panel.Fields())
    if (f.State == TListState::Chosen) chosen[f.Field] = f.Text;
  // A key typed now goes to no value list or search box.
  QWidget* focus = W->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus, W->SG) << ClassOf(focus);
  Type(focus, QStringLiteral("x"));
  W->Timer1Timer();
  Settle();
  std::map<int, QString> after;
  for (const TFieldControls& f : ui.Panel.Fields())
    if (f.State == TListState::Chosen) after[f.Field] = f.Text;
  EXPECT_EQ(after, chosen);
  EXPECT_EQ(W->SG->model()->rowCount(), 1);
  EXPECT_TRUE(W->EditCodice->text().isEmpty());
  EXPECT_TRUE(W->EditProduttore->text().isEmpty());
}

TEST_F(SampleWindowTest, ControlsThatGoAwayLeaveTheFocusWhereTheNextKeyDoesNoHarm) {
  Open(kSmall);
  // Three products in the comparison, opened by keyboard.
  W->sbFoto->click();
  Settle();
  for (int k = 1; k <= 3; ++k) W->sbSel[k]->click();
  W->sbConfronto->setFocus(Qt::TabFocusReason);
  Press(W->sbConfronto, Qt::Key_Space);
  Settle();
  ASSERT_TRUE(W->ScrollBoxConfronto->isVisible());
  const auto count = [this] {
    int n = 0;
    for (int k = 1; k <= kComparisonProducts; ++k) n += W->Confronto.Holds(k);
    return n;
  };
  ASSERT_EQ(count(), 3);
  // Space twice on "Elimina dal confronto": one product goes, the focus stays in the comparison.
  W->sbClearC[1]->setFocus(Qt::TabFocusReason);
  Press(W->sbClearC[1], Qt::Key_Space);
  Press(QApplication::focusWidget(), Qt::Key_Space);
  Settle();
  EXPECT_EQ(count(), 2);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && W->ScrollBoxConfronto->isAncestorOf(focus)) << ClassOf(focus);
  EXPECT_TRUE(W->ScrollBoxConfronto->isVisible());
  // Its "Chiudi": the focus back on "Confronto", where it was.
  W->sbExit2->setFocus(Qt::TabFocusReason);
  Press(W->sbExit2, Qt::Key_Space);
  Settle();
  EXPECT_FALSE(W->ScrollBoxConfronto->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), W->sbConfronto) << ClassOf(QApplication::focusWidget());

  // Space on "Canc": the value is cleared and the grid has the focus.
  Choose(kCategoria, QStringLiteral("Lampada"));
  QLabel* clear = Ui().ArX[kCategoria];
  ASSERT_TRUE(clear->isVisible());
  clear->setFocus(Qt::TabFocusReason);
  Press(clear, Qt::Key_Space);
  EXPECT_EQ(Ui().Panel.Field(kCategoria)->State, TListState::Free);
  EXPECT_EQ(QApplication::focusWidget(), W->SG) << ClassOf(QApplication::focusWidget());
  W->Timer1Timer();
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), W->SG) << ClassOf(QApplication::focusWidget());

  // A click on the grid while the card shows: Escape still closes the card.
  OpenCard(QStringLiteral("LAM-035"));
  ASSERT_TRUE(W->SheetPanel->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), W->sbExit);
  QWidget* cells = W->SG->viewport();
  Click(cells, W->SG->visualRect(W->SG->model()->index(2, 1)).center());
  W->SG->setFocus(Qt::MouseFocusReason);  // as the click would, coming from the window system
  Press(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(W->SheetPanel->isVisible());
}

TEST_F(SampleWindowTest, TabLeavesTheComparisonGrid) {
  Open(kSmall);
  W->sbFoto->click();
  Settle();
  for (int k = 1; k <= 3; ++k) W->sbSel[k]->click();
  W->sbConfronto->click();
  Settle();
  QTableWidget* grid = W->SGConfronto;
  // The arrows go from cell to cell.
  grid->setFocus(Qt::TabFocusReason);
  grid->setCurrentCell(3, 1);
  Press(grid, Qt::Key_Right);
  EXPECT_EQ(grid->currentColumn(), 2);
  Press(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentRow(), 4);
  // The current cell is always in view: the box scrolls to the last product column and back.
  const auto inView = [this, grid] {
    const QRect cell = grid->visualRect(grid->currentIndex());
    const QWidget* view = W->ScrollBoxConfronto->viewport();
    return view->rect().contains(QRect(grid->viewport()->mapTo(view, cell.topLeft()), cell.size()));
  };
  for (int column = 3; column <= kComparisonProducts; ++column) {
    Press(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), column);
    EXPECT_TRUE(inView()) << column;
  }
  for (int column = kComparisonProducts - 1; column >= 1; --column) {
    Press(grid, Qt::Key_Left);
    EXPECT_TRUE(inView()) << column;
  }
  // Tab and Shift+Tab leave it at once, and Tab goes on to "Chiudi".
  for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    grid->setFocus(Qt::TabFocusReason);
    Press(grid, key);
    EXPECT_NE(QApplication::focusWidget(), grid) << key;
  }
  grid->setFocus(Qt::TabFocusReason);
  bool reached = false;
  for (int i = 0; i < 80 && !reached; ++i) {
    Press(QApplication::focusWidget(), Qt::Key_Tab);
    reached = QApplication::focusWidget() == W->sbExit2;
  }
  EXPECT_TRUE(reached);
}

TEST_F(SampleWindowTest, EveryWindowGivesTheActivationBackWhenItCloses) {
  Open(kSmall, 1, 1, true);
  // The window a test opens, closed as a user closes it: once it is the active window.
  std::function<void(int)> closeWhenActive = [&closeWhenActive](int turns) {
    QTimer::singleShot(0, [&closeWhenActive, turns] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && QApplication::activeWindow() != w && turns > 0) closeWhenActive(turns - 1);
      else if (w) w->close();
    });
  };
  const auto closeModal = [&closeWhenActive] { closeWhenActive(100); };
  const std::vector<std::pair<const char*, std::function<void()>>> opens = {
      {"range", [&] { closeModal(); Ui().SelectRange(kPrezzo); }},
      {"tablet input", [&] { closeModal(); Ui().TabletLoadItems(kCategoria); }},
      {"unlock", [&] { closeModal(); Ui().btnSbloccaClick(); }},
      {"about (Ctrl+H)", [&] { closeModal(); W->mnuAbout->trigger(); }},
      {"about (logo)", [&] { closeModal(); Click(W->ImageLogo, QPoint(4, 4)); }},
      {"splash", [&] {
         QTimer::singleShot(0, [] {
           if (auto* splash = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget())) splash->TimerCloseSplashTimer();
         });
         W->ShowSplashAndCheckUpdates();
       }},
      {"picture viewer", [&] {
         W->sbFoto->click();
         Settle();
         W->ImageArtClick(1);
         Settle();
         QWidget* viewer = QApplication::activeWindow();
         ASSERT_TRUE(viewer && viewer != W.get());
         viewer->close();
       }},
      {"file dialog", [&] {
         closeModal();
         TQtFileDialogs dialogs;
         TFileDialogOptions o;
         o.Title = QStringLiteral("Caricamento configurazioni");
         o.Filter = QStringLiteral("Configurazioni|*.cfg");
         o.InitialDir = Dir;
         dialogs.OpenFile(o);
       }},
      {"message box", [&] {
         closeModal();
         TQtMessageBoxes boxes;
         boxes.Information(QStringLiteral("Il codice LAM-035 è stato inserito nel modulo di confronto."));
       }},
  };
  for (const auto& [name, open] : opens) {
    SCOPED_TRACE(name);
    QApplication::setActiveWindow(W.get());
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), W.get());
    open();
    Settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), W.get()) << ClassOf(QApplication::activeWindow());
  }
}

TEST_F(SampleWindowTest, TheCardTakesItsRoomWithTheConfigurationPanelOpen) {
  for (const int card : {1, 2}) {
    SCOPED_TRACE(card);
    Open(kLarge, 1, card);
    OpenCard(QStringLiteral("LAM-035"));
    const QSize alone = W->SheetPanel->size();
    const int rows = W->SGSheetPanel->rowCount();
    W->sbExit->click();
    W->mnuConfig->trigger();
    Settle();
    ASSERT_TRUE(W->PanelDirectory->isVisible());
    OpenCard(QStringLiteral("LAM-035"));
    EXPECT_FALSE(W->PanelDirectory->isVisible());
    EXPECT_EQ(W->SheetPanel->size(), alone);
    if (card == 1) {
      EXPECT_EQ(W->SGSheetPanel->rowCount(), rows);
    }
    EXPECT_EQ(QApplication::focusWidget(), W->sbExit);
    W->sbExit->click();
    Settle();
  }
}

}  // namespace
}  // namespace qv::test
