#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "FakePlatform.h"
#include "TestFolder.h"
#include "FakeWorkbook.h"
#include "app/platform/Application.h"
#include "app/ui/AppWindows.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Main.h"
#include "app/ui/Splash.h"
#include "app/ui/TabletInput.h"
#include "app/ui/Choose.h"
#include "app/ui/Range.h"
#include "app/ui/VisualizzatoreFoto.h"

namespace qv::test {
namespace {


// 13 products. Pictures: 2 names a missing file, 3 names none, 4 a file that is no picture.
Sheet Products() {
  Sheet s{{"Codice", "Produttore", "Descrizione", "Colore", "Prezzo", "Note", "Foto", "Interno"}};
  for (int i = 1; i <= 13; ++i) {
    QString foto = QStringLiteral("p%1.jpg").arg(i);
    if (i == 2) foto = QStringLiteral("manca.jpg");
    if (i == 3) foto.clear();
    if (i == 4) foto = QStringLiteral("rotta.jpg");
    s.push_back({QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')), i % 2 ? "Acme" : "Beta",
                 QStringLiteral("Prodotto %1").arg(i), i <= 2 ? "rosso" : "-", QString::number(i * 10),
                 i == 1 ? "urgente" : "", foto, QStringLiteral("int %1").arg(i)});
  }
  return s;
}

Sheet Rules() {
  return {{"Campo", "Regola", "Foto", "Titolo", "Cerca"}, {"Codice", "", "", "x", "x"}, {"Produttore", "", "", "", "x"},
          {"Descrizione", "", "", "x", ""},             {"Colore", ""},                {"Prezzo", "range"},
          {"Note", ""},                                 {"Foto", "notuse", "foto"},     {"Interno", "notingrid"}};
}

constexpr QRgb kRed = 0xffd01010, kBlue = 0xff1010d0;

// A tiny HTTP server on the loopback that answers every request with one body.
class ReplyServer : public QObject {
 public:
  QString Body;
  bool Silent = false;  // accept and never answer
  QStringList Requests;
  explicit ReplyServer() {
    Server.listen(QHostAddress::LocalHost, 0);
    connect(&Server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = Server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          Pending[s] += s->readAll();
          if (!Pending[s].contains("\r\n\r\n") || Silent) return;
          Requests.append(QString::fromLatin1(Pending[s].left(Pending[s].indexOf("\r\n"))));
          const QByteArray body = Body.toUtf8();
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
          s->disconnectFromHost();
        });
      }
    });
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/versione").arg(Server.serverPort()); }

 private:
  QTcpServer Server;
  std::map<QTcpSocket*, QByteArray> Pending;
};

class ViewsUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = UseTestFolder(Fake.Folders, "views/");
    QDir().mkpath(Dir + QStringLiteral("/foto"));
    for (int i = 1; i <= 13; ++i)
      if (i < 2 || i > 4) Picture(QStringLiteral("p%1.jpg").arg(i), kRed);
    Picture(QStringLiteral("NoImg.jpg"), kBlue);
    QFile broken(Dir + QStringLiteral("/foto/rotta.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    for (const char* f : {"Example.xlsx", "Config.xlsx"}) {
      QFile t(Dir + u'/' + QString::fromUtf8(f));
      ASSERT_TRUE(t.open(QIODevice::WriteOnly));
      t.write("x");
    }
    W = CreateApplicationWindows(Fake.Services());
    W->UpdateUrl.clear();
    W->Main.ShowSplash = false;
    W->CatalogueUi().Opener = [this](const QString& file) -> std::unique_ptr<IWorkbookSource> {
      return std::make_unique<SheetBook>(file.endsWith(QStringLiteral("Config.xlsx")) ? RulesData : Data);
    };
    W->show();
    W->mnuConfig->trigger();  // the configuration panel out of the way, as users work
    Settle();
  }
  void TearDown() override {
    W.reset();
    Settle();
  }
  void Picture(const QString& name, QRgb colour) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(Dir + QStringLiteral("/foto/") + name, "JPG"));
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Read() {
    W->sbLoad->click();
    Settle();
    Fake.Msg.Shown.clear();
  }
  // The colour in the middle of the picture a label shows.
  static QRgb Shows(QLabel* label) {
    const QImage img = label->pixmap().toImage();
    return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2);
  }
  static bool Reddish(QRgb c) { return qRed(c) > 150 && qBlue(c) < 100; }
  static bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; }
  static void Click(QWidget* w) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
  std::vector<TfrmVisualizzatoreFoto*> Viewers() {
    std::vector<TfrmVisualizzatoreFoto*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<TfrmVisualizzatoreFoto*>(w)) out.push_back(v);
    return out;
  }
  // Runs an update check and waits until it has finished.
  void Check(bool fromMenu) {
    QEventLoop loop;
    QObject::connect(W.get(), &TfrmMain::UpdateCheckDone, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    bool done = false;
    QObject::connect(W.get(), &TfrmMain::UpdateCheckDone, &loop, [&done] { done = true; });
    if (fromMenu) W->mnuControlloAggiornamenti->trigger();
    else W->CheckForUpdates(false);
    if (!done) loop.exec();
    ASSERT_TRUE(done);
  }

  QString Dir;
  Sheet Data = Products();
  Sheet RulesData = Rules();
  TFakePlatform Fake;
  std::unique_ptr<TfrmMain> W;
};

TEST_F(ViewsUiTest, PhotoPagesPageThroughEveryProduct) {
  Read();
  const int gridHeight = W->GridPanelHeight();
  W->sbFoto->click();
  Settle();
  EXPECT_TRUE(W->PanelShowArticoli->isVisible());
  EXPECT_TRUE(W->sbLeft->isVisible() && W->sbRight->isVisible());
  EXPECT_LT(W->GridPanelHeight(), gridHeight);
  EXPECT_FALSE(W->sbLeft->isEnabled());
  EXPECT_TRUE(W->sbRight->isEnabled());
  EXPECT_EQ(W->LabelArt[1]->text(), QStringLiteral("Prodotto 1"));
  EXPECT_EQ(W->LabelCnt[4]->text(), QStringLiteral("4/13"));

  W->sbRight->click();
  W->sbRight->click();
  Settle();
  EXPECT_EQ(W->imgShowed, 13);
  EXPECT_EQ(W->LabelArt[1]->text(), QStringLiteral("Prodotto 13"));
  EXPECT_EQ(W->LabelCnt[1]->text(), QStringLiteral("13/13"));
  for (int k = 2; k <= 6; ++k) {
    EXPECT_EQ(W->LabelArt[k]->text(), QStringLiteral("-"));
    EXPECT_EQ(W->LabelCnt[k]->text(), QStringLiteral("-"));
    EXPECT_FALSE(W->ImageArt[k]->isVisible());
    EXPECT_FALSE(W->sbSel[k]->isEnabled());
  }
  EXPECT_FALSE(W->sbRight->isEnabled());
  EXPECT_TRUE(W->sbLeft->isEnabled());
  W->sbLeft->click();
  EXPECT_EQ(W->imgShowed, 7);

  W->sbExit3->click();
  Settle();
  EXPECT_FALSE(W->PanelShowArticoli->isVisible());
  EXPECT_FALSE(W->sbLeft->isVisible());
  EXPECT_EQ(W->GridPanelHeight(), gridHeight);
}

TEST_F(ViewsUiTest, PhotoPagesFollowTheRemainingProducts) {
  RulesData[2][4].clear();  // the code box searches the codes
  Read();
  const auto titles = [this] {
    QStringList t;
    for (int k = 1; k <= 6; ++k) t.append(W->LabelArt[std::size_t(k)]->text());
    return t.join(u'|').toStdString();
  };
  // A search with the pages open on their last page: they start again from the first product found.
  W->sbFoto->click();
  Settle();
  W->sbRight->click();
  W->sbRight->click();
  Settle();
  ASSERT_EQ(W->imgShowed, 13);
  W->EditCodice->setText(QStringLiteral("C1"));
  W->sbCercaCodice->click();
  Settle();
  EXPECT_TRUE(W->PanelShowArticoli->isVisible());
  EXPECT_EQ(W->imgShowed, 1);
  EXPECT_EQ(titles(), "Prodotto 10|Prodotto 11|Prodotto 12|Prodotto 13|-|-");
  EXPECT_EQ(W->LabelCnt[2]->text(), QStringLiteral("2/4"));
  EXPECT_FALSE(W->sbRight->isEnabled());
  // Each button acts on the product its slot shows.
  W->sbSel[2]->click();
  EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Il codice PRODOTTO 11 è stato inserito nel modulo di confronto.")});
  W->sbScheda[3]->click();
  Settle();
  ASSERT_TRUE(W->SheetPanel->isVisible());
  EXPECT_EQ(W->SGSheetPanel->item(0, 1)->text(), QStringLiteral("C12"));
  // A search that closes the card opened from the pages brings them back, redrawn.
  W->EditCodice->setText(QStringLiteral("C0"));
  W->sbCercaCodice->click();
  Settle();
  EXPECT_FALSE(W->SheetPanel->isVisible());
  EXPECT_TRUE(W->PanelShowArticoli->isVisible());
  EXPECT_EQ(W->LabelCnt[1]->text(), QStringLiteral("1/9"));

  // A value chosen just before the pages opened: they follow the refresh that comes after.
  W->EditCodice->clear();
  W->sbReload->click();
  Settle();
  TCatalogueUi& ui = W->CatalogueUi();
  ui.SelectItem(1, QStringLiteral("Beta"));
  W->sbFoto->click();
  Settle();
  EXPECT_EQ(W->LabelArt[1]->text(), QStringLiteral("Prodotto 1"));  // all of them until the refresh
  W->Timer1Timer();
  Settle();
  EXPECT_EQ(titles(), "Prodotto 2|Prodotto 4|Prodotto 6|Prodotto 8|Prodotto 10|Prodotto 12");
  EXPECT_EQ(W->LabelCnt[6]->text(), QStringLiteral("6/6"));

  // A click that comes before the page is drawn again is not taken: the page is drawn first.
  Fake.Msg.Shown.clear();
  ui.RestoreGrid();  // product 3 where product 4 was
  W->sbSel[2]->click();
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());
  EXPECT_EQ(titles(), "Prodotto 1|Prodotto 2|Prodotto 3|Prodotto 4|Prodotto 5|Prodotto 6");
  ui.Aggiorna();  // product 2 where product 1 was
  W->sbScheda[1]->click();
  EXPECT_FALSE(W->SheetPanel->isVisible());
  EXPECT_EQ(W->LabelCnt[1]->text(), QStringLiteral("1/6"));
  W->sbSel[2]->click();
  EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Il codice PRODOTTO 4 è stato inserito nel modulo di confronto.")});
}

TEST_F(ViewsUiTest, MissingEmptyAndBrokenPictures) {
  Read();
  W->sbFoto->click();
  Settle();
  EXPECT_TRUE(Reddish(Shows(W->ImageArt[1])));
  EXPECT_EQ(W->Images[1], Dir + QStringLiteral("/foto/p1.jpg"));
  EXPECT_EQ(W->Codes[1], (std::array<QString, 3>{"Prodotto 1", "C01", "10"}));
  // Missing, empty and undecodable pictures: "NoImg.jpg", with the product's own title and buttons.
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Bluish(Shows(W->ImageArt[k])));
    EXPECT_TRUE(W->Images[k].isEmpty());
    EXPECT_EQ(W->LabelArt[k]->text(), QStringLiteral("Prodotto %1").arg(k));
    EXPECT_EQ(W->LabelCnt[k]->text(), QStringLiteral("%1/13").arg(k));
    EXPECT_TRUE(W->sbSel[k]->isEnabled());
  }
  EXPECT_TRUE(W->Memo->item(W->Memo->count() - 1)->text().endsWith(QStringLiteral("rotta.jpg")));
  // A click on a picture that is not the product's own does nothing.
  Click(W->ImageArt[2]);
  EXPECT_TRUE(Viewers().empty());

  // Without "NoImg.jpg" the page still fills, with the built-in placeholder.
  ASSERT_TRUE(QFile::remove(Dir + QStringLiteral("/foto/NoImg.jpg")));
  W->ShowImages(1);
  for (int k = 2; k <= 4; ++k) {
    const QRgb c = Shows(W->ImageArt[k]);
    EXPECT_TRUE(c != 0 && !Bluish(c) && !Reddish(c));
  }
  EXPECT_EQ(W->LabelArt[6]->text(), QStringLiteral("Prodotto 6"));
  EXPECT_TRUE(Reddish(Shows(W->ImageArt[5])));

  // The undecodable picture is in the log once, however often the card shows it.
  const auto lines = [this](const QString& part) {
    int n = 0;
    for (int i = 0; i < W->Memo->count(); ++i) n += W->Memo->item(i)->text().contains(part);
    return n;
  };
  W->sbExit3->click();
  for (int i = 0; i < 2; ++i) {
    W->SG->setCurrentIndex(W->SG->model()->index(3, 0));
    W->SGDblClick();
  }
  EXPECT_EQ(lines(QStringLiteral("rotta.jpg")), 1);

  // Without the picture folder: one line that says so, pictures and card without pictures.
  ASSERT_TRUE(QDir(Dir + QStringLiteral("/foto")).rename(Dir + QStringLiteral("/foto"), Dir + QStringLiteral("/altro")));
  const int before = W->Memo->count();
  W->sbFoto->click();
  W->sbRight->click();
  W->SG->setCurrentIndex(W->SG->model()->index(0, 0));
  W->SGDblClick();
  W->SGDblClick();
  EXPECT_EQ(W->Memo->count(), before + 1);
  EXPECT_EQ(lines(QStringLiteral("La cartella delle immagini [") + W->Main.MediaDir + QStringLiteral("] non esiste")), 1);
  EXPECT_FALSE(W->PanelImageSheet->isVisible());
}

TEST_F(ViewsUiTest, ViewerWindowsAreFreedWhenClosed) {
  Read();
  W->sbFoto->click();
  Settle();
  Click(W->ImageArt[1]);
  Click(W->ImageArt[5]);
  Settle();
  std::vector<TfrmVisualizzatoreFoto*> open = Viewers();
  ASSERT_EQ(open.size(), 2u);
  TfrmVisualizzatoreFoto* v = open[0]->Label5->text() == QStringLiteral("10") ? open[0] : open[1];
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0"));
  EXPECT_EQ(v->Label1->text(), QStringLiteral("Descrizione"));
  EXPECT_EQ(v->Label2->text(), QStringLiteral("Prodotto 1"));
  EXPECT_EQ(v->Label3->text(), QStringLiteral("Codice"));
  EXPECT_EQ(v->Label4->text(), QStringLiteral("C01"));
  EXPECT_TRUE(Reddish(Shows(v->Image)));
  EXPECT_GE(v->width(), 590);
  QPointer<TfrmVisualizzatoreFoto> gone(v);
  v->sbExit->click();
  Settle();
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(Viewers().size(), 1u);
  // The rest go with the main window.
  W.reset();
  EXPECT_TRUE(Viewers().empty());
}

TEST_F(ViewsUiTest, ProductCardInBothModes) {
  Read();
  W->sbFoto->click();
  Settle();
  W->sbScheda[1]->click();
  Settle();
  EXPECT_TRUE(W->SheetPanel->isVisible());
  EXPECT_FALSE(W->PanelShowArticoli->isVisible());
  EXPECT_FALSE(W->sbLeft->isVisible());
  QTableWidget* g = W->SGSheetPanel;
  ASSERT_TRUE(g->isVisible());
  EXPECT_GE(g->rowCount(), 1);
  std::vector<QString> cells;
  for (int c = 0; c < g->columnCount(); ++c)
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, c)) cells.push_back(g->item(r, c)->text());
  EXPECT_EQ(cells, (std::vector<QString>{"Codice: ", "Produttore: ", "Descrizione: ", "Colore: ", "Prezzo: ",
                                         "#Interno: ", "C01", "ACME", "PRODOTTO 1", "ROSSO", "10", "INT 1"}));
  EXPECT_TRUE(W->PanelNota->isVisible());
  EXPECT_EQ(W->LabelNota->text(), QStringLiteral("Note:  "));
  EXPECT_EQ(W->LabelData->text(), QStringLiteral("URGENTE"));
  EXPECT_TRUE(W->PanelImageSheet->isVisible());
  EXPECT_EQ(W->Images[15], Dir + QStringLiteral("/foto/p1.jpg"));
  W->sbExit->click();
  Settle();
  EXPECT_FALSE(W->SheetPanel->isVisible());
  EXPECT_TRUE(W->PanelShowArticoli->isVisible());  // back to the photo page
  EXPECT_TRUE(W->sbRight->isVisible());

  // Stacked labels, opened from the grid; a product without its own picture has no picture panel.
  W->sbExit3->click();
  W->Main.DataSheetMode = 2;
  W->SG->setCurrentIndex(W->SG->model()->index(1, 0));
  W->SGDblClick();
  Settle();
  EXPECT_TRUE(W->SheetPanel->isVisible());
  EXPECT_FALSE(W->SGSheetPanel->isVisible());
  EXPECT_FALSE(W->PanelImageSheet->isVisible());
  TCatalogueUi& ui = W->CatalogueUi();
  EXPECT_EQ(ui.ArLSP[7]->text(), QStringLiteral("Interno"));  // without its "#"
  EXPECT_EQ(ui.ArLSPV[7]->text(), QStringLiteral("INT 2"));
  EXPECT_TRUE(ui.ArLSPV[3]->isVisible());
  EXPECT_FALSE(ui.ArLSP[5]->isVisible());  // no note for product 2
  EXPECT_FALSE(ui.ArLSP[6]->isVisible());  // "!" field
  EXPECT_EQ(ui.ArLSP[1]->y() - ui.ArLSP[0]->y(), W->Main.yStepSovrapposto);
  W->sbExit->click();
  EXPECT_FALSE(W->SheetPanel->isVisible());
  EXPECT_FALSE(W->PanelShowArticoli->isVisible());
}

TEST_F(ViewsUiTest, ComparisonOfEightProducts) {
  Data[5][4] = QStringLiteral("10");  // product 5 costs what product 1 costs
  Read();
  W->sbFoto->click();
  Settle();
  for (int k = 1; k <= 6; ++k) W->sbSel[k]->click();
  W->sbRight->click();
  W->sbSel[1]->click();
  W->sbSel[2]->click();
  EXPECT_EQ(Fake.Msg.Shown.size(), 8);
  EXPECT_EQ(Fake.Msg.Shown.back(), QStringLiteral("I:Il codice PRODOTTO 8 è stato inserito nel modulo di confronto."));
  W->sbSel[3]->click();
  EXPECT_EQ(Fake.Msg.Shown.back(),
            QStringLiteral("E:Il codice PRODOTTO 9 non può essere inserito perché il modulo di confronto è completo."));
  EXPECT_TRUE(W->MainPanel->isVisible());
  EXPECT_TRUE(W->LabelProdConfronto->text().startsWith(QStringLiteral("PRODOTTO 1, PRODOTTO 2, PRODOTTO 3")));

  W->sbConfronto->click();
  Settle();
  EXPECT_TRUE(W->ScrollBoxConfronto->isVisible());
  EXPECT_FALSE(W->PanelShowArticoli->isVisible());
  QTableWidget* g = W->SGConfronto;
  std::vector<QString> names;
  for (int r = 0; r < g->rowCount(); ++r) names.push_back(g->item(r, 0)->text());
  // "Note" has a value for product 1 only; "Foto" is not used; every field is within rows 0..7 here.
  EXPECT_EQ(names, (std::vector<QString>{"Codice", "Produttore", "Descrizione", "Colore", "Prezzo", "Note", "",
                                         "Interno"}));
  EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("C03"));
  EXPECT_TRUE(g->item(4, 1)->font().bold());  // prices differ
  EXPECT_EQ(g->item(5, 2)->text(), QStringLiteral("PRODOTTO 2"));  // no note: the code stands in
  EXPECT_TRUE(Bluish(Shows(W->ImageC[2])));
  EXPECT_TRUE(Reddish(Shows(W->ImageC[1])));

  // Out with product 3; a duplicate is refused; the next product goes into column 3.
  W->sbClearC[3]->click();
  EXPECT_FALSE(W->ImageC[3]->isVisible());
  EXPECT_EQ(g->item(0, 3)->text(), QString());
  W->RowSelected = 2;
  W->AddProdotto();
  EXPECT_EQ(Fake.Msg.Shown.back(), QStringLiteral("E:Il codice PRODOTTO 2 è già stato inserito nel modulo di confronto."));
  W->RowSelected = 13;
  W->AddProdotto();
  EXPECT_EQ(g->item(2, 3)->text(), QStringLiteral("Prodotto 13"));

  // Only products 1 and 5 left: equal prices are not bold, differing codes are.
  for (int k : {2, 3, 4, 6, 7, 8}) W->sbClearC[k]->click();
  W->RowSelected = 11;
  W->AddProdotto();
  W->sbClearC[2]->click();
  int prezzo = -1;
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->item(r, 0)->text() == QStringLiteral("Prezzo")) prezzo = r;
  ASSERT_GE(prezzo, 0);
  EXPECT_FALSE(g->item(prezzo, 1)->font().bold());
  EXPECT_EQ(W->LabelProdConfronto->text(), QStringLiteral("PRODOTTO 1, PRODOTTO 5"));

  // A new "Lettura" renews the field names and keeps the products until they are removed.
  Data[0][3] = RulesData[4][0] = QStringLiteral("Tinta");
  Read();
  EXPECT_TRUE(W->Confronto.HasProducts());
  EXPECT_TRUE(W->sbConfronto->isEnabled());
  EXPECT_TRUE(W->MainPanel->isVisible());
  EXPECT_EQ(W->LabelProdConfronto->text(), QStringLiteral("PRODOTTO 1, PRODOTTO 5"));
  EXPECT_TRUE(W->ImageC[1]->isVisibleTo(W->PanelImages));
  EXPECT_TRUE(W->sbClearC[5]->isVisibleTo(W->PanelImages));
  EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("C01"));
  EXPECT_EQ(g->item(3, 0)->text(), QStringLiteral("Tinta"));
  EXPECT_EQ(g->item(3, 1)->text(), QStringLiteral("rosso"));
  W->RowSelected = 1;
  W->AddProdotto();
  EXPECT_EQ(Fake.Msg.Shown.back(), QStringLiteral("E:Il codice PRODOTTO 1 è già stato inserito nel modulo di confronto."));
  W->RowSelected = 2;
  W->AddProdotto();
  EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("C02"));
}

// A table of `fields` fields ("Campo 0" ...; field 1 is a note), each product a value in each.
Sheet Wide(int fields, int products) {
  Sheet s(std::size_t(products + 1));
  for (int c = 0; c < fields; ++c) {
    s[0].push_back(c == 1 ? QStringLiteral("Note") : QStringLiteral("Campo %1").arg(c));
    for (int r = 1; r <= products; ++r) s[std::size_t(r)].push_back(QStringLiteral("v%1-%2").arg(c).arg(r));
  }
  return s;
}

// Whether `w` lies wholly inside the viewport of `area`.
bool InView(QAbstractScrollArea* area, QWidget* w, QRect rect = {}) {
  if (rect.isNull()) rect = w->rect();
  const QRect r(w->mapTo(area->viewport(), rect.topLeft()), rect.size());
  return area->viewport()->rect().contains(r);
}

// Scrolls `area` as a user would to bring `w` and a little room around it into sight.
void Reveal(QScrollArea* area, QWidget* w) {
  const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
  area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
}

TEST_F(ViewsUiTest, EveryFieldOfAWidePanelScrollsIntoView) {
  // A panel that fits does not scroll, though it was built with the configuration panel open.
  W->resize(1024, 728);
  W->mnuConfig->trigger();
  Settle();
  Read();
  W->mnuConfig->trigger();
  Settle();
  EXPECT_FALSE(W->ScreenPanelScroll->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(W->ScreenPanelScroll->verticalScrollBar()->isVisible());

  Data = Wide(101, 3);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    W->Main.DisplayMode = mode;
    W->Main.UseLayoutOfDisplayMode();
    W->mnuConfig->trigger();  // open: the top row is not cut
    Settle();
    Read();
    Settle();
    TCatalogueUi& ui = W->CatalogueUi();
    QScrollArea* area = W->ScreenPanelScroll;
    EXPECT_TRUE(InView(area, ui.ArL[0]));
    W->mnuConfig->trigger();
    Settle();
    EXPECT_TRUE(area->verticalScrollBar()->isVisible() || area->horizontalScrollBar()->isVisible());
    for (int i = 0; i < 101; ++i) {
      Reveal(area, ui.ArC[std::size_t(i)]);
      EXPECT_TRUE(InView(area, ui.ArC[std::size_t(i)])) << i;
      EXPECT_TRUE(InView(area, ui.ArL[std::size_t(i)])) << i;
    }
    // Side by side the panel scrolls only down; nothing lies past its right edge.
    const QRect panel = W->ScreenPanel->rect();
    for (QWidget* c : W->ScreenPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(panel.contains(c->geometry())) << c->metaObject()->className();
    if (mode == 1) {
      EXPECT_LE(W->ScreenPanel->width(), area->viewport()->width());
    }
  }
}

TEST_F(ViewsUiTest, TheCardAndTheComparisonReachTheirLastField) {
  Data = Wide(60, 3);  // 59 fields on the card, the note on its own line
  W->resize(1024, 728);
  Read();
  W->SG->setCurrentIndex(W->SG->model()->index(1, 0));
  W->SGDblClick();
  Settle();
  QTableWidget* card = W->SGSheetPanel;
  ASSERT_TRUE(card->isVisible());
  const QList<QTableWidgetItem*> last = card->findItems(QStringLiteral("V59-2"), Qt::MatchExactly);
  ASSERT_EQ(last.size(), 1);
  card->scrollToItem(last[0]);
  EXPECT_TRUE(card->viewport()->rect().contains(card->visualItemRect(last[0])));
  EXPECT_EQ(last[0]->toolTip(), QStringLiteral("V59-2"));  // a cut value shows whole
  // With the configuration panel open the note line stays below the fields.
  W->mnuConfig->trigger();
  Settle();
  EXPECT_TRUE(W->PanelNota->isVisible());
  EXPECT_FALSE(W->PanelNota->geometry().intersects(card->geometry()));
  EXPECT_TRUE(W->SheetPanel->rect().contains(card->geometry()));
  W->mnuConfig->trigger();
  Settle();

  // "Aggiungi al confronto" is where it was after the first addition.
  const QPoint before = W->sbAdd->mapTo(W.get(), QPoint(0, 0));
  W->sbAdd->click();
  Settle();
  EXPECT_EQ(Fake.Msg.Shown.size(), 1);
  EXPECT_TRUE(W->MainPanel->isVisible());
  EXPECT_EQ(W->sbAdd->mapTo(W.get(), QPoint(0, 0)), before);

  // Stacked labels: left of the buttons and the picture, the last one in reach.
  W->Main.DataSheetMode = 2;
  W->SGDblClick();
  Settle();
  QScrollArea* labels = W->SheetPanelScroll;
  ASSERT_TRUE(labels->isVisible());
  EXPECT_LT(labels->geometry().right(), W->sbAdd->x());
  EXPECT_LT(labels->geometry().right(), W->PanelImageSheet->x());
  QLabel* lastValue = W->CatalogueUi().ArLSPV[59];
  ASSERT_TRUE(lastValue->isVisibleTo(labels));
  Reveal(labels, lastValue);
  EXPECT_TRUE(InView(labels, lastValue));
  EXPECT_EQ(lastValue->text(), QStringLiteral("V59-2"));
  W->sbExit->click();

  W->RowSelected = 3;
  W->AddProdotto();
  W->sbConfronto->click();
  Settle();
  QTableWidget* grid = W->SGConfronto;
  QScrollArea* box = W->ScrollBoxConfronto;
  ASSERT_EQ(grid->rowCount(), 60);
  // One scroll area with both bars in sight; the grid has none of its own.
  EXPECT_TRUE(box->verticalScrollBar()->isVisible());
  EXPECT_TRUE(box->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  const QRect lastRow = grid->visualRect(grid->model()->index(59, 2));
  EXPECT_TRUE(grid->viewport()->rect().contains(lastRow));
  const QPoint centre = grid->viewport()->mapTo(W->PanelConfronto, lastRow.center());
  box->ensureVisible(centre.x(), centre.y(), lastRow.width(), lastRow.height());
  EXPECT_TRUE(InView(box, grid->viewport(), lastRow));
  EXPECT_EQ(grid->item(59, 2)->text(), QStringLiteral("v59-3"));
}

// The text a user sees at the left edge of the comparison, at the height of its grid row `row`.
QString LeftmostText(TfrmMain& w, int row) {
  QWidget* box = w.ScrollBoxConfronto->viewport();
  const QRect cell = w.SGConfronto->visualRect(w.SGConfronto->model()->index(row, 0));
  const QPoint at(4, w.SGConfronto->viewport()->mapTo(box, cell.center()).y());
  QWidget* hit = box->childAt(at);
  auto* view = qobject_cast<QAbstractItemView*>(hit ? hit->parentWidget() : nullptr);
  return view ? view->indexAt(hit->mapFrom(box, at)).data().toString() : QString();
}

TEST_F(ViewsUiTest, TheComparisonAt1024KeepsItsNamesAndItsCloseButton) {
  W->resize(1024, 728);
  Read();
  for (int row = 1; row <= 8; ++row) {
    W->RowSelected = row;
    W->AddProdotto();
  }
  W->sbConfronto->click();
  Settle();
  QScrollArea* box = W->ScrollBoxConfronto;
  ASSERT_GT(box->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(LeftmostText(*W, 2), QStringLiteral("Descrizione"));
  // Columns 6 to 8 looked at: the names and "Chiudi" are still at the left.
  Reveal(box, W->sbClearC[8]);
  Settle();
  ASSERT_EQ(box->horizontalScrollBar()->value(), box->horizontalScrollBar()->maximum());
  EXPECT_TRUE(InView(box, W->sbClearC[6]));
  EXPECT_TRUE(InView(box, W->sbExit2));
  for (const auto& [row, name] : {std::pair{0, "Codice"}, std::pair{2, "Descrizione"}, std::pair{7, "Interno"}})
    EXPECT_EQ(LeftmostText(*W, row), QString::fromUtf8(name));
  // The pictures that pass beneath "Chiudi" do not show through.
  QWidget* corner = box->viewport()->childAt(4, W->ImageC[1]->height() / 2);
  for (QLabel* picture : W->ImageC) EXPECT_NE(corner, picture);

  // Every product removed: the empty panel closes, and the grid comes back.
  for (int k = 8; k >= 1; --k) W->sbClearC[std::size_t(k)]->click();
  Settle();
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(W->sbConfronto->isEnabled());
  EXPECT_TRUE(W->SG->isVisible());
  // "Confronto" opens it again on its first product.
  W->RowSelected = 1;
  W->AddProdotto();
  W->sbConfronto->click();
  Settle();
  EXPECT_TRUE(InView(box, W->sbExit2));
  EXPECT_TRUE(InView(box, W->sbClearC[1]));
  EXPECT_EQ(LeftmostText(*W, 0), QStringLiteral("Codice"));
}

TEST_F(ViewsUiTest, LongTitlesAreCutWithTheWholeTextInATooltip) {
  const QString title = QStringLiteral("Titolo lunghissimo ").repeated(22).left(400);
  for (int r = 1; r <= 8; ++r) Data[std::size_t(r)][2] = title + QString::number(r);  // the first title field
  W->resize(1024, 728);
  Read();
  W->sbFoto->click();
  Settle();
  QLabel* t = W->LabelArt[1];
  EXPECT_TRUE(t->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(t->toolTip(), title + u'1');
  EXPECT_LT(t->geometry().right(), W->LabelCnt[1]->geometry().left());

  for (int k = 1; k <= 6; ++k) W->sbSel[k]->click();
  Settle();
  // The strip's list ends before "Prec.".
  QLabel* list = W->LabelProdConfronto;
  EXPECT_TRUE(list->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE(list->toolTip().startsWith(title.toUpper() + QStringLiteral("1, ")));
  EXPECT_TRUE(list->toolTip().endsWith(title.toUpper() + u'6'));
  EXPECT_LT(list->geometry().right(), W->sbLeft->geometry().left());
  // The message box cuts the code.
  EXPECT_LT(Fake.Msg.Shown.back().size(), 200);
}

TEST_F(ViewsUiTest, TheTopBarFitsTheSmallestWindow) {
  const QString maker = QStringLiteral("Produttore o distributore autorizzato per l'Italia");
  Data[0][1] = maker;  // named above the code box
  W->resize(1024, 728);
  Read();
  EXPECT_TRUE(W->LabelCodice->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(W->LabelCodice->toolTip(), maker);
  W->btnSblocca->show();
  Settle();
  ASSERT_EQ(W->width(), 1024);
  std::vector<QWidget*> shown;
  for (QWidget* w : W->PanelTop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  ASSERT_GE(shown.size(), 10u);
  for (QWidget* a : shown) {
    EXPECT_GE(a->width(), a->minimumSizeHint().width()) << a->metaObject()->className();
    EXPECT_LE(a->geometry().right(), W->PanelTop->width());
    for (QWidget* b : shown)
      if (a != b) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry()));
      }
  }
  // Nothing is cut inside the search groups either.
  for (QWidget* w : {static_cast<QWidget*>(W->EditCodice), static_cast<QWidget*>(W->RB1I),
                     static_cast<QWidget*>(W->RB2C), static_cast<QWidget*>(W->LabelCodiceOriginale)})
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
  EXPECT_GE(W->sbConfronto->width(), W->sbConfronto->sizeHint().width());
}

TEST_F(ViewsUiTest, CaptionsAndQtsOwnTexts) {
  const QString main = QStringLiteral("Quorvantil 32 bit - Zelkrona - v2.0.0");
  Read();
  W->sbFoto->click();
  Settle();
  W->ImageArtClick(1);
  ASSERT_EQ(Viewers().size(), 1u);
  const std::vector<std::pair<QWidget*, QString>> captions = {
      {W.get(), main + QStringLiteral(" - Example.xlsx")},
      {W->frmRange, QStringLiteral("Impostazione del range di ricerca")},
      {W->frmChoose, QStringLiteral("Impostazione parametri di ricerca")},
      {W->frmTabletInput, main},
      {Viewers()[0], main},
      // Blank, not empty: Qt would show the program's name on a window with an empty title.
      {W->frmSplash, QStringLiteral(" ")}};
  for (const auto& [window, caption] : captions) EXPECT_EQ(window->windowTitle(), caption);

  // Qt's buttons and dialogs speak Italian unless Qt speaks the user's language.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const std::vector<std::pair<QLocale, QString>> languages = {
      {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("it")},
      {QLocale::c(), QStringLiteral("it")},
      {QLocale(QLocale::Italian, QLocale::Switzerland), QStringLiteral("it")},
      {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("de")},
      {QLocale(QLocale::Swahili, QLocale::Kenya), QStringLiteral("it")}};
  for (const auto& [locale, language] : languages) {
    const std::unique_ptr<QTranslator> t = LoadQtTranslation(locale, folder);
    ASSERT_TRUE(t) << locale.name().toStdString();
    EXPECT_EQ(t->language().left(2), language) << locale.name().toStdString();
  }
  const std::unique_ptr<QTranslator> it = LoadQtTranslation(QLocale(QLocale::English), folder);
  QCoreApplication::installTranslator(it.get());
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sì"));
  QCoreApplication::removeTranslator(it.get());
  EXPECT_EQ(LoadQtTranslation(QLocale(QLocale::German), QStringLiteral("/nessuna/cartella")), nullptr);
}

TEST_F(ViewsUiTest, UpdateRepliesFromTheMenuAndAtStartUp) {
  // No address: from the menu the service is not available, at start-up nothing.
  Check(true);
  EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Servizio di aggiornamento non disponibile.")});
  Fake.Msg.Shown.clear();
  Check(false);
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());

  ReplyServer server;
  W->UpdateUrl = server.Url();
  struct Case {
    const char* reply;
    QString menu;     // what the menu shows
    bool atStartUp;   // whether start-up shows the same
  };
  const QString ask = QStringLiteral("Q:E' disponibile la nuova versione 2.1.0.\n\r\n\rRichiamo la pagina di download?");
  const Case cases[] = {
      {"0", QStringLiteral("I:Problemi nella richiesta di aggiornamento. Contattare l'assistenza."), false},
      {"05", {}, false},
      {"1", QStringLiteral("I:Servizio di aggiornamento non disponibile."), false},
      {"2", QStringLiteral("I:Aggiornamento non disponibile."), false},
      {"3 ok", QStringLiteral("I:Il programma è già aggiornato all'ultima versione."), false},
      {"4[VER]2.1.0[ENDVER]", ask, true},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    server.Body = QString::fromUtf8(c.reply);
    for (bool fromMenu : {true, false}) {
      Fake.Msg.Shown.clear();
      Fake.Shell.Opened.clear();
      Fake.Msg.Answers = {TMsgResult::No};
      Check(fromMenu);
      const QStringList expected = c.menu.isEmpty() || (!fromMenu && !c.atStartUp) ? QStringList() : QStringList{c.menu};
      EXPECT_EQ(Fake.Msg.Shown, expected) << (fromMenu ? "menu" : "start-up");
      EXPECT_TRUE(Fake.Shell.Opened.isEmpty());
    }
  }
  EXPECT_TRUE(server.Requests.back().startsWith(QStringLiteral("GET /versione?prg=Quorvantil&ver=2.0.0&build=013 ")));
  // Yes opens the download page.
  server.Body = QStringLiteral("4[VER]2.1.0[ENDVER]");
  Fake.Msg.Answers = {TMsgResult::Yes};
  Check(false);
  EXPECT_EQ(Fake.Shell.Opened, QStringList{QString::fromUtf16(kDownloadPage)});

  // A service that never answers, or none listening: not available from the menu, silent at start-up.
  server.Silent = true;
  W->UpdateTimeoutMs = 300;
  for (const QString& url : {server.Url(), QStringLiteral("http://127.0.0.1:1/versione")}) {
    W->UpdateUrl = url;
    Fake.Msg.Shown.clear();
    Check(true);
    EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Servizio di aggiornamento non disponibile.")});
    Fake.Msg.Shown.clear();
    Check(false);
    EXPECT_TRUE(Fake.Msg.Shown.isEmpty());
  }
}

TEST_F(ViewsUiTest, OneUpdateCheckAtATime) {
  ReplyServer server;
  server.Body = QStringLiteral("3");
  W->UpdateUrl = server.Url();
  int done = 0;
  QObject::connect(W.get(), &TfrmMain::UpdateCheckDone, W.get(), [&done] { ++done; });
  // Runs `ask`, waits for the answer and a little longer, for any that would follow it.
  const auto answers = [&](const std::function<void()>& ask) {
    done = 0;
    ask();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && done == 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (clock.restart(); clock.elapsed() < 300;) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done;
  };
  const QString box = QStringLiteral("I:Il programma è già aggiornato all'ultima versione.");
  // Three times from the menu before the answer: one request, one box.
  EXPECT_EQ(answers([this] {
              for (int i = 0; i < 3; ++i) W->mnuControlloAggiornamenti->trigger();
            }),
            1);
  EXPECT_EQ(server.Requests.size(), 1);
  EXPECT_EQ(Fake.Msg.Shown, QStringList{box});
  // The menu asking while the silent check of start-up runs: that check answers, as the menu's.
  Fake.Msg.Shown.clear();
  EXPECT_EQ(answers([this] {
              W->CheckForUpdates(false);
              W->mnuControlloAggiornamenti->trigger();
            }),
            1);
  EXPECT_EQ(server.Requests.size(), 2);
  EXPECT_EQ(Fake.Msg.Shown, QStringList{box});
  // Once answered, the menu checks again.
  EXPECT_EQ(answers([this] { W->mnuControlloAggiornamenti->trigger(); }), 1);
  EXPECT_EQ(server.Requests.size(), 3);
}

TEST_F(ViewsUiTest, AboutWindowFromTheMenuAndAsSplash) {
  struct Seen {
    bool web = false, timer = false, stayed = false;
    int interval = 0;
    QString name, version, build, date;
  } seen;
  // From the menu: the web label shows and only the user closes it.
  QTimer::singleShot(0, [&seen] {
    auto* about = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    seen.web = about->LabelWeb->isVisible();
    seen.timer = about->TimerCloseSplash->isActive();
    seen.name = about->cPrg1->text() + u' ' + about->lblPlatform->text() + u' ' + about->cPrg2->text();
    seen.version = about->Version->text();
    seen.build = about->Build->text();
    seen.date = about->Date->text();
    Click(about->LabelWeb);
    about->close();
  });
  W->mnuAbout->trigger();
  EXPECT_TRUE(seen.web);
  EXPECT_FALSE(seen.timer);
  EXPECT_EQ(seen.name, QStringLiteral("Quorvantil 32 bit Zelkrona"));
  EXPECT_EQ(seen.version, QStringLiteral("v2.0.0"));
  EXPECT_EQ(seen.build, QStringLiteral("013"));
  EXPECT_EQ(seen.date, QStringLiteral("15 Luglio 2022"));
  EXPECT_EQ(Fake.Shell.Opened, QStringList{QString::fromUtf16(kMakerSite)});
  Settle();
  EXPECT_TRUE(W->findChildren<TfrmSplash*>().size() == 1);  // only the one made at start-up remains

  // As the splash: no web label, the user cannot close it, it closes itself after 3000 ms; then a silent check.
  seen = {};
  QTimer::singleShot(0, [&seen] {
    auto* about = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    seen.web = about->LabelWeb->isVisible();
    seen.timer = about->TimerCloseSplash->isActive();
    seen.interval = about->TimerCloseSplash->interval();
    about->close();
    QApplication::processEvents();
    seen.stayed = about->isVisible();
    about->TimerCloseSplashTimer();
  });
  W->ShowSplashAndCheckUpdates();
  EXPECT_FALSE(seen.web);
  EXPECT_TRUE(seen.timer);
  EXPECT_EQ(seen.interval, 3000);
  EXPECT_TRUE(seen.stayed);
  EXPECT_TRUE(Fake.Msg.Shown.isEmpty());
}

TEST_F(ViewsUiTest, HelpMenuOpensTheManualAndTheSites) {
  W->mnuManuale->trigger();
  W->VisitailsitoInternetdiQuorvantil1->trigger();
  W->mnuKemvo->trigger();
  W->mnuPennquiltex->trigger();
  EXPECT_EQ(Fake.Shell.Opened, (QStringList{Dir + QStringLiteral("/Help/Quorvantil02.pdf"), QString::fromUtf16(kProductSite),
                                            QString::fromUtf16(kMakerSite), QString::fromUtf16(kSiblingSite)}));
}

TEST_F(ViewsUiTest, ACardOpenedBeforeTheRefreshAddsTheProductItShows) {
  Read();
  TCatalogueUi& ui = W->CatalogueUi();
  // "Beta" chosen; before the refresh a double click on row 5, product 5 of Acme.
  ui.SelectItem(1, QStringLiteral("Beta"));
  ASSERT_TRUE(W->Timer1->isActive());
  W->SG->setCurrentIndex(W->SG->model()->index(4, 0));
  W->SGDblClick();
  Settle();
  ASSERT_TRUE(W->SheetPanel->isVisible());
  EXPECT_EQ(W->SGSheetPanel->item(0, 1)->text(), QStringLiteral("C05"));
  W->Timer1Timer();  // the grid now holds products 2, 4, ...: row 5 is product 10
  Settle();
  ASSERT_EQ(W->GridTexts().Cell(0, 5), QStringLiteral("C10"));
  EXPECT_TRUE(W->SheetPanel->isVisible());
  W->sbAdd->click();
  EXPECT_EQ(Fake.Msg.Shown, QStringList{QStringLiteral("I:Il codice PRODOTTO 5 è stato inserito nel modulo di confronto.")});
  EXPECT_EQ(W->SGConfronto->item(0, 1)->text(), QStringLiteral("C05"));
  EXPECT_EQ(W->SGConfronto->item(2, 1)->text(), QStringLiteral("Prodotto 5"));
  EXPECT_EQ(W->Images[7], Dir + QStringLiteral("/foto/p5.jpg"));  // its own picture
  // A second press finds it there; a card opened now shows and adds what the grid shows.
  W->sbAdd->click();
  EXPECT_EQ(Fake.Msg.Shown.back(), QStringLiteral("E:Il codice PRODOTTO 5 è già stato inserito nel modulo di confronto."));
  W->SG->setCurrentIndex(W->SG->model()->index(4, 0));
  W->SGDblClick();
  W->sbAdd->click();
  EXPECT_EQ(W->SGConfronto->item(0, 2)->text(), QStringLiteral("C10"));
}

TEST_F(ViewsUiTest, InputGivenDuringAReadIsNotReplayed) {
  Read();
  W->activateWindow();  // where shortcuts work
  Settle();
  std::atomic<int> opened{0};
  TCatalogueUi& ui = W->CatalogueUi();
  ui.Opener = [&opened, open = ui.Opener](const QString& file) {
    ++opened;
    return open(file);
  };
  // A click on "Lettura" and Ctrl+W that wait for the window, as input given while it read does.
  const auto click = [this] {
    const QPoint centre = W->sbLoad->rect().center();
    const QPoint global = W->sbLoad->mapToGlobal(centre);
    QCoreApplication::postEvent(W->sbLoad, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(W->sbLoad, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                           Qt::NoButton, Qt::NoModifier));
  };
  const auto ctrlW = [this] {
    QCoreApplication::postEvent(W->SG, new QKeyEvent(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier));
  };
  // Given in the refresh that ends the reading, after the window's last turn of the event loop.
  bool given = false;
  QObject::connect(W->SG->model(), &QAbstractItemModel::modelReset, W.get(), [&] {
    if (!W->SG->isHidden() || given) return;
    given = true;
    for (int i = 0; i < 3; ++i) click();
    ctrlW();
  });
  const bool panel = W->PanelDirectory->isVisible();
  W->sbLoad->click();
  Settle();
  EXPECT_TRUE(given);
  EXPECT_EQ(opened, 2);  // data and rules, once
  EXPECT_EQ(W->PanelDirectory->isVisible(), panel);
  // Input given once the window is free again is done.
  ctrlW();
  Settle();
  EXPECT_NE(W->PanelDirectory->isVisible(), panel);
  click();
  Settle();
  EXPECT_EQ(opened, 4);
}

TEST_F(ViewsUiTest, TheFirstSizeFitsTheScreen) {
  const QRect screens[] = {{0, 0, 1024, 728}, {0, 0, 1280, 800}, {0, 0, 1920, 1080}, {1920, 24, 1366, 744},
                           {0, 0, 800, 600}};
  for (const QRect& screen : screens) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    W->FitFirstSize(screen);
    Settle();
    // Inside the screen with its frame, centred, 1280 x 900 where there is room for it.
    const QRect outer = W->frameGeometry();
    const QSize frame = outer.size() - W->size();
    EXPECT_TRUE(screen.contains(outer));
    EXPECT_EQ(W->size(), QSize(1280, 900).boundedTo(screen.size() - frame));
    EXPECT_LE(std::abs((outer.left() - screen.left()) - (screen.right() - outer.right())), 1);
    EXPECT_LE(std::abs((outer.top() - screen.top()) - (screen.bottom() - outer.bottom())), 1);
    // The menu and "Lettura" are on the screen.
    EXPECT_TRUE(screen.contains(QRect(W->sbLoad->mapToGlobal(QPoint(0, 0)), W->sbLoad->size())));
    EXPECT_TRUE(screen.contains(QRect(W->menuBar()->mapToGlobal(QPoint(0, 0)), W->menuBar()->size())));
  }
}

// Whether `a` lies over any of `others` (itself excepted).
bool Overlaps(QWidget* a, const std::vector<QWidget*>& others) {
  for (QWidget* b : others)
    if (b != a && b->isVisible() && a->geometry().intersects(b->geometry())) return true;
  return false;
}

TEST_F(ViewsUiTest, LongCaptionsKeepTheirStartAndStayInTheirRoom) {
  const QString prezzo = QStringLiteral("Temperatura massima di esercizio in gradi centigradi (10)");
  const QString descrizione = QStringLiteral("Descrizione commerciale estesa del prodotto per il catalogo");
  Data[0][4] = prezzo;  // a range field
  Data[0][2] = descrizione;
  RulesData[3][0] = descrizione;
  RulesData[5][0] = prezzo;
  W->resize(1024, 728);
  for (const bool tablet : {true, false})
    for (const int mode : {1, 2}) {
      SCOPED_TRACE(QStringLiteral("tablet %1 mode %2").arg(tablet).arg(mode).toStdString());
      W->Main.TabletAspect = tablet;
      W->Main.DisplayMode = mode;
      W->Main.UseLayoutOfDisplayMode();
      Read();
      Settle();
      TCatalogueUi& ui = W->CatalogueUi();
      ASSERT_TRUE(ui.ArR[4]->isVisible());
      std::vector<QWidget*> controls;
      for (std::size_t i = 0; i < ui.ArL.size(); ++i)
        for (QWidget* w : {static_cast<QWidget*>(ui.ArL[i]), static_cast<QWidget*>(ui.ArC[i]),
                           static_cast<QWidget*>(ui.ArR[i]), static_cast<QWidget*>(ui.ArX[i]),
                           static_cast<QWidget*>(ui.ArB[i])})
          if (w) controls.push_back(w);
      for (const auto& [field, caption] : {std::pair{4, prezzo}, std::pair{2, descrizione}}) {
        QLabel* l = ui.ArL[std::size_t(field)];
        EXPECT_TRUE(l->text().startsWith(caption.left(8))) << l->text().toStdString();
        EXPECT_TRUE(l->text().endsWith(QChar(0x2026))) << l->text().toStdString();
        EXPECT_EQ(l->toolTip(), caption);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
      }
      for (QLabel* l : ui.ArL)
        if (l && l->isVisible()) {
          EXPECT_FALSE(Overlaps(l, controls)) << l->text().toStdString();
        }
      EXPECT_EQ(ui.ArL[0]->text(), QStringLiteral("Codice"));  // a caption that fits stays whole
      EXPECT_TRUE(ui.ArL[0]->toolTip().isEmpty());
    }
}

TEST_F(ViewsUiTest, TheStackedCardCutsLongNamesAndValues) {
  const QString name = QStringLiteral("Descrizione commerciale estesa del prodotto per il catalogo");
  const QString value = QStringLiteral("Lampada da tavolo con braccio snodato e paralume in vetro soffiato");
  Data[0][2] = name;
  RulesData[3][0] = name;
  Data[2][2] = value;
  Data[2][1] = value;  // a long value under a short name
  W->resize(1024, 728);
  Read();
  W->Main.DataSheetMode = 2;
  W->SG->setCurrentIndex(W->SG->model()->index(1, 0));
  W->SGDblClick();
  Settle();
  TCatalogueUi& ui = W->CatalogueUi();
  ASSERT_TRUE(ui.ArLSPV[2]->isVisible());
  std::vector<QWidget*> labels;
  for (std::size_t i = 0; i < ui.ArLSP.size(); ++i)
    if (ui.ArLSP[i]) labels.insert(labels.end(), {ui.ArLSP[i], ui.ArLSPV[i]});
  const std::vector<std::pair<QLabel*, QString>> cut = {
      {ui.ArLSP[2], name}, {ui.ArLSPV[2], value.toUpper()}, {ui.ArLSPV[1], value.toUpper()}};
  for (const auto& [l, whole] : cut) {
    EXPECT_TRUE(l->text().endsWith(QChar(0x2026))) << l->text().toStdString();
    EXPECT_TRUE(l->text().startsWith(whole.left(8)));
    EXPECT_EQ(l->toolTip(), whole);
    EXPECT_LE(l->width(), W->Main.ItemWidth);
  }
  for (QWidget* l : labels)
    if (l->isVisible()) {
      EXPECT_FALSE(Overlaps(l, labels)) << static_cast<QLabel*>(l)->text().toStdString();
    }
  EXPECT_EQ(ui.ArLSP[0]->text(), QStringLiteral("Codice"));
  EXPECT_EQ(ui.ArLSPV[0]->text(), QStringLiteral("C02"));
}

TEST_F(ViewsUiTest, TheWheelOverAValueListScrollsThePanel) {
  Data = Wide(101, 3);
  W->resize(1024, 728);
  Read();
  Settle();
  TCatalogueUi& ui = W->CatalogueUi();
  QScrollBar* bar = W->ScreenPanelScroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QComboBox* list = ui.ArC[3];
  list->setFocus();
  for (const int step : {-120, -120, 120}) {
    const int before = bar->value();
    QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, step), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    if (step < 0) {
      EXPECT_GT(bar->value(), before);
    } else {
      EXPECT_LT(bar->value(), before);
    }
    EXPECT_TRUE(list->currentText().isEmpty());
    EXPECT_EQ(ui.Panel.Field(3)->State, TListState::Free);
  }
}

TEST_F(ViewsUiTest, TabletListsAreSimpleBoxes) {
  Read();
  TCatalogueUi& ui = W->CatalogueUi();
  ASSERT_TRUE(W->Main.TabletAspect);
  QComboBox* list = ui.ArC[0];
  ASSERT_TRUE(ui.ArB[0]->isVisible());
  list->showPopup();
  QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
  QApplication::sendEvent(list, &altDown);
  const QPoint arrow(list->width() - 4, list->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, arrow, list->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(list, &press);
  Settle();
  EXPECT_FALSE(list->view()->isVisible());
  // Its text box takes the whole width: no drop-down area is left at the right.
  EXPECT_GE(list->lineEdit()->geometry().right(), list->width() - 4);
  // The desktop interface keeps its drop-down lists.
  W->Main.TabletAspect = false;
  Read();
  QComboBox* desktop = W->CatalogueUi().ArC[0];
  desktop->showPopup();
  Settle();
  EXPECT_TRUE(desktop->view()->isVisible());
  desktop->hidePopup();
}

TEST_F(ViewsUiTest, TheUnlockDialogKeepsItsLineBreak) {
  Read();
  QString text;
  int room = 0, longest = 0;
  QTimer::singleShot(0, [&, this] {
    QLabel* label = W->frmChoose->Label1;
    text = label->text();
    room = label->contentsRect().width();
    for (const QString& line : text.split(u'\n')) longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
    W->frmChoose->reject();
  });
  W->CatalogueUi().btnSbloccaClick();
  EXPECT_EQ(text.split(u'\n'),
            (QStringList{QStringLiteral("Togliere la selezione dai parametri che si desiderano liberare per la prossima"),
                         QStringLiteral("ricerca.")}));
  // The dialog is wide enough for its first line: no word of it goes down alone.
  EXPECT_GE(room, longest);
}

TEST_F(ViewsUiTest, RemoveButtonsOnlyUnderProducts) {
  Read();
  const auto shown = [this] {
    std::vector<int> out;
    for (int k = 1; k <= 8; ++k)
      if (W->sbClearC[std::size_t(k)]->isVisible()) out.push_back(k);
    return out;
  };
  W->sbConfronto->setEnabled(true);
  W->sbConfronto->click();
  Settle();
  EXPECT_EQ(shown(), std::vector<int>{});
  for (int row : {1, 2, 3}) {
    W->RowSelected = row;
    W->AddProdotto();
  }
  Settle();
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3}));
  W->sbClearC[2]->click();
  Settle();
  EXPECT_EQ(shown(), (std::vector<int>{1, 3}));
  Read();  // the products stay
  W->sbConfronto->click();
  Settle();
  EXPECT_EQ(shown(), (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace qv::test
