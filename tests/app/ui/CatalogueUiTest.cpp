#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDir>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "FakePlatform.h"
#include "TestFolder.h"
#include "app/core/catalogue/CatalogueText.h"
#include "FakeWorkbook.h"
#include "app/ui/AppWindows.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Choose.h"
#include "app/ui/Main.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/Range.h"

namespace qv::test {
namespace {


Sheet Products() {
  Sheet s{{"Codice", "Produttore", "Colore", "Prezzo", "Note", "Foto"}};
  const char* colours[] = {"rosso", "blu", "verde"};
  for (int i = 1; i <= 12; ++i)
    s.push_back({QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), i % 2 ? "Acme" : "Beta", colours[i % 3],
                 QString::number(i * 10), i == 3 ? "<b>grassetto</b>" : "", QStringLiteral("p%1.jpg").arg(i)});
  return s;
}

Sheet RulesSheet() {
  return {{"Campo", "Regola", "Foto", "Titolo", "Cerca"},
          {"Codice", "", "", "x", "x"},
          {"Produttore", "", "", "x", "x"},
          {"Colore", ""},
          {"Prezzo", "range"},
          {"Note", "findcont"},
          {"Foto", "notuse", "foto"}};
}

class CatalogueUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = UseTestFolder(Fake.Folders, "catalogue-");
    W = CreateApplicationWindows(Fake.Services());
    Files[QStringLiteral("Example.xlsx")] = Products();
    Files[QStringLiteral("Config.xlsx")] = RulesSheet();
    for (const auto& [name, sheet] : Files) Touch(name);
    W->rgVisualizzazione->SetItemIndex(0);
    Ui().Opener = [this](const QString& file) -> std::unique_ptr<IWorkbookSource> {
      ++Opened;
      const QString name = file.mid(file.lastIndexOf(u'/') + 1);
      if (!Files.count(name)) throw TReadError(QStringLiteral("The file has zero bytes."));
      return std::make_unique<SheetBook>(Files[name]);
    };
  }
  void Touch(const QString& name) {
    QFile f(Dir + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  TCatalogueUi& Ui() { return W->CatalogueUi(); }
  // "Lettura", which must fill the panel.
  void Load() {
    W->sbLoad->click();
    ASSERT_EQ(Ui().ArC.size(), 6u);
  }
  // The 500 ms refresh, without waiting for it.
  void FireTimer1() {
    ASSERT_TRUE(W->Timer1->isActive());
    W->Timer1Timer();
  }
  int Selected() { return W->SG->model()->rowCount(); }

  QString Dir;
  TFakePlatform Fake;
  std::unique_ptr<TfrmMain> W;
  std::map<QString, Sheet> Files;
  std::atomic<int> Opened{0};
};

TEST_F(CatalogueUiTest, LetturaFillsGridAndPanel) {
  W->show();  // captions are cut to the room the laid-out window gives them
  Load();
  EXPECT_EQ(W->StatusText(0), QStringLiteral("Articoli totali: 12"));
  EXPECT_EQ(W->StatusText(1), QStringLiteral("Articoli selezionati: 12"));
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0 - Example.xlsx"));
  EXPECT_TRUE(W->SG->isEnabled());
  EXPECT_TRUE(W->EditCodice->isEnabled());
  EXPECT_TRUE(W->SG->isColumnHidden(5));  // "notuse"
  EXPECT_EQ(W->SG->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Prezzo"));
  // Markup in a cell stays text.
  EXPECT_EQ(W->SG->model()->index(2, 4).data().toString(), QStringLiteral("<b>grassetto</b>"));
  EXPECT_EQ(W->Main.MediaIndex, 5);
  EXPECT_EQ(W->LabelCodice->text(), QStringLiteral("Produttore"));  // E marks: bottom-up, row 2 first
  TCatalogueUi& u = Ui();
  ASSERT_EQ(u.ArC.size(), 6u);
  EXPECT_EQ(u.ArC[2]->count(), 3);
  EXPECT_TRUE(u.ArC[2]->isEnabled());
  EXPECT_EQ(u.ArL[2]->text(), QStringLiteral("Colore"));
  EXPECT_EQ(u.ArL[2]->textFormat(), Qt::PlainText);
  EXPECT_FALSE(u.ArR[3]->isHidden());  // range field with many values
  EXPECT_TRUE(u.ArC[5]->isHidden());   // not placed
  EXPECT_EQ(Fake.Msg.Shown, QStringList());
}

TEST_F(CatalogueUiTest, ChoosingSearchingAndRestoring) {
  Load();
  TCatalogueUi& u = Ui();
  u.SelectItem(2, QStringLiteral("rosso"));
  EXPECT_EQ(u.Panel.Field(2)->State, TListState::Chosen);
  EXPECT_EQ(u.ArC[2]->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_FALSE(u.ArX[2]->isHidden() && u.ArB[2] == nullptr);
  FireTimer1();
  EXPECT_EQ(Selected(), 4);
  EXPECT_EQ(W->StatusText(1), QStringLiteral("Articoli selezionati: 4"));

  // A range on Prezzo with the regional separator in the bounds.
  u.Panel.ChooseText(3, QStringLiteral("30<>90,0"));
  u.RestoreGrid();
  u.Aggiorna();
  EXPECT_EQ(Selected(), 3);  // P03, P06 and P09

  // "Contiene" on the code box searches the Search1 field.
  W->RB1C->setChecked(true);
  W->EditCodice->setText(QStringLiteral("cm"));
  W->sbCercaCodice->click();
  EXPECT_EQ(Selected(), 0);  // column 0 must contain the text too
  W->EditCodice->setText(QStringLiteral("P0"));
  W->RB1I->setChecked(true);
  W->EditCodice->clear();

  W->sbReload->click();  // "Ripristina"
  EXPECT_EQ(Selected(), 12);
  EXPECT_EQ(u.Panel.Field(2)->State, TListState::Free);
  EXPECT_TRUE(W->EditCodice->text().isEmpty());
}

TEST_F(CatalogueUiTest, OneProductLeftOffersUnlock) {
  Load();
  TCatalogueUi& u = Ui();
  u.SelectItem(0, QStringLiteral("P07"));
  FireTimer1();
  EXPECT_EQ(Selected(), 1);
  EXPECT_FALSE(W->btnSblocca->isHidden());
  // Unlock, keeping only the colour: entries are code, maker, colour and price.
  QTimer::singleShot(0, W->frmChoose, [this] {
    if (W->frmChoose->MaxA() == 4)
      for (int k : {0, 1, 3}) W->frmChoose->CLB->item(k)->setCheckState(Qt::Unchecked);
    W->frmChoose->accept();  // never left waiting
  });
  W->btnSblocca->click();
  ASSERT_EQ(W->frmChoose->MaxA(), 4);
  int field = -1;
  EXPECT_TRUE(W->frmChoose->IsChecked(3, field));
  EXPECT_EQ(field, 2);
  FireTimer1();
  EXPECT_EQ(u.Panel.Field(0)->State, TListState::Free);
  EXPECT_EQ(u.Panel.Field(2)->State, TListState::Chosen);
  EXPECT_EQ(Selected(), 4);  // every product of P07's colour
}

TEST_F(CatalogueUiTest, NoSecondReadWhileOneRuns) {
  Load();
  const int before = Opened;
  // A second "Lettura" asked for while the first runs (the window pumps events) is not started.
  int asked = 0;
  QTimer::singleShot(0, W.get(), [&] {
    ++asked;
    W->sbLoadClick();
  });
  W->sbLoad->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Opened - before, 2);  // data and rules, once
  EXPECT_TRUE(W->sbLoad->isEnabled());
}

TEST_F(CatalogueUiTest, AfterAGoodReadAnUnreadableDataFileLeavesAnEmptyGrid) {
  Load();
  Ui().SelectItem(1, QStringLiteral("Beta"));
  FireTimer1();
  ASSERT_EQ(Selected(), 6);
  Files.erase(QStringLiteral("Example.xlsx"));  // the file is there but unreadable
  W->Memo->clear();
  const int before = Opened;
  W->sbLoad->click();
  EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Attenzione il file [Example.xlsx] risulta utilizzato da un "
                                                       "altro programma. Impossibile procedere con la lettura.")});
  ASSERT_GE(W->Memo->count(), 1);
  EXPECT_TRUE(W->Memo->item(0)->text().endsWith(QStringLiteral("terminata. Letti nr. 1 record")));
  // The procedure went on with the cleared grid: rules read, panel, caption and status bar.
  EXPECT_EQ(Opened - before, 2);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(W->SG->model()->columnCount(), 0);
  EXPECT_TRUE(Ui().ArC.empty());
  EXPECT_EQ(W->StatusText(0), QStringLiteral("Articoli totali: 0"));
  EXPECT_EQ(W->StatusText(1), QStringLiteral("Articoli selezionati: 0"));
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0 - Example.xlsx"));
  EXPECT_TRUE(W->sbLoad->isEnabled());
  // And a good file is read again after it.
  Files[QStringLiteral("Example.xlsx")] = Products();
  Load();
  EXPECT_EQ(Selected(), 12);
}

TEST_F(CatalogueUiTest, TheLoadingTextStandsAloneAndNotBehindAMessageBox) {
  W->resize(1024, 728);
  W->show();
  W->mnuConfig->trigger();  // the configuration panel closed: the view area has its room
  Load();
  QLabel* text = nullptr;
  for (QLabel* l : W->ScreenPanelContainer->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Caricamento in corso, prego attendere...")) text = l;
  ASSERT_NE(text, nullptr);
  // What lies at the middle of each of the panel's controls while the reading runs, and whether
  // the text shows while the message box does.
  std::vector<QWidget*> atControls;
  bool seenWhileReading = false, seenWithBox = true;
  QTimer::singleShot(0, W.get(), [&] {
    seenWhileReading = text->isVisible();
    for (QComboBox* c : Ui().ArC)
      if (c->isVisible())
        atControls.push_back(W->ScreenPanelContainer->childAt(c->mapTo(W->ScreenPanelContainer, c->rect().center())));
  });
  Fake.Msg.WhileShown = [&] { seenWithBox = text->isVisible(); };
  Files.erase(QStringLiteral("Example.xlsx"));  // unreadable: the message box comes
  W->sbLoad->click();
  ASSERT_EQ(Fake.Msg.Shown.size(), 1);
  EXPECT_TRUE(seenWhileReading);
  ASSERT_FALSE(atControls.empty());
  for (QWidget* at : atControls) EXPECT_EQ(at, text);
  EXPECT_FALSE(seenWithBox);
  EXPECT_FALSE(text->isVisible());
}

TEST_F(CatalogueUiTest, AMissingDataFileKeepsTheGridAndReadsTheRulesAgain) {
  // The first "Lettura" without the file: an empty grid, no message box.
  W->FilenameEdit1->setText(QStringLiteral("Missing.xlsx"));
  W->sbLoad->click();
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(W->StatusText(0), QStringLiteral("Articoli totali: 0"));
  W->FilenameEdit1->setText(QStringLiteral("Example.xlsx"));
  Load();
  Ui().SelectItem(1, QStringLiteral("Beta"));
  FireTimer1();
  ASSERT_EQ(Selected(), 6);
  Files[QStringLiteral("Config.xlsx")][3][1] = QStringLiteral("notuse");  // "Colore"
  W->FilenameEdit1->setText(QStringLiteral("Missing.xlsx"));
  W->Memo->clear();
  W->sbLoad->click();
  EXPECT_EQ(Fake.Msg.Shown, QStringList());
  EXPECT_EQ(W->Memo->item(0)->text().section(QStringLiteral(" > "), 1),
            QStringLiteral("Il file [Missing.xlsx] non esiste."));
  // Every product read before, the rules taken again, the panel rebuilt; caption and status bar set.
  EXPECT_EQ(Selected(), 12);
  EXPECT_EQ(W->StatusText(0), QStringLiteral("Articoli totali: 12"));
  EXPECT_EQ(W->StatusText(1), QStringLiteral("Articoli selezionati: 12"));
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0 - Missing.xlsx"));
  EXPECT_EQ(W->SG->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Prezzo"));
  EXPECT_TRUE(W->SG->isColumnHidden(2));  // "Colore" is "notuse" now
  ASSERT_EQ(Ui().ArC.size(), 6u);
  EXPECT_TRUE(Ui().ArC[2]->isHidden());
  EXPECT_FALSE(Ui().ArC[1]->isHidden());
  EXPECT_EQ(Ui().Panel.Field(1)->State, TListState::Free);
  EXPECT_FALSE(Ui().ArR[3]->isHidden());  // still a range field
}

TEST_F(CatalogueUiTest, WheelNeverChangesAValueList) {
  Load();
  QComboBox* c = Ui().ArC[2];
  c->setFocus();
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(c, &wheel);
  EXPECT_TRUE(c->currentText().isEmpty());
  EXPECT_EQ(Ui().Panel.Field(2)->State, TListState::Free);
}

// Keys as the user presses them, to a list or its text box.
void Press(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) Press(w, Qt::Key_unknown, QString(c));
}
void LeaveFocus(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(w, &out);
}

TEST_F(CatalogueUiTest, AChoiceSurvivesFocusLeavingItsList) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "picked");
    Load();
    W->sbReload->click();
    QComboBox* maker = Ui().ArC[1];
    if (typed) {
      Type(maker->lineEdit(), QStringLiteral("Beta"));
    } else {
      Press(maker, Qt::Key_Down);  // Acme
      Press(maker, Qt::Key_Down);  // Beta
    }
    EXPECT_EQ(maker->currentText(), QStringLiteral("Beta"));
    FireTimer1();
    ASSERT_EQ(Selected(), 6);

    LeaveFocus(maker);
    EXPECT_FALSE(W->Timer1->isActive());
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(Ui().Panel.Field(1)->Text, QStringLiteral("Beta"));
    // The card from the second row is the second Beta product.
    W->SG->setCurrentIndex(W->SG->model()->index(1, 0));
    W->SGDblClick();
    EXPECT_TRUE(W->SheetPanel->isVisibleTo(W.get()));
    EXPECT_EQ(W->GridTexts().Cell(0, W->RowSelected), QStringLiteral("P04"));
    LeaveFocus(maker);
    EXPECT_TRUE(W->SheetPanel->isVisibleTo(W.get()));
  }
}

TEST_F(CatalogueUiTest, RangeBoundsStayAsTyped) {
  Load();
  QTimer::singleShot(0, W->frmRange, [this] {
    QComboBox* from = W->frmRange->ComboDa;
    QApplication::setActiveWindow(W->frmRange);
    from->setFocus();
    from->lineEdit()->selectAll();
    Type(from->lineEdit(), QStringLiteral("11"));  // "110" is an item
    LeaveFocus(from);
    W->frmRange->accept();
  });
  Ui().SelectRange(3);
  EXPECT_EQ(Ui().Panel.Field(3)->Text, QStringLiteral("11<>120"));
  FireTimer1();
  EXPECT_EQ(Selected(), 11);  // 20 to 120
}

// Posted to itself until a new table has been read, then fails: the failure comes from
// the first pump after the reading, while the window builds the panel and refreshes.
class FailAfterReading : public QObject {
 public:
  FailAfterReading(TCatalogueUi& ui) : Ui(ui), Before(ui.Catalogue.get()) { Post(); }
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (Ui.Catalogue.get() == Before) Post();
    else throw std::runtime_error("failure after reading");
    return true;
  }

 private:
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  TCatalogueUi& Ui;
  const TCatalogue* Before;
};

TEST_F(CatalogueUiTest, LetturaIsUsableAgainAfterAFailureAfterReading) {
  {
    FailAfterReading fail(Ui());
    EXPECT_THROW(W->sbLoadClick(), std::runtime_error);
  }
  EXPECT_TRUE(W->sbLoad->isEnabled());
  EXPECT_FALSE(Ui().Reading());
  Load();
  EXPECT_EQ(Selected(), 12);
}

TEST(CatalogueDialogs, ChooseHoldsAnEntryPerField) {
  TfrmChoose dlg;
  dlg.ClearA();
  for (int i = 0; i < 101; ++i) dlg.AddA(i, QStringLiteral("Campo %1: v").arg(i));
  EXPECT_EQ(dlg.MaxA(), 101);
  dlg.CLB->item(100)->setCheckState(Qt::Unchecked);
  int field = -1;
  EXPECT_FALSE(dlg.IsChecked(101, field));
  EXPECT_EQ(field, 100);
  EXPECT_TRUE(dlg.IsChecked(1, field));
  EXPECT_FALSE(dlg.IsChecked(102, field));
  EXPECT_EQ(field, -1);
  dlg.ClearA();
  EXPECT_EQ(dlg.MaxA(), 0);
}

}  // namespace
}  // namespace qv::test
