// Fuzz targets for the oldest binary workbooks at the record level.
//   fuzz-biff5    the input is a BIFF5/7 record stream, put into a compound file as "Book".
//   fuzz-biff2to4 the input is a raw BIFF2-4 worksheet, opened as it is.
// A seed that is itself a compound file (a corpus .xls) gives its "Book" stream. The
// mutator takes the stream apart into records and changes one body, one header or the
// record order, so that the loader, not the container, meets the damage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/ole2/Ole2File.h"

int QvFuzzOpenWorkbook(const uint8_t* data, size_t size);
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes StreamOf(const uint8_t* data, size_t size) {
  static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return Bytes(data, data + size);
  try {
    xlr::TMemoryStream file(data, size);
    xlr::TOle2File ole(file);
    if (!ole.SelectStream(u"Book", true)) return {};
    Bytes stream(static_cast<size_t>(ole.Length()));
    ole.Read(stream.data(), stream.size());
    return stream;
  } catch (const xlr::EXlrException&) {
    return {};
  }
}

struct Record {
  uint16_t id = 0;
  Bytes body;
};

std::vector<Record> Split(const Bytes& s) {
  std::vector<Record> out;
  size_t p = 0;
  while (p + 4 <= s.size()) {
    Record r;
    r.id = static_cast<uint16_t>(s[p] | (s[p + 1] << 8));
    const size_t n = std::min<size_t>(s[p + 2] | (s[p + 3] << 8), s.size() - p - 4);
    r.body.assign(s.begin() + static_cast<ptrdiff_t>(p + 4), s.begin() + static_cast<ptrdiff_t>(p + 4 + n));
    out.push_back(std::move(r));
    p += 4 + n;
  }
  return out;
}

Bytes Join(const std::vector<Record>& records) {
  Bytes s;
  for (const auto& r : records) {
    const size_t n = std::min<size_t>(r.body.size(), 0xFFFF);
    s.push_back(static_cast<uint8_t>(r.id));
    s.push_back(static_cast<uint8_t>(r.id >> 8));
    s.push_back(static_cast<uint8_t>(n));
    s.push_back(static_cast<uint8_t>(n >> 8));
    s.insert(s.end(), r.body.begin(), r.body.begin() + static_cast<ptrdiff_t>(n));
  }
  return s;
}

// Ids these loaders treat specially, for id changes and inserted records.
const uint16_t kIds[] = {
    0x0009, 0x0209, 0x0409, 0x0809, 0x000A, 0x003C, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008,
    0x0020, 0x0021, 0x0024, 0x0025, 0x0031, 0x0036, 0x0037, 0x0042, 0x0043, 0x0044, 0x0045, 0x001E, 0x003D, 0x0092,
    0x001A, 0x001B, 0x0018, 0x001C, 0x002F, 0x0085, 0x00D6, 0x00E0, 0x0201, 0x0203, 0x0204, 0x0205, 0x0206, 0x0207,
    0x0208, 0x0221, 0x0231, 0x0236, 0x0243, 0x027E, 0x0293, 0x0406, 0x041E, 0x0443, 0x04BC, 0x00BD, 0x00BE, 0x007D,
    0x0014, 0x0015, 0x0055, 0x0099, 0x0225};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes stream = StreamOf(data, size);
#ifdef QV_FUZZ_BOOK
  xlr::test::Ole2Builder container;
  container.AddStream(u"Book", stream);
  const Bytes file = container.Build();
  return QvFuzzOpenWorkbook(file.data(), file.size());
#else
  return QvFuzzOpenWorkbook(stream.data(), stream.size());
#endif
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  std::vector<Record> records = Split(StreamOf(data, size));
  if (records.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  const size_t k = rng() % records.size();
  switch (rng() % 6) {
    case 0:
    case 1: {  // the bytes of one body
      Bytes& b = records[k].body;
      if (b.empty()) b.push_back(0);
      const size_t used = b.size();
      b.resize(std::min<size_t>(std::max<size_t>(used * 2, 16), 8224));
      b.resize(LLVMFuzzerMutate(b.data(), std::min(used, b.size()), b.size()));
      break;
    }
    case 2: records[k].id = kIds[rng() % (sizeof(kIds) / sizeof(kIds[0]))]; break;
    case 3: records.erase(records.begin() + static_cast<ptrdiff_t>(k)); break;
    case 4: records.insert(records.begin() + static_cast<ptrdiff_t>(rng() % records.size()), records[k]); break;
    default: std::swap(records[k], records[rng() % records.size()]); break;
  }
  const Bytes out = Join(records);
  if (out.empty() || out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
