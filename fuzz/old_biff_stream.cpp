// Fuzz targets for the oldest binary workbooks at the record level.
//   fuzz-biff5    the input is a BIFF5/7 record stream, put into a compound file as "Book".
//   fuzz-biff2to4 the input is a raw BIFF2-4 worksheet, opened as it is.
// A seed that is itself a compound file (a corpus .xls) gives its "Book" stream. The
// mutator takes the stream apart into records and changes one body, one header or the
// record order, so that the loader, not the container, meets the damage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "record_stream.h"
#include "xlr/ole2/Ole2Builder.h"

int QvFuzzOpenWorkbook(const uint8_t* data, size_t size);

namespace {

// Ids these loaders treat specially, for id changes and inserted records.
const uint16_t kIds[] = {
    0x0009, 0x0209, 0x0409, 0x0809, 0x000A, 0x003C, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008,
    0x0020, 0x0021, 0x0024, 0x0025, 0x0031, 0x0036, 0x0037, 0x0042, 0x0043, 0x0044, 0x0045, 0x001E, 0x003D, 0x0092,
    0x001A, 0x001B, 0x0018, 0x001C, 0x002F, 0x0085, 0x00D6, 0x00E0, 0x0201, 0x0203, 0x0204, 0x0205, 0x0206, 0x0207,
    0x0208, 0x0221, 0x0231, 0x0236, 0x0243, 0x027E, 0x0293, 0x0406, 0x041E, 0x0443, 0x04BC, 0x00BD, 0x00BE, 0x007D,
    0x0014, 0x0015, 0x0055, 0x0099, 0x0225};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream = qvfuzz::StreamOf(data, size, {u"Book"});
#ifdef QV_FUZZ_BOOK
  xlr::test::Ole2Builder container;
  container.AddStream(u"Book", stream);
  const std::vector<uint8_t> file = container.Build();
  return QvFuzzOpenWorkbook(file.data(), file.size());
#else
  return QvFuzzOpenWorkbook(stream.data(), stream.size());
#endif
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return qvfuzz::MutateRecords(data, size, maxSize, seed, {u"Book"}, kIds);
}
