#include "app/ui/CatalogueUi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/core/StrFun.h"
#include "app/core/catalogue/CatalogueText.h"
#include "app/core/catalogue/LoadProcedure.h"
#include "app/core/catalogue/PanelLayout.h"
#include "app/core/catalogue/WorkbookReader.h"
#include "app/ui/CatalogueModels.h"
#include "app/ui/Choose.h"
#include "app/platform/VectorState.h"
#include "app/ui/Elide.h"
#include "app/ui/Main.h"
#include "app/ui/Range.h"
#include "app/ui/TabletInput.h"

namespace qv {

namespace {
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// A value list of the tablet interface: a simple box that never drops down; its tablet button
// opens the list.
class TSimpleComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {}
};

template <class T>
void Release(std::vector<T*>& v) {
  for (T* w : v) delete w;
  v.clear();
}

QLabel* LinkLabel(QWidget* parent, const QString& text, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  f.setUnderline(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->setCursor(Qt::PointingHandCursor);
  l->setFocusPolicy(Qt::TabFocus);  // reached with Tab, pressed with Enter or Space
  l->adjustSize();
  return l;
}

// A link label with the focus stands out as a selection does.
void ShowLinkFocus(QLabel* label, bool focus) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, label->palette().color(QPalette::Highlight).lighter(170));
  label->setPalette(p);
  label->setAutoFillBackground(focus);
}

bool IsPressKey(const QEvent* event, bool space) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || (space && key->key() == Qt::Key_Space);
}
}  // namespace

TCatalogueUi::TCatalogueUi(TfrmMain& main) : QObject(&main), F(main) {
  Opener = OpenWorkbook;
  FSGModel = new TGridModel({[this] { return View.ColCount(); }, [this] { return View.RowCount(); },
                             [this](int c, int r) { return View.Cells(c, r); }},
                            2, this);
  FSGDBModel = new TGridModel(
      {[this] { return Catalogue ? Catalogue->ColCount() : 0; },
       [this] { return Catalogue ? Catalogue->ProductCount() + 1 : 0; },
       [this](int c, int r) { return Catalogue ? Catalogue->Cells(c, r) : QString(); }},
      0, this);
  FSGConfModel = new TGridModel({[this] { return Rules.ColCount(); }, [this] { return Rules.RowCount(); },
                                 [this](int c, int r) { return Rules.Cells(c, r); }},
                                0, this);
  F.SG->setModel(FSGModel);
  F.SGDB->setModel(FSGDBModel);
  F.SGConf->setModel(FSGConfModel);
  F.SG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  F.SG->setSelectionBehavior(QAbstractItemView::SelectRows);
  F.SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid instead of stepping through its cells; Enter opens a row's card.
  F.SG->setTabKeyNavigation(false);
  F.SG->installEventFilter(this);
  FGridFiltered = F.SG;
  connect(&F, &TfrmMain::ViewAreaResized, this, &TCatalogueUi::PanelResized);

  // The waiting text covers the whole view area, so that it stands alone, not over the
  // panel's controls or a view.
  FLoadingLabel = new QLabel(F.ScreenPanelContainer);
  FLoadingLabel->setTextFormat(Qt::PlainText);
  FLoadingLabel->setAlignment(Qt::AlignCenter);
  FLoadingLabel->setAutoFillBackground(true);
  QFont big = FLoadingLabel->font();
  big.setPointSize(14);
  big.setBold(true);
  FLoadingLabel->setFont(big);
  FLoadingLabel->setText(QStringLiteral("Caricamento in corso, prego attendere..."));
  FLoadingLabel->hide();
}

TCatalogueUi::~TCatalogueUi() {
  if (FRelease.joinable()) FRelease.join();
}

// ---- Log and progress for the reading ----

void TCatalogueUi::Messaggio(const QString& text) { F.Messaggio(text); }
void TCatalogueUi::MessaggioStart(const QString& text) { F.MessaggioStart(text); }
void TCatalogueUi::MessaggioEnd(const QString& text) { F.MessaggioEnd(text); }
void TCatalogueUi::StatusText(const QString& text) { F.SetStatusText(0, text); }
void TCatalogueUi::ShowInformation(const QString& text) {
  // The box is not shown over the waiting text; the text comes back for the rest of the reading.
  const bool waiting = FLoadingLabel->isVisible();
  FLoadingLabel->hide();
  F.Platform.Msg.Information(text);
  if (waiting) ShowLoading();
}

void TCatalogueUi::ShowLoading() {
  FLoadingLabel->setGeometry(QRect(QPoint(0, 0), F.ScreenPanelContainer->size()));
  FLoadingLabel->show();
  FLoadingLabel->raise();
  F.ProcessMessages();
}

QString TCatalogueUi::Resolve(const QString& fileName) const { return ResolvePath(fileName, F.WorkDir); }

bool TCatalogueUi::FileExists(const QString& fileName) {
  return !TrimText(fileName).isEmpty() && QFileInfo(Resolve(fileName)).isFile();
}

TCatalogueUi::TLongWorker::~TLongWorker() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FQuit = true;
    FChanged.notify_all();
  }
  if (FThread.joinable()) FThread.join();
}

void TCatalogueUi::TLongWorker::Start(const std::function<void()>& work) {
  const std::lock_guard<std::mutex> lock(FMutex);
  if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  FJob = &work;
  FDone = false;
  FFailure = nullptr;
  FChanged.notify_all();
}

bool TCatalogueUi::TLongWorker::WaitEnd(std::chrono::milliseconds timeout, std::exception_ptr& failure) {
  std::unique_lock<std::mutex> lock(FMutex);
  if (!FChanged.wait_for(lock, timeout, [&] { return FDone; })) return false;
  failure = std::exchange(FFailure, nullptr);
  return true;
}

void TCatalogueUi::TLongWorker::Run() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [&] { return FQuit || FJob; });
    if (FQuit) return;
    const std::function<void()>* job = std::exchange(FJob, nullptr);
    lock.unlock();
    ClearUpperVectorState();  // inherited from the window's thread, it would halve the reading speed
    std::exception_ptr failure;
    try {
      (*job)();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    FFailure = failure;
    FDone = true;
    FChanged.notify_all();
  }
}

void TCatalogueUi::RunLong(const std::function<void()>& work, TReadProgress& progress) {
  // Long work asked for by the long work itself is simply done.
  if (FWorker.OnWorker()) {
    work();
    return;
  }
  // The work runs beside the window, which keeps painting and moving the bar.
  // Between turns the window waits for the worker's end, woken by it at once.
  FWorker.Start(work);
  // The bar moves ten times a second: every move repaints it at once, and a move at every
  // turn would take the window's thread a good part of the reading time.
  auto nextMove = std::chrono::steady_clock::now();
  std::exception_ptr failure;
  for (;;) {
    const int max = progress.Max;
    if (max > 0 && std::chrono::steady_clock::now() >= nextMove) {
      F.ProgressBar->setRange(0, max);
      F.ProgressBar->setValue(std::min(int(progress.Position), max));
      nextMove = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    }
    F.ProcessMessages();
    if (FWorker.WaitEnd(std::chrono::milliseconds(15), failure)) break;
  }
  if (failure) std::rethrow_exception(failure);
}

void TCatalogueUi::ProgressReset() { F.ProgressBar->setValue(F.ProgressBar->minimum()); }

// ---- "Lettura" ----

void TCatalogueUi::Timer2Timer() {
  if (FBusy) return;  // one reading at a time
  FBusy = true;
  // The controls the reading disables or replaces hand the focus on; it comes back at the end.
  const QPointer<QWidget> focus = F.focusWidget();
  F.sbLoad->setEnabled(false);
  // "Lettura" is usable again however the reading ends, a failure after it included.
  const auto ready = qScopeGuard([this, focus] {
    FLoadingLabel->hide();
    F.sbLoad->setEnabled(true);
    FBusy = false;
    F.GiveFocusBack(focus);
  });
  ShowLoading();

  TLoadInput in;
  in.DataFile = F.FilenameEdit1->text();
  in.RulesFile = F.FilenameEdit2->text();
  in.WorkDir = F.WorkDir;
  in.PreviousRoles = Roles();
  in.Previous = Catalogue;
  const TWorkbookOpener open = [this](const QString& file) { return Opener(Resolve(file)); };
  TLoadResult r;
  try {
    r = LoadCatalogue(in, open, *this);
  } catch (const std::exception& e) {
    F.Messaggio(QStringLiteral("Errore nella lettura: ") + QString::fromUtf8(e.what()));
    r.Ok = false;
  }
  in.Previous.reset();  // what the catalogue read before holds is freed apart, below
  FLoadingLabel->hide();
  // A failure while the cells were read changes nothing: the grids and the panel stay as they were.
  if (!r.Ok) return;

  F.setWindowTitle(QString::fromUtf16(kMainCaption) + QStringLiteral(" - ") + F.FilenameEdit1->text());
  F.EditCodice->clear();
  F.EditProduttore->clear();
  F.Main.MediaIndex = r.Roles.MediaIndex;
  F.Main.MediaDir = r.Roles.MediaDir;
  F.Main.TheCode1 = r.Roles.TheCode1;
  F.Main.TheCode2 = r.Roles.TheCode2;
  F.Main.Search1 = r.Roles.Search1;
  F.Main.Search2 = r.Roles.Search2;

  ReleaseControls();
  std::shared_ptr<const TCatalogue> before = std::move(Catalogue);
  Catalogue = std::move(r.Catalogue);
  if (r.RulesRead) Rules = std::move(r.Rules);
  View = TCatalogueView(Catalogue);
  // A large catalogue takes a while to free; the window goes on meanwhile.
  if (FRelease.joinable()) FRelease.join();
  if (before) {
    try {
      FRelease = std::thread([gone = std::move(before)]() mutable { gone.reset(); });
    } catch (const std::system_error&) {
      before.reset();
    }
  }
  FSGModel->Reset();
  FSGDBModel->Reset();
  FSGConfModel->Reset();
  F.ScreenPanelContainer->setAutoFillBackground(true);
  QPalette white = F.ScreenPanelContainer->palette();
  white.setColor(QPalette::Window, Qt::white);
  F.ScreenPanelContainer->setPalette(white);
  F.SheetPanel->setAutoFillBackground(true);
  F.SheetPanel->setPalette(white);

  Imposta();
  F.ConfrontoFields();  // the new field rows and names; the products compared stay
  ApplyHiddenColumns();
  for (QWidget* w : std::initializer_list<QWidget*>{F.sbReload, F.sbFoto, F.MainPanel, F.SG, F.LabelCodice,
                                                    F.EditCodice, F.RB1I, F.RB1C, F.sbCercaCodice,
                                                    F.LabelCodiceOriginale, F.EditProduttore, F.RB2I, F.RB2C,
                                                    F.sbCercaProduttore})
    w->setEnabled(true);
  F.AggiornaStatusBar(Catalogue->ProductCount(), View.RowCount() - 1);
  HideViews();
  RestoreGrid();
  Aggiorna();
}

// ---- The parameter panel ----

TFieldRoles TCatalogueUi::Roles() const {
  TFieldRoles r;
  r.MediaIndex = F.Main.MediaIndex;
  r.MediaDir = F.Main.MediaDir;
  r.TheCode1 = F.Main.TheCode1;
  r.TheCode2 = F.Main.TheCode2;
  r.Search1 = F.Main.Search1;
  r.Search2 = F.Main.Search2;
  return r;
}

TPanelSettings TCatalogueUi::Settings() const {
  TPanelSettings s;
  s.L = {F.Main.xStart, F.Main.yStart, F.Main.xGap, F.Main.yGap, F.Main.yStep, F.Main.ItemWidth};
  s.DisplayMode = F.Main.DisplayMode == 2 ? TDisplayMode::Stacked : TDisplayMode::SideBySide;
  s.TabletAspect = F.Main.TabletAspect;
  s.NumColumn = F.Main.NumColumn;
  return s;
}

TControlMetrics TCatalogueUi::Metrics() const {
  const bool side = F.Main.DisplayMode != 2;
  QLabel probe;
  QFont f = probe.font();
  f.setUnderline(true);
  QFontMetrics fm(f);
  TControlMetrics m;
  m.RangeWidth = fm.horizontalAdvance(side ? QStringLiteral("(R)") : QStringLiteral("Range")) + 2;
  m.ClearWidth = fm.horizontalAdvance(QStringLiteral("Canc")) + 2;
  QFontMetrics plain(probe.font());
  m.CaptionWidth = [plain](const QString& s) { return plain.horizontalAdvance(s) + 2; };
  if (const std::shared_ptr<TCatalogue> cat = Catalogue)
    m.RangeField = [cat](int field) {
      return field >= 0 && field < cat->ColCount() && cat->Names[std::size_t(field)].startsWith(u'+');
    };
  return m;
}

void TCatalogueUi::ReleaseControls() {
  Panel.Clear();
  Release(ArL);
  Release(ArR);
  Release(ArX);
  Release(ArLSP);
  Release(ArLSPV);
  Release(ArC);
  Release(ArB);
  FListModels.clear();  // owned by their lists
}

void TCatalogueUi::Imposta() {
  ReleaseControls();
  if (!Catalogue) return;
  const int cols = View.ColCount();
  auto nameOf = [&](int col) { return col >= 0 && col < cols ? View.DisplayName(col) : QString(); };
  // The labels cut a long name to the room the top bar leaves them, again at each resize; the
  // bar is laid out anew for the names' widths.
  for (const auto& [label, field] :
       {std::pair{F.LabelCodice, F.Main.Search1}, std::pair{F.LabelCodiceOriginale, F.Main.Search2}}) {
    SetElidedText(label, AltoBasso(nameOf(field)), label->width());
    label->updateGeometry();
  }

  QFont bold = F.SGConfronto->font();
  bold.setBold(true);
  for (QTableWidget* g : {F.SGConfronto, F.SGConfrontoDB}) g->setRowCount(cols);

  const TPanelSettings s = Settings();
  const TControlMetrics m = Metrics();
  const TPanelLayout layout = LayOut(s, m);
  Panel.Build(*Catalogue, s, m, layout);

  for (auto* v : {&ArL, &ArR, &ArX, &ArLSP, &ArLSPV}) v->assign(std::size_t(cols), nullptr);
  ArC.assign(std::size_t(cols), nullptr);
  ArB.assign(std::size_t(cols), nullptr);
  const bool side = s.DisplayMode == TDisplayMode::SideBySide;
  const QIcon listGlyph = F.sbTriangolino->icon();
  QWidget* panel = F.ScreenPanel;
  for (const TFieldLayout& l : layout.Fields) {
    const int i = l.Field;
    const std::size_t k = std::size_t(i);
    auto* label = new QLabel(panel);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("field", i);
    QComboBox* combo = s.TabletAspect ? new TSimpleComboBox(panel) : new QComboBox(panel);
    // Styled before it has its parts, so that the style need not be carried down to them.
    // The tablet list has no drop-down area: its text box takes the whole width.
    if (s.TabletAspect)
      combo->setStyleSheet(
          QStringLiteral("QComboBox { padding-right: 0px; } QComboBox::drop-down { width: 0px; border: 0px; }"));
    // Its text box keeps a long value's start, ending it with "…", while it is not edited.
    combo->setLineEdit(new TElidedLineEdit(combo));
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(30);
    combo->setProperty("field", i);
    auto* model = new TValueListModel(Panel, i, combo);
    combo->setModel(model);
    if (auto* lv = qobject_cast<QListView*>(combo->view())) lv->setUniformItemSizes(true);
    // Items too long for the drop-down keep their start too; the whole value is in their tooltip.
    combo->view()->setTextElideMode(Qt::ElideRight);
    combo->installEventFilter(this);
    combo->hide();
    auto* range = LinkLabel(panel, side ? QStringLiteral("(R)") : QStringLiteral("Range"), Qt::blue);
    range->setProperty("field", i);
    range->installEventFilter(this);
    range->hide();
    auto* clear = LinkLabel(panel, QStringLiteral("Canc"), Qt::red);
    clear->setProperty("field", i);
    clear->installEventFilter(this);
    clear->hide();
    QToolButton* tablet = nullptr;
    if (s.TabletAspect) {
      tablet = new QToolButton(panel);
      tablet->setIcon(listGlyph);
      tablet->setFixedSize(kTabletButtonWidth, kTabletButtonHeight);
      tablet->setProperty("field", i);
      tablet->hide();
      connect(tablet, &QToolButton::clicked, this, [this, i] {
        const TFieldControls* f = Panel.Field(i);
        if (f && f->Glyph == TTabletGlyph::Clear) ClearSelectButton(i);
        else TabletLoadItems(i);
      });
    }
    auto* cardName = new QLabel(F.SheetPanelLabels);
    auto* cardValue = new QLabel(F.SheetPanelLabels);
    for (QLabel* c : {cardName, cardValue}) {
      c->setTextFormat(Qt::PlainText);
      c->hide();
    }
    ArL[k] = label;
    ArC[k] = combo;
    ArR[k] = range;
    ArX[k] = clear;
    ArB[k] = tablet;
    ArLSP[k] = cardName;
    ArLSPV[k] = cardValue;
    FListModels.push_back(model);

    // Qt also activates an editable list when it loses focus with a text matching another item
    // than the current one; a pick that repeats the choice in force changes nothing.
    connect(combo, &QComboBox::activated, this, [this, i, combo](int) {
      const TFieldControls* f = Panel.Field(i);
      const QString text = combo->currentText();
      if (f && f->State == TListState::Chosen && f->Text == text) return;
      SelectItem(i, text);
    });
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, i](const QString& t) { SelectItem(i, t); });

    if (!l.Placed) continue;
    for (QTableWidget* g : {F.SGConfronto, F.SGConfrontoDB}) {
      auto* item = new QTableWidgetItem(l.Caption);
      if (g == F.SGConfronto) item->setFont(bold);
      g->setItem(i, 0, item);
    }
    if (tablet) tablet->show();
    label->show();
    combo->show();
  }
  Place(layout);
  // A new panel is shown from its top left corner.
  F.ScreenPanelScroll->horizontalScrollBar()->setValue(0);
  F.ScreenPanelScroll->verticalScrollBar()->setValue(0);
  ChainTabOrder(layout);
  for (int c = 0; c < cols; ++c) SyncField(c, true);
  F.FormResize();
}

TPanelLayout TCatalogueUi::LayOut(const TPanelSettings& s, const TControlMetrics& m) {
  // The panel takes the size its container has with the configuration panel closed.
  const int configHeight = F.PanelDirectory->isVisible() ? F.PanelDirectory->height() : 0;
  const QSize area(F.ScreenPanelContainer->width(), F.ScreenPanelContainer->height() + configHeight);
  std::vector<QString> names;
  for (int c = 0; c < View.ColCount(); ++c) names.push_back(View.DisplayName(c));
  const int listHeight = QComboBox().sizeHint().height();
  const auto layOut = [&](int width, int height) {
    return LayoutPanel(names, s, width, height, F.Main.LabelWidth, m);
  };
  int width = area.width();
  TPanelLayout layout = layOut(width, area.height());
  // A panel that scrolls one way leaves room for that scroll bar.
  const int bar = F.ScreenPanelScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (s.DisplayMode == TDisplayMode::SideBySide) {
    if (layout.PanelHeight > area.height()) layout = layOut(width -= bar, area.height());
    // The clear label right of a tablet button reaches past the last column: the columns make room.
    for (int room = width, tries = 0; tries < 4; ++tries) {
      const int over = PanelExtent(layout, listHeight).Right + s.L.xStart - width;
      if (over <= 0) break;
      layout = layOut(room -= over, area.height());
    }
    // A "Numero colonne" that the panel cannot hold is said once for each number of columns shown.
    if (layout.Columns < std::max(s.NumColumn, 1) && FColumnsSaid.insert({s.NumColumn, layout.Columns}).second) {
      F.Messaggio(QStringLiteral("Numero colonne %1: a questa larghezza il pannello dei parametri ne mostra %2.")
                      .arg(s.NumColumn)
                      .arg(layout.Columns));
    }
  } else if (PanelExtent(layout, listHeight).Right > width) {
    layout = layOut(width, area.height() - bar);
  }
  const TPanelExtent extent = PanelExtent(layout, listHeight);
  F.ScreenPanel->resize(std::max(width, extent.Right + s.L.xStart),
                        std::max(layout.PanelHeight, extent.Bottom + s.L.yStart));
  F.Main.LabelWidth = layout.LabelWidth;
  return layout;
}

void TCatalogueUi::Place(const TPanelLayout& layout) {
  const bool side = Panel.Settings().DisplayMode == TDisplayMode::SideBySide;
  for (const TFieldLayout& l : layout.Fields) {
    if (!l.Placed) continue;
    const std::size_t k = std::size_t(l.Field);
    QLabel* label = ArL[k];
    QComboBox* combo = ArC[k];
    // A caption longer than its room keeps its start; the whole name is in the tooltip.
    SetElidedText(label, l.Caption, l.Label.Width);
    const int h = combo->sizeHint().height();
    if (side) {
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setGeometry(l.Label.Left, l.Label.Top, l.Label.Width, label->sizeHint().height());
    } else {
      label->adjustSize();
      label->move(l.Label.Left, l.Label.Top);
    }
    combo->setGeometry(l.List.Left, l.List.Top, l.List.Width, h);
    ArR[k]->move(side ? l.Range.Left : label->x() + label->width() + 5, l.Range.Top);
    ArX[k]->move(l.Clear.Left, l.Clear.Top);
    if (QToolButton* tablet = ArB[k]) tablet->move(l.Tablet.Left, l.Tablet.Top);
  }
}

void TCatalogueUi::ChainTabOrder(const TPanelLayout& layout) {
  // The panel's controls come before the product grid, in the order they are placed, each
  // field's as they read from left to right: Tab goes from the search boxes into the panel.
  // Linked from the last control before the grid that takes the focus: Qt chains no other.
  QWidget* previous = F.SG->previousInFocusChain();
  while (previous != F.SG && previous->focusPolicy() == Qt::NoFocus) previous = previous->previousInFocusChain();
  for (const TFieldLayout& l : layout.Fields) {
    if (!l.Placed) continue;
    const std::size_t k = std::size_t(l.Field);
    for (QWidget* w : {static_cast<QWidget*>(ArR[k]), static_cast<QWidget*>(ArC[k]), static_cast<QWidget*>(ArB[k]),
                       static_cast<QWidget*>(ArX[k])}) {
      if (!w) continue;
      QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
}

void TCatalogueUi::PanelResized() {
  FLoadingLabel->setGeometry(QRect(QPoint(0, 0), F.ScreenPanelContainer->size()));
  // Laid out again for the new room, each list keeping its state.
  if (!Catalogue || Panel.Fields().empty() || ArC.empty()) return;
  const TPanelLayout layout = LayOut(Panel.Settings(), Panel.Metrics());
  Panel.SetLabelWidth(layout.LabelWidth);
  Place(layout);
  SyncAll(false);
}

void TCatalogueUi::SyncField(int col, bool items) {
  const TFieldControls* f = Panel.Field(col);
  if (!f) return;
  const std::size_t k = std::size_t(col);
  QComboBox* combo = ArC[k];
  ++FSyncing;
  if (items) static_cast<TValueListModel*>(combo->model())->Reset();
  // The current item follows the text, so that leaving the list finds nothing to activate.
  const int current = f->Text.isEmpty() ? -1 : combo->findText(f->Text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (combo->currentIndex() != current) combo->setCurrentIndex(current);
  if (combo->currentText() != f->Text) combo->setEditText(f->Text);
  combo->setEnabled(f->ListEnabled);
  QColor colour = f->State == TListState::Chosen ? kMoneyGreen
                  : f->State == TListState::Free ? F.palette().color(QPalette::Active, QPalette::Base)
                                                  : F.palette().color(QPalette::Active, QPalette::Button);
  QPalette p = combo->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Base, colour);
    p.setColor(group, QPalette::Button, colour);
  }
  combo->setPalette(p);
  combo->lineEdit()->setPalette(p);
  ArL[k]->setEnabled(f->LabelEnabled);
  ArR[k]->setVisible(f->RangeVisible && f->Placed);
  ArR[k]->setEnabled(f->RangeEnabled);
  ArX[k]->setVisible(f->ClearVisible && f->Placed);
  ArX[k]->setEnabled(f->ClearEnabled);
  if (QToolButton* b = ArB[k]) {
    b->setEnabled(f->TabletEnabled);
    b->setIcon(f->Glyph == TTabletGlyph::Clear ? F.sbClear->icon() : F.sbTriangolino->icon());
  }
  if (Panel.Settings().DisplayMode == TDisplayMode::SideBySide && f->Placed) {
    ArL[k]->resize(f->LabelWidth, ArL[k]->height());
    ElideTo(ArL[k], f->LabelWidth);
    combo->resize(f->ListWidth, combo->height());
  }
  --FSyncing;
}

void TCatalogueUi::SyncAll(bool items) {
  for (const TFieldControls& f : Panel.Fields()) SyncField(f.Field, items);
}

void TCatalogueUi::ApplyHiddenColumns() {
  // Every reset of the grid's model brings the columns back to their first width; a column is
  // at least as wide as its name, which the header would otherwise cut without an ellipsis.
  QHeaderView* header = F.SG->horizontalHeader();
  const QFontMetrics names(header->font());
  const int base = header->defaultSectionSize();
  for (int c = 0; c < View.ColCount(); ++c) {
    const bool hidden = View.ColumnHidden(c);
    F.SG->setColumnHidden(c, hidden);
    if (!hidden) header->resizeSection(c, std::max(base, names.horizontalAdvance(View.Cells(c, 0)) + 16));
  }
}

void TCatalogueUi::StartTimer1() {
  // A running timer is not restarted: typing refreshes 500 ms after the first change.
  if (!F.Timer1->isActive()) F.Timer1->start();
}

void TCatalogueUi::HideViews() {
  // The photo pages, the comparison and the product card.
  F.FotoOff();
  F.ScrollBoxConfronto->hide();
  F.SheetPanel->hide();
}

TSearchBoxes TCatalogueUi::Boxes() const {
  TSearchBoxes b;
  b.Codice = F.EditCodice->text();
  b.CodiceStartsWith = F.RB1I->isChecked();
  b.Produttore = F.EditProduttore->text();
  b.ProduttoreStartsWith = F.RB2I->isChecked();
  return b;
}

void TCatalogueUi::RestoreGrid() {
  F.ScrollBoxConfronto->hide();
  F.SheetPanel->hide();
  F.btnSblocca->hide();
  View.RestoreGrid();
  FSGModel->Reset();
  ApplyHiddenColumns();
}

void TCatalogueUi::Aggiorna() {
  if (!Catalogue) return;
  // The grid hidden and the lists that the refresh disables hand the focus on; it comes back to
  // where it was, or where it goes from there.
  const QPointer<QWidget> focus = F.focusWidget();
  F.SG->hide();  // uncovers "Elaborazione in corso..."
  F.ProcessMessages();
  const TRefreshResult res = Panel.Aggiorna(View, Boxes(), Roles());
  FSGModel->Reset();
  ApplyHiddenColumns();
  SyncAll(true);
  F.SG->show();
  if (focus) F.GiveFocusBack(focus);
  F.AggiornaStatusBar(res.Total, res.Selected);
  if (res.ShowUnlock) F.btnSblocca->show();
}

void TCatalogueUi::Azzera() {
  Panel.Azzera();
  SyncAll(true);
}

void TCatalogueUi::Timer1Timer() {
  F.Timer1->stop();
  Aggiorna();
}

void TCatalogueUi::SelectItem(int col, const QString& text) {
  if (FSyncing || !Panel.Field(col)) return;
  if (text.isEmpty()) {
    Panel.IndexSelected = col;
    ClearSelect(col);
    return;
  }
  Panel.SelectItem(col, text);
  F.IndexSelected = Panel.IndexSelected;
  F.TextSelected = Panel.TextSelected;
  SyncField(col, false);
  RestoreGrid();
  StartTimer1();
}

// A value typed or picked in a dialog becomes the field's choice; the refresh follows
// on the timer, as after a choice in the list.
void TCatalogueUi::ChooseFromDialog(int col, const QString& text) {
  Panel.ChooseText(col, text);
  F.IndexSelected = Panel.IndexSelected;
  F.TextSelected = Panel.TextSelected;
  SyncField(col, false);
  RestoreGrid();
  StartTimer1();
}

void TCatalogueUi::SelectRange(int col) {
  if (!Panel.Field(col)) return;
  F.ScreenPanelContainer->setEnabled(false);
  const TRangeChoice rc = Panel.RangeChoice(col, RegionalDecimalSeparator());
  TfrmRange& dlg = *F.frmRange;
  dlg.SetValues(rc);
  if (dlg.exec() == QDialog::Accepted) ChooseFromDialog(col, dlg.RangeText());
  F.ScreenPanelContainer->setEnabled(true);
}

void TCatalogueUi::TabletLoadItems(int col) {
  if (!Panel.Field(col)) return;
  F.ScreenPanelContainer->setEnabled(false);
  TfrmTabletInput& dlg = *F.frmTabletInput;
  QStringList items;
  for (const QString& s : Panel.ItemTexts(col)) items.append(s);
  dlg.SetValues(ArL[std::size_t(col)]->text() + QStringLiteral(":"), items);
  if (dlg.exec() == QDialog::Accepted) ChooseFromDialog(col, dlg.Edit1->text());
  F.ScreenPanelContainer->setEnabled(true);
}

void TCatalogueUi::ClearSelect(int col) {
  if (!Panel.Field(col)) return;
  F.ScreenPanelContainer->setEnabled(false);
  Panel.ClearSelect(col);
  SyncField(col, false);
  F.ScreenPanelContainer->setEnabled(true);
  RestoreGrid();
  StartTimer1();
}

void TCatalogueUi::ClearSelectButton(int col) {
  if (!Panel.Field(col)) return;
  F.ScreenPanelContainer->setEnabled(false);
  Panel.ClearSelectButton(col);
  SyncField(col, false);
  F.ScreenPanelContainer->setEnabled(true);
  RestoreGrid();
  StartTimer1();
}

void TCatalogueUi::btnSbloccaClick() {
  F.btnSblocca->hide();
  F.EditCodice->clear();
  F.EditProduttore->clear();
  TfrmChoose& dlg = *F.frmChoose;
  dlg.ClearA();
  const std::vector<TUnlockEntry> entries = Panel.UnlockEntries();
  for (const TUnlockEntry& e : entries) dlg.AddA(e.Field, e.Text);
  dlg.Label1->setText(QStringLiteral("Togliere la selezione dai parametri che si desiderano liberare per la prossima") +
                      QChar(u'\n') + QStringLiteral("ricerca."));
  if (dlg.exec() != QDialog::Accepted) return;
  std::vector<bool> checked;
  for (int k = 1; k <= dlg.MaxA(); ++k) {
    int field = -1;
    checked.push_back(dlg.IsChecked(k, field));
  }
  Panel.ApplyUnlock(entries, checked);
  SyncAll(false);
  RestoreGrid();
  StartTimer1();
}

void TCatalogueUi::sbCercaCodiceClick() {
  if (TrimText(F.EditCodice->text()).isEmpty()) return;
  RestoreGrid();
  F.ScrollBoxConfronto->hide();
  F.SheetPanel->hide();
  Aggiorna();
}

void TCatalogueUi::sbCercaProduttoreClick() {
  if (TrimText(F.EditProduttore->text()).isEmpty()) return;
  RestoreGrid();
  F.ScrollBoxConfronto->hide();
  F.SheetPanel->hide();
  Aggiorna();
}

void TCatalogueUi::sbReloadClick() {
  HideViews();
  F.EditCodice->clear();
  F.EditProduttore->clear();
  RestoreGrid();
  Azzera();
  Aggiorna();
}

bool TCatalogueUi::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FGridFiltered) {
    if (!IsPressKey(event, false)) return false;
    F.SGDblClick();
    return true;
  }
  const QVariant field = watched->property("field");
  if (field.isValid()) {
    const int col = field.toInt();
    // The wheel never changes a value list: it scrolls the panel, as over the rest of it.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) {
      QCoreApplication::sendEvent(F.ScreenPanelScroll->viewport(), event);
      event->accept();
      return true;
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && qobject_cast<QLabel*>(watched))
      ShowLinkFocus(static_cast<QLabel*>(watched), event->type() == QEvent::FocusIn);
    if ((event->type() == QEvent::MouseButtonRelease || IsPressKey(event, true)) && qobject_cast<QLabel*>(watched)) {
      auto* label = static_cast<QLabel*>(watched);
      if (!label->isEnabled()) return false;
      if (col < int(ArR.size()) && label == ArR[std::size_t(col)]) {
        SelectRange(col);
        return true;
      }
      if (col < int(ArX.size()) && label == ArX[std::size_t(col)]) {
        ClearSelect(col);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qv
