// The part of the workbook object's interface that values, colours and rich
// strings rely on. The workbook object (TExcelFile / TXlsFile) derives from it.
#pragma once

#include <cstdint>

#include "xlr/core/CellAddress.h"
#include "xlr/core/ExcelColor.h"
#include "xlr/model/XlrFont.h"

namespace xlr {

class TCoreExcelFile : public IReferenceWorkbook, public IColorWorkbook {
public:
  // Font by index, numbered as FONT records are (index 4 is skipped).
  virtual TXlrFont GetFont(int32_t index) const = 0;
  // Index of the font, added when the workbook has none like it.
  virtual int32_t AddFont(const TXlrFont& font) = 0;
  // Palette position 1..56.
  TUIColor GetColorPalette(int32_t index) const override = 0;
  // The built-in default theme unless the workbook knows better.
  TUIColor GetColorTheme(TThemeColor theme) const override;
};

}  // namespace xlr
