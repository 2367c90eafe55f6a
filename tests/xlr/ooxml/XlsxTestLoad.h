// Loads a package into the workbook model through the .xlsx loader, the way the
// workbook object does, and reads cells back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/CoreExcelFile.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/ooxml/OpenXmlReader.h"
#include "xlr/ooxml/XlsxRecordLoader.h"

namespace xlr::test {

// A stand-in for the workbook object: fonts and palette from the loaded globals.
class TestExcelFile : public TCoreExcelFile {
public:
  TestExcelFile() : Workbook(this) {}
  TWorkbook Workbook;

  TXlrFont GetFont(int32_t index) const override { return Workbook.Globals().Fonts().GetFont(index); }
  int32_t AddFont(const TXlrFont& font) override { return Workbook.Globals().Fonts().AddFont(font); }
  TUIColor GetColorPalette(int32_t) const override { return TUIColor(); }
  int32_t GetSheetIndex(std::u16string_view, bool) const override { return -1; }

  TWorkbookGlobals& Globals() const { return Workbook.Globals(); }
  TSheet& Sheet(int32_t i) const { return Workbook.Sheets()[i]; }
  int32_t SheetCount() const { return Workbook.Sheets().Get_Count(); }
  // 0-based row and column; xf receives the cell's XF (-1 when there is no cell).
  TCellValue Value(int32_t sheet, int32_t row, int32_t col, int32_t* xf = nullptr) const {
    TCellValue v;
    int32_t x = -1;
    Sheet(sheet).Cells().GetValue(row, col, -1, v, x, TWState{});
    if (xf) *xf = x;
    return v;
  }
};

// readAheadMin: parts of this many bytes or more are inflated on a worker, and a
// shared-strings part of that size read on another (-1: none).
inline std::unique_ptr<TestExcelFile> LoadPackage(const std::vector<uint8_t>& zip, bool recovery = false,
                                                  int64_t readAheadMin = -1) {
  auto file = std::make_unique<TestExcelFile>();
  TMemoryStream stream(zip);
  bool strict = false;
  TOpenXmlReader reader(stream, strict, true, recovery, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"test.xlsx",
                        nullptr, true, readAheadMin);
  TXlsxRecordLoader loader(reader, &file->Globals().SST(), file.get());
  loader.SSTWorkerMinBytes = readAheadMin;
  bool macroEnabled = false;
  file->Workbook.LoadFromStream(loader, nullptr, macroEnabled);
  return file;
}

}  // namespace xlr::test
