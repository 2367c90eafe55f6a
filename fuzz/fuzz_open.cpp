// Fuzz target: opens a workbook from memory with automatic format detection and
// reads every cell of every sheet, with the formats, fonts and styles a viewer asks for.
// Any exception of the reader's family is a clean rejection; anything else (a crash, a
// sanitizer report, a hang) is a bug.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "xlr/XlsFile.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#ifdef QV_FUZZ_PASSWORD
#include <cstring>

#include "xlr/core/Utf.h"
#endif

using namespace xlr;

// Opens one workbook and reads it as a viewer would; also the core of the targets that
// build their workbook from a differently shaped input.
int QvFuzzOpenWorkbook(const uint8_t* data, size_t size) {
  // About half the inputs (by a hash of some of their bytes: compound files all have sizes
  // of whole sectors) are read on four threads, every compressed part inflated on the
  // open's worker, however small.
  uint32_t sample = 2166136261u;
  for (size_t i = 0; i < size; i += size / 64 + 1) sample = (sample ^ data[i]) * 16777619u;
  TReadOptions options;
  if ((sample >> 16) & 1) {
    options.Threads = 4;
    options.ReadAheadMinBytes = 0;
  }
  try {
    TXlsFile xls;
    xls.SetReadOptions(options);
#ifdef QV_FUZZ_PASSWORD
    // Encrypted workbooks: the password up to the first newline, then the file. The
    // handler answers with the default password, so that path is taken too.
    if (size == 0) return 0;
    const auto* nl = static_cast<const uint8_t*>(std::memchr(data, '\n', std::min<size_t>(size, 300)));
    if (!nl) return 0;
    xls.Protection().Set_OpenPassword(Utf8ToUtf16({reinterpret_cast<const char*>(data), size_t(nl - data)}));
    xls.Protection().OnPassword = [](TOnPasswordEventArgs& args) { args.Password.clear(); };
    size -= size_t(nl + 1 - data);
    data = nl + 1;
#endif
    TMemoryStream stream(data, size);
    xls.Open(stream);
    const int32_t sheets = xls.Get_SheetCount();
    // A viewer walks the rows it shows. A sheet with one cell in its last row has a million
    // rows, and a small input can hold dozens of such sheets: the rows walked are capped
    // per input, so that the fuzzer's time goes to the reader, not to empty rows.
    int64_t rowsLeft = int64_t(1) << 20;
    for (int32_t s = 1; s <= sheets; ++s) {
      xls.Set_ActiveSheet(s);
      (void)xls.GetSheetName(s);
      (void)xls.GetSheetVisible(s);
      const int32_t rows = xls.Get_RowCount();
      (void)xls.Get_ColCount();
      (void)xls.Get_ColCountOnlyData();
      int32_t lastXf = -2;
      for (int32_t r = 1; r <= rows && rowsLeft > 0; ++r, --rowsLeft) {
        const int32_t n = xls.ColCountInRow(r);
        for (int32_t i = 1; i <= n; ++i) {
          int32_t xf = -1;
          (void)xls.ColFromIndex(r, i);
          (void)xls.GetCellValueIndexed(r, i, xf).ToString();
          if (xf != lastXf) {  // a viewer formats the cell: the format of each new XF
            (void)xls.GetFormat(xf);
            (void)xls.GetFormatString(xf);
            lastXf = xf;
          }
        }
      }
    }
    // The tables themselves, as far as a viewer would list them.
    for (int32_t i = 0, n = std::min(xls.Get_FormatCount(), 4096); i < n; ++i) (void)xls.GetFormat(i);
    for (int32_t i = 0, n = std::min(xls.Get_FontCount(), 1024); i < n; ++i) (void)xls.GetFont(i);
    for (int32_t i = 0, n = std::min(xls.Get_StyleCount(), 1024); i < n; ++i) {
      (void)xls.GetStyleName(i);
      (void)xls.GetStyle(i);
    }
    for (int32_t i = 1; i <= 56; ++i) (void)xls.GetColorPalette(i);
  } catch (const EXlrException&) {
  }
  return 0;
}

#ifndef QV_FUZZ_WRAPPED
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QvFuzzOpenWorkbook(data, size); }
#endif
