// Fuzz target: opens a workbook from memory with automatic format detection and
// reads every cell of every sheet. Any exception of the reader's family is a clean
// rejection; anything else (a crash, a sanitizer report, a hang) is a bug.
#include <cstddef>
#include <cstdint>

#include "xlr/XlsFile.h"
#include "xlr/core/XlrMessages.h"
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
      (void)xls.Get_ColCount();
      for (int32_t r = 1; r <= rows; ++r) {
        const int32_t n = xls.ColCountInRow(r);
        for (int32_t i = 1; i <= n; ++i) {
          int32_t xf = -1;
          (void)xls.ColFromIndex(r, i);
          (void)xls.GetCellValueIndexed(r, i, xf).ToString();
        }
      }
    }
  } catch (const EXlrException&) {
  }
  return 0;
}
