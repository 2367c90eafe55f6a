// The floor of the .xls read benchmark: opens the compound file, selects the workbook
// stream and walks its records (header, then the body into one reused buffer) without
// building anything. No reader of the file can do less.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2File.h"

using namespace xlr;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xls-floor FILE.xls\n");
    return 2;
  }
  try {
    TFileStream stream(argv[1]);
    TOle2File ole2(stream);
    if (!ole2.SelectStream(u"Workbook", true)) ole2.SelectStream(u"Book");
    std::vector<uint8_t> body(8224);
    uint64_t records = 0, bytes = 0;
    uint8_t head[4];
    while (!ole2.NextEof(3)) {
      ole2.Read(head, 4);
      const uint16_t len = static_cast<uint16_t>(head[2] | (head[3] << 8));
      if (len > body.size()) body.resize(len);
      ole2.Read(body.data(), len);
      ++records;
      bytes += len;
    }
    std::printf("%llu records, %llu body bytes\n", static_cast<unsigned long long>(records),
                static_cast<unsigned long long>(bytes));
  } catch (const EXlrException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
