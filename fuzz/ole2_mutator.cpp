// Structure-aware mutator for compound files: the input is taken apart into its streams,
// and either the records of the workbook stream are edited (ids, length fields, bodies,
// CONTINUE splits, order), or a stream's bytes are mutated, and the container is written
// again; then, now and then, its header, FAT or directory is damaged on purpose. Byte
// mutations of a whole .xls mostly break the container before any record is read; this
// way they land in the record loader too. Inputs that are no readable container get
// plain byte mutations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/ole2/Ole2File.h"

// libFuzzer's own byte mutator. It is the fallback for every failure, and it also mutates record
// bodies and whole streams.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Bytes = std::vector<uint8_t>;
using xlr::test::Ole2Builder;

// One stream of the container. Streams are rebuilt in the order they were read.
struct Stream {
  std::u16string name;
  Bytes bytes;
};

struct Record {
  uint16_t id;
  uint16_t len;  // as the header says; may differ from body.size() after a mutation
  Bytes body;
};

// Ids used in three of four id changes; the rest are random 16-bit values.
constexpr uint16_t InterestingIds[] = {
    0x0809, 0x000A, 0x003C, 0x00FC, 0x00FD, 0x0203, 0x027E, 0x00BD, 0x00BE, 0x0204, 0x0006, 0x0207,
    0x0085, 0x00E0, 0x0031, 0x041E, 0x0208, 0x0200, 0x0201, 0x0205, 0x002F, 0x005D, 0x01B6, 0x001C,
    0x00EC, 0x01B8, 0x0800, 0x003D, 0x023E, 0x007D, 0x00FF, 0x0293, 0x0092, 0x0042, 0x1060, 0x1068,
    0x1070, 0x0A00, 0x1001, 0x0FFF, 0x087D, 0x043C, 0x0812, 0x0875, 0x087F, 0x089F, 0x00E5, 0x0018,
    0x0022, 0x0086, 0x0225, 0x0055, 0x0099, 0x0013, 0x0160, 0x01AE, 0x0017, 0x0023, 0x0221, 0x04BC};
// Drawn for lying length fields, for header, FAT and directory fields, and for numbers written
// into record bodies.
constexpr uint32_t InterestingValues[] = {0,          1,          2,          0x7F,       0x80,       0xFF,
                                          0x100,      0x3FFF,     0x4000,     0x7FFF,     0x8000,     0xFFFF,
                                          0x10000,    0xFFFFF,    0x100000,   0x7FFFFFFF, 0x80000000, 0xFFFFFFFD,
                                          0xFFFFFFFE, 0xFFFFFFFF, 8224,       8228,       65535,      255};

// Returns false for input that is not a compound file, for any exception, for a container with no
// named stream, for more than 64 streams, or for streams that add up to more than 4 * size + 65536
// bytes. For example, a 10000-byte input may yield at most 105536 bytes. shift receives the sector
// shift, so the container can be rebuilt alike.
bool ReadContainer(const uint8_t* data, size_t size, std::vector<Stream>& streams, int& shift) {
  try {
    xlr::TMemoryStream s(data, size);
    xlr::TOle2File f(s, true);
    if (f.NotOleDoc()) return false;
    shift = f.Header().uSectorShift;
    xlr::TDirEntryList dirs = f.ListDirs(true);
    size_t total = 0;
    for (const auto& d : dirs) {
      // Storages and unnamed entries are skipped; only named streams are carried over.
      if (d->DirType != xlr::STGTY::STREAM || d->Name.empty()) continue;
      if (!f.SelectStream(d->Name, true)) continue;
      const int64_t len = f.Length();
      // The size is checked before the buffer is allocated, so a lying stream length cannot force
      // a huge allocation.
      if (len < 0 || total + size_t(len) > 4 * size + 65536) return false;
      Stream st{d->Name, Bytes(size_t(len))};
      f.Read(st.bytes.data(), st.bytes.size());
      total += st.bytes.size();
      streams.push_back(std::move(st));
      if (streams.size() > 64) return false;
    }
    return !streams.empty();
  } catch (const xlr::EXlrException&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// Each header is 4 bytes: id, then length, both little-endian. The body is cut at the end of the
// stream, but len keeps the header's value. For example, 6 bytes holding a length of 10 give a
// 2-byte body with len 10. A tail of 1 to 3 bytes is dropped.
std::vector<Record> ParseRecords(const Bytes& s) {
  std::vector<Record> out;
  size_t pos = 0;
  while (pos + 4 <= s.size()) {
    Record r;
    r.id = uint16_t(s[pos] | (s[pos + 1] << 8));
    r.len = uint16_t(s[pos + 2] | (s[pos + 3] << 8));
    pos += 4;
    const size_t n = std::min<size_t>(r.len, s.size() - pos);
    r.body.assign(s.begin() + long(pos), s.begin() + long(pos + n));
    pos += n;
    out.push_back(std::move(r));
  }
  return out;
}

// Writes len as stored, not the body size, so a length lie made by EditRecords reaches the loader.
Bytes WriteRecords(const std::vector<Record>& records) {
  Bytes out;
  for (const Record& r : records) {
    out.push_back(uint8_t(r.id));
    out.push_back(uint8_t(r.id >> 8));
    out.push_back(uint8_t(r.len));
    out.push_back(uint8_t(r.len >> 8));
    out.insert(out.end(), r.body.begin(), r.body.end());
  }
  return out;
}

// Uniform in [0, n-1]; n == 0 gives 0 instead of an invalid range.
template <class Rng>
uint32_t Pick(Rng& rng, uint32_t n) {
  return n == 0 ? 0 : std::uniform_int_distribution<uint32_t>(0, n - 1)(rng);
}

template <class Rng>
void EditRecords(Bytes& stream, Rng& rng) {
  std::vector<Record> recs = ParseRecords(stream);
  if (recs.empty()) {
    // An empty stream gets a zero-filled 16-byte record, so every case has a record to act on.
    recs.push_back({0x0809, 16, Bytes(16, 0)});
  }
  const uint32_t i = Pick(rng, uint32_t(recs.size()));
  Record& r = recs[i];
  // Makes the header agree with the body again, clamped to 0xFFFF.
  auto fix = [](Record& rec) { rec.len = uint16_t(std::min<size_t>(rec.body.size(), 0xFFFF)); };
  switch (Pick(rng, 10)) {
    case 0:  // another id
      r.id = Pick(rng, 4) ? InterestingIds[Pick(rng, std::size(InterestingIds))] : uint16_t(rng());
      break;
    case 1:  // a length field that lies about the body
      // The arithmetic is done in size_t and then truncated. A body of size 10 gives lengths from
      // 6 to 14; a body of size 2 with a draw of 0 wraps to 0xFFFE.
      r.len = Pick(rng, 2) ? uint16_t(InterestingValues[Pick(rng, std::size(InterestingValues))])
                           : uint16_t(r.body.size() + Pick(rng, 9) - 4);
      break;
    case 2: {  // the body's bytes
      Bytes body = r.body;
      // The buffer is grown only as room. The mutator is told the current size and a maximum of at
      // most 8224 bytes, and its result sets the final size.
      body.resize(std::max<size_t>(body.size() * 2 + 16, 64));
      body.resize(LLVMFuzzerMutate(body.data(), r.body.size(), std::min<size_t>(body.size(), 8224)));
      r.body = std::move(body);
      fix(r);
      break;
    }
    case 3: {  // split into the record and a CONTINUE
      if (r.body.size() < 2) break;
      // The cut point lies in [1, size-1], so both parts are non-empty. For example, a 5-byte body
      // is split at 1 to 4.
      const size_t at = 1 + Pick(rng, uint32_t(r.body.size() - 1));
      Record tail{0x003C, 0, Bytes(r.body.begin() + long(at), r.body.end())};
      r.body.resize(at);
      fix(r);
      fix(tail);
      recs.insert(recs.begin() + i + 1, std::move(tail));
      break;
    }
    case 4:  // duplicate
      // A copy of record i is inserted before it.
      recs.insert(recs.begin() + i, recs[i]);
      break;
    case 5:  // delete
      recs.erase(recs.begin() + i);
      break;
    case 6: {  // move elsewhere
      // After the erase, the insert position ranges over the shorter list plus one, so the record
      // can land at the very end.
      Record moved = std::move(recs[i]);
      recs.erase(recs.begin() + i);
      recs.insert(recs.begin() + Pick(rng, uint32_t(recs.size() + 1)), std::move(moved));
      break;
    }
    case 7: {  // an interesting number at some offset of the body
      if (r.body.empty()) break;
      const uint32_t v = InterestingValues[Pick(rng, std::size(InterestingValues))];
      const size_t width = Pick(rng, 2) ? 2 : 4;
      const size_t off = Pick(rng, uint32_t(r.body.size()));
      // Written little-endian. Bytes that would fall past the end of the body are left out.
      for (size_t k = 0; k < width && off + k < r.body.size(); ++k) r.body[off + k] = uint8_t(v >> (8 * k));
      break;
    }
    case 8:  // cut the body short (its header fixed)
      // The new size lies in [0, size].
      r.body.resize(Pick(rng, uint32_t(r.body.size() + 1)));
      fix(r);
      break;
    default:  // cut the stream after this record
      // Every record after i is dropped.
      recs.resize(i + 1);
      break;
  }
  // The stream is rewritten even when a case changed nothing, for example a split of a 1-byte
  // body.
  stream = WriteRecords(recs);
}

template <class Rng>
void DamageContainer(Bytes& file, const Ole2Builder& b, size_t streamCount, Rng& rng) {
  const uint32_t v = InterestingValues[Pick(rng, std::size(InterestingValues))];
  switch (Pick(rng, 5)) {
    case 0: {
      static constexpr size_t fields[] = {Ole2Builder::HdrCsectFat,     Ole2Builder::HdrDirStart,
                                          Ole2Builder::HdrMiniCutoff,   Ole2Builder::HdrMiniFatStart,
                                          Ole2Builder::HdrCsectMiniFat, Ole2Builder::HdrDifStart,
                                          Ole2Builder::HdrCsectDif,     Ole2Builder::HdrDif};
      Ole2Builder::SetHeader(file, fields[Pick(rng, std::size(fields))], v);
      break;
    }
    case 1:
      // A random shift from 0 to 15 goes into one of the two 16-bit shift fields.
      Ole2Builder::SetHeader16(file, Pick(rng, 2) ? Ole2Builder::HdrSectorShift : Ole2Builder::HdrMiniShift,
                               uint16_t(Pick(rng, 16)));
      break;
    case 2: {
      const uint32_t sectors = uint32_t(b.FatSectorList().size() * 128);
      // The sector index lies below min(FatSectorList().size() * 128, file.size() / 512), but is
      // at least 0. For example, with 1 FAT sector and a 3072-byte file, it lies in 0..5. The
      // value written is either v or a sector number from 0 to file.size() / 512 + 1.
      const uint32_t s = Pick(rng, std::max<uint32_t>(1, std::min<uint32_t>(sectors, uint32_t(file.size() / 512))));
      b.SetFat(file, s, Pick(rng, 2) ? v : Pick(rng, uint32_t(file.size() / 512 + 2)));
      break;
    }
    case 3: {
      static constexpr size_t fields[] = {Ole2Builder::DirLeft, Ole2Builder::DirRight, Ole2Builder::DirChild,
                                          Ole2Builder::DirStart, Ole2Builder::DirSize};
      // sid runs from 0 to streamCount. Half the time the value is near valid, from 0 to
      // streamCount + 1, which gives links that stay in range but point wrong.
      const int sid = int(Pick(rng, uint32_t(streamCount + 1)));
      b.SetDir(file, sid, fields[Pick(rng, std::size(fields))], Pick(rng, 2) ? v : Pick(rng, uint32_t(streamCount + 2)));
      break;
    }
    default:
      // The file is cut to a length from 1 to its full size.
      file.resize(Pick(rng, uint32_t(file.size())) + 1);
      break;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  std::minstd_rand rng(seed);
  std::vector<Stream> streams;
  int shift = 9;
  // One readable container in 20 still gets plain byte mutation.
  if (!ReadContainer(data, size, streams, shift) || Pick(rng, 20) == 0) return LLVMFuzzerMutate(data, size, maxSize);
  try {
    Stream* book = nullptr;
    // If both names occur, the stream that comes last wins.
    for (Stream& s : streams)
      if (s.name == u"Workbook" || s.name == u"Book") book = &s;
    // With a workbook stream, draws 0 to 12 edit records and 13 to 15 mutate a random stream's
    // bytes. Without one, 0 to 15 all go to stream bytes. Draws 16 to 19 leave the streams alone
    // and always damage the container.
    const uint32_t what = Pick(rng, 20);
    if (book && what < 13) {
      const uint32_t edits = 1 + Pick(rng, 3);
      for (uint32_t k = 0; k < edits; ++k) EditRecords(book->bytes, rng);
    } else if (what < 16) {
      Stream& s = streams[Pick(rng, uint32_t(streams.size()))];
      const size_t n = s.bytes.size();
      // Room for the mutator to grow the stream: twice its size plus 64 bytes.
      s.bytes.resize(n * 2 + 64);
      s.bytes.resize(LLVMFuzzerMutate(s.bytes.data(), n, s.bytes.size()));
    }
    // One rebuild in ten uses the other shift: 9 becomes 12 and 12 becomes 9.
    Ole2Builder b(Pick(rng, 10) == 0 ? 21 - shift : shift);
    // The bytes are moved into the builder; after this line, only streams.size() is read.
    for (Stream& s : streams) b.AddStream(s.name, std::move(s.bytes));
    Bytes file = b.Build();
    // Any draw below 16 still damages the container one time in eight.
    if (what >= 16 || Pick(rng, 8) == 0) DamageContainer(file, b, streams.size(), rng);
    // The data buffer is untouched up to here, so the fallback mutates the original input.
    if (file.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, file.data(), file.size());
    return file.size();
  } catch (const std::exception&) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
}
