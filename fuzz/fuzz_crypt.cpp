// Fuzz target: password-protected packages. The input holds the two streams of the
// container, "EncryptionInfo" (after its length, 4 bytes little-endian) and
// "EncryptedPackage" (the rest); the compound file is built around them, so that every
// mutation reaches the encryption header, the agile descriptor and the package stream.
// The seeds are encrypted with the default password, which the reader tries first, so
// mutations past the verifier reach the decrypted package and the package reader.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "xlr/XlsFile.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t infoLength = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
  if (infoLength > size - 4) infoLength = size - 4;
  std::vector<uint8_t> file;
  try {
    xlr::test::Ole2Builder container;
    container.AddStream(u"EncryptionInfo", std::vector<uint8_t>(data + 4, data + 4 + infoLength));
    container.AddStream(u"EncryptedPackage", std::vector<uint8_t>(data + 4 + infoLength, data + size));
    file = container.Build();
  } catch (const std::exception&) {
    return 0;
  }
  try {
    TMemoryStream stream(file);
    TXlsFile xls;
    xls.Open(stream);
    for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
      xls.Set_ActiveSheet(s);
      const int32_t rows = xls.Get_RowCount();
      for (int32_t r = 1; r <= rows; ++r) {
        const int32_t n = xls.ColCountInRow(r);
        for (int32_t i = 1; i <= n; ++i) {
          int32_t xf = -1;
          (void)xls.GetCellValueIndexed(r, i, xf).ToString();
        }
      }
    }
  } catch (const EXlrException&) {
  }
  return 0;
}
