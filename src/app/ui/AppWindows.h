// Creates the program's windows in their start-up order: the main window, then
// the range, choice, tablet input and splash windows, owned by the main window.
#pragma once

#include "app/core/Platform.h"

#include <memory>

namespace qv {

class TfrmMain;

std::unique_ptr<TfrmMain> CreateApplicationWindows(const TPlatform& platform);

}  // namespace qv
