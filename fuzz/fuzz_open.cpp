// Fuzz target: opens a workbook from memory with automatic format detection and
// reads every cell of every sheet. Any exception of the reader's family is a clean
// rejection; anything else (a crash, a sanitizer report, a hang) is a bug.
#include <cstddef>
#include <cstdint>

#include "xlr/XlsFile.h"
#include "xlr/core/XlrStream.h"

using namespace xlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TXlsFile xls;
    xls.Open(stream);
    const int32_t sheets = xls.Get_SheetCount();
    for (int32_t s = 1; s <= sheets; ++s) {
      xls.Set_ActiveSheet(s);
      (void)xls.GetSheetName(s);
      const int32_t rows = xls.Get_RowCount();
      const int32_t cols = xls.Get_ColCount();
      // Bounded so that a sheet claiming a huge used range does not stall the run.
      for (int32_t r = 1; r <= rows && r <= 2000; ++r)
        for (int32_t c = 1; c <= cols && c <= 300; ++c) (void)xls.GetCellValue(r, c).ToString();
    }
  } catch (const EXlrException&) {
  }
  return 0;
}
