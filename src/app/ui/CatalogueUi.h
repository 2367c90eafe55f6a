// The catalogue inside the main window: "Lettura", the parameter panel with its
// value lists, the faceted filter and the search boxes. The logic lives in
// app/core/catalogue; this class keeps the widgets in step with it.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/catalogue/Catalogue.h"
#include "app/core/catalogue/CatalogueView.h"
#include "app/core/catalogue/ParameterPanel.h"
#include "app/core/catalogue/StringGrid.h"
#include "app/core/catalogue/TableReader.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {

class TfrmMain;
class TGridModel;
class TValueListModel;

class TCatalogueUi : public QObject, public ILoadHost {
  Q_OBJECT
 public:
  explicit TCatalogueUi(TfrmMain& main);
  ~TCatalogueUi() override;

  // The products: master copy (SGDB), what the grid shows (SG), the rules (SGConf).
  std::shared_ptr<TCatalogue> Catalogue;
  TCatalogueView View;
  TStringGrid Rules;
  TParameterPanel Panel;
  // How a workbook is opened; the reader by default, a fake in tests.
  TWorkbookOpener Opener;

  // Control arrays of the parameter panel and the product card, index = field
  // (column of SG); nullptr where a field has no control.
  std::vector<QLabel*> ArL, ArR, ArX, ArLSP, ArLSPV;
  std::vector<QComboBox*> ArC;
  std::vector<QToolButton*> ArB;

  bool Reading() const { return FBusy; }

  void Timer2Timer();
  void Imposta();
  void RestoreGrid();
  void Aggiorna();
  void Azzera();
  void Timer1Timer();
  void SelectItem(int col, const QString& text);
  void SelectRange(int col);
  void TabletLoadItems(int col);
  void ClearSelect(int col);
  void ClearSelectButton(int col);
  void btnSbloccaClick();
  // The view area changed its size: the panel is laid out again.
  void PanelResized();
  void sbCercaCodiceClick();
  void sbCercaProduttoreClick();
  void sbReloadClick();

  // ILoadHost
  void Messaggio(const QString& text) override;
  void MessaggioStart(const QString& text) override;
  void MessaggioEnd(const QString& text) override;
  void StatusText(const QString& text) override;
  void ShowInformation(const QString& text) override;
  bool FileExists(const QString& fileName) override;
  void RunLong(const std::function<void()>& work, TReadProgress& progress) override;
  void ProgressReset() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // "Caricamento in corso, prego attendere..." alone over the view area.
  void ShowLoading();
  void ChooseFromDialog(int col, const QString& text);
  // The panel's layout for the room its container gives it; sizes the panel to it.
  TPanelLayout LayOut(const TPanelSettings& s, const TControlMetrics& m);
  // Moves the controls to where `layout` puts them.
  void Place(const TPanelLayout& layout);
  void ChainTabOrder(const TPanelLayout& layout);
  void ReleaseControls();
  void SyncField(int col, bool items);
  void SyncAll(bool items);
  void ApplyHiddenColumns();
  void StartTimer1();
  void HideViews();
  TSearchBoxes Boxes() const;
  TFieldRoles Roles() const;
  TPanelSettings Settings() const;
  TControlMetrics Metrics() const;
  QString Resolve(const QString& fileName) const;

  TfrmMain& F;
  TGridModel* FSGModel = nullptr;
  TGridModel* FSGDBModel = nullptr;
  TGridModel* FSGConfModel = nullptr;
  std::vector<TValueListModel*> FListModels;
  QLabel* FLoadingLabel = nullptr;
  // The product grid whose keys this object filters, kept apart from the window: the filter
  // also sees the events of the grid's own destruction, after the window's part is gone.
  const QObject* FGridFiltered = nullptr;
  bool FBusy = false;
  // Frees the catalogue read before, on a thread of its own: the window need not wait.
  std::thread FRelease;
  // The thread of the long work (RunLong), kept for the window's life: what a reading frees
  // goes back to this thread's heap, where the next reading builds again, instead of each
  // reading building in fresh memory on a thread of its own.
  class TLongWorker {
   public:
    ~TLongWorker();
    // Starts work (std::system_error when no thread can be started).
    void Start(const std::function<void()>& work);
    // True once the work has ended, waiting for that up to timeout; its failure in failure.
    bool WaitEnd(std::chrono::milliseconds timeout, std::exception_ptr& failure);
    bool OnWorker() const { return FThread.get_id() == std::this_thread::get_id(); }

   private:
    void Run();
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::thread FThread;
    const std::function<void()>* FJob = nullptr;
    bool FDone = false;
    bool FQuit = false;
    std::exception_ptr FFailure;
  };
  TLongWorker FWorker;
  int FSyncing = 0;
  // The "Numero colonne" asked for and the columns shown instead, as said in the log: each
  // pair once, however often the window is resized back and forth.
  std::set<std::pair<int, int>> FColumnsSaid;
};

}  // namespace qv
