// The main window: configuration panel, product grid, view area, log and status bar.
//
// Controls and handlers carry the names the rest of the application uses.
// Main.cpp builds the window and runs start-up; MainConfig.cpp holds the
// configuration panel and file; MainLog.cpp the log and status bar;
// MainCatalogue.cpp the catalogue; MainPhotos.cpp, MainCard.cpp and MainCompare.cpp the
// photo pages, product card and comparison; MainHelp.cpp the help menu; MainFocus.cpp where the
// focus goes when its control goes, and the views over the parameter panel.
#pragma once

#include "app/core/Config.h"
#include "app/core/MainValues.h"
#include "app/core/Platform.h"
#include "app/core/views/Comparison.h"
#include "app/core/views/GridTexts.h"
#include "app/core/views/PhotoPages.h"
#include "app/core/views/UpdateCheck.h"
#include "app/ui/Overlay.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <array>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;

namespace qv {

class TRadioGroup;
class TCatalogueUi;
class TfrmRange;
class TfrmChoose;
class TfrmTabletInput;
class TfrmSplash;

inline constexpr char16_t kMainCaption[] = u"Quorvantil 32 bit - Zelkrona - v2.0.0";

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Creation runs FormCreate: folders, default configuration, first layout.
  explicit TfrmMain(const TPlatform& platform, QWidget* parent = nullptr);
  ~TfrmMain() override;

  TPlatform Platform;

  // ---- Fields ----
  QString WorkDir;     // the program folder
  QString RoamingDir;  // the settings folder (<config>/Kemvo/Quorvantil2)
  int PanelSGHeight = 230;
  QString TextSelected;
  int IndexSelected = 0;
  int RowSelected = 0;
  int imgShowed = 0;
  // Picture slots 1..15 (index 0 unused): 1-6 photo page, 7-14 comparison, 15 product card.
  std::array<QString, 16> Images;
  // Per slot: values of the two title fields and of column 4.
  std::array<std::array<QString, 3>, 16> Codes;
  // Program-wide values: layout, display modes, picture/title/search fields.
  TMainValues Main;
  // Address of the update service; empty: no request is ever sent.
  QString UpdateUrl = qEnvironmentVariable(kUpdateUrlVariable);
  int UpdateTimeoutMs = kUpdateTimeoutMs;
  // The products in the comparison (SGConfronto shows it, SGConfrontoDB its master).
  TComparison Confronto;
  // 2 while the product card was opened from the photo pages, so closing it brings them back.
  int SheetPanelTag = 0;
  // The product the card shows (its catalogue row), whatever the grid has become since.
  int SheetProduct = -1;

  // The other windows, created after this one by the program entry.
  TfrmRange* frmRange = nullptr;
  TfrmChoose* frmChoose = nullptr;
  TfrmTabletInput* frmTabletInput = nullptr;
  TfrmSplash* frmSplash = nullptr;

  // ---- Menus ----
  QMenu* mnuFile = nullptr;
  QAction* mnuConfig = nullptr;  // checkable, follows PanelDirectory's visibility
  QAction* mnuCaricaDefault = nullptr;
  QAction* mnuSalvaDefault = nullptr;
  QAction* mnuCaricaConfigurazioneConNome = nullptr;
  QAction* mnuSalvaConfigurazioneConNome = nullptr;
  QAction* mnuUscita = nullptr;
  QMenu* mnuAiuti = nullptr;
  QAction* mnuManuale = nullptr;
  QAction* mnuControlloAggiornamenti = nullptr;
  QAction* VisitailsitoInternetdiQuorvantil1 = nullptr;
  QAction* mnuKemvo = nullptr;
  QAction* mnuPennquiltex = nullptr;
  QAction* mnuAbout = nullptr;

  // ---- Top bar ----
  QFrame* PanelTop = nullptr;
  QLabel* ImageLogo = nullptr;
  QToolButton* sbLoad = nullptr;       // "Lettura"
  QToolButton* sbReload = nullptr;     // "Ripristina"
  QToolButton* sbFoto = nullptr;       // "Foto"
  QToolButton* sbConfronto = nullptr;  // "Confronto"
  QLabel* LabelCodice = nullptr;
  QLineEdit* EditCodice = nullptr;
  QRadioButton* RB1I = nullptr;  // "Inizia per"
  QRadioButton* RB1C = nullptr;  // "Contiene"
  QToolButton* sbCercaCodice = nullptr;
  QLabel* LabelCodiceOriginale = nullptr;
  QLineEdit* EditProduttore = nullptr;
  QRadioButton* RB2I = nullptr;
  QRadioButton* RB2C = nullptr;
  QToolButton* sbCercaProduttore = nullptr;
  QPushButton* btnSblocca = nullptr;   // "Sblocca i parametri di ricerca", hidden
  QToolButton* sbTriangolino = nullptr;  // hidden; lends the value-list glyph
  QToolButton* sbClear = nullptr;        // hidden; lends the clear glyph

  // Strip under the top bar: products in the comparison, photo paging.
  QFrame* MainPanel = nullptr;
  QLabel* LabelProdottiInConfronto = nullptr;
  QLabel* LabelProdConfronto = nullptr;
  QToolButton* sbLeft = nullptr;   // "Prec."
  QToolButton* sbRight = nullptr;  // "Succ."

  // ---- Configuration panel ----
  QFrame* PanelDirectory = nullptr;
  QGroupBox* GroupBoxConfig = nullptr;  // centred horizontally in PanelDirectory
  QLabel* LabelFile1 = nullptr;         // "File database"
  QLineEdit* FilenameEdit1 = nullptr;
  QPushButton* Button1 = nullptr;       // "Sfoglia"
  QPushButton* ButtonView1 = nullptr;   // "..."
  QLabel* LabelSheet1 = nullptr;        // "Foglio (*)"
  QLineEdit* EditSheet1 = nullptr;
  QLabel* LabelFile2 = nullptr;         // "Regole"
  QLineEdit* FilenameEdit2 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* ViewButton2 = nullptr;
  QLabel* LabelSheet2 = nullptr;
  QLineEdit* EditSheet2 = nullptr;
  TRadioGroup* rgTipoInterfaccia = nullptr;  // "Tablet", "Desktop"
  TRadioGroup* rgVisualizzazione = nullptr;
  TRadioGroup* rgSchedaTecnica = nullptr;
  QLabel* LabelLarghezza = nullptr;
  QLineEdit* EditLarghezza = nullptr;
  QLabel* LabelNumeroColonne = nullptr;
  QLineEdit* EditNumeroColonne = nullptr;
  QGroupBox* GroupBoxSovrapposta = nullptr;
  QLineEdit* EditXPartenzaSovrapposta = nullptr;
  QLineEdit* EditYPartenzaSovrapposta = nullptr;
  QLineEdit* EditXGapSovrapposta = nullptr;
  QLineEdit* EditYGapSovrapposta = nullptr;
  QLineEdit* EditYStepSovrapposta = nullptr;
  QLineEdit* EditLarghezzaSovrapposta = nullptr;
  QPushButton* btnRipristinaSovrapposta = nullptr;
  QGroupBox* GroupBoxAffiancata = nullptr;
  QLineEdit* EditXPartenzaAffiancata = nullptr;
  QLineEdit* EditYPartenzaAffiancata = nullptr;
  QLineEdit* EditXGapAffiancata = nullptr;
  QLineEdit* EditYGapAffiancata = nullptr;
  QLineEdit* EditYStepAffiancata = nullptr;
  QLineEdit* EditLarghezzaAffiancata = nullptr;
  QPushButton* btnRipristinaAffiancata = nullptr;
  QPushButton* btnCaricaDefault = nullptr;   // "Carica"
  QPushButton* btnSalvaDefault = nullptr;    // "Salva"
  QPushButton* btnCaricaConNome = nullptr;   // "Carica con nome..."
  QPushButton* btnSalvaConNome = nullptr;    // "Salva con nome..."
  QPushButton* btnChiudiVisualizzazione = nullptr;  // "Chiudi"

  // ---- View area (above the grid) ----
  QSplitter* Splitter1 = nullptr;  // view area | grid panel
  QFrame* ScreenPanelContainer = nullptr;
  QScrollArea* ScreenPanelScroll = nullptr;  // fills the container; scrolls a panel larger than it
  QFrame* ScreenPanel = nullptr;   // the parameter panel, centred in its container
  QFrame* PanelImageArticolo = nullptr;
  QLabel* ImageArticolo = nullptr;
  // Photo pages: slots 1..6 (index 0 unused).
  QFrame* PanelShowArticoli = nullptr;
  std::array<QLabel*, 7> ImageArt{};
  std::array<QLabel*, 7> LabelArt{};
  std::array<QLabel*, 7> LabelCnt{};
  std::array<QToolButton*, 7> sbSel{};     // "Aggiungi al confronto"
  std::array<QToolButton*, 7> sbScheda{};  // "Scheda"
  QToolButton* sbExit3 = nullptr;          // "Chiudi"
  // Product card.
  TOverlayPanel* SheetPanel = nullptr;
  QToolButton* sbExit = nullptr;  // "Chiudi"
  QToolButton* sbAdd = nullptr;   // "Aggiungi al confronto"
  QFrame* PanelImageSheet = nullptr;
  QLabel* ImageSheet = nullptr;
  QTableWidget* SGSheetPanel = nullptr;
  // The stacked labels (ArLSP, ArLSPV) lie on SheetPanelLabels, which scrolls left of the picture.
  QScrollArea* SheetPanelScroll = nullptr;
  QWidget* SheetPanelLabels = nullptr;
  QFrame* PanelNota = nullptr;
  QLabel* LabelNota = nullptr;
  QLabel* LabelData = nullptr;
  // Comparison: product columns 1..8 (index 0 unused).
  QScrollArea* ScrollBoxConfronto = nullptr;
  QFrame* PanelConfronto = nullptr;  // 1600 wide
  QFrame* PanelImages = nullptr;
  QSplitter* SplitterConfronto = nullptr;
  QTableWidget* SGConfronto = nullptr;
  QTableWidget* SGConfrontoDB = nullptr;  // hidden master
  std::array<QLabel*, 9> ImageC{};
  std::array<QToolButton*, 9> sbClearC{};  // "Elimina dal confronto" (sbClear1..8)
  QToolButton* sbExit2 = nullptr;          // "Chiudi"
  // While the products scroll sideways, the field names (column 0 of SGConfronto) and the corner
  // with "Chiudi" stay at the left.
  QTableView* SGConfrontoNames = nullptr;
  QFrame* PanelExit2 = nullptr;

  // ---- Grid panel ----
  QFrame* PanelSG = nullptr;
  QFrame* PanelSGLeft = nullptr;  // 5-pixel margin
  QTableView* SG = nullptr;       // the product grid
  QLabel* LabelWait = nullptr;    // behind SG: "Elaborazione in corso..."
  QTableView* SGDB = nullptr;     // hidden master copy of the products
  QTableView* SGConf = nullptr;   // hidden rules grid

  // ---- Log and status ----
  QTabWidget* PageControl = nullptr;
  QWidget* TabMessaggi = nullptr;  // "Messaggi"
  QListWidget* Memo = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, 2> StatusPanels{};  // 150 and 200 wide

  // ---- Timers ----
  QTimer* TimerShowSplash = nullptr;  // one shot, 1000 ms after the window shows
  QTimer* Timer1 = nullptr;           // 500 ms refresh after a choice; off at start
  QTimer* Timer2 = nullptr;           // never started; "Lettura" calls its handler

  // ---- Log and status bar ----
  void Messaggio(const QString& text);
  void MessaggioStart(const QString& text);
  void MessaggioEnd(const QString& text);
  void AggiornaStatusBar(int total, int selected);
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;
  // The focus back to `before` when it can still take it, else where it goes when `before` goes.
  void GiveFocusBack(QWidget* before);
  // Lets the window repaint during long work; user input waits.
  void ProcessMessages();
  // Drops the input that waited: what the user did to a window busy with long work, to controls
  // disabled meanwhile, is not done afterwards.
  void DiscardUserInput();

  // ---- Configuration file ----
  QString DefaultConfigFile() const;
  void WriteDefault(const QString& fileName);
  void CaricaConfigurazione(const QString& fileName);
  void SalvaConfigurazione(const QString& fileName);
  TConfigPanel ConfigPanelValues() const;
  void SetConfigPanelValues(const TConfigPanel& panel);
  bool SelectFile(QLineEdit* edit, QString& folder, bool nameOnly, const QString& title, const QString& filter,
                  const QString& defaultExt);

  // Height of the grid panel below the view area (1 collapses it).
  void SetGridPanelHeight(int height);
  int GridPanelHeight() const;

  // ---- Start-up and frame handlers ----
  void FormCreate();
  // The first size and place of the window on a screen whose available area is `area`.
  void FitFirstSize(const QRect& area);
  void FormShow();
  void TimerShowSplashTimer();
  void mnuConfigClick();
  void mnuCaricaDefaultClick();
  void mnuSalvaDefaultClick();
  void mnuCaricaConfigurazioneConNomeClick();
  void mnuSalvaConfigurazioneConNomeClick();
  void mnuUscitaClick();
  void btnRipristinaSovrappostaClick();
  void btnRipristinaAffiancataClick();
  void Button1Click();
  void Button2Click();
  void ButtonView1Click();
  void ViewButton2Click();
  void FormResize();
  void PanelSGResize();
  void PanelDirectoryResize();
  void MainPanelResize();
  void ScrollBoxConfrontoResize();
  void Splitter1Moved();

  // ---- Catalogue: "Lettura", parameter panel, filter and search (MainCatalogue.cpp) ----
  // The products shown in SG (View), the master copy (Catalogue), the rules, the
  // panel's state and its control arrays (ArL, ArC, ArLSP, ...); made on first use.
  TCatalogueUi& CatalogueUi();
  void RestoreGrid();
  void Aggiorna();

  // ---- Photo pages, product card, comparison (MainPhotos.cpp, MainCard.cpp, MainCompare.cpp) ----
  // The grid as the views read it (SG's rows left by the filters), and the picture and title fields.
  TGridTexts GridTexts();
  // One product of the catalogue as a grid of one row, whether the filters left it or not.
  TGridTexts ProductTexts(int product);
  TViewFields ViewFields() const;
  void FotoOn();
  void FotoOff();
  void ShowImages(int first);
  void PutImage(int slot, const TPhotoSlot& product);
  // Opens a new picture viewer window.
  void ShowPanelArticolo(const QString& file, const QString& name1, const QString& value1, const QString& name2,
                         const QString& value2, const QString& third);
  // Shows a product's picture on a label: its own, else "NoImg.jpg", else a built-in
  // placeholder. Gives the file when the product's own picture is shown, else empty.
  QString ShowProductPicture(QLabel* label, const QString& pictureValue);
  // False, and said once in the log, when the picture folder does not exist.
  bool PictureFolderExists();
  // An unreadable picture goes into the log once.
  void ReportUnreadablePicture(const QString& file);
  void MakeSheetPanel(int row);
  void MakeSheetPanel_Grid(int row);
  void MakeSheetPanel_Panel(int row);
  void AddProdotto();
  void AddProdotto(const TGridTexts& g, int row);
  void Clear(int column);  // a product out of the comparison
  // A new table was read: the comparison takes its fields and keeps its products.
  void ConfrontoFields();
  // ---- Help menu: update check and about window (MainHelp.cpp) ----
  void CheckForUpdates(bool fromMenu);
  void ShowAbout(bool asSplash);

  // ---- Handlers of the features in their own files ----
  // After the splash timer: the about window as a splash, then the silent update check.
  void ShowSplashAndCheckUpdates();
  void sbLoadClick();
  void Timer2Timer();
  void Timer1Timer();
  void sbReloadClick();
  void sbCercaCodiceClick();
  void sbCercaProduttoreClick();
  void btnSbloccaClick();
  void sbFotoClick();
  void sbConfrontoClick();
  void sbLeftClick();
  void sbRightClick();
  void sbExit3Click();
  void sbSelClick(int slot);
  void sbSchedaClick(int slot);
  void ImageArtClick(int slot);
  void SGDblClick();
  void sbExitClick();
  void sbAddClick();
  void ImageSheetClick();
  void sbExit2Click();
  void sbClearClick(int column);
  void ImageCClick(int column);
  void mnuManualeClick();
  void mnuControlloAggiornamentiClick();
  void VisitailsitoInternetdiQuorvantil1Click();
  void mnuKemvoClick();
  void mnuPennquiltexClick();
  void mnuAboutClick();
  void PanelShowArticoliResize();
  void SheetPanelResize();
  void PanelImagesResize();

 signals:
  // An update check has finished (answered, failed or timed out).
  void UpdateCheckDone();
  // The view area above the grid has a new size; what lies on it is laid out again before the
  // card and the panel are placed in it.
  void ViewAreaResized();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildMenus();
  void BuildTopBar();
  void BuildConfigPanel();
  void BuildViewArea();
  void BuildGridPanel();
  void BuildLogAndStatus();
  void ConnectHandlers();
  void FirstLayout();
  void SetUpFolders();
  std::array<QLineEdit*, 6> SovrappostaEdits() const;
  QLineEdit* ConfigLineEdit(int line) const;
  std::array<QLineEdit*, 6> AffiancataEdits() const;
  void RestoreLayoutDefaults(const std::array<QLineEdit*, 6>& edits, const std::array<QString, 6>& values);
  void ShowOnly(QWidget* w, bool visible);

  // The photo pages follow the grid: drawn again from their first page when its products change.
  void FollowPhotoProducts();
  void RedrawPhotos();
  // The grid row of the product photo slot k shows; 0, with the page drawn again, when the grid
  // no longer holds that product there.
  int PhotoSlotRow(int slot);
  void ShowUpdateAnswer(const TUpdateAnswer& answer);
  void RenderConfronto();
  void BuildConfrontoNames();
  void PlaceConfrontoNames();
  // The box scrolls to the grid's current cell, clear of the names column.
  void ShowCurrentConfrontoCell();
  void ShowProdottiInConfronto();
  void PlaceSheetButtons();
  // The card (from the grid or a "Scheda" button): the configuration panel closes, so that the
  // card has the room it has without it.
  void ShowSheetPanel(int row);

  // ---- Focus (MainFocus.cpp) ----
  // The card, the comparison and the photo pages, topmost first.
  std::array<QWidget*, 3> ViewsOverPanel() const;
  // Where a key does no harm in a view: the card's and the photo pages' "Chiudi", the comparison grid.
  QWidget* SafeFocusIn(const QWidget* view) const;
  // Shown, enabled, in this window and not covered: the focus can go there.
  bool TakesFocus(const QWidget* w) const;
  // Where the focus goes from `lost`, hidden or disabled (null: nowhere).
  QWidget* FocusNeighbour(const QWidget* lost);
  void MoveFocusFrom(QWidget* lost);
  void WatchLostFocus();
  // A view over the parameter panel has been shown or hidden.
  void ViewShown(QWidget* view, bool shown);
  // The parameter panel is disabled while a view lies over it.
  void CoverPanel();
  void PlaceNote();
  // Where the parameter panel's top lies in the view area; the card lies there too unless its
  // labels need more height.
  int PanelTopInView() const;
  int CardGridHeight() const;

  bool Shown = false;
  TCatalogueUi* FCatalogueUi = nullptr;  // owned as a child object
  std::array<QFrame*, 3> FPhotoSeparators{};  // between the photo slots
  bool FPhotosOn = false;      // from FotoOn to FotoOff, also while a card opened from them is over them
  bool FDrawingPhotos = false;
  QTimer* FPhotoRedraw = nullptr;
  std::array<int, 7> FPhotoProducts = {-1, -1, -1, -1, -1, -1, -1};  // the product of slots 1..6, -1: none
  QSet<QString> FReportedPictures;  // unreadable pictures already in the log
  // Per view over the panel (ViewsOverPanel), the control that had the focus when it showed.
  std::array<QPointer<QWidget>, 3> FFocusBefore;
  QMetaObject::Connection FLostFocus;
  bool FCheckingUpdates = false;    // an update request awaits its answer
  bool FUpdateFromMenu = false;     // ... and the menu asked for it
};

}  // namespace qv
