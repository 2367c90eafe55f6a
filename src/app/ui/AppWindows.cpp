/*
 * Builds the main window from the platform services, then creates the range, choice, tablet input
 * and splash windows with it and stores each in its fields before handing it over.
 */
#include "app/ui/AppWindows.h"

#include "app/ui/Choose.h"
#include "app/ui/Main.h"
#include "app/ui/Range.h"
#include "app/ui/Splash.h"
#include "app/ui/TabletInput.h"

namespace qv {

std::unique_ptr<TfrmMain> CreateApplicationWindows(const TPlatform& platform) {
  auto main = std::make_unique<TfrmMain>(platform);
  main->frmRange = new TfrmRange(main.get());
  main->frmChoose = new TfrmChoose(main.get());
  main->frmTabletInput = new TfrmTabletInput(main.get());
  main->frmSplash = new TfrmSplash(main.get());
  return main;
}

}  // namespace qv
