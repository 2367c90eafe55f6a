// Fuzz target for binary workbooks at the record level: the input is a "Workbook" record
// stream, which is put into a compound file and opened like any workbook. A seed that is
// itself a compound file (a corpus .xls) gives its own "Workbook" or "Book" stream.
// The mutator takes the stream apart into records and changes one body, one header or
// the record order, so that the loader, not the container, meets the damage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "record_stream.h"
#include "xlr/ole2/Ole2Builder.h"

int QvFuzzOpenWorkbook(const uint8_t* data, size_t size);

namespace {

// Ids the loader treats specially, for id changes and inserted records.
const uint16_t kIds[] = {0x0809, 0x000A, 0x003C, 0x043C, 0x0812, 0x0875, 0x087F, 0x089F, 0x0085, 0x00FC, 0x00FD,
                         0x0006, 0x0207, 0x0221, 0x0236, 0x04BC, 0x0203, 0x027E, 0x00BD, 0x00BE, 0x0201, 0x0204,
                         0x0205, 0x00D6, 0x0208, 0x007D, 0x00E0, 0x0031, 0x041E, 0x0293, 0x0892, 0x087C, 0x087D,
                         0x0092, 0x003D, 0x002F, 0x005D, 0x01B6, 0x00EC, 0x001C, 0x01B8, 0x0800, 0x1070, 0x0A00};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream = qvfuzz::StreamOf(data, size, {u"Workbook", u"Book"});
  xlr::test::Ole2Builder container;
  container.AddStream(u"Workbook", stream);
  const std::vector<uint8_t> file = container.Build();
  return QvFuzzOpenWorkbook(file.data(), file.size());
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return qvfuzz::MutateRecords(data, size, maxSize, seed, {u"Workbook", u"Book"}, kIds);
}
