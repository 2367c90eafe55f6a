/*
 * Answers theme colours from the built-in default theme unless overridden.
 */
#include "xlr/model/CoreExcelFile.h"

#include "xlr/core/Theme.h"

namespace xlr {

TUIColor TCoreExcelFile::GetColorTheme(TThemeColor theme) const { return TDefaultTheme::GetColor(theme); }

}  // namespace xlr
