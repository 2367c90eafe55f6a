// Small enumerations shared by the workbook model, its loaders and the workbook object.
#pragma once

#include <cstdint>

namespace xlr {

// The Excel version a file was last saved with, as far as the reader tells them apart.
enum class TExcelFileFormat : int { v2003 = 0, v2007 = 1, v2010 = 2, v2013 = 3, v2016 = 4, v2019 = 5, v2021 = 6 };

enum class TXlsSheetVisible : int { Hidden = 0, VeryHidden = 1, Visible = 2 };

enum class TSheetType : int { Worksheet = 0, Chart = 1, Dialog = 2, Macro = 3, Other = 4 };

// Which limits the binary loaders honour (XFEXT records are ignored for Excel2003).
enum class TXlsBiffVersion : int { Excel2007 = 0, Excel2003 = 1 };

// The sheet grid of a binary format.
enum class TGridSize : int { Grid95 = 0, Grid97 = 1, Grid2007 = 2 };

}  // namespace xlr
