// Opens a workbook with the installed reader and prints the first sheet's name and its cell
// A1: "NAME!A1: VALUE".
#include <cstdio>
#include <exception>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xlr-consumer FILE\n");
    return 2;
  }
  try {
    xlr::TXlsFile xls;
    xls.Open(xlr::Utf8ToUtf16(argv[1]));
    int32_t xf = 0;
    const std::u16string value = xls.GetCellValue(1, 1, 1, xf).ToSimpleString();
    std::printf("%s!A1: %s\n", xlr::Utf16ToUtf8(xls.GetSheetName(1)).c_str(), xlr::Utf16ToUtf8(value).c_str());
  } catch (const xlr::EXlrException& e) {
    std::fprintf(stderr, "xlr-consumer: %s\n", xlr::Utf16ToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}
