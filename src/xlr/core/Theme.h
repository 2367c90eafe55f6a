// The built-in default theme colours, used when a theme colour must become RGB
// and the workbook carries no theme of its own.
#pragma once

#include "xlr/core/ExcelColor.h"
#include "xlr/core/UIColor.h"

namespace xlr {

struct TDefaultTheme {
  // Background1/Foreground1/Background2/Foreground2 are Light1/Dark1/Light2/Dark2;
  // None and unknown values give the empty colour.
  static TUIColor GetColor(TThemeColor theme);
};

}  // namespace xlr
