// Handlers whose features are still to come. Each moves out of this file, into
// the file of its feature, when that feature is built; until then the window
// is complete and these do nothing.
#include "app/ui/Main.h"

#include <QTimer>

namespace qv {

// Start-up: the about window as a splash, then the update check in its silent form.
void TfrmMain::ShowSplashAndCheckUpdates() {}

// Photo pages and picture viewer.
void TfrmMain::sbFotoClick() {}
void TfrmMain::sbLeftClick() {}
void TfrmMain::sbRightClick() {}
void TfrmMain::sbExit3Click() {}
void TfrmMain::sbSelClick(int) {}
void TfrmMain::sbSchedaClick(int) {}
void TfrmMain::ImageArtClick(int) {}
void TfrmMain::PanelShowArticoliResize() {}

// Product card.
void TfrmMain::SGDblClick() {}
void TfrmMain::sbExitClick() {}
void TfrmMain::sbAddClick() {}
void TfrmMain::ImageSheetClick() {}
void TfrmMain::SheetPanelResize() {}

// Comparison.
void TfrmMain::sbConfrontoClick() {}
void TfrmMain::sbExit2Click() {}
void TfrmMain::sbClearClick(int) {}
void TfrmMain::ImageCClick(int) {}
void TfrmMain::PanelImagesResize() {}

// Help menu: manual, update check, web pages, about window.
void TfrmMain::mnuManualeClick() {}
void TfrmMain::mnuControlloAggiornamentiClick() {}
void TfrmMain::VisitailsitoInternetdiQuorvantil1Click() {}
void TfrmMain::mnuKemvoClick() {}
void TfrmMain::mnuPennquiltexClick() {}
void TfrmMain::mnuAboutClick() {}

}  // namespace qv
