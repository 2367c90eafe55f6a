/*
 * Turns a binary workbook input into a list of records, changes one, and writes the list back.
 * StreamOf gives the record stream: a compound file yields the first named stream it holds, and
 * any other input passes through as it is. Split cuts that stream into records of id and body.
 * MutateRecords makes one change and Join writes the records out again, with each length taken
 * from its body. What is written back into the fuzzer's buffer is the bare record stream, not a
 * container, so on the next round StreamOf passes it through as it is.
 */
#include "record_stream.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2File.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace qvfuzz {

namespace {

using Bytes = std::vector<uint8_t>;

// No length field is kept: Join derives every header length from the body, so this mutator never
// writes a length that disagrees with its body.
struct Record {
  uint16_t id = 0;
  Bytes body;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each header is 4 bytes: id, then length. A body that runs past the end is cut at the end; for
// example, 6 bytes holding a length of 10 give a 2-byte body. A tail of 1 to 3 bytes is dropped.
std::vector<Record> Split(const Bytes& s) {
  std::vector<Record> out;
  size_t p = 0;
  while (p + 4 <= s.size()) {
    Record r;
    r.id = Le16(&s[p]);
    const size_t n = std::min<size_t>(Le16(&s[p + 2]), s.size() - p - 4);
    r.body.assign(s.begin() + static_cast<ptrdiff_t>(p + 4), s.begin() + static_cast<ptrdiff_t>(p + 4 + n));
    out.push_back(std::move(r));
    p += 4 + n;
  }
  return out;
}

// A body longer than 0xFFFF is cut to that length, so the length field and the body written always
// agree.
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

}  // namespace

Bytes StreamOf(const uint8_t* data, size_t size, std::initializer_list<const char16_t*> names) {
  // Only input that starts with the 8-byte compound-file signature is opened as a container.
  static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return Bytes(data, data + size);
  try {
    xlr::TMemoryStream file(data, size);
    xlr::TOle2File ole(file);
    bool found = false;
    for (const char16_t* name : names) {
      if (ole.SelectStream(name, true)) {
        found = true;
        break;
      }
    }
    // If none of the names is present, the result is empty, and MutateRecords then falls back to
    // plain byte mutation.
    if (!found) return {};
    Bytes stream(static_cast<size_t>(ole.Length()));
    ole.Read(stream.data(), stream.size());
    return stream;
  } catch (const xlr::EXlrException&) {
    return {};
  }
}

size_t MutateRecords(uint8_t* data, size_t size, size_t maxSize, unsigned int seed,
                     std::initializer_list<const char16_t*> names, std::span<const uint16_t> ids) {
  std::minstd_rand rng(seed);
  std::vector<Record> records = Split(StreamOf(data, size, names));
  if (records.empty() || ids.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  const size_t k = rng() % records.size();
  switch (rng() % 6) {
    case 0:
    case 1: {  // the bytes of one body
      Bytes& b = records[k].body;
      // An empty body gets one zero byte, so the byte mutator has at least one byte to work on.
      if (b.empty()) b.push_back(0);
      const size_t used = b.size();
      // Room to grow is twice the body size, at least 16 bytes and at most 8224 bytes.
      b.resize(std::min<size_t>(std::max<size_t>(used * 2, 16), 8224));
      b.resize(LLVMFuzzerMutate(b.data(), std::min(used, b.size()), b.size()));
      break;
    }
    case 2: records[k].id = ids[rng() % ids.size()]; break;
    case 3: records.erase(records.begin() + static_cast<ptrdiff_t>(k)); break;
    case 4: records.insert(records.begin() + static_cast<ptrdiff_t>(rng() % records.size()), records[k]); break;
    // k may be drawn twice, and then the swap changes nothing.
    default: std::swap(records[k], records[rng() % records.size()]); break;
  }
  const Bytes out = Join(records);
  // An empty stream (for example, after the only record is deleted) or an oversized one falls back
  // to plain byte mutation of the unchanged input.
  if (out.empty() || out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace qvfuzz
