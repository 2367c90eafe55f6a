// The comparison panel: up to eight products side by side.
#include <QBrush>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "app/core/views/Picture.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Elide.h"
#include "app/ui/Main.h"
#include "app/ui/Pictures.h"

namespace qv {

namespace {
constexpr int kConfrontoRowHeight = 18;
constexpr int kConfrontoPicturesHeight = 190;

void FillGrid(QTableWidget* grid, int rows, const std::function<const TComparison::TRow&(int)>& rowAt,
              const std::function<bool(int)>& bold, bool shown) {
  grid->setRowCount(rows);
  grid->setColumnCount(TComparison::Columns);
  const QBrush fixed = grid->palette().brush(QPalette::Button);
  const QBrush white(Qt::white);
  QFont regular = grid->font();
  QFont heavy = regular;
  heavy.setBold(true);
  for (int r = 0; r < rows; ++r) {
    const TComparison::TRow& row = rowAt(r);
    const bool fixedRow = r < TComparison::FixedRows;
    const bool boldRow = bold(r);
    for (int c = 0; c < TComparison::Columns; ++c) {
      QTableWidgetItem* item = grid->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(r, c, item);
      }
      item->setText(row[std::size_t(c)]);
      item->setFlags(Qt::ItemIsEnabled);
      if (!shown) continue;
      item->setTextAlignment(Qt::AlignCenter);
      item->setToolTip(row[std::size_t(c)]);
      const bool fixedCell = fixedRow || c == 0;
      item->setFont(fixedCell || boldRow ? heavy : regular);
      item->setBackground(fixedCell ? fixed : white);
    }
  }
}
}  // namespace

void TfrmMain::RenderConfronto() {
  const TComparison& c = Confronto;
  FillGrid(
      SGConfronto, c.RowCount(), [&c](int r) -> const TComparison::TRow& { return c.Row(r); },
      [&c](int r) { return c.RowBold(r); }, true);
  FillGrid(
      SGConfrontoDB, c.MasterRowCount(), [&c](int r) -> const TComparison::TRow& { return c.MasterRow(r); },
      [](int) { return false; }, false);
  SGConfronto->horizontalHeader()->hide();
  SGConfronto->verticalHeader()->hide();
  SGConfronto->verticalHeader()->setMinimumSectionSize(1);
  SGConfronto->verticalHeader()->setDefaultSectionSize(kConfrontoRowHeight);
  SGConfronto->horizontalHeader()->setDefaultSectionSize(PanelConfronto->width() / TComparison::Columns);
  SGConfronto->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // "Elimina dal confronto" only under a column that holds a product.
  for (int k = 1; k <= kComparisonProducts; ++k) sbClearC[std::size_t(k)]->setVisible(Confronto.Holds(k));
  ScrollBoxConfrontoResize();
  PlaceConfrontoNames();
}

void TfrmMain::BuildConfrontoNames() {
  // The corner hides the pictures that pass beneath "Chiudi".
  PanelExit2 = new QFrame(PanelImages);
  PanelExit2->setObjectName(QStringLiteral("PanelExit2"));
  PanelExit2->setAutoFillBackground(true);
  sbExit2->setParent(PanelExit2);
  // A second view of the grid's model that shows its first column only.
  QTableView* names = SGConfrontoNames = new QTableView(SGConfronto);
  names->setObjectName(QStringLiteral("SGConfrontoNames"));
  names->setModel(SGConfronto->model());
  names->setFrameShape(QFrame::NoFrame);
  names->horizontalHeader()->hide();
  names->verticalHeader()->hide();
  names->verticalHeader()->setMinimumSectionSize(1);
  names->verticalHeader()->setDefaultSectionSize(kConfrontoRowHeight);
  names->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names->setFocusPolicy(Qt::NoFocus);
  names->setSelectionMode(QAbstractItemView::NoSelection);
  names->setEditTriggers(QAbstractItemView::NoEditTriggers);
  names->hide();
  connect(ScrollBoxConfronto->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceConfrontoNames(); });
}

void TfrmMain::PlaceConfrontoNames() {
  // At the scroll box's left edge, wherever the panel has been scrolled to.
  const int offset = ScrollBoxConfronto->horizontalScrollBar()->value();
  PanelExit2->setGeometry(offset, 0, PanelConfronto->width() / TComparison::Columns, PanelImages->height());
  PanelExit2->raise();
  sbExit2->adjustSize();
  sbExit2->move(10, 10);
  QTableView* names = SGConfrontoNames;
  for (int c = 1; c < TComparison::Columns; ++c) names->setColumnHidden(c, true);
  // It covers the grid's frame too, past which the product cells would show.
  const int frame = SGConfronto->frameWidth();
  const int width = frame + SGConfronto->columnWidth(0);
  names->setColumnWidth(0, width);
  names->setGeometry(offset, frame, width, SGConfronto->verticalHeader()->length());
  // Unscrolled, the grid's own first column is in its place.
  names->setVisible(offset > 0);
  names->raise();
}

void TfrmMain::ShowCurrentConfrontoCell() {
  // The grid itself never scrolls; its box does.
  const QModelIndex current = SGConfronto->currentIndex();
  if (!current.isValid()) return;
  const QRect cell = SGConfronto->visualRect(current);
  const QPoint centre = SGConfronto->viewport()->mapTo(PanelConfronto, cell.center());
  ScrollBoxConfronto->ensureVisible(centre.x(), centre.y(), cell.width() * 3 / 2, cell.height());
}

void TfrmMain::ShowProdottiInConfronto() {
  const bool any = Confronto.HasProducts();
  SetElidedText(LabelProdConfronto, Confronto.ProductList(), LabelProdConfronto->width());
  LabelProdottiInConfronto->setVisible(any);
  LabelProdConfronto->setVisible(any);
  // MainPanel also carries the photo pages' "Prec." and "Succ.".
  MainPanel->setVisible(any || PanelShowArticoli->isVisible());
  MainPanelResize();
}

void TfrmMain::ConfrontoFields() {
  std::vector<QString> names;
  const TGridTexts g = GridTexts();
  for (int c = 0; c < g.ColCount(); ++c) names.push_back(g.Name(c));
  Confronto.SetFields(names);
  RenderConfronto();
  sbConfronto->setEnabled(Confronto.HasProducts());
  ShowProdottiInConfronto();
}

void TfrmMain::AddProdotto() { AddProdotto(GridTexts(), RowSelected); }

void TfrmMain::AddProdotto(const TGridTexts& g, int row) {
  if (!CatalogueUi().Catalogue) return;
  const TComparison::TAddResult r = Confronto.Add(g, row, Main.TheCode1);
  if (r.Kind == TComparison::TAddKind::Nothing) return;
  if (r.Kind != TComparison::TAddKind::Added) {
    Platform.Msg.Error(r.Message);
    return;
  }
  const std::size_t slot = std::size_t(6 + r.Column);
  QLabel* image = ImageC[std::size_t(r.Column)];
  Images[slot] = ShowProductPicture(image, PictureValue(g, row, ViewFields()));
  Codes[slot] = Images[slot].isEmpty() ? std::array<QString, 3>{} : SlotCodes(g, row, ViewFields());
  image->show();
  RenderConfronto();
  sbConfronto->setEnabled(true);
  ShowProdottiInConfronto();
  Platform.Msg.Information(r.Message);
}

void TfrmMain::Clear(int column) {
  if (column < 1 || column > kComparisonProducts) return;
  Confronto.Clear(column);
  ImageC[std::size_t(column)]->hide();
  ClearPicture(ImageC[std::size_t(column)]);
  Images[std::size_t(6 + column)].clear();
  Codes[std::size_t(6 + column)] = {};
  ShowProdottiInConfronto();
  RenderConfronto();
  if (Confronto.HasProducts()) return;
  sbConfronto->setEnabled(false);
  // An empty comparison has nothing to show, and "Confronto" could not bring it back.
  if (!ScrollBoxConfronto->isHidden()) sbExit2Click();
}

void TfrmMain::sbClearClick(int column) { Clear(column); }

void TfrmMain::sbConfrontoClick() {
  FotoOff();
  // The panel keeps its width and always takes the scroll box's height; the pictures get room.
  if (!ScrollBoxConfronto->widgetResizable()) {
    PanelConfronto->setFixedWidth(PanelConfronto->width());
    ScrollBoxConfronto->setWidgetResizable(true);
    PanelImages->setMinimumHeight(kConfrontoPicturesHeight);
  }
  // Shown before the card and the grid go, so that the focus they had comes back with them.
  ScrollBoxConfronto->show();
  ScrollBoxConfronto->raise();
  SheetPanel->hide();
  if (GridPanelHeight() > 1) PanelSGHeight = GridPanelHeight();
  SetGridPanelHeight(1);
  // Opened on its first products, wherever it was left.
  ScrollBoxConfronto->horizontalScrollBar()->setValue(0);
}

void TfrmMain::sbExit2Click() {
  // The grid comes back before the comparison goes, so that the focus can go back to it.
  SetGridPanelHeight(PanelSGHeight);
  ScrollBoxConfronto->hide();
  FormResize();
}

void TfrmMain::ImageCClick(int column) {
  const std::size_t k = std::size_t(6 + column);
  if (Images[k].isEmpty()) return;
  const TGridTexts g = GridTexts();
  ShowPanelArticolo(Images[k], g.Name(Main.TheCode1), Codes[k][0], g.Name(Main.TheCode2), Codes[k][1], Codes[k][2]);
}

void TfrmMain::PanelImagesResize() {
  const int w = PanelConfronto->width() / TComparison::Columns;
  sbClearC[1]->adjustSize();
  const int bh = sbClearC[1]->height();
  const int h = PanelImages->height() - bh;
  for (int k = 1; k <= kComparisonProducts; ++k) {
    const std::size_t i = std::size_t(k);
    ImageC[i]->setGeometry(k * w, 0, w, std::max(h, 0));
    FitPicture(ImageC[i]);
    sbClearC[i]->setGeometry(k * w, h, w, bh);
  }
  PlaceConfrontoNames();
}

}  // namespace qv
