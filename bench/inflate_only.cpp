// Baseline for the read benchmark: inflates every member of a zip file with the fastest
// inflater the build has (ISA-L where the reader uses it, else zlib) and throws the bytes
// away, the least any .xlsx reader has to do.
#include <zlib.h>
#ifdef XLR_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// Both helpers read little-endian. The top byte is widened before the shift of 24, so 0x06054b50
// is read from bytes 50 4B 05 06.
static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
static uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inflate-only FILE.zip\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  // The end-of-central-directory record needs 22 bytes, so a shorter file cannot be a zip.
  if (file.size() < 22) return 1;
  size_t eocd = file.size() - 22;
  while (eocd > 0 && le32(&file[eocd]) != 0x06054b50) --eocd;
  uint32_t cdOffset = le32(&file[eocd + 16]);
  uint16_t count = le16(&file[eocd + 10]);
  std::vector<uint8_t> out(1 << 20);
  uint64_t total = 0;
  size_t p = cdOffset;
  // A central entry is 46 bytes plus its name, extra and comment lengths. The loop stops if an
  // entry would run past the file.
  for (uint16_t i = 0; i < count && p + 46 <= file.size(); ++i) {
    uint16_t method = le16(&file[p + 10]);
    uint32_t csize = le32(&file[p + 20]);
    uint32_t local = le32(&file[p + 42]);
    size_t next = p + 46 + le16(&file[p + 28]) + le16(&file[p + 30]) + le16(&file[p + 32]);
    // The local header has its own name and extra lengths, at 26 and 28, after its 30 fixed bytes.
    size_t data = local + 30 + le16(&file[local + 26]) + le16(&file[local + 28]);
    if (method == 8) {
#ifdef XLR_HAVE_ISAL
      inflate_state state;
      isal_inflate_init(&state);
      // ISAL_DEFLATE asks for raw deflate, with no gzip or zlib wrapper.
      state.crc_flag = ISAL_DEFLATE;
      state.next_in = &file[data];
      state.avail_in = csize;
      do {
        state.next_out = out.data();
        state.avail_out = static_cast<uint32_t>(out.size());
        if (isal_inflate(&state) != ISAL_DECOMP_OK) break;
        const size_t got = out.size() - state.avail_out;
        total += got;
        if (got == 0 && state.avail_in == 0) break;  // a member cut short
      } while (state.block_state != ISAL_BLOCK_FINISH);
#else
      z_stream z{};
      // A windowBits of -15 selects raw deflate.
      inflateInit2(&z, -15);
      z.next_in = &file[data];
      z.avail_in = csize;
      int rc;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += out.size() - z.avail_out;
      } while (rc == Z_OK);
      inflateEnd(&z);
#endif
    } else {
      // Members that are not deflated count at their stored size.
      total += csize;
    }
    p = next;
  }
  std::printf("%llu bytes inflated\n", static_cast<unsigned long long>(total));
  return 0;
}
