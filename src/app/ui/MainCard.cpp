// The product card: a grid of names and values, or stacked labels.
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

#include "app/core/catalogue/CatalogueText.h"
#include "app/core/views/Picture.h"
#include "app/core/views/ProductCard.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Elide.h"
#include "app/ui/Main.h"
#include "app/ui/Pictures.h"

namespace qv {

namespace {
constexpr int kImageSheetWidth = 360;
constexpr int kImageSheetHeight = 300;
constexpr int kNotaHeight = 30;
// A card too narrow even for this much of its note scrolls sideways to it.
constexpr int kNoteMinWidth = 60;
}  // namespace

void TfrmMain::MakeSheetPanel(int row) {
  const TGridTexts g = GridTexts();
  if (!g.IsProductRow(row)) return;
  SheetProduct = g.Key(row);
  if (Main.DataSheetMode == 2) MakeSheetPanel_Panel(row);
  else if (Main.DataSheetMode == 1) MakeSheetPanel_Grid(row);
}

void TfrmMain::PlaceSheetButtons() {
  const int top = Main.DisplayMode == 1 ? 15 : 5;
  sbExit->adjustSize();
  sbAdd->adjustSize();
  sbExit->move(SheetPanel->width() - sbExit->width() - 10, top);
  sbAdd->move(sbExit->x() - sbAdd->width() - 10, top);
  // The picture is no higher than the card has room for.
  const int pictureTop = sbExit->y() + sbExit->height() + 10;
  const int pictureHeight = std::clamp(SheetPanel->height() - pictureTop - 5, 0, kImageSheetHeight);
  PanelImageSheet->setGeometry(SheetPanel->width() - kImageSheetWidth - 5, pictureTop, kImageSheetWidth, pictureHeight);
  ImageSheet->setGeometry(0, 0, kImageSheetWidth, pictureHeight);
  FitPicture(ImageSheet);
  PlaceNote();
  if (!SGSheetPanel->isHidden())
    SGSheetPanel->resize(std::max(PanelImageSheet->x() - 20, 0), std::max(CardGridHeight(), 0));
  // The stacked labels keep left of the picture and the buttons, and scroll when they reach further.
  SheetPanelScroll->setGeometry(0, 0, std::max(PanelImageSheet->x() - 10, 0), SheetPanel->height());
}

void TfrmMain::PlaceNote() {
  // The note line is docked at the bottom; the grid ends above it and scrolls when it has more.
  // A picture that reaches down to it ends it at its left: its text is cut there, whole in the
  // tooltip.
  const int top = SheetPanel->height() - kNotaHeight;
  const bool picture = !PanelImageSheet->isHidden() && PanelImageSheet->geometry().bottom() >= top;
  PanelNota->setGeometry(0, top, picture ? std::max(PanelImageSheet->x() - 10, 0) : SheetPanel->width(), kNotaHeight);
}

int TfrmMain::CardGridHeight() const {
  return SheetPanel->height() - 10 - (PanelNota->isHidden() ? 0 : kNotaHeight);
}

void TfrmMain::SheetPanelResize() { PlaceSheetButtons(); }

// Picture of the card; without its own picture the card shows none.
static void CardPicture(TfrmMain& f, const TGridTexts& g, int row) {
  const TViewFields fields = f.ViewFields();
  const TPictureChoice choice = ChoosePicture(f.Main.MediaDir, PictureValue(g, row, fields), f.WorkDir);
  if (!f.PictureFolderExists() || !choice.Real) {
    f.PanelImageSheet->hide();
    return;
  }
  f.ProcessMessages();
  const QImage image = ReadPicture(choice.File);
  if (image.isNull()) {
    f.PanelImageSheet->hide();
    f.ReportUnreadablePicture(choice.File);
    return;
  }
  SetPicture(f.ImageSheet, image);
  f.PanelImageSheet->show();
  f.Images[15] = choice.File;
  f.Codes[15] = SlotCodes(g, row, fields);
}

void TfrmMain::MakeSheetPanel_Grid(int row) {
  const TGridTexts g = GridTexts();
  RowSelected = row;
  SheetPanelScroll->hide();
  SheetPanel->setGeometry(QRect(QPoint(0, 0), ScreenPanelContainer->size()));
  PlaceSheetButtons();
  for (QLabel* l : CatalogueUi().ArLSP)
    if (l) l->hide();
  for (QLabel* l : CatalogueUi().ArLSPV)
    if (l) l->hide();

  const std::vector<TCardField> fields = CardFields(g, row);
  bool note = false;
  for (const TCardField& f : fields) note = note || IsNoteField(f.Name);
  // The note line lies below the grid, never over its last row.
  PanelNota->setHidden(!note);
  const int gridHeight = CardGridHeight();
  const int gridWidth = std::max(PanelImageSheet->x() - 20, 0);
  TCardGrid card = CardGrid(fields, gridHeight);
  // Values narrower than their column end in "…"; pairs of columns that do not fit the card's
  // width even so scroll sideways, the bar below the last row.
  if (card.ColCount / 2 * (kCardNameColumnWidth + CardValueColumnWidth(card.ColCount, gridWidth)) > gridWidth)
    card = CardGrid(fields, gridHeight - SGSheetPanel->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  const int valueWidth = CardValueColumnWidth(card.ColCount, gridWidth);

  QTableWidget* grid = SGSheetPanel;
  grid->setGeometry(10, 10, gridWidth, std::max(gridHeight, 0));
  grid->clear();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setFrameShape(QFrame::NoFrame);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideRight);
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(kCardGridRowHeight);
  grid->setColumnCount(card.ColCount);
  grid->setRowCount(card.RowsPerColumn);
  QFont bold = grid->font();
  bold.setBold(true);
  for (int c = 0; c < card.ColCount; ++c) {
    const bool name = c % 2 == 0;
    grid->setColumnWidth(c, name ? kCardNameColumnWidth : valueWidth);
    for (int r = 0; r < card.RowsPerColumn; ++r) {
      const QString& text = card.Cells[std::size_t(c)][std::size_t(r)];
      if (text.isEmpty()) continue;
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(name ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
      if (!name) item->setFont(bold);
      item->setToolTip(text);
      grid->setItem(r, c, item);
    }
  }
  grid->show();

  CardPicture(*this, g, row);
  PlaceNote();
  if (card.HasNote) {
    LabelNota->setText(card.NoteLabel);
    // The value takes the rest of the line and cuts itself to it (again whenever it changes).
    SetElidedText(LabelData, card.NoteValue, LabelData->width());
    LabelData->updateGeometry();
    PanelNota->show();
  } else {
    PanelNota->hide();
  }
}

void TfrmMain::MakeSheetPanel_Panel(int row) {
  const TGridTexts g = GridTexts();
  SGSheetPanel->hide();
  PanelNota->hide();
  RowSelected = row;
  TCatalogueUi& ui = CatalogueUi();
  for (QLabel* l : ui.ArLSP)
    if (l) l->hide();
  for (QLabel* l : ui.ArLSPV)
    if (l) l->hide();
  SheetPanelScroll->show();

  const std::vector<TCardField> fields = CardFields(g, row);
  QFont bold = SheetPanel->font();
  bold.setBold(true);
  const int bar = SheetPanelScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The note's value lies 10 right of its name and takes what is left of the card's width, and
  // no more, in as many lines as that width makes and the height holds.
  const TCardField* note = nullptr;
  for (const TCardField& f : fields)
    if (IsNoteField(f.Name) && std::size_t(f.Field) < ui.ArLSP.size() && ui.ArLSP[std::size_t(f.Field)]) note = &f;
  const auto noteWidth = [note, &ui](const TCardPanelLayoutInput& in) {
    QLabel* name = ui.ArLSP[std::size_t(note->Field)];
    SetElidedText(name, AltoBasso(note->Name), in.ItemWidth);
    name->adjustSize();
    return std::max(in.Width - (in.xStart + kCardNoteLeft + name->width() + 10) - in.xStart, kNoteMinWidth);
  };
  const auto noteLines = [&](const TCardPanelLayoutInput& in) {
    return note ? WrappedLineCount(note->Value, bold, noteWidth(in)) : 1;
  };
  // The columns end where the card's place over the panel says; when its labels need more
  // height than that leaves them, the card moves up (FormResize), as far as the view area's top,
  // and the note is placed again for the card's new height.
  for (int pass = 0; pass < 3; ++pass) {
    PlaceSheetButtons();
    TCardPanelLayoutInput in;
    in.xStart = Main.xStartSovrapposto;
    in.yStart = Main.yStartSovrapposto;
    in.xGap = Main.xGapSovrapposto;
    in.yStep = Main.yStepSovrapposto;
    in.ItemWidth = Main.ItemWidth;
    in.SideBySide = Main.DisplayMode == 1;
    in.CardHeight = SheetPanel->height();
    const int cardTop = ScreenPanelContainer->mapTo(this, QPoint(0, PanelTopInView())).y();
    in.Limit = CardPanelLimit(height(), PanelTop->height(), StatusBar1->height(), GridPanelHeight(), cardTop);
    in.NameHeight = QFontMetrics(SheetPanel->font()).height();
    in.Width = SheetPanelScroll->width();
    in.Height = ScreenPanelContainer->height();
    in.LineHeight = QFontMetrics(bold).lineSpacing();
    in.NoteLines = noteLines(in);
    std::vector<TCardLabel> labels = CardPanelLayout(fields, in);
    // Labels that scroll down, even with the card at the top, leave room for the scroll bar at
    // their right.
    int bottom = 0;
    for (const TCardLabel& l : labels) bottom = std::max(bottom, l.ValueTop + 2 * in.NameHeight);
    if (bottom > in.Height) {
      in.Width -= bar;
      in.NoteLines = noteLines(in);
      labels = CardPanelLayout(fields, in);
    }

    QRect reach;
    for (const TCardLabel& l : labels) {
      const std::size_t i = std::size_t(l.Field);
      if (i >= ui.ArLSP.size() || !ui.ArLSP[i] || !ui.ArLSPV[i]) continue;
      QLabel* name = ui.ArLSP[i];
      QLabel* value = ui.ArLSPV[i];
      // A column is ItemWidth wide: longer names and values are cut there, whole in the tooltip.
      SetElidedText(name, l.Caption, in.ItemWidth);
      name->adjustSize();
      name->move(l.NameLeft, l.NameTop);
      value->setFont(bold);
      if (l.Note) SetWrappedText(value, l.Value, noteWidth(in), l.Lines);
      else SetElidedText(value, l.Value, in.ItemWidth);
      value->adjustSize();
      value->move(l.Note ? name->x() + name->width() + 10 : l.ValueLeft, l.ValueTop);
      name->show();
      value->show();
      reach |= name->geometry() | value->geometry();
    }
    SheetPanelLabels->resize(reach.right() + 1 + in.xStart, reach.bottom() + 1 + 5);
    const QRect before = SheetPanel->geometry();
    FormResize();
    if (SheetPanel->geometry() == before) break;
  }
  SheetPanelScroll->horizontalScrollBar()->setValue(0);
  SheetPanelScroll->verticalScrollBar()->setValue(0);
  CardPicture(*this, g, row);
}

void TfrmMain::SGDblClick() {
  const QModelIndex current = SG->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row() + 1;  // the model's rows are the grid's product rows
  if (!GridTexts().IsProductRow(row)) return;
  SheetPanelTag = 0;
  ShowSheetPanel(row);
}

void TfrmMain::ShowSheetPanel(int row) {
  ScrollBoxConfronto->hide();
  if (PanelDirectory->isVisible()) {
    ShowOnly(PanelDirectory, false);
    centralWidget()->layout()->activate();  // the view area takes its new height now
  }
  MakeSheetPanel(row);
  SheetPanel->show();
  SheetPanel->raise();
}

void TfrmMain::sbExitClick() {
  // The photo pages come back before the card goes, so that the focus can go back to them.
  if (SheetPanelTag == 2) {
    SheetPanelTag = 0;
    PanelShowArticoli->show();
    PanelShowArticoli->raise();
    MainPanel->show();
    sbLeft->show();
    sbRight->show();
  }
  SheetPanel->hide();
}

// The product on the card, even when a refresh has filtered the grid since it opened.
void TfrmMain::sbAddClick() { AddProdotto(ProductTexts(SheetProduct), 1); }

void TfrmMain::ImageSheetClick() {
  if (Images[15].isEmpty()) return;
  const TGridTexts g = GridTexts();
  ShowPanelArticolo(Images[15], g.Name(Main.TheCode1), Codes[15][0], g.Name(Main.TheCode2), Codes[15][1],
                    Codes[15][2]);
}

}  // namespace qv
