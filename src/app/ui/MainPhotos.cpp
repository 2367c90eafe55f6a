// Photo pages of six products and the picture viewer.
#include <QAbstractItemModel>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "app/core/StrFun.h"
#include "app/core/views/Picture.h"
#include "app/core/views/PhotoPages.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Elide.h"
#include "app/ui/Main.h"
#include "app/ui/Pictures.h"
#include "app/ui/VisualizzatoreFoto.h"

namespace qv {

TGridTexts TfrmMain::GridTexts() {
  const TCatalogueView& v = CatalogueUi().View;
  TGridTexts g;
  g.ColCount = [&v] { return v.ColCount(); };
  g.RowCount = [&v] { return v.RowCount(); };
  g.Cells = [&v](int c, int r) { return v.Cells(c, r); };
  g.ProductKey = [&v](int r) { return int(v.ProductOfRow(r)); };
  return g;
}

TGridTexts TfrmMain::ProductTexts(int product) {
  const TCatalogueView& v = CatalogueUi().View;
  TGridTexts g;
  g.ColCount = [&v] { return v.ColCount(); };
  g.RowCount = [&v, product] { return v.Catalogue() && product >= 0 && product < v.Catalogue()->ProductCount() ? 2 : 1; };
  g.Cells = [&v, product](int c, int r) { return r == 0 ? v.Cells(c, 0) : v.Catalogue()->Cells(c, product + 1); };
  g.ProductKey = [product](int) { return product; };
  return g;
}

TViewFields TfrmMain::ViewFields() const { return {Main.MediaIndex, Main.TheCode1, Main.TheCode2}; }

void TfrmMain::ReportUnreadablePicture(const QString& file) {
  if (FReportedPictures.contains(file)) return;
  FReportedPictures.insert(file);
  Messaggio(QStringLiteral("Immagine non leggibile: ") + file);
}

bool TfrmMain::PictureFolderExists() {
  if (QFileInfo(ResolvePath(Main.MediaDir, WorkDir)).isDir()) return true;
  const QString key = QStringLiteral("folder:") + Main.MediaDir;
  if (!FReportedPictures.contains(key)) {
    FReportedPictures.insert(key);
    Messaggio(QStringLiteral("La cartella delle immagini [") + Main.MediaDir +
              QStringLiteral("] non esiste: i prodotti sono mostrati senza immagine."));
  }
  return false;
}

QString TfrmMain::ShowProductPicture(QLabel* label, const QString& pictureValue) {
  // Without the folder, one line in the log says so instead of one per picture.
  if (!PictureFolderExists()) {
    SetPicture(label, PlaceholderPicture());
    return {};
  }
  const TPictureChoice choice = ChoosePicture(Main.MediaDir, pictureValue, WorkDir);
  const auto report = [this](const QString& file) { ReportUnreadablePicture(file); };
  if (choice.Real) {
    const QImage own = ReadPicture(choice.File);
    if (!own.isNull()) {
      SetPicture(label, own);
      return choice.File;
    }
    report(choice.File);
  }
  const QString noImg = choice.Real ? ChoosePicture(Main.MediaDir, QString(), WorkDir).File : choice.File;
  QImage stand = ReadPicture(noImg);
  if (stand.isNull()) {
    report(noImg);
    stand = PlaceholderPicture();
  }
  SetPicture(label, stand);
  return {};
}

// ---- Photo pages ----

void TfrmMain::sbFotoClick() {
  imgShowed = 1;
  FotoOn();
  ScrollBoxConfronto->hide();
  SheetPanel->hide();
}

void TfrmMain::FotoOn() {
  FPhotosOn = true;
  FollowPhotoProducts();
  ShowImages(imgShowed);
  PanelShowArticoli->setAutoFillBackground(true);
  QPalette white = PanelShowArticoli->palette();
  white.setColor(QPalette::Window, Qt::white);
  PanelShowArticoli->setPalette(white);
  // The pages show before the grid folds away, so that its focus comes back to it with the grid.
  PanelShowArticoli->show();
  PanelShowArticoli->raise();
  if (GridPanelHeight() > 1) PanelSGHeight = GridPanelHeight();
  SetGridPanelHeight(1);
  // The paging buttons live on MainPanel, which shows only what is in use.
  MainPanel->show();
  sbLeft->show();
  sbRight->show();
}

void TfrmMain::FotoOff() {
  FPhotosOn = false;
  SetGridPanelHeight(PanelSGHeight);
  FormResize();
  PanelShowArticoli->hide();
  sbLeft->hide();
  sbRight->hide();
  ShowProdottiInConfronto();
}

void TfrmMain::sbExit3Click() { FotoOff(); }

void TfrmMain::FollowPhotoProducts() {
  if (FPhotoRedraw) return;
  // Several changes in a row (all products back, then the filters) draw the pages once.
  FPhotoRedraw = new QTimer(this);
  FPhotoRedraw->setSingleShot(true);
  FPhotoRedraw->setInterval(0);
  connect(FPhotoRedraw, &QTimer::timeout, this, [this] { RedrawPhotos(); });
  CatalogueUi();  // which gives the grid its model
  connect(SG->model(), &QAbstractItemModel::modelReset, this, [this] {
    if (FPhotosOn) FPhotoRedraw->start();
  });
}

void TfrmMain::RedrawPhotos() {
  if (!FPhotosOn) return;
  // A refresh under way hides the grid; the change at its end draws the pages.
  if (SG->isHidden()) return;
  // A page being drawn pumps events: this drawing waits until that one is done.
  if (FDrawingPhotos) {
    FPhotoRedraw->start();
    return;
  }
  imgShowed = 1;
  ShowImages(imgShowed);
  // A card opened from the pages and closed by the change gives way to them again.
  if (SheetPanelTag == 2 && SheetPanel->isHidden()) sbExitClick();
}

void TfrmMain::ShowImages(int first) {
  FDrawingPhotos = true;
  const auto drawn = qScopeGuard([this] { FDrawingPhotos = false; });
  sbReload->setEnabled(true);
  sbFoto->setEnabled(true);
  const TPhotoPage page = PhotoPage(GridTexts(), first, ViewFields());
  for (int k = 1; k <= kPhotoSlots; ++k) PutImage(k, page.Slots[std::size_t(k - 1)]);
  sbLeft->setEnabled(page.LeftEnabled);
  sbRight->setEnabled(page.RightEnabled);
}

void TfrmMain::PutImage(int slot, const TPhotoSlot& s) {
  const std::size_t k = std::size_t(slot);
  Images[k].clear();
  FPhotoProducts[k] = s.HasProduct() ? s.Product : -1;
  if (!s.HasProduct()) {
    ImageArt[k]->hide();
    ClearPicture(ImageArt[k]);
    SetElidedText(LabelArt[k], QStringLiteral("-"), LabelArt[k]->width());
    LabelCnt[k]->setText(QStringLiteral("-"));
    sbSel[k]->setEnabled(false);
    sbScheda[k]->setEnabled(false);
    Codes[k] = {};
    PanelShowArticoliResize();
    return;
  }
  ImageArt[k]->show();
  ProcessMessages();
  Images[k] = ShowProductPicture(ImageArt[k], s.Picture);
  Codes[k] = Images[k].isEmpty() ? std::array<QString, 3>{} : s.Codes;
  SetElidedText(LabelArt[k], s.Title, LabelArt[k]->width());
  sbSel[k]->setEnabled(true);
  sbScheda[k]->setEnabled(true);
  LabelCnt[k]->setText(s.Counter);
  PanelShowArticoliResize();
}

// A paging button stays enabled while its page is drawn, so that it keeps the focus: a second
// turn asked for meanwhile is not taken.
void TfrmMain::sbLeftClick() {
  if (FDrawingPhotos) return;
  imgShowed = PreviousPage(imgShowed);
  ShowImages(imgShowed);
}

void TfrmMain::sbRightClick() {
  if (FDrawingPhotos) return;
  imgShowed = NextPage(imgShowed, GridTexts().RowCount());
  ShowImages(imgShowed);
}

int TfrmMain::PhotoSlotRow(int slot) {
  const int product = FPhotoProducts[std::size_t(slot)];
  if (product < 0) return 0;
  const int row = imgShowed + slot - 1;
  const TGridTexts g = GridTexts();
  if (g.IsProductRow(row) && g.Key(row) == product) return row;
  // The grid changed under the page: the page is drawn again, and the click, meant for a
  // product that is no longer at its place, is not taken.
  imgShowed = 1;
  ShowImages(imgShowed);
  return 0;
}

void TfrmMain::sbSelClick(int slot) {
  const int row = PhotoSlotRow(slot);
  if (!row) return;
  RowSelected = row;
  AddProdotto();
}

void TfrmMain::sbSchedaClick(int slot) {
  const int row = PhotoSlotRow(slot);
  if (!row) return;
  RowSelected = row;
  // The strip with "Prec." and "Succ." goes first, so the card is built at its final size.
  sbLeft->hide();
  sbRight->hide();
  ShowProdottiInConfronto();
  ShowSheetPanel(RowSelected);
  SheetPanelTag = 2;
  // The pages go once the card has taken the focus from them: it goes back to "Scheda" later.
  PanelShowArticoli->hide();
}

void TfrmMain::ImageArtClick(int slot) {
  const std::size_t k = std::size_t(slot);
  if (Images[k].isEmpty()) return;
  const TGridTexts g = GridTexts();
  ShowPanelArticolo(Images[k], g.Name(Main.TheCode1), Codes[k][0], g.Name(Main.TheCode2), Codes[k][1], Codes[k][2]);
}

void TfrmMain::ShowPanelArticolo(const QString& file, const QString& name1, const QString& value1,
                                 const QString& name2, const QString& value2, const QString& third) {
  // Independent of the main window, but never outliving it.
  auto* viewer = new TfrmVisualizzatoreFoto;
  connect(this, &QObject::destroyed, viewer, [viewer] { delete viewer; });
  ProcessMessages();
  viewer->Show(ReadPicture(file, 4096), name1, value1, name2, value2, third);
}

void TfrmMain::PanelShowArticoliResize() {
  QWidget* p = PanelShowArticoli;
  const int w = p->width(), h2 = p->height() / 2;
  const int a = w / 3 - 1;
  const int h = h2 - 40;
  const int lefts[3] = {0, a + 2, 2 * a + 2};
  for (int k = 1; k <= kPhotoSlots; ++k) {
    const std::size_t i = std::size_t(k);
    const int left = lefts[(k - 1) % 3];
    const int top = k <= 3 ? 0 : h2;
    ImageArt[i]->setGeometry(left, top, std::max(a - 2, 0), std::max(h, 0));
    FitPicture(ImageArt[i]);
    const int buttonTop = top + h + 2;
    sbSel[i]->adjustSize();
    sbScheda[i]->adjustSize();
    sbSel[i]->move(left + 5, buttonTop);
    sbScheda[i]->move(sbSel[i]->x() + sbSel[i]->width() + 5, buttonTop);
    LabelCnt[i]->adjustSize();
    LabelCnt[i]->move(left + ImageArt[i]->width() - LabelCnt[i]->width() - 2, top);
    // A long title ends before the counter.
    const int titleLeft = sbSel[i]->x() + 2;
    ElideTo(LabelArt[i], LabelCnt[i]->x() - 6 - titleLeft);
    LabelArt[i]->adjustSize();
    LabelArt[i]->move(titleLeft, top);
    LabelArt[i]->raise();
    LabelCnt[i]->raise();
  }
  if (!FPhotoSeparators[0]) {
    for (auto& line : FPhotoSeparators) {
      line = new QFrame(p);
      line->setFrameShadow(QFrame::Sunken);
    }
    FPhotoSeparators[0]->setFrameShape(QFrame::VLine);
    FPhotoSeparators[1]->setFrameShape(QFrame::VLine);
    FPhotoSeparators[2]->setFrameShape(QFrame::HLine);
  }
  FPhotoSeparators[0]->setGeometry(lefts[1] - 1 - 1, 5, 3, std::max(p->height() - 10, 0));
  FPhotoSeparators[1]->setGeometry(lefts[2] - 1 - 1, 5, 3, std::max(p->height() - 10, 0));
  FPhotoSeparators[2]->setGeometry(5, h2 - 1 - 1, std::max(w - 10, 0), 3);
  sbExit3->adjustSize();
  sbExit3->move(w - sbExit3->width() - 10, h2 + h + 2);
  sbExit3->raise();
}

}  // namespace qv
