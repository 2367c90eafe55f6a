/*
 * Builds the program's main window and reacts to its resizing. The constructor has each Build
 * method create one band of controls (menus, top bar, configuration panel, view area, grid panel,
 * messages and status) and keep them in members; it then stacks the bands in one vertical layout,
 * with Splitter1 between the view area and the grid. ConnectHandlers ties every button, action,
 * timer and splitter to its handler through lambdas, and FormCreate sets the size, the folders,
 * the default configuration and the first layout. Panels placed by hand have this window as their
 * event filter, which sends each resize to that panel's Resize method and turns clicks on pictures
 * into click handlers. The Build methods must run before the splitter, ConnectHandlers and
 * FormCreate, which all use the pointers they fill.
 */
#include "app/ui/Main.h"

#include "app/core/Folders.h"
#include "app/core/StrFun.h"
#include "app/platform/VectorState.h"
#include "app/platform/WindowActivation.h"
#include "app/ui/Elide.h"
#include "app/ui/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// A flat, auto-raised tool button. SP_CustomBase is the default that means "no icon", so only a
// real standard pixmap adds an icon and puts the caption beside it. An empty hint leaves no
// tooltip, and the style comes from `parent`, so the parent must not be null when an icon is asked
// for.
QToolButton* SpeedButton(QWidget* parent, const QString& caption, const QString& hint = {},
                         QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  if (icon != QStyle::SP_CustomBase) {
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  return b;
}

// A frame with no border under the given object name. The parent may be null for panels that are
// handed to a scroll area afterwards, such as ScreenPanel and PanelConfronto.
QFrame* Panel(QWidget* parent, const QString& name) {
  auto* p = new QFrame(parent);
  p->setObjectName(name);
  p->setFrameShape(QFrame::NoFrame);  // panels have no bevels
  return p;
}

// A width of zero or less leaves the box's width to its layout; a positive width fixes it.
QLineEdit* Edit(QWidget* parent, int width = 0) {
  auto* e = new QLineEdit(parent);
  if (width > 0) e->setFixedWidth(width);
  return e;
}

// The widest a search box and the caption above it may be; the next value is how narrow the box
// may get when the top bar is short of room.
constexpr int kSearchEditWidth = 150;
constexpr int kSearchEditMinWidth = 80;

// The program's mark in the top bar.
QPixmap LogoPixmap() {
  // A 36 x 36 transparent pixmap with a rounded square inset by one pixel. The letter is centred
  // in a rectangle one pixel shorter than the pixmap, which lifts its centre half a pixel above
  // the square's.
  QPixmap pm(36, 36);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x4e, 0x79));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 34, 34), 7, 7);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(22);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 36, 35), Qt::AlignCenter, QStringLiteral("Q"));
  return pm;
}

// Swallows the user's input: clicks, keys, the wheel, shortcuts.
class TInputSink : public QObject {
 public:
  // Returning true drops the event. isInputEvent covers mouse, key and wheel events, but shortcuts
  // are not input events, so Shortcut and ShortcutOverride are named here to keep menu shortcuts
  // from firing. Every other event goes on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->isInputEvent() || event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// Each Build call creates widgets that later lines use, so the order matters: Splitter1 takes
// ScreenPanelContainer and PanelSG, the layout takes the bands, ConnectHandlers needs every widget
// and timer, and FormCreate, which runs last, sizes and fills what all of them built.
TfrmMain::TfrmMain(const TPlatform& platform, QWidget* parent) : QMainWindow(parent), Platform(platform) {
  setObjectName(QStringLiteral("frmMain"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(central);

  BuildMenus();
  BuildTopBar();
  BuildConfigPanel();
  BuildViewArea();
  BuildGridPanel();
  BuildLogAndStatus();

  Splitter1 = new QSplitter(Qt::Vertical, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // Neither pane can be dragged down to nothing; the grid is collapsed only by SetGridPanelHeight,
  // which hides PanelSG.
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(ScreenPanelContainer);
  Splitter1->addWidget(PanelSG);
  // When the window grows or shrinks, the view area takes the change and the grid keeps its
  // height.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  layout->addWidget(PanelTop);
  layout->addWidget(MainPanel);
  layout->addWidget(PanelDirectory);
  // Only the splitter stretches. The other bands keep their own heights: PanelDirectory and
  // PageControl have fixed heights, the progress bar is 14 pixels, and MainPanel is 30.
  layout->addWidget(Splitter1, 1);
  layout->addWidget(PageControl);
  layout->addWidget(ProgressBar);

  // Started by FormShow, so the splash comes one second after the window first shows. Timer1 ticks
  // every 500 ms; Timer2 keeps QTimer's default interval of 0 and is stopped in FormCreate.
  TimerShowSplash = new QTimer(this);
  TimerShowSplash->setSingleShot(true);
  TimerShowSplash->setInterval(1000);
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  Timer2 = new QTimer(this);

  ConnectHandlers();
  WatchLostFocus();
  new TWindowActivation(this);
  FormCreate();
}

// Disconnecting FLostFocus first keeps the focus handler from running while the child controls
// give up their focus, when this window is already past its own destructor.
TfrmMain::~TfrmMain() {
  // The controls go after this part of the window, each giving up its focus.
  disconnect(FLostFocus);
}

// Each action is kept in a member, so ConnectHandlers can tie a menu item and a
// configuration-panel button to the same handler. mnuConfig is checkable; ShowOnly keeps its check
// mark in step with the visibility of PanelDirectory.
void TfrmMain::BuildMenus() {
  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuConfig = mnuFile->addAction(QStringLiteral("Pannello di configurazione"));
  mnuConfig->setCheckable(true);
  mnuConfig->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  mnuFile->addSeparator();
  mnuCaricaDefault = mnuFile->addAction(QStringLiteral("Carica la configurazione di default"));
  mnuSalvaDefault = mnuFile->addAction(QStringLiteral("Salva la configurazione di default"));
  mnuSalvaDefault->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuCaricaConfigurazioneConNome = mnuFile->addAction(QStringLiteral("Carica una configurazione con nome..."));
  mnuSalvaConfigurazioneConNome = mnuFile->addAction(QStringLiteral("Salva la configurazione con nome..."));
  mnuFile->addSeparator();
  mnuUscita = mnuFile->addAction(QStringLiteral("Uscita dal programma"));
  // The handler for this item closes the window with close().
  mnuUscita->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  mnuAiuti = menuBar()->addMenu(QStringLiteral("&Aiuti"));
  mnuManuale = mnuAiuti->addAction(QStringLiteral("Manuale del programma"));
  mnuManuale->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  mnuControlloAggiornamenti = mnuAiuti->addAction(QStringLiteral("Controllo aggiornamenti"));
  mnuAiuti->addSeparator();
  VisitailsitoInternetdiQuorvantil1 = mnuAiuti->addAction(QStringLiteral("Visita il sito Internet di Quorvantil"));
  mnuKemvo = mnuAiuti->addAction(QStringLiteral("Visita il sito Internet di Halbrenor"));
  mnuPennquiltex = mnuAiuti->addAction(QStringLiteral("Visita il sito Internet di Pennquiltex"));
  mnuAiuti->addSeparator();
  mnuAbout = mnuAiuti->addAction(QStringLiteral("Informazioni su Kemvo Quorvantil"));
  mnuAbout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
}

// The top bar: the logo, four large buttons, two search groups and the unlock button, laid out in
// one row. Below it, this also builds MainPanel, a 30-pixel strip whose children have no layout
// and are placed by MainPanelResize.
void TfrmMain::BuildTopBar() {
  PanelTop = Panel(this, QStringLiteral("PanelTop"));
  auto* row = new QHBoxLayout(PanelTop);
  row->setContentsMargins(6, 4, 6, 4);

  ImageLogo = new QLabel(PanelTop);
  ImageLogo->setPixmap(LogoPixmap());
  ImageLogo->setCursor(Qt::PointingHandCursor);
  ImageLogo->setToolTip(QStringLiteral("Informazioni su Kemvo Quorvantil"));
  // A QLabel has no click signal; eventFilter turns a mouse release on the logo into mnuAboutClick
  // and consumes it.
  ImageLogo->installEventFilter(this);
  row->addWidget(ImageLogo);

  sbLoad = SpeedButton(PanelTop, QStringLiteral("Lettura"), {}, QStyle::SP_DialogOpenButton);
  sbReload = SpeedButton(PanelTop, QStringLiteral("Ripristina"), QStringLiteral("Ripristina tutti gli articoli"),
                         QStyle::SP_BrowserReload);
  sbFoto = SpeedButton(PanelTop, QStringLiteral("Foto"), QStringLiteral("Visualizza le foto dei prodotti"),
                       QStyle::SP_FileDialogContentsView);
  sbConfronto = SpeedButton(PanelTop, QStringLiteral("Confronto"), QStringLiteral("Visualizza il modulo di confronto"),
                            QStyle::SP_FileDialogDetailedView);
  // Captions under their glyphs keep the bar within the window's smallest width.
  for (auto* b : {sbLoad, sbReload, sbFoto, sbConfronto}) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A minimum of the button's own hint keeps the layout from squeezing it below its icon and
    // caption.
    b->setMinimumWidth(b->sizeHint().width());
    row->addWidget(b);
  }
  row->addSpacing(12);

  // Each pair of radio buttons sits in its own box so the pairs do not exclude each other.
  const auto searchGroup = [this, row](QLabel*& label, const QString& caption, QLineEdit*& edit, QRadioButton*& starts,
                                       QRadioButton*& contains, QToolButton*& search) {
    // The field's name above its box, no wider than the box may be. When the bar is short of
    // room, the box narrows towards its minimum and a longer name is cut to the width left.
    auto* named = new QWidget(PanelTop);
    auto* column = new QVBoxLayout(named);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The elided label asks for no minimum width and re-cuts its text when resized, so the caption
    // never widens the column beyond the box, which is at most kSearchEditWidth wide.
    label = new TElidedLabel(named);
    label->setMaximumWidth(kSearchEditWidth);
    SetElidedText(label, caption, kSearchEditWidth);
    edit = Edit(named);
    edit->setMinimumWidth(kSearchEditMinWidth);
    edit->setMaximumWidth(kSearchEditWidth);
    column->addWidget(label);
    column->addWidget(edit);
    auto* box = new QWidget(PanelTop);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    starts = new QRadioButton(QStringLiteral("Inizia per"), box);
    contains = new QRadioButton(QStringLiteral("Contiene"), box);
    // "Starts with" is the default. The two buttons share the parent `box`, so Qt's
    // auto-exclusivity, which works among siblings, keeps one checked per pair.
    starts->setChecked(true);
    v->addWidget(starts);
    v->addWidget(contains);
    search = SpeedButton(PanelTop, QStringLiteral("Cerca"), {}, QStyle::SP_FileDialogContentsView);
    search->setToolButtonStyle(Qt::ToolButtonIconOnly);
    search->setToolTip(QStringLiteral("Cerca"));
    row->addWidget(named);
    row->addWidget(box);
    row->addWidget(search);
    row->addSpacing(8);
  };
  // The first group fills the code members, the second the producer members, through the same
  // steps.
  searchGroup(LabelCodice, QStringLiteral("Codice"), EditCodice, RB1I, RB1C, sbCercaCodice);
  searchGroup(LabelCodiceOriginale, QStringLiteral("Produttore"), EditProduttore, RB2I, RB2C, sbCercaProduttore);

  btnSblocca = new QPushButton(QStringLiteral("Sblocca i parametri di ricerca"), PanelTop);
  btnSblocca->setMinimumWidth(btnSblocca->sizeHint().width());  // never clip its caption
  // Its room is kept while it is hidden: when it appears, nothing else in the bar moves or narrows.
  QSizePolicy unlockRoom = btnSblocca->sizePolicy();
  unlockRoom.setRetainSizeWhenHidden(true);
  btnSblocca->setSizePolicy(unlockRoom);
  btnSblocca->hide();
  row->addWidget(btnSblocca);
  // The stretch takes the spare width after the unlock button, so the row stays packed to the
  // left.
  row->addStretch(1);

  // These two buttons are not added to the row's layout and start hidden.
  sbTriangolino = SpeedButton(PanelTop, {}, {}, QStyle::SP_ArrowDown);
  sbClear = SpeedButton(PanelTop, {}, {}, QStyle::SP_DialogCloseButton);
  sbTriangolino->hide();
  sbClear->hide();

  // MainPanel has no layout: its children are moved by hand, first here and then by
  // MainPanelResize on each resize.
  MainPanel = Panel(this, QStringLiteral("MainPanel"));
  MainPanel->setFixedHeight(30);
  LabelProdottiInConfronto = new QLabel(QStringLiteral("Prodotti nel pannello di confronto:"), MainPanel);
  LabelProdConfronto = new QLabel(MainPanel);
  // Plain text, so a product text holding "<" or "&" shows as written and is not read as markup.
  LabelProdConfronto->setTextFormat(Qt::PlainText);
  QFont bold = LabelProdConfronto->font();
  bold.setBold(true);
  LabelProdConfronto->setFont(bold);
  QPalette navy = LabelProdConfronto->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  LabelProdConfronto->setPalette(navy);
  LabelProdottiInConfronto->move(8, 7);
  sbLeft = SpeedButton(MainPanel, QStringLiteral("Prec."), {}, QStyle::SP_ArrowLeft);
  sbRight = SpeedButton(MainPanel, QStringLiteral("Succ."), {}, QStyle::SP_ArrowRight);
  // adjustSize fixes the buttons' sizes now, because MainPanelResize places them from the strip's
  // right edge by their widths.
  sbLeft->adjustSize();
  sbRight->adjustSize();
  sbLeft->hide();
  sbRight->hide();
  // The strip keeps its room while hidden, so that nothing below it moves when it appears.
  QSizePolicy keep = MainPanel->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  MainPanel->setSizePolicy(keep);
  // Through this filter, a resize of the strip runs MainPanelResize, and each show or hide goes to
  // ViewShown.
  MainPanel->installEventFilter(this);
}

// The configuration panel: a group box that is not in a layout of PanelDirectory, centred on it by
// PanelDirectoryResize. It holds two file rows, three radio groups with two number boxes, two
// groups of layout values, and a row of buttons.
void TfrmMain::BuildConfigPanel() {
  PanelDirectory = Panel(this, QStringLiteral("PanelDirectory"));
  PanelDirectory->installEventFilter(this);
  GroupBoxConfig = new QGroupBox(QStringLiteral("Configurazione"), PanelDirectory);
  auto* grid = new QGridLayout(GroupBoxConfig);
  grid->setHorizontalSpacing(6);

  // One grid row per file, columns 0 to 5: caption, path box, browse, open, sheet caption aligned
  // right, and a 140-pixel sheet box.
  const auto fileRow = [this, grid](int r, QLabel*& label, const QString& caption, QLineEdit*& edit,
                                    QPushButton*& browse, QPushButton*& view, QLabel*& sheetLabel, QLineEdit*& sheet) {
    label = new QLabel(caption, GroupBoxConfig);
    edit = Edit(GroupBoxConfig);
    browse = new QPushButton(QStringLiteral("Sfoglia"), GroupBoxConfig);
    view = new QPushButton(QStringLiteral("..."), GroupBoxConfig);
    view->setFixedWidth(32);
    view->setToolTip(QStringLiteral("Apri il file"));
    sheetLabel = new QLabel(QStringLiteral("Foglio (*)"), GroupBoxConfig);
    sheet = Edit(GroupBoxConfig, 140);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
    grid->addWidget(browse, r, 2);
    grid->addWidget(view, r, 3);
    grid->addWidget(sheetLabel, r, 4, Qt::AlignRight);
    grid->addWidget(sheet, r, 5);
  };
  fileRow(0, LabelFile1, QStringLiteral("File database"), FilenameEdit1, Button1, ButtonView1, LabelSheet1, EditSheet1);
  fileRow(1, LabelFile2, QStringLiteral("Regole"), FilenameEdit2, Button2, ViewButton2, LabelSheet2, EditSheet2);

  // Both radio groups below offer the same two choices.
  const QStringList modes = {QStringLiteral("Dato e valore affiancato"), QStringLiteral("Dato e valore sovrapposto")};
  rgTipoInterfaccia = new TRadioGroup(QStringLiteral("Tipo di interfaccia"),
                                      {QStringLiteral("Tablet"), QStringLiteral("Desktop")}, GroupBoxConfig);
  rgVisualizzazione = new TRadioGroup(QStringLiteral("Visualizzazione"), modes, GroupBoxConfig);
  rgSchedaTecnica = new TRadioGroup(QStringLiteral("Scheda tecnica"), modes, GroupBoxConfig);

  auto* numbers = new QWidget(GroupBoxConfig);
  auto* numbersGrid = new QGridLayout(numbers);
  numbersGrid->setContentsMargins(4, 8, 4, 4);
  LabelLarghezza = new QLabel(QStringLiteral("Larghezza Check"), numbers);
  EditLarghezza = Edit(numbers, 60);
  LabelNumeroColonne = new QLabel(QStringLiteral("Numero colonne"), numbers);
  EditNumeroColonne = Edit(numbers, 60);
  LabelLarghezza->setBuddy(EditLarghezza);
  LabelNumeroColonne->setBuddy(EditNumeroColonne);
  numbersGrid->addWidget(LabelLarghezza, 0, 0);
  numbersGrid->addWidget(EditLarghezza, 0, 1);
  numbersGrid->addWidget(LabelNumeroColonne, 1, 0);
  numbersGrid->addWidget(EditNumeroColonne, 1, 1);
  // The empty third row takes the spare height, so the two number rows stay at the top.
  numbersGrid->setRowStretch(2, 1);

  // The six boxes go in two rows of three caption-and-box pairs: row i / 3, caption in column (i %
  // 3) * 2, box in the next column. For example, i = 4 goes to row 1, caption in column 2 and box
  // in column 3. The restore button fills row 2 across all six columns, aligned right. Pointers to
  // the member pointers let the lambda set the members.
  const auto layoutGroup = [this](const QString& caption, std::array<QLineEdit**, 6> edits, QPushButton*& restore) {
    auto* box = new QGroupBox(caption, GroupBoxConfig);
    auto* g = new QGridLayout(box);
    const QStringList captions = {QStringLiteral("X partenza"), QStringLiteral("Y partenza"), QStringLiteral("X gap"),
                                  QStringLiteral("Y gap"),      QStringLiteral("Y step"),     QStringLiteral("Larghezza")};
    for (int i = 0; i < 6; ++i) {
      *edits[static_cast<size_t>(i)] = Edit(box, 56);
      auto* label = new QLabel(captions[i], box);
      label->setBuddy(*edits[static_cast<size_t>(i)]);
      g->addWidget(label, i / 3, (i % 3) * 2, Qt::AlignRight);
      g->addWidget(*edits[static_cast<size_t>(i)], i / 3, (i % 3) * 2 + 1);
    }
    restore = new QPushButton(QStringLiteral("Ripristina i valori di default"), box);
    g->addWidget(restore, 2, 0, 1, 6, Qt::AlignRight);
    return box;
  };
  GroupBoxSovrapposta = layoutGroup(QStringLiteral("Modalità sovrapposta"),
                                    {&EditXPartenzaSovrapposta, &EditYPartenzaSovrapposta, &EditXGapSovrapposta,
                                     &EditYGapSovrapposta, &EditYStepSovrapposta, &EditLarghezzaSovrapposta},
                                    btnRipristinaSovrapposta);
  GroupBoxAffiancata = layoutGroup(QStringLiteral("Modalità affiancata"),
                                   {&EditXPartenzaAffiancata, &EditYPartenzaAffiancata, &EditXGapAffiancata,
                                    &EditYGapAffiancata, &EditYStepAffiancata, &EditLarghezzaAffiancata},
                                   btnRipristinaAffiancata);

  auto* options = new QHBoxLayout;
  options->addWidget(rgTipoInterfaccia);
  options->addWidget(rgVisualizzazione);
  options->addWidget(rgSchedaTecnica);
  options->addWidget(numbers);
  options->addStretch(1);
  // The options, the layout groups and the buttons each span all six columns of grid rows 2 to 4.
  grid->addLayout(options, 2, 0, 1, 6);

  auto* layouts = new QHBoxLayout;
  layouts->addWidget(GroupBoxSovrapposta);
  layouts->addWidget(GroupBoxAffiancata);
  layouts->addStretch(1);
  grid->addLayout(layouts, 3, 0, 1, 6);

  auto* buttons = new QHBoxLayout;
  btnCaricaDefault = new QPushButton(QStringLiteral("Carica"), GroupBoxConfig);
  btnSalvaDefault = new QPushButton(QStringLiteral("Salva"), GroupBoxConfig);
  btnCaricaConNome = new QPushButton(QStringLiteral("Carica con nome..."), GroupBoxConfig);
  btnSalvaConNome = new QPushButton(QStringLiteral("Salva con nome..."), GroupBoxConfig);
  btnChiudiVisualizzazione = new QPushButton(QStringLiteral("Chiudi"), GroupBoxConfig);
  for (auto* b : {btnCaricaDefault, btnSalvaDefault, btnCaricaConNome, btnSalvaConNome}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(btnChiudiVisualizzazione);
  grid->addLayout(buttons, 4, 0, 1, 6);
  // The path boxes in column 1 take the width the other columns leave.
  grid->setColumnStretch(1, 1);

  // The box's width is fixed, and adjustSize gives it its height. The panel is 8 pixels higher
  // than the box: PanelDirectoryResize places the box 4 pixels from the top, which leaves 4 below.
  GroupBoxConfig->setFixedWidth(980);
  GroupBoxConfig->adjustSize();
  PanelDirectory->setFixedHeight(GroupBoxConfig->sizeHint().height() + 8);
}

// ScreenPanelContainer holds five overlapping children that eventFilter sizes to fill it: the
// scrolling parameter panel, the single picture, the six-product grid, the product card and the
// comparison module. Which one is seen is set by showing and hiding them.
void TfrmMain::BuildViewArea() {
  ScreenPanelContainer = Panel(this, QStringLiteral("ScreenPanelContainer"));
  ScreenPanelContainer->setMinimumHeight(60);
  ScreenPanelContainer->installEventFilter(this);
  // The panel is centred while it fits and scrolls, both ways, when it does not.
  ScreenPanelScroll = new QScrollArea(ScreenPanelContainer);
  ScreenPanelScroll->setObjectName(QStringLiteral("ScreenPanelScroll"));
  ScreenPanelScroll->setFrameShape(QFrame::NoFrame);
  // The panel keeps its own size instead of following the viewport, so it can be larger than the
  // viewport and be scrolled.
  ScreenPanelScroll->setWidgetResizable(false);
  ScreenPanelScroll->setAlignment(Qt::AlignCenter);
  // The viewport paints no background of its own, so the container shows around a centred panel.
  ScreenPanelScroll->viewport()->setAutoFillBackground(false);
  // Tab goes to the panel's controls, which it scrolls into view, not to the area around them.
  ScreenPanelScroll->setFocusPolicy(Qt::NoFocus);
  // Created without a parent; setWidget reparents it into the scroll area.
  ScreenPanel = Panel(nullptr, QStringLiteral("ScreenPanel"));
  ScreenPanelScroll->setWidget(ScreenPanel);

  PanelImageArticolo = Panel(ScreenPanelContainer, QStringLiteral("PanelImageArticolo"));
  ImageArticolo = new QLabel(PanelImageArticolo);
  ImageArticolo->setAlignment(Qt::AlignCenter);

  PanelShowArticoli = Panel(ScreenPanelContainer, QStringLiteral("PanelShowArticoli"));
  PanelShowArticoli->installEventFilter(this);
  // The six product slots use indices 1 to 6, as do the handlers connected in ConnectHandlers and
  // the loop in eventFilter.
  for (int k = 1; k <= 6; ++k) {
    ImageArt[k] = new QLabel(PanelShowArticoli);
    ImageArt[k]->setAlignment(Qt::AlignCenter);
    // A mouse release on a product picture becomes ImageArtClick(k) through eventFilter.
    ImageArt[k]->installEventFilter(this);
    LabelArt[k] = new QLabel(PanelShowArticoli);
    LabelArt[k]->setTextFormat(Qt::PlainText);
    QFont f = LabelArt[k]->font();
    f.setBold(true);
    f.setPixelSize(16);
    LabelArt[k]->setFont(f);
    LabelCnt[k] = new QLabel(PanelShowArticoli);
    LabelCnt[k]->setTextFormat(Qt::PlainText);
    LabelCnt[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sbSel[k] = SpeedButton(PanelShowArticoli, QStringLiteral("Aggiungi al confronto"));
    sbScheda[k] = SpeedButton(PanelShowArticoli, QStringLiteral("Scheda"));
  }
  sbExit3 = SpeedButton(PanelShowArticoli, QStringLiteral("Chiudi"), QStringLiteral("Esci dalle foto dei prodotti"));

  SheetPanel = new TOverlayPanel(ScreenPanelContainer);
  SheetPanel->setObjectName(QStringLiteral("SheetPanel"));
  SheetPanel->setFrameShape(QFrame::NoFrame);
  SheetPanel->installEventFilter(this);
  sbExit = SpeedButton(SheetPanel, QStringLiteral("Chiudi"), QStringLiteral("Esci dalla scheda prodotto"));
  sbAdd = SpeedButton(SheetPanel, QStringLiteral("Aggiungi al confronto"));
  SheetPanel->CloseButton = sbExit;
  QWidget::setTabOrder(sbAdd, sbExit);  // left to right, as they stand
  PanelImageSheet = Panel(SheetPanel, QStringLiteral("PanelImageSheet"));
  ImageSheet = new QLabel(PanelImageSheet);
  ImageSheet->setAlignment(Qt::AlignCenter);
  ImageSheet->installEventFilter(this);
  SheetPanelScroll = new QScrollArea(SheetPanel);
  SheetPanelScroll->setObjectName(QStringLiteral("SheetPanelScroll"));
  SheetPanelScroll->setFrameShape(QFrame::NoFrame);
  SheetPanelScroll->setWidgetResizable(false);
  SheetPanelScroll->viewport()->setAutoFillBackground(false);
  // As over the parameter panel, Tab goes to the card's buttons, not to an area that cannot show
  // that it has the focus.
  SheetPanelScroll->setFocusPolicy(Qt::NoFocus);
  SheetPanelLabels = new QWidget;
  SheetPanelScroll->setWidget(SheetPanelLabels);
  SheetPanelLabels->setAutoFillBackground(false);
  // Hidden at first. FormResize reads this visibility: while the labels are hidden they need no
  // room, and the card starts no higher.
  SheetPanelScroll->hide();
  SGSheetPanel = new QTableWidget(SheetPanel);
  SGSheetPanel->setObjectName(QStringLiteral("SGSheetPanel"));
  SGSheetPanel->horizontalHeader()->hide();
  SGSheetPanel->verticalHeader()->hide();
  SGSheetPanel->setShowGrid(false);
  // Lines and headers as the card shows them; its fields scroll only when they do not fit.
  SGSheetPanel->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  PanelNota = Panel(SheetPanel, QStringLiteral("PanelNota"));
  LabelNota = new QLabel(PanelNota);
  LabelNota->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The elided label takes all the width LabelNota leaves and gives it up first when the card is
  // narrow.
  LabelData = new TElidedLabel(PanelNota);
  LabelNota->setTextFormat(Qt::PlainText);
  QFont bold = LabelData->font();
  bold.setBold(true);
  LabelData->setFont(bold);
  auto* nota = new QHBoxLayout(PanelNota);
  nota->addWidget(LabelNota);
  nota->addWidget(LabelData, 1);

  ScrollBoxConfronto = new QScrollArea(ScreenPanelContainer);
  ScrollBoxConfronto->setObjectName(QStringLiteral("ScrollBoxConfronto"));
  ScrollBoxConfronto->setWidgetResizable(false);
  ScrollBoxConfronto->installEventFilter(this);
  // Parentless until setWidget below puts it in ScrollBoxConfronto. Its width of 1600 sets the
  // comparison grid's column width in FirstLayout.
  PanelConfronto = Panel(nullptr, QStringLiteral("PanelConfronto"));
  PanelConfronto->resize(1600, 400);
  auto* confronto = new QVBoxLayout(PanelConfronto);
  confronto->setContentsMargins(0, 0, 0, 0);
  SplitterConfronto = new QSplitter(Qt::Vertical, PanelConfronto);
  PanelImages = Panel(SplitterConfronto, QStringLiteral("PanelImages"));
  PanelImages->setMinimumHeight(120);
  PanelImages->installEventFilter(this);
  sbExit2 = SpeedButton(PanelImages, QStringLiteral("Chiudi"), QStringLiteral("Esci dal modulo di confronto"));
  // Eight comparison slots, 1 to 8. Each picture and its remove button start hidden; a picture
  // click goes through eventFilter to ImageCClick(k).
  for (int k = 1; k <= 8; ++k) {
    ImageC[k] = new QLabel(PanelImages);
    ImageC[k]->setAlignment(Qt::AlignCenter);
    ImageC[k]->installEventFilter(this);
    ImageC[k]->hide();
    sbClearC[k] = SpeedButton(PanelImages, QStringLiteral("Elimina dal confronto"));
    sbClearC[k]->hide();  // shown under a product
  }
  SGConfronto = new QTableWidget(SplitterConfronto);
  SGConfronto->setObjectName(QStringLiteral("SGConfronto"));
  // The grid never scrolls on its own: ScrollBoxConfrontoResize makes PanelConfronto high enough
  // for every row, and ScrollBoxConfronto scrolls the whole panel.
  SGConfronto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGConfronto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab leaves the grid, as it leaves the product grid; the arrows go from cell to cell.
  SGConfronto->setTabKeyNavigation(false);
  SplitterConfronto->addWidget(PanelImages);
  SplitterConfronto->addWidget(SGConfronto);
  // When the splitter grows, the grid takes the extra height and the pictures keep theirs.
  SplitterConfronto->setStretchFactor(1, 1);
  confronto->addWidget(SplitterConfronto);
  // A hidden second grid beside the splitter; FirstLayout gives it the same nine columns as
  // SGConfronto.
  SGConfrontoDB = new QTableWidget(PanelConfronto);
  SGConfrontoDB->setObjectName(QStringLiteral("SGConfrontoDB"));
  SGConfrontoDB->hide();
  ScrollBoxConfronto->setWidget(PanelConfronto);
  BuildConfrontoNames();
}

// The grid band: a 5-pixel strip on the left and the product grid in a row. LabelWait is not in
// the layout; PanelSGResize centres it. SGDB and SGConf are hidden views outside the layout.
void TfrmMain::BuildGridPanel() {
  PanelSG = Panel(this, QStringLiteral("PanelSG"));
  PanelSG->installEventFilter(this);
  auto* row = new QHBoxLayout(PanelSG);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  PanelSGLeft = Panel(PanelSG, QStringLiteral("PanelSGLeft"));
  PanelSGLeft->setFixedWidth(5);
  LabelWait = new QLabel(PanelSG);
  SG = new QTableView(PanelSG);
  SG->setObjectName(QStringLiteral("SG"));
  QFont bold = SG->horizontalHeader()->font();
  bold.setBold(true);
  SG->horizontalHeader()->setFont(bold);
  // Header captions too long for their column end in "…" at the right.
  SG->horizontalHeader()->setTextElideMode(Qt::ElideRight);
  SG->verticalHeader()->setFont(bold);
  row->addWidget(PanelSGLeft);
  row->addWidget(SG, 1);
  LabelWait->lower();  // lies behind the grid; seen while the grid is hidden

  SGDB = new QTableView(PanelSG);
  SGDB->setObjectName(QStringLiteral("SGDB"));
  SGDB->hide();
  SGConf = new QTableView(PanelSG);
  SGConf->setObjectName(QStringLiteral("SGConf"));
  SGConf->hide();
}

// The messages tab, a fixed 118 pixels high with one list, and under it a progress bar from 0 to
// 100 that shows no percentage text.
void TfrmMain::BuildLogAndStatus() {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setFixedHeight(118);
  TabMessaggi = new QWidget(PageControl);
  auto* page = new QVBoxLayout(TabMessaggi);
  page->setContentsMargins(0, 0, 0, 0);
  Memo = new QListWidget(TabMessaggi);
  Memo->setObjectName(QStringLiteral("Memo"));
  page->addWidget(Memo);
  PageControl->addTab(TabMessaggi, QStringLiteral("Messaggi"));

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setFixedHeight(14);
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  // Minimum widths of the two status panels, in pixels.
  const int widths[2] = {150, 200};
  for (int i = 0; i < 2; ++i) {
    StatusPanels[static_cast<size_t>(i)] = new QLabel(StatusBar1);
    StatusPanels[static_cast<size_t>(i)]->setMinimumWidth(widths[i]);
    StatusPanels[static_cast<size_t>(i)]->setFrameShape(QFrame::StyledPanel);
    StatusPanels[static_cast<size_t>(i)]->setFrameShadow(QFrame::Sunken);
  }
  // The last panel takes what is left, as status bars do.
  StatusBar1->addWidget(StatusPanels[0]);
  StatusBar1->addWidget(StatusPanels[1], 1);
  StatusPanels[0]->setText(QStringLiteral("Articoli totali: -"));
  StatusPanels[1]->setText(QStringLiteral("Articoli selezionati: -"));
}

// Lambdas with `this` as context are disconnected when the window is destroyed. The loops capture
// k by value, so each button calls its handler with its own slot number. Menu items and
// configuration buttons that do the same thing share a handler.
void TfrmMain::ConnectHandlers() {
  connect(mnuConfig, &QAction::triggered, this, [this] { mnuConfigClick(); });
  connect(btnChiudiVisualizzazione, &QPushButton::clicked, this, [this] { mnuConfigClick(); });
  connect(mnuCaricaDefault, &QAction::triggered, this, [this] { mnuCaricaDefaultClick(); });
  connect(btnCaricaDefault, &QPushButton::clicked, this, [this] { mnuCaricaDefaultClick(); });
  connect(mnuSalvaDefault, &QAction::triggered, this, [this] { mnuSalvaDefaultClick(); });
  connect(btnSalvaDefault, &QPushButton::clicked, this, [this] { mnuSalvaDefaultClick(); });
  connect(mnuCaricaConfigurazioneConNome, &QAction::triggered, this, [this] { mnuCaricaConfigurazioneConNomeClick(); });
  connect(btnCaricaConNome, &QPushButton::clicked, this, [this] { mnuCaricaConfigurazioneConNomeClick(); });
  connect(mnuSalvaConfigurazioneConNome, &QAction::triggered, this, [this] { mnuSalvaConfigurazioneConNomeClick(); });
  connect(btnSalvaConNome, &QPushButton::clicked, this, [this] { mnuSalvaConfigurazioneConNomeClick(); });
  connect(mnuUscita, &QAction::triggered, this, [this] { mnuUscitaClick(); });
  connect(btnRipristinaSovrapposta, &QPushButton::clicked, this, [this] { btnRipristinaSovrappostaClick(); });
  connect(btnRipristinaAffiancata, &QPushButton::clicked, this, [this] { btnRipristinaAffiancataClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ButtonView1, &QPushButton::clicked, this, [this] { ButtonView1Click(); });
  connect(ViewButton2, &QPushButton::clicked, this, [this] { ViewButton2Click(); });
  // The card's top in mode 2 depends on the container's height, which the splitter changes.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
  // Moving this splitter changes the pictures' height, and with it the height the comparison panel
  // needs.
  connect(SplitterConfronto, &QSplitter::splitterMoved, this, [this] { ScrollBoxConfrontoResize(); });
  connect(TimerShowSplash, &QTimer::timeout, this, [this] { TimerShowSplashTimer(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  connect(sbLoad, &QToolButton::clicked, this, [this] { sbLoadClick(); });
  connect(sbReload, &QToolButton::clicked, this, [this] { sbReloadClick(); });
  connect(sbFoto, &QToolButton::clicked, this, [this] { sbFotoClick(); });
  connect(sbConfronto, &QToolButton::clicked, this, [this] { sbConfrontoClick(); });
  connect(sbCercaCodice, &QToolButton::clicked, this, [this] { sbCercaCodiceClick(); });
  connect(sbCercaProduttore, &QToolButton::clicked, this, [this] { sbCercaProduttoreClick(); });
  // Enter in a search box acts as its search button.
  connect(EditCodice, &QLineEdit::returnPressed, this, [this] { sbCercaCodiceClick(); });
  connect(EditProduttore, &QLineEdit::returnPressed, this, [this] { sbCercaProduttoreClick(); });
  connect(btnSblocca, &QPushButton::clicked, this, [this] { btnSbloccaClick(); });
  connect(sbLeft, &QToolButton::clicked, this, [this] { sbLeftClick(); });
  connect(sbRight, &QToolButton::clicked, this, [this] { sbRightClick(); });
  connect(sbExit3, &QToolButton::clicked, this, [this] { sbExit3Click(); });
  for (int k = 1; k <= 6; ++k) {
    connect(sbSel[k], &QToolButton::clicked, this, [this, k] { sbSelClick(k); });
    connect(sbScheda[k], &QToolButton::clicked, this, [this, k] { sbSchedaClick(k); });
  }
  connect(SG, &QTableView::doubleClicked, this, [this] { SGDblClick(); });
  connect(sbExit, &QToolButton::clicked, this, [this] { sbExitClick(); });
  connect(sbAdd, &QToolButton::clicked, this, [this] { sbAddClick(); });
  connect(sbExit2, &QToolButton::clicked, this, [this] { sbExit2Click(); });
  for (int k = 1; k <= 8; ++k) connect(sbClearC[k], &QToolButton::clicked, this, [this, k] { sbClearClick(k); });
  // The signal's row and column arguments are dropped; the handler works from the grid's current
  // cell.
  connect(SGConfronto, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentConfrontoCell(); });
  connect(mnuManuale, &QAction::triggered, this, [this] { mnuManualeClick(); });
  connect(mnuControlloAggiornamenti, &QAction::triggered, this, [this] { mnuControlloAggiornamentiClick(); });
  connect(VisitailsitoInternetdiQuorvantil1, &QAction::triggered, this,
          [this] { VisitailsitoInternetdiQuorvantil1Click(); });
  connect(mnuKemvo, &QAction::triggered, this, [this] { mnuKemvoClick(); });
  connect(mnuPennquiltex, &QAction::triggered, this, [this] { mnuPennquiltexClick(); });
  connect(mnuAbout, &QAction::triggered, this, [this] { mnuAboutClick(); });
}

// WorkDir is the program folder. Settings go under the roaming application-data folder; when none
// is reported, under ".config" in the home folder, with a message in the list. The roaming folder
// is made before the configuration folder inside it.
void TfrmMain::SetUpFolders() {
  WorkDir = Platform.Folders.ProgramFolder();
  QString base = Platform.Folders.RoamingAppData();
  if (base.isEmpty()) {
    // Without a settings folder the path would start at the filesystem root.
    base = Slash(Platform.Folders.HomeFolder()) + QStringLiteral(".config");
    Messaggio(QStringLiteral("Cartella delle impostazioni non trovata: uso ") + base);
  }
  RoamingDir = RoamingDirFor(base);
  MakeDirectory(RoamingDir, Platform.Msg);
  MakeDirectory(ConfigDirFor(RoamingDir), Platform.Msg);
}

// The steps run in order and leave the window built, sized and disabled for searching until a
// table is read. Each ProcessMessages lets pending painting and layout run between steps without
// letting the user act.
void TfrmMain::FormCreate() {
  // 1. Size and caption.
  setWindowTitle(QString::fromUtf16(kMainCaption));
  setMinimumSize(1024, 728);
  resize(1280, 900);
  // Without a primary screen the window keeps the plain 1280 x 900 from resize.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) FitFirstSize(screen->availableGeometry());
  // 2-3. Program and settings folders.
  SetUpFolders();
  // 4. Picture folder until the rules workbook names one.
  ProcessMessages();
  Main.MediaIndex = 0;
  Main.MediaDir = Slash(WorkDir) + QStringLiteral("data/");
  Main.ShowSplash = true;
  ProcessMessages();
  // 5. The default configuration. The panel shows the built-in values first, which stay in use
  // when the file can be neither written nor read.
  TConfigPanel builtIn = ConfigPanelValues();
  ApplyConfigLines(DefaultConfigLines(), builtIn, Main);
  SetConfigPanelValues(builtIn);
  CaricaConfigurazione(DefaultConfigFile());
  ProcessMessages();
  // 6-8. First layout and the layout values in use.
  FirstLayout();
  // FormResize comes after this, since it reads Main.DataSheetMode.
  Main.UseLayoutOfDisplayMode();
  FormResize();
  // 9. Nothing to search until a table is read.
  for (QWidget* w : std::initializer_list<QWidget*>{
           sbReload, sbFoto, MainPanel, SG, LabelCodice, EditCodice, RB1I, RB1C, sbCercaCodice,
           LabelCodiceOriginale, EditProduttore, RB2I, RB2C, sbCercaProduttore})
    w->setEnabled(false);
  // The comparison button is disabled as well, though it is outside the list above.
  sbConfronto->setEnabled(false);
  MainPanel->hide();
  LabelProdottiInConfronto->hide();
  LabelProdConfronto->hide();
  Timer2->stop();
  // 10. The waiting label behind the grid.
  QFont waitFont = LabelWait->font();
  waitFont.setPointSize(14);
  waitFont.setBold(true);
  LabelWait->setFont(waitFont);
  LabelWait->setText(QStringLiteral("Elaborazione in corso..."));
  // adjustSize gives the label the size of its text, which PanelSGResize uses to centre it.
  LabelWait->adjustSize();
  PanelSGResize();
}

// The frame size is frameGeometry minus geometry, and the client area must fit the screen's
// available area less the frame. Example: an available area of 1366 x 728 with a 30-pixel title
// bar gives room 1366 x 698, a minimum of 1024 x 698 and a size of 1280 x 698, placed at x =
// area.x + 43 and y = area.y. Qt's move places the frame, so the title bar stays on the screen.
void TfrmMain::FitFirstSize(const QRect& area) {
  // 1280 x 900, centred, where the screen has room for it, else as much as there is: never
  // smaller than 1024 x 728 unless the screen is, and never past the screen's edges, so that the
  // menu and the top bar are always on it.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize room = area.size() - frame;
  setMinimumSize(QSize(1024, 728).boundedTo(room));
  const QSize size = QSize(1280, 900).boundedTo(room);
  resize(size);
  move(area.x() + (room.width() - size.width()) / 2, area.y() + (room.height() - size.height()) / 2);
}

// Grid band 230 pixels high. The parameter panel fills its container, and the overlays start
// hidden. The comparison panel is at least 200 pixels or the viewport's height, and its nine
// columns each get 1600 / 9 = 177 pixels by integer division. Stored pictures and codes are
// cleared, the card is laid out, and the configuration panel shows with its menu item checked.
void TfrmMain::FirstLayout() {
  PanelSGHeight = 230;
  SetGridPanelHeight(PanelSGHeight);
  ScreenPanel->setGeometry(0, 0, ScreenPanelContainer->width(), ScreenPanelContainer->height());
  for (QWidget* w : std::initializer_list<QWidget*>{PanelImageArticolo, PanelShowArticoli, SheetPanel,
                                                    ScrollBoxConfronto})
    w->hide();
  PanelConfronto->resize(1600, std::max(ScrollBoxConfronto->viewport()->height(), 200));
  for (QTableWidget* g : {SGConfronto, SGConfrontoDB}) g->setColumnCount(9);
  SGConfronto->horizontalHeader()->setDefaultSectionSize(PanelConfronto->width() / 9);
  for (auto& image : Images) image.clear();
  for (auto& codes : Codes)
    for (auto& text : codes) text.clear();
  SheetPanelResize();
  ShowOnly(PanelDirectory, true);
}

// Through this, the configuration panel's menu check mark always matches its visibility; other
// widgets are just shown or hidden.
void TfrmMain::ShowOnly(QWidget* w, bool visible) {
  w->setVisible(visible);
  if (w == PanelDirectory) mnuConfig->setChecked(visible);
}

// The splitter's total is the panes' present sum, or the grid height plus the view area's 60-pixel
// minimum when that is larger. Example: sizes {0, 0} before the first layout and height 230 give
// {60, 230}; sizes {500, 230} and height 100 give {630, 100}.
void TfrmMain::SetGridPanelHeight(int height) {
  // The grid cannot shrink below its smallest size, so collapsing hides it.
  PanelSG->setHidden(height <= 1);
  if (height <= 1) return;
  QList<int> sizes = Splitter1->sizes();
  const int total = std::max(sizes.value(0) + sizes.value(1), height + ScreenPanelContainer->minimumHeight());
  Splitter1->setSizes({total - height, height});
}

// 1 means collapsed, matching the threshold in SetGridPanelHeight.
int TfrmMain::GridPanelHeight() const { return PanelSG->isHidden() ? 1 : PanelSG->height(); }

// Only a show asked for by the program runs FormShow; a spontaneous show from the window system,
// such as restoring the window from the task bar, does not.
void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// ShowSplash is set true in FormCreate.
void TfrmMain::FormShow() {
  if (Main.ShowSplash) TimerShowSplash->start();
}

void TfrmMain::TimerShowSplashTimer() {
  TimerShowSplash->stop();
  ShowSplashAndCheckUpdates();
}

// Show and hide of any watched widget go to ViewShown. Resizes go to the watched panel's own
// Resize method. A mouse release on the logo, the card picture or a product or comparison picture
// runs its click handler and is consumed, so the label gets nothing. Anything else goes to
// QMainWindow.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && watched->isWidgetType())
    ViewShown(static_cast<QWidget*>(watched), event->type() == QEvent::ShowToParent);
  if (event->type() == QEvent::Resize) {
    if (watched == ScreenPanelContainer) {
      // The five overlays fill the container. The single picture fills its panel. ViewAreaResized
      // is emitted before FormResize re-places the card.
      const QRect all(QPoint(0, 0), ScreenPanelContainer->size());
      for (QWidget* w : std::initializer_list<QWidget*>{ScreenPanelScroll, PanelImageArticolo, PanelShowArticoli,
                                                        SheetPanel, ScrollBoxConfronto})
        w->setGeometry(all);
      ImageArticolo->setGeometry(QRect(QPoint(0, 0), PanelImageArticolo->size()));
      emit ViewAreaResized();
      FormResize();
    } else if (watched == PanelSG) {
      PanelSGResize();
    } else if (watched == PanelDirectory) {
      PanelDirectoryResize();
    } else if (watched == MainPanel) {
      MainPanelResize();
    } else if (watched == PanelShowArticoli) {
      PanelShowArticoliResize();
    } else if (watched == SheetPanel) {
      SheetPanelResize();
    } else if (watched == PanelImages) {
      PanelImagesResize();
    } else if (watched == ScrollBoxConfronto) {
      ScrollBoxConfrontoResize();
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == ImageLogo) {
      mnuAboutClick();
      return true;
    }
    if (watched == ImageSheet) {
      ImageSheetClick();
      return true;
    }
    for (int k = 1; k <= 6; ++k)
      if (watched == ImageArt[k]) {
        ImageArtClick(k);
        return true;
      }
    for (int k = 1; k <= 8; ++k)
      if (watched == ImageC[k]) {
        ImageCClick(k);
        return true;
      }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Example: container 700 high and panel 500 give 100; container 600 and panel 700 give -50, kept
// at 0.
int TfrmMain::PanelTopInView() const {
  // The scroll area centres the panel; a panel larger than its container starts at the top.
  return std::max((ScreenPanelContainer->height() - ScreenPanel->height()) / 2, 0);
}

// Only the stacked card (DataSheetMode 2) is placed here; in other modes this does nothing.
// Example: container 1000 x 700 and panel 800 x 500 give top 100 and left 100. With visible labels
// 650 high, cardTop = min(100, 700 - 650) = 50, so the card is 900 x 650 at (100, 50).
void TfrmMain::FormResize() {
  const int top = PanelTopInView();
  const int left = std::max((ScreenPanelContainer->width() - ScreenPanel->width()) / 2, 0);
  // The stacked card lies over the parameter panel and reaches to the container's far corner;
  // it starts higher up when its labels need the room.
  if (Main.DataSheetMode == 2) {
    const int need = SheetPanelScroll->isHidden() ? 0 : SheetPanelLabels->height();
    const int cardTop = std::min(top, std::max(ScreenPanelContainer->height() - need, 0));
    SheetPanel->setGeometry(left, cardTop, ScreenPanelContainer->width() - left,
                            ScreenPanelContainer->height() - cardTop);
  }
}

void TfrmMain::Splitter1Moved() { FormResize(); }

void TfrmMain::PanelSGResize() {
  // Integer halves centre the label; a label larger than the panel gets a negative position and
  // overhangs both sides.
  LabelWait->move((PanelSG->width() - LabelWait->width()) / 2, (PanelSG->height() - LabelWait->height()) / 2);
}

void TfrmMain::PanelDirectoryResize() {
  // y = 4 matches the 8 pixels PanelDirectory was given above the box's height.
  GroupBoxConfig->move((PanelDirectory->width() - GroupBoxConfig->width()) / 2, 4);
}

void TfrmMain::MainPanelResize() {
  // Example: a 1000-pixel strip and 60-pixel buttons put sbLeft at x = 1000 - 120 - 20 = 860 and
  // sbRight at 925. The product list starts 6 pixels after its caption and is cut 10 pixels before
  // sbLeft; adjustSize then fits the label to the cut text.
  sbLeft->move(MainPanel->width() - 2 * sbLeft->width() - 20, (MainPanel->height() - sbLeft->height()) / 2);
  sbRight->move(sbLeft->x() + sbLeft->width() + 5, sbLeft->y());
  LabelProdConfronto->move(LabelProdottiInConfronto->x() + LabelProdottiInConfronto->sizeHint().width() + 6,
                           LabelProdottiInConfronto->y());
  // The list ends before the paging buttons, whether they show or not.
  ElideTo(LabelProdConfronto, sbLeft->x() - 10 - LabelProdConfronto->x());
  LabelProdConfronto->adjustSize();
}

// Example: a picture pane of 150, a minimum of 120, a handle of 5 and rows plus frame of 300 need
// 150 + 5 + 300 = 455. The panel gets that, or the viewport's height if larger. BuildViewArea left
// widgetResizable false, so the resize here is what sizes the panel.
void TfrmMain::ScrollBoxConfrontoResize() {
  // One scroll area for the whole comparison: the panel is as high as its box, or higher when
  // the pictures and every row of the grid need it; the grid itself never scrolls.
  const int rows = SGConfronto->verticalHeader()->length() + 2 * SGConfronto->frameWidth();
  const int pictures = SplitterConfronto->sizes().value(0);
  const int needed = std::max(pictures, PanelImages->minimumHeight()) + SplitterConfronto->handleWidth() + rows;
  PanelConfronto->setMinimumHeight(needed);
  if (!ScrollBoxConfronto->widgetResizable())
    PanelConfronto->resize(PanelConfronto->width(), std::max(ScrollBoxConfronto->viewport()->height(), needed));
}

void TfrmMain::mnuUscitaClick() { close(); }

// Pending events run except user input, so clicks and keys wait until the event loop runs again.
void TfrmMain::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ClearUpperVectorState();  // what painting left would slow down what this thread does next
}

// The sink lives on the stack, so it is removed before it is destroyed. While it is installed, all
// pending events run and every input event and shortcut is dropped; input that arrives afterwards
// is handled as usual.
void TfrmMain::DiscardUserInput() {
  TInputSink sink;
  qApp->installEventFilter(&sink);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&sink);
}

}  // namespace qv
