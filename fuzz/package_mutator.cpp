// Structure-aware mutator for zip packages: the input is taken apart into its members
// (deflated ones inflated), one member's bytes, its name or the member list is changed,
// and the package is written back, stored. Byte mutations of a deflated package mostly
// break the deflate stream or the directory; this way they land in the XML and the loader.
// Inputs that are no readable zip get plain byte mutations.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// libFuzzer's byte mutator; it serves as the fallback and mutates member contents and names.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Holds a member's name and its content, inflated when the member was deflated.
struct Member {
  std::string name;
  std::vector<uint8_t> data;
};

// Little-endian reads; le16 returns a uint32_t so that sums with offsets do not overflow 16 bits.
uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Inflates raw deflate data (windowBits -15, no zlib header) in a single call into a buffer of cap
// bytes. It is true only if the stream ends within cap; out is trimmed to the bytes produced.
bool inflateRaw(const uint8_t* src, size_t len, std::vector<uint8_t>& out, size_t cap) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<uint8_t*>(src);
  z.avail_in = static_cast<uInt>(len);
  out.resize(cap);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(cap);
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Reads the central directory; false when the input is no zip we can take apart.
bool parseZip(const uint8_t* d, size_t n, std::vector<Member>& members) {
  // 22 bytes is the smallest end-of-central-directory record. The search runs backwards from the
  // last possible start, at most 65536 + 22 bytes back from the end.
  if (n < 22) return false;
  size_t eocd = SIZE_MAX;
  for (size_t i = n - 22 + 1; i-- > 0 && n - i < 22 + 65536;)
    if (le32(d + i) == 0x06054b50) { eocd = i; break; }
  if (eocd == SIZE_MAX) return false;
  // The entry count is at +10 and the directory offset at +16. More than 4096 entries are refused.
  const uint32_t count = le16(d + eocd + 10);
  size_t cd = le32(d + eocd + 16);
  if (count > 4096) return false;
  for (uint32_t k = 0; k < count; ++k) {
    // Every central entry has 46 fixed bytes, then its name, extra field and comment.
    if (cd + 46 > n || le32(d + cd) != 0x02014b50) return false;
    const uint32_t method = le16(d + cd + 10);
    const size_t csize = le32(d + cd + 20), usize = le32(d + cd + 24);
    const size_t nameLen = le16(d + cd + 28), extraLen = le16(d + cd + 30), commentLen = le16(d + cd + 32);
    const size_t local = le32(d + cd + 42);
    // The local header has 30 fixed bytes. Its own name and extra lengths, at +26 and +28, decide
    // where the data begins, and they may differ from the central entry's.
    if (cd + 46 + nameLen > n || local + 30 > n || le32(d + local) != 0x04034b50) return false;
    Member m;
    m.name.assign(reinterpret_cast<const char*>(d + cd + 46), nameLen);
    const size_t start = local + 30 + le16(d + local + 26) + le16(d + local + 28);
    // csize is compared with n - start so the check cannot overflow.
    if (start > n || csize > n - start) return false;
    if (method == 8) {
      // Deflated members are inflated up to min(declared size, 4 MiB). A stream that does not end
      // within that limit fails the whole parse. Members stored with any other method are copied
      // as their raw bytes.
      if (!inflateRaw(d + start, csize, m.data, std::min<size_t>(usize, 4 << 20))) return false;
    } else {
      m.data.assign(d + start, d + start + csize);
    }
    members.push_back(std::move(m));
    // Moves past the variable-length parts to the next central entry.
    cd += 46 + nameLen + extraLen + commentLen;
  }
  return !members.empty();
}

void put16(std::vector<uint8_t>& o, uint32_t v) { o.push_back(v & 0xff); o.push_back((v >> 8) & 0xff); }
void put32(std::vector<uint8_t>& o, uint32_t v) { put16(o, v & 0xffff); put16(o, v >> 16); }

// Writes the members as a zip, stored or (sometimes) deflated.
std::vector<uint8_t> writeZip(const std::vector<Member>& members, bool compress) {
  std::vector<uint8_t> out, dir;
  for (const Member& m : members) {
    std::vector<uint8_t> body = m.data;
    uint32_t method = 0;
    if (compress) {
      z_stream z{};
      // Level 1, raw deflate, matching what inflateRaw reads.
      deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      // deflateBound gives enough room for one Z_FINISH call to finish the stream.
      body.resize(deflateBound(&z, m.data.size()));
      z.next_in = const_cast<uint8_t*>(m.data.data());
      z.avail_in = static_cast<uInt>(m.data.size());
      z.next_out = body.data();
      z.avail_out = static_cast<uInt>(body.size());
      deflate(&z, Z_FINISH);
      body.resize(z.total_out);
      deflateEnd(&z);
      method = 8;
    }
    // The CRC is computed over the uncompressed content, as zip requires.
    const uint32_t crc = crc32(0, m.data.data(), static_cast<uInt>(m.data.size()));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // Local header: version 20, no flags, the method, then fixed time and date values.
    put32(out, 0x04034b50); put16(out, 20); put16(out, 0); put16(out, method);
    put16(out, 0); put16(out, 0x21);  // time, date
    put32(out, crc); put32(out, static_cast<uint32_t>(body.size())); put32(out, static_cast<uint32_t>(m.data.size()));
    // Neither the local nor the central entry gets an extra field.
    put16(out, static_cast<uint32_t>(m.name.size())); put16(out, 0);
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(dir, 0x02014b50); put16(dir, 20); put16(dir, 20); put16(dir, 0); put16(dir, method);
    put16(dir, 0); put16(dir, 0x21);
    put32(dir, crc); put32(dir, static_cast<uint32_t>(body.size())); put32(dir, static_cast<uint32_t>(m.data.size()));
    put16(dir, static_cast<uint32_t>(m.name.size())); put16(dir, 0); put16(dir, 0); put16(dir, 0); put16(dir, 0);
    // External attributes are 0, then the local header's offset, recorded when the member was
    // written.
    put32(dir, 0); put32(dir, offset);
    dir.insert(dir.end(), m.name.begin(), m.name.end());
  }
  const uint32_t dirStart = static_cast<uint32_t>(out.size());
  out.insert(out.end(), dir.begin(), dir.end());
  // End record: disk numbers 0, entry counts, directory size and start, and an empty comment.
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0);
  put16(out, static_cast<uint32_t>(members.size())); put16(out, static_cast<uint32_t>(members.size()));
  put32(out, static_cast<uint32_t>(dir.size())); put32(out, dirStart); put16(out, 0);
  return out;
}

// Names longer than 4 characters that end in .xml or .rels count as XML parts.
bool isXmlName(const std::string& n) {
  return n.size() > 4 && (n.ends_with(".xml") || n.ends_with(".rels"));
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  std::minstd_rand rng(seed);
  std::vector<Member> members;
  // One input in 16 gets plain byte mutation even when it is a readable zip.
  if (rng() % 16 == 0 || !parseZip(data, size, members)) return LLVMFuzzerMutate(data, size, maxSize);

  // Draws 0 to 81 change a member's content, 82 to 86 delete a member, 87 to 91 rename one, 92 to
  // 95 copy content between members, and 96 to 99 duplicate a member.
  const unsigned op = rng() % 100;
  if (op < 82) {
    // One member's content; XML parts most of the time.
    std::vector<size_t> pick;
    for (size_t i = 0; i < members.size(); ++i)
      if (isXmlName(members[i].name)) pick.push_back(i);
    // One time in eight, or when there is no XML part, any member may be chosen.
    if (pick.empty() || rng() % 8 == 0) {
      pick.clear();
      for (size_t i = 0; i < members.size(); ++i) pick.push_back(i);
    }
    Member& m = members[pick[rng() % pick.size()]];
    const size_t len = m.data.size();
    if (len > 0 && rng() % 8 == 0) {
      // A slice repeated many times (rows, cells, sheets, styles...): finds costs that
      // grow faster than the input.
      const size_t from = rng() % len;
      // The slice is 1 to min(len - from, 512) bytes long, repeated 2 to 4001 times; growth stops
      // before it would reach maxSize. For example, with len 100 and from 90, the slice is 1 to 10
      // bytes.
      const size_t slice = 1 + rng() % std::min<size_t>(len - from, 512);
      const size_t times = 2 + rng() % 4000;
      std::vector<uint8_t> piece(m.data.begin() + from, m.data.begin() + from + slice);
      std::vector<uint8_t> grown(m.data.begin(), m.data.begin() + from);
      for (size_t k = 0; k < times && grown.size() + slice < maxSize; ++k) grown.insert(grown.end(), piece.begin(), piece.end());
      grown.insert(grown.end(), m.data.begin() + from + slice, m.data.end());
      m.data = std::move(grown);
    } else {
      // Room to grow is twice the size plus 256 bytes, capped at maxSize.
      m.data.resize(std::min<size_t>(len * 2 + 256, maxSize));
      m.data.resize(LLVMFuzzerMutate(m.data.data(), len, m.data.size()));
    }
  } else if (op < 87) {
    members.erase(members.begin() + rng() % members.size());
    // Deleting the only member leaves nothing to write, so plain byte mutation is used.
    if (members.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  } else if (op < 92) {
    Member& m = members[rng() % members.size()];
    std::vector<uint8_t> name(m.name.begin(), m.name.end());
    const size_t len = name.size();
    name.resize(len + 16);
    // The name gets 16 bytes of room to grow; the result may contain any bytes.
    name.resize(LLVMFuzzerMutate(name.data(), len, name.size()));
    m.name.assign(name.begin(), name.end());
  } else if (op < 96) {
    // Another member's content under this member's name.
    Member& a = members[rng() % members.size()];
    const Member& b = members[rng() % members.size()];
    // a and b may be the same member, and then nothing changes.
    a.data = b.data;
  } else {
    // The copy keeps the name, so the package ends up with two entries of the same name.
    members.push_back(members[rng() % members.size()]);
  }
  // One package in four is written deflated; the rest are stored.
  const std::vector<uint8_t> out = writeZip(members, rng() % 4 == 0);
  // The data buffer is untouched so far, so the fallback mutates the original input.
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
