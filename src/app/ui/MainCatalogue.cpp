// The main window's handlers of the catalogue: reading, filter and search.
#include "app/ui/CatalogueUi.h"
#include "app/ui/Main.h"

namespace qv {

TCatalogueUi& TfrmMain::CatalogueUi() {
  if (!FCatalogueUi) FCatalogueUi = new TCatalogueUi(*this);
  return *FCatalogueUi;
}

void TfrmMain::RestoreGrid() { CatalogueUi().RestoreGrid(); }
void TfrmMain::Aggiorna() { CatalogueUi().Aggiorna(); }

// "Lettura" runs the load at once; Timer2 itself is never started. Clicks and keys given
// while it read are not replayed once it is done.
void TfrmMain::sbLoadClick() {
  if (CatalogueUi().Reading()) return;
  Timer2Timer();
  DiscardUserInput();
}
void TfrmMain::Timer2Timer() { CatalogueUi().Timer2Timer(); }
void TfrmMain::Timer1Timer() { CatalogueUi().Timer1Timer(); }
void TfrmMain::sbReloadClick() { CatalogueUi().sbReloadClick(); }
void TfrmMain::sbCercaCodiceClick() { CatalogueUi().sbCercaCodiceClick(); }
void TfrmMain::sbCercaProduttoreClick() { CatalogueUi().sbCercaProduttoreClick(); }
void TfrmMain::btnSbloccaClick() { CatalogueUi().btnSbloccaClick(); }

}  // namespace qv
