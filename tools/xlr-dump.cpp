// xlr-dump: writes the cells of a workbook as tab-separated lines, one per cell, so
// that our reading can be compared with what other readers see in the same file.
//
//   xlr-dump [--password PASSWORD] [--free] [--threads N] [--worker-min-bytes N] FILE
//
// --free frees the workbook before the process ends, as a program using the library
// pays it (without it the system takes the memory back at exit). --threads gives the
// threads the reading and the writing may keep busy (by default the usable cores: the
// affinity mask within the CPU quota); --worker-min-bytes sets the size from which the
// reader inflates a compressed part on its worker (the tests give 0). --help (-h) prints the
// usage and the output's format, --version the version; "--" ends the options, for a FILE
// that begins with "-"; a command line it cannot take is a usage error (exit 2), a
// file it cannot read an "error" line (exit 1), and output it cannot write a line on stderr
// (exit 1).
//
// workbook <sheets> <active>; then per sheet: sheet <n> <name>, and its cells in row
// order: <A1> <n|s|b|e> <value> [F]. Only cells with a value are written.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <getopt.h>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__)
// A faster writer for processors with SSSE3, chosen when the program starts.
#include <tmmintrin.h>
#define XLR_DUMP_SHUFFLE 1
#endif
#endif
#ifndef XLR_DUMP_SHUFFLE
#define XLR_DUMP_SHUFFLE 0
#endif

#include "programs/KeepFreedMemory.h"
#include "xlr/XlsFile.h"
#include "xlr/core/CellAddress.h"
#include "xlr/core/ReadOptions.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellList.h"
#include "xlr/model/FormulaMessages.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/RKValue.h"
#include "xlr/model/SST.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"

using namespace xlr;

#if defined(__SANITIZE_ADDRESS__)
#define XLR_DUMP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define XLR_DUMP_SANITIZED 1
#endif
#endif
#ifndef XLR_DUMP_SANITIZED
#define XLR_DUMP_SANITIZED 0
#endif

namespace {

// The output could not be written (a full disk, a pipe closed by its reader): the errno of
// the failed call. Thrown on the thread that writes stdout; main says so on stderr.
struct TWriteFailed {
  int Error;
};

void writeOut(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) throw TWriteFailed{errno};
}

// What stdio still holds, written, and stdout closed: a write that fails only then (the last
// block on a full disk, a file system that reports on close) fails the run too.
void closeOut() {
  if (std::fflush(stdout) != 0 || std::fclose(stdout) != 0) throw TWriteFailed{errno};
}

// The output, written to stdout in blocks of about 64 KB: a buffer that small is made
// and first touched in no time, and stays in the cache. Writers ask for room first and
// then fill it through a plain pointer. A buffer that is not stdout's only collects.
class TOut {
public:
  explicit TOut(bool toStdout = true, size_t size = FlushAt + 4096)
      : FSize(size), FBuf(std::make_unique_for_overwrite<char[]>(FSize)), FPos(FBuf.get()), FToStdout(toStdout) {}
  char* Room(size_t n) {
    if (static_cast<size_t>(FBuf.get() + FSize - FPos) < n) Grow(n);
    return FPos;
  }
  void Done(char* end) { FPos = end; }
  void Put(char c) { *Room(1) = c; ++FPos; }
  void Put(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    FPos += s.size();
  }
  void Clear() { FPos = FBuf.get(); }
  void FlushIfLarge() {
    if (FToStdout && static_cast<size_t>(FPos - FBuf.get()) > FlushAt) Flush();
  }
  std::string_view Text() const { return {FBuf.get(), static_cast<size_t>(FPos - FBuf.get())}; }
  void Flush() {
    const std::string_view text = Text();
    FPos = FBuf.get();
    writeOut(text);
  }

private:
  void Grow(size_t n) {
    const size_t len = static_cast<size_t>(FPos - FBuf.get());
    const size_t size = len + n + 4096;
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(grown.get(), FBuf.get(), len);
    FBuf = std::move(grown);
    FSize = size;
    FPos = FBuf.get() + len;
  }
  static constexpr size_t FlushAt = 64 * 1024;
  size_t FSize;
  std::unique_ptr<char[]> FBuf;
  char* FPos;
  bool FToStdout;
};

TOut console;  // stdout

// One character below 0x80, or its escape. Needs room for 2 bytes.
inline char* writeAscii(char* p, uint32_t c) {
  switch (c) {
    case '\\': p[0] = '\\'; p[1] = '\\'; return p + 2;
    case '\n': p[0] = '\\'; p[1] = 'n'; return p + 2;
    case '\r': p[0] = '\\'; p[1] = 'r'; return p + 2;
    case '\t': p[0] = '\\'; p[1] = 't'; return p + 2;
    default: *p = static_cast<char>(c); return p + 1;
  }
}

// One character at s[i] (a surrogate pair counts as one) as UTF-8, or its escape; i moves
// past it. Needs room for 3 bytes a UTF-16 unit.
char* writeChar(char* p, std::u16string_view s, size_t& i) {
  uint32_t cp = s[i++];
  if (cp < 0x80) return writeAscii(p, cp);
  if (cp >= 0xD800 && cp <= 0xDFFF) {
    if (cp <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i] - 0xDC00);
      ++i;
    } else {
      cp = 0xFFFD;
    }
  }
  if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  return p;
}

#if defined(__SSE2__)
// The lanes of eight characters that are not usual (from 0x20 to 0x7F, no backslash).
inline __m128i unusualLanes(__m128i v) {
  const __m128i below = _mm_set1_epi16(0x20), above = _mm_set1_epi16(0x7F), slash = _mm_set1_epi16('\\');
  // As signed 16-bit numbers the characters from 0x8000 on are negative: below 0x20.
  return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, below), _mm_cmpgt_epi16(v, above)), _mm_cmpeq_epi16(v, slash));
}

// Usual characters sixteen at a time, narrowed, while they last; p and i move on.
inline void putUsualSixteens(char*& p, std::u16string_view s, size_t& i) {
  while (i + 16 <= s.size()) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 8));
    if (_mm_movemask_epi8(_mm_or_si128(unusualLanes(a), unusualLanes(b))) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
    p += 16;
    i += 16;
  }
}
#endif

// writeEscaped for any processor: runs of usual characters (each from 0x20 to 0x7F and no
// backslash) go many at a time, all others one by one.
char* writeEscapedPlain(char* p, std::u16string_view s) {
  size_t i = 0;
#if defined(__SSE2__)
  // Usual characters sixteen and eight at a time, narrowed together. A text of eight or
  // more ends with the eight that end it, overlapping those already written when they
  // are usual too.
  if (s.size() >= 8) {
    auto usual = [](__m128i v) { return _mm_movemask_epi8(unusualLanes(v)) == 0; };
    putUsualSixteens(p, s, i);
    while (i < s.size()) {
      if (i + 8 > s.size()) {
        // The last eight, over some already written (i is a multiple of eight here, so at
        // least eight were).
        const size_t back = i + 8 - s.size();
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + s.size() - 8));
        if (!usual(w)) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p - back), _mm_packus_epi16(w, w));
        return p - back + 8;
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      if (!usual(v)) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      p += 8;
      i += 8;
    }
  }
#endif
  while (i < s.size()) {
    // Four usual characters at a time. The tests may refuse a group that would pass (a
    // borrow between characters), never pass one that would not.
    while (std::endian::native == std::endian::little && i + 4 <= s.size()) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      constexpr uint64_t Ones = 0x0001000100010001ull, Highs = 0x8000800080008000ull;
      const uint64_t slash = w ^ (Ones * '\\');
      if ((w & (Ones * 0xFF80)) != 0 || ((w - Ones * 0x20) & Highs) != 0 || ((slash - Ones) & ~slash & Highs) != 0)
        break;
      // The low bytes side by side (the high ones are zero here).
      const uint64_t pairs = w | (w >> 8);
      const uint32_t four = static_cast<uint32_t>((pairs & 0xFFFF) | ((pairs >> 16) & 0xFFFF0000u));
      std::memcpy(p, &four, 4);
      p += 4;
      i += 4;
    }
    if (i < s.size()) p = writeChar(p, s, i);
  }
  return p;
}

// One character below U+0100 as UTF-8, or its escape. Needs room for 2 bytes.
inline char* writeNarrowChar(char* p, uint8_t c) {
  if (c < 0x80) return writeAscii(p, c);
  p[0] = static_cast<char>(0xC0 | (c >> 6));
  p[1] = static_cast<char>(0x80 | (c & 0x3F));
  return p + 2;
}

// writeEscaped for a text kept one byte a character (each below U+0100), as writeEscaped
// writes the same text widened: usual characters (from 0x20 to 0x7F, no backslash)
// sixteen at a time, the others one by one. Needs room for 2 bytes a character and 16.
char* writeEscapedNarrow(char* p, std::span<const uint8_t> s) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x20), slash = _mm_set1_epi8('\\');
  while (i + 16 <= s.size()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    // As signed bytes those from 0x80 on are negative: below 0x20.
    const unsigned unusual =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, slash))));
    // All sixteen are stored; the usual ones before the first other are kept.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    if (unusual == 0) {
      p += 16;
      i += 16;
      continue;
    }
    const unsigned usual = static_cast<unsigned>(std::countr_zero(unusual));
    p = writeNarrowChar(p + usual, s[i + usual]);
    i += usual + 1;
  }
#endif
  for (; i < s.size(); ++i) p = writeNarrowChar(p, s[i]);
  return p;
}

#if XLR_DUMP_SHUFFLE
// For four characters of 0 to 3 UTF-8 bytes each, made in a 32-bit word each (one of one
// or two bytes in the word's bytes 0 and 1; one of three in its bytes 2, 3 and 1): the
// byte shuffle that puts their bytes side by side, and how many bytes that makes. Indexed
// by the four lengths, two bits each, the first lowest.
struct TShuffles {
  alignas(16) uint8_t Masks[256][16];
  uint8_t Lengths[256];
};

constexpr TShuffles makeShuffles() {
  TShuffles t{};
  for (int key = 0; key < 256; ++key) {
    int at = 0;
    for (int word = 0; word < 4; ++word) {
      constexpr uint8_t Order[4][3] = {{}, {0}, {0, 1}, {2, 3, 1}};
      const int length = (key >> (2 * word)) & 3;
      for (int b = 0; b < length; ++b) t.Masks[key][at++] = static_cast<uint8_t>(4 * word + Order[length][b]);
    }
    t.Lengths[key] = static_cast<uint8_t>(at);
    while (at < 16) t.Masks[key][at++] = 0x80;  // a zero byte
  }
  return t;
}

constexpr TShuffles Shuffles = makeShuffles();

// Byte shuffles that drop the first k of eight UTF-16 units, moving the others down and
// zeros in after them.
struct TDrops {
  alignas(16) uint8_t Masks[8][16];
};

constexpr TDrops makeDrops() {
  TDrops t{};
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 16; ++b) t.Masks[k][b] = static_cast<uint8_t>(b + 2 * k < 16 ? b + 2 * k : 0x80);
  return t;
}

constexpr TDrops Drops = makeDrops();

bool isSpecial(char16_t c) { return c < 0x20 || c == '\\' || (c & 0xF800) == 0xD800; }

// writeEscaped for processors with a byte shuffle: eight characters at a time (or the
// fewer left at the end), each of 1 to 3 UTF-8 bytes. The special ones (control
// characters, backslash, surrogates) go one by one.
__attribute__((target("ssse3"))) char* writeEscapedShuffle(char* p, std::u16string_view s) {
  const auto set16 = [](int v) { return _mm_set1_epi16(static_cast<short>(v)); };
  const size_t n = s.size();
  size_t i = 0;
  // Usual characters only, narrowed: a text of 8 to 16 as its first eight and its last
  // eight (over each other).
  if (n >= 8 && n <= 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data()));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + n - 8));
    if (_mm_movemask_epi8(_mm_or_si128(unusualLanes(first), unusualLanes(last))) == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(first, first));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p + n - 8), _mm_packus_epi16(last, last));
      return p + n;
    }
  }
  // In a longer text sixteen at a time while they last, and a last part of usual
  // characters as the last sixteen, over those already written (one byte each).
  if (n >= 16) {
    putUsualSixteens(p, s, i);
    if (i < n && n - i < 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + n - 16));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + n - 8));
      if (_mm_movemask_epi8(_mm_or_si128(unusualLanes(a), unusualLanes(b))) == 0) {
        char* const from = p - (i - (n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(from), _mm_packus_epi16(a, b));
        return from + 16;
      }
    }
  }
  while (i < n) {
    const size_t count = n - i < 8 ? n - i : 8;
    const char16_t* const t = s.data() + i;
    __m128i v;
    // Loaded the same way whatever the count, so that the varying lengths of texts cost
    // no mispredicted branches; nothing past the text is read, and the places past it are
    // zero. From a text of eight or more its last eight, those before i dropped.
    if (n >= 8) {
      const size_t base = i + 8 <= n ? i : n - 8;
      v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + base)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(Drops.Masks[i - base])));
    } else if (count >= 4) {
      // The first four and the last four, moved down over those they share.
      const __m128i last = _mm_srl_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + count - 4)),
                                         _mm_cvtsi32_si128(static_cast<int>(16 * (8 - count))));
      v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), last);
    } else {
      const uint32_t first = t[0] | (count >= 2 ? static_cast<uint32_t>(t[1]) << 16 : 0u);
      v = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)), _mm_cvtsi32_si128(count == 3 ? t[2] : 0));
    }
    if (n < 8 && (_mm_movemask_epi8(unusualLanes(v)) & ((1u << (2 * count)) - 1)) == 0) {
      // A short text of usual characters only, narrowed. Not looked for in the blocks of
      // longer texts: where plain and other characters mix, the branch costs more than it
      // saves.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      p += count;
      i += count;
      continue;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i high5 = _mm_and_si128(v, set16(0xF800));
    const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(v, set16(0xFF80)), zero);  // below 0x80
    const __m128i two = _mm_cmpeq_epi16(high5, zero);                             // below 0x800
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(high5, set16(0xD800)), _mm_cmpeq_epi16(v, set16('\\'))),
                                         _mm_cmpeq_epi16(_mm_subs_epu16(v, set16(0x1F)), zero));
    // One bit a special character.
    const unsigned specials =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(special, zero))) & ((1u << count) - 1);
    // The characters before the first special one: their bytes made in 32-bit words,
    // four words put side by side at a time.
    const unsigned plain = specials != 0 ? static_cast<unsigned>(std::countr_zero(specials)) : static_cast<unsigned>(count);
    if (plain > 0) {
      // Per character, in lo: the byte of one of one byte, or the two of one of two (the
      // second is also the last of one of three); in hi: the first two of one of three.
      const __m128i lead2 = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), set16(0x1F)),
                                                      _mm_and_si128(_mm_slli_epi16(v, 8), set16(0x3F00))),
                                         set16(0x80C0));
      const __m128i lo = _mm_or_si128(_mm_and_si128(one, v), _mm_andnot_si128(one, lead2));
      const __m128i hi = _mm_or_si128(
          _mm_or_si128(_mm_srli_epi16(v, 12), _mm_and_si128(_mm_slli_epi16(v, 2), set16(0x3F00))), set16(0x80E0));
      __m128i length = _mm_add_epi16(_mm_add_epi16(set16(3), two), one);  // the masks are -1
      length = _mm_and_si128(length, _mm_cmpgt_epi16(set16(static_cast<int>(plain)), _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0)));
      // The lengths two bits each, four to a 32-bit number.
      const __m128i keys = _mm_madd_epi16(_mm_maddubs_epi16(_mm_packus_epi16(length, length), set16(0x0401)),
                                          _mm_set1_epi32(0x00100001));
      const unsigned key0 = static_cast<unsigned>(_mm_cvtsi128_si32(keys));
      const unsigned key1 = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(keys, 4)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_shuffle_epi8(_mm_unpacklo_epi16(lo, hi),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(Shuffles.Masks[key0]))));
      p += Shuffles.Lengths[key0];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_shuffle_epi8(_mm_unpackhi_epi16(lo, hi),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(Shuffles.Masks[key1]))));
      p += Shuffles.Lengths[key1];
      i += plain;
    }
    if (specials != 0) {
      // The special one, and those right after it.
      size_t at = i;
      do p = writeChar(p, s, at);
      while (at < n && isSpecial(s[at]));
      i = at;
    }
  }
  return p;
}

#endif

// UTF-8 with backslash, LF, CR and TAB escaped; an unpaired surrogate becomes U+FFFD.
// Needs room for 3 bytes a character and 16 more (some stores run past the end). The
// writer is chosen once, when the program starts.
char* (*const writeEscaped)(char* p, std::u16string_view s) = [] {
#if XLR_DUMP_SHUFFLE
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) return writeEscapedShuffle;
#endif
  return writeEscapedPlain;
}();

void putEscaped(TOut& out, std::u16string_view s) { out.Done(writeEscaped(out.Room(s.size() * 3 + 16), s)); }

constexpr uint64_t IntPow10[] = {1,
                                 10,
                                 100,
                                 1000,
                                 10000,
                                 100000,
                                 1000000,
                                 10000000,
                                 100000000,
                                 1000000000,
                                 10000000000,
                                 100000000000,
                                 1000000000000,
                                 10000000000000,
                                 100000000000000,
                                 1000000000000000,
                                 10000000000000000,
                                 100000000000000000,
                                 1000000000000000000,
                                 10000000000000000000u};

// v / 10^k for k in 1..15, each a division by a constant (a multiplication).
uint64_t DivPow10(uint64_t v, int k) {
  switch (k) {
    case 1: return v / 10u;
    case 2: return v / 100u;
    case 3: return v / 1000u;
    case 4: return v / 10000u;
    case 5: return v / 100000u;
    case 6: return v / 1000000u;
    case 7: return v / 10000000u;
    case 8: return v / 100000000u;
    case 9: return v / 1000000000u;
    case 10: return v / 10000000000u;
    case 11: return v / 100000000000u;
    case 12: return v / 1000000000000u;
    case 13: return v / 10000000000000u;
    case 14: return v / 100000000000000u;
    case 15: return v / 1000000000000000u;
    default: return v / IntPow10[k];
  }
}

// Decimal digits of v (1 for 0), from its bit length.
int digitCount(uint64_t v) {
  const int bits = 64 - std::countl_zero(v | 1);
  const int n = (bits * 1233) >> 12;  // floor(log10(2^bits)), one short at most
  return n + (v >= IntPow10[n] ? 1 : 0) + (n == 0 && v < 1 ? 1 : 0);
}

constexpr char Pairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Exactly len decimal digits of v (leading zeros included), two at a time.
char* putDigits(char* p, uint64_t v, int len) {
  char* const end = p + len;
  char* q = end;
  while (q - p >= 2) {
    q -= 2;
    std::memcpy(q, Pairs + (v % 100) * 2, 2);
    v /= 100;
  }
  if (q > p) *p = static_cast<char>('0' + v % 10);
  return end;
}

// The text std::to_chars gives without a precision (the shortest that reads back as the
// same double; fixed unless scientific is shorter), for plain decimals of at most 15
// significant digits written in fixed form: there the shortest digits are those of the
// fewest decimals that read back exactly. Null leaves the value to std::to_chars.
// Needs room for 24 bytes.
char* writeShortDecimal(char* p, double d) {
  static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!(d > -1e15 && d < 1e15) || d == 0) return nullptr;
  const bool negative = d < 0;
  const double a = negative ? -d : d;
  if (a >= 1 && static_cast<double>(static_cast<uint64_t>(a)) == a) {
    // A whole number: its digits, unless the scientific form is shorter.
    const uint64_t whole = static_cast<uint64_t>(a);
    const int length = digitCount(whole);
    int significant = length;
    for (uint64_t t = whole; t % 10 == 0; t /= 10) --significant;
    if (significant + (significant > 1 ? 1 : 0) + 4 < length) return nullptr;
    if (negative) *p++ = '-';
    return putDigits(p, whole, length);
  }
  const int intDigits = a < 1 ? 0 : digitCount(static_cast<uint64_t>(a));
  for (int k = 1; intDigits + k <= 15; ++k) {
    // Rounded to an integer, ties to even, as nearbyint does (a * 10^k < 2^52 here).
    const double m = (a * Pow10[k] + 0x1p52) - 0x1p52;
    if (m / Pow10[k] != a) continue;
    const uint64_t digits = static_cast<uint64_t>(m);
    if (digits == 0 || digits % 10 == 0) return nullptr;
    const uint64_t whole = DivPow10(digits, k);
    const uint64_t fraction = digits - whole * IntPow10[k];
    const int significant = digitCount(digits);
    const int wholeLength = whole == 0 ? 1 : digitCount(whole);
    const int fixedLength = wholeLength + 1 + k;
    const int scientificLength = significant + (significant > 1 ? 1 : 0) + 4;
    if (scientificLength < fixedLength) return nullptr;
    if (negative) *p++ = '-';
    p = putDigits(p, whole, wholeLength);
    *p++ = '.';
    return putDigits(p, fraction, k);
  }
  return nullptr;
}

// Any double as std::to_chars writes it; needs room for 32 bytes.
char* writeAnyNumber(char* p, double d) {
  // The general conversion is slow, and a column often repeats one value (a timestamp, a
  // constant): the last one it made on this thread is kept, and looked at first.
  thread_local uint64_t lastBits = 0;
  thread_local char lastText[32];
  thread_local size_t lastLength = 0;
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  if (lastLength == 0 || bits != lastBits) {
    if (char* end = writeShortDecimal(p, d)) return end;
    lastLength = static_cast<size_t>(std::to_chars(lastText, lastText + sizeof lastText, d).ptr - lastText);
    lastBits = bits;
  }
  std::memcpy(p, lastText, lastLength);
  return p + lastLength;
}

// The four decimal digits of v < 10^4 (leading zeros included) as the bytes of a number,
// the first lowest: made in registers, stored with one move.
uint32_t fourDigits(uint32_t v) {
  const uint32_t high = v / 100, low = v - high * 100;
  uint16_t a, b;
  std::memcpy(&a, Pairs + high * 2, 2);
  std::memcpy(&b, Pairs + low * 2, 2);
  return a | static_cast<uint32_t>(b) << 16;
}

// The decimal digits of v; needs room for 10 bytes. Below 10^8 made in registers and
// stored at once; else two at a time from the last, in place (digits made aside in memory
// and copied over in one wide move would wait for the narrow stores that made them).
char* writeDigits(char* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    // The leading zeros are counted and shifted out (all but the last for 0).
    if (v < 10000) {
      const uint32_t digits = fourDigits(v);
      const int zeros = std::countr_zero((digits ^ 0x30303030u) | 1u << 24) / 8;
      const uint32_t shifted = digits >> (8 * zeros);
      std::memcpy(p, &shifted, 4);
      return p + (4 - zeros);
    }
    if (v < 100000000) {
      const uint32_t high = v / 10000;
      const uint64_t digits = fourDigits(high) | static_cast<uint64_t>(fourDigits(v - high * 10000)) << 32;
      const int zeros = std::countr_zero(digits ^ 0x3030303030303030ull) / 8;  // at most 3 here
      const uint64_t shifted = digits >> (8 * zeros);
      std::memcpy(p, &shifted, 8);
      return p + (8 - zeros);
    }
  }
  char* const end = p + digitCount(v);
  char* q = end;
  while (v >= 100) {
    q -= 2;
    std::memcpy(q, Pairs + (v % 100) * 2, 2);
    v /= 100;
  }
  if (v >= 10) std::memcpy(q - 2, Pairs + v * 2, 2);
  else q[-1] = static_cast<char>('0' + v);
  return end;
}

// A whole number as std::to_chars writes its double: the digits, or the scientific form
// when that is shorter (a tie goes to the digits). Needs room for 32 bytes.
char* writeWhole(char* p, int32_t v) {
  const uint32_t a = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char* const start = p;
  if (v < 0) *p++ = '-';
  char* const end = writeDigits(p, a);
  if (a >= 100000) {
    const int length = static_cast<int>(end - p);
    int significant = length;
    while (p[significant - 1] == '0') --significant;
    if (significant + (significant > 1 ? 1 : 0) + 4 < length) return writeAnyNumber(start, static_cast<double>(v));
  }
  return end;
}

// Any double as writeAnyNumber writes it. Whole numbers (dates, counts, codes) are the most
// usual and go the short way; negative zero is written "-0", as std::to_chars writes it.
char* writeNumber(char* p, double d) {
  if (d >= -2147483648.0 && d < 2147483648.0) {
    const int32_t v = static_cast<int32_t>(d);
    if (v == d && (v != 0 || !std::signbit(d))) return writeWhole(p, v);
  }
  return writeAnyNumber(p, d);
}

void putNumber(TOut& out, double d) { out.Done(writeNumber(out.Room(32), d)); }

// The number of an RK value; needs room for 32 bytes. Most are whole numbers of 30 bits,
// many of them in hundredths: their shortest text is their decimal digits, the point put
// in and trailing zeros dropped (a decimal of at most 15 significant digits is the only
// one of its length that reads back as its double), and never scientific with a fraction
// left. Such numbers come in the double form too (those of up to 21 bits): they go the
// same way.
char* writeRK(char* p, uint32_t rk) {
  int32_t n;
  if ((rk & 2) != 0) {
    n = static_cast<int32_t>(rk) >> 2;
  } else {
    const double d = DecodeRK(rk & ~1u);
    n = d >= -536870912.0 && d < 536870912.0 ? static_cast<int32_t>(d) : 0;
    if (n != d || (d == 0 && std::signbit(d))) return writeNumber(p, DecodeRK(rk));
  }
  if ((rk & 1) == 0) return writeWhole(p, n);
  const uint32_t a = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t whole = a / 100, cents = a - whole * 100;
  if (cents == 0) return writeWhole(p, n / 100);
  if (n < 0) *p++ = '-';
  p = writeDigits(p, whole);
  *p = '.';
  std::memcpy(p + 1, Pairs + cents * 2, 2);
  return p + (cents % 10 != 0 ? 3 : 2);
}

void putInt(TOut& out, int64_t v) {
  char* p = out.Room(24);
  out.Done(std::to_chars(p, p + 24, v).ptr);
}

// A short text kept in 8 bytes, so that it is copied with one store.
struct TShort {
  char Text[8] = {};
  size_t Len = 0;
};

// "A".."XFD" by 0-based column (a slot's column, below 16384).
constexpr TShort makeColumnName(int32_t col) {
  char buf[4] = {};
  int n = 0;
  for (int32_t v = col + 1; v > 0; v = (v - 1) / 26) buf[n++] = static_cast<char>('A' + (v - 1) % 26);
  TShort name;
  while (n > 0) name.Text[name.Len++] = buf[--n];
  return name;
}
// The names of one and two letters, made by the compiler: a sheet's workers read them
// without making anything first.
constexpr int32_t NamedColumns = 26 + 26 * 26;
constexpr auto ColumnNames = [] {
  std::array<TShort, NamedColumns> names{};
  for (int32_t c = 0; c < NamedColumns; ++c) names[static_cast<size_t>(c)] = makeColumnName(c);
  return names;
}();
TShort columnName(int32_t col) {
  return col >= 0 && col < NamedColumns ? ColumnNames[static_cast<size_t>(col)] : makeColumnName(col & 0x3FFF);
}

// The start of a cell line: its reference, a TAB, the type letter and a TAB. Needs room
// for 24 bytes.
char* writeHead(char* p, const TShort& column, const TShort& row, char type) {
  std::memcpy(p, column.Text, 8);
  p += column.Len;
  std::memcpy(p, row.Text, 8);
  p += row.Len;
  p[0] = '\t';
  p[1] = type;
  p[2] = '\t';
  return p + 3;
}

void putHead(TOut& out, const TShort& column, const TShort& row, char type) {
  out.Done(writeHead(out.Room(24), column, row, type));
}

// What follows the column in the start of a row's cell lines of one type: the row, a
// TAB, the type letter and a TAB; made once a row, copied with one move.
struct TRowTail {
  TRowTail(const TShort& row, char type) : Len(row.Len + 3) {
    std::memcpy(Text, row.Text, 8);
    Text[row.Len] = '\t';
    Text[row.Len + 1] = type;
    Text[row.Len + 2] = '\t';
  }
  char Text[16] = {};
  size_t Len;
};

// writeHead with the row's part made before. Needs room for 24 bytes.
char* writeHead(char* p, const TShort& column, const TRowTail& tail) {
  std::memcpy(p, column.Text, 8);
  p += column.Len;
  std::memcpy(p, tail.Text, 16);
  return p + tail.Len;
}

// Writes the cell line for a plain (non-formula) value; false when nothing is written.
bool putValue(TOut& out, const TShort& column, const TShort& row, TFormulaValueType type, double number,
              std::u16string_view text) {
  switch (type) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      putHead(out, column, row, 'n');
      putNumber(out, number);
      return true;
    case TFormulaValueType::StringValue:
      if (text.empty()) return false;
      putHead(out, column, row, 's');
      putEscaped(out, text);
      return true;
    case TFormulaValueType::Boolean:
      putHead(out, column, row, 'b');
      out.Put(number != 0 ? "TRUE" : "FALSE");
      return true;
    case TFormulaValueType::Error:
      putHead(out, column, row, 'e');
      putEscaped(out, TFormulaMessages::ErrString(static_cast<int64_t>(number)));
      return true;
    default:
      return false;
  }
}

void dumpCell(TOut& out, const TShort& column, const TShort& row, const TCellValue& v) {
  switch (v.ValueType()) {
    case TCellValueType::Empty:
      return;
    case TCellValueType::Number:
      putValue(out, column, row, TFormulaValueType::Number, v.AsNumber(), {});
      break;
    case TCellValueType::DateTime:
      putValue(out, column, row, TFormulaValueType::Number, v.AsDateTime(), {});
      break;
    case TCellValueType::StringValue:
      // The text as the value holds it: rich-text runs are not written.
      if (!putValue(out, column, row, TFormulaValueType::StringValue, 0, v.FString.Value())) return;
      break;
    case TCellValueType::Boolean:
      putValue(out, column, row, TFormulaValueType::Boolean, v.AsBoolean() ? 1 : 0, {});
      break;
    case TCellValueType::Error:
      putValue(out, column, row, TFormulaValueType::Error, static_cast<double>(v.AsError()), {});
      break;
    case TCellValueType::Formula: {
      // The cached result as the value holds it (AsFormula would copy it).
      const TSingleFormulaValue& r = v.FFormulaResult;
      if (!putValue(out, column, row, r.FValueType, r.FNumber, r.FString)) return;
      out.Put("\tF");
      break;
    }
    default:
      return;
  }
  out.Put('\n');
}

// The escaped texts of the shared strings a sheet's writer wrote last, by their place in
// the string table: a column mostly repeats a few strings (a maker, a colour, a code), and
// each is escaped once while it stays here. One place per slot (the low bits of the
// position); a text whose escaped form is longer than TextBytes is not kept.
class TStringCache {
public:
  TStringCache() : FTexts(std::make_unique_for_overwrite<char[]>(Slots * TextBytes)) {}
  // The kept text of the string at position, written at p (room for TextBytes + 16 bytes),
  // or null when it is not kept.
  char* WriteKept(char* p, uint32_t position) const {
    const TKey& key = FKeys[position & (Slots - 1)];
    if (key.Position != position + 1) return nullptr;
    // Sixteen bytes at a time, the last store running past the text.
    const char* const kept = FTexts.get() + (position & (Slots - 1)) * TextBytes;
    for (uint32_t i = 0; i < key.Length; i += 16) std::memcpy(p + i, kept + i, 16);
    return p + key.Length;
  }
  // Writes the text of the string at position as writeEscaped does (the same room
  // needed), and keeps it when it is short enough.
  char* WriteAndKeep(char* p, uint32_t position, std::u16string_view text) {
    char* const end = writeEscaped(p, text);
    const size_t length = static_cast<size_t>(end - p);
    if (length <= TextBytes) {
      // Sixteen bytes at a time, as WriteKept copies it back (the last move reads past the
      // text, within the room asked for).
      char* const kept = FTexts.get() + (position & (Slots - 1)) * TextBytes;
      for (size_t i = 0; i < length; i += 16) std::memcpy(kept + i, p + i, 16);
      FKeys[position & (Slots - 1)] = {position + 1, static_cast<uint32_t>(length)};
    }
    return end;
  }

private:
  static constexpr size_t Slots = 1024;
  static constexpr size_t TextBytes = 48;  // a multiple of 16
  struct TKey {
    uint32_t Position = 0;  // the string's position + 1 (positions are below 2^31), 0 for none
    uint32_t Length = 0;
  };
  std::array<TKey, Slots> FKeys{};
  std::unique_ptr<char[]> FTexts;
};

// What one writer of a sheet keeps from row to row: the value of the cells read the
// general way (so that texts reuse its storage) and the texts of the strings written last.
struct TDumpState {
  TCellValue Value;
  TStringCache Strings;
};

// Writes the cells of rows first .. end - 1.
void dumpRows(TOut& out, const TCellList& cells, int32_t first, int32_t end, TDumpState& state) {
  // The slots of the sheet's rows, read as GetCellValueIndexed reads them; numbers
  // and shared strings without a TCellValue in between.
  for (int32_t r = first; r < end; ++r) {
    const std::span<const TCell> slots = cells.Cells(r);
    if (slots.empty()) continue;
    TShort row;  // rows have at most 7 digits (written in one 8-byte store)
    row.Len = static_cast<size_t>(writeDigits(row.Text, static_cast<uint32_t>(r) + 1) - row.Text);
    const TRowTail numberTail(row, 'n'), stringTail(row, 's');
    // The strings of the rows after it are fetched ahead.
    cells.PrefetchRow(r);
    // The lines are written through one pointer. Room for a line of a number or of a
    // short text for every cell left in the row is asked for once; a longer line asks
    // for its own, and so does the general way after it has written.
    constexpr size_t LineRoom = 128;
    size_t left = slots.size();
    char* p = out.Room(LineRoom * left);
    for (const TCell& cell : slots) {
      --left;  // the cells after this one
      const TShort column = columnName(cell.Get_Col());
      if (cell.IsRK()) {
        p = writeHead(p, column, numberTail);
        p = writeRK(p, cell.Value);
        *p++ = '\n';
      } else if (cell.IsSharedString()) {
        // A string written lately is copied from the writer's own, the table not looked at.
        if (char* end = state.Strings.WriteKept(writeHead(p, column, stringTail), cell.Value)) {
          p = end;
          *p++ = '\n';
          continue;
        }
        const std::u16string_view text = cells.SharedStringText(cell);
        if (text.empty()) continue;
        const size_t room = 24 + 3 * text.size() + 16 + 1;
        if (room > LineRoom) {
          out.Done(p);
          p = out.Room(room + LineRoom * left);
        }
        p = writeHead(p, column, stringTail);
        p = state.Strings.WriteAndKeep(p, cell.Value, text);
        *p++ = '\n';
      } else if (double number; cells.GetSlotNumber(cell, number)) {
        p = writeHead(p, column, numberTail);
        p = writeNumber(p, number);
        *p++ = '\n';
      } else if (const TFormulaRecord* formula = cells.Get_AsFormula(cell);
                 formula && formula->Get_HasStringRecord() && !formula->ResultText().Wide()) {
        // A formula's text result kept one byte a character is written from where it is
        // kept, as dumpCell writes it, without the value (and the text widened) in between.
        const std::span<const uint8_t> text = formula->ResultText().NarrowChars();
        const size_t room = 24 + 2 * text.size() + 16 + 3;
        if (room > LineRoom) {
          out.Done(p);
          p = out.Room(room + LineRoom * left);
        }
        p = writeEscapedNarrow(writeHead(p, column, stringTail), text);
        std::memcpy(p, "\tF\n", 3);
        p += 3;
      } else {
        out.Done(p);
        cells.GetSlotValue(cell, state.Value, TWState{});
        dumpCell(out, column, row, state.Value);
        p = out.Room(LineRoom * left);
      }
    }
    out.Done(p);
    out.FlushIfLarge();
  }
}

// A large sheet is written by workers while this thread puts their text out in order:
// its rows go in runs of about RunCells cells, each taken by whichever worker is free
// next, the workers at most a few runs ahead of what is written. Workers pay for
// themselves from about WorkerCells cells on, one for every CellsPerWorker cells: a sheet
// smaller, or with too few cores for two, is written in line, and so is one where no
// thread can be had. This thread writes a run itself when no worker has taken it yet, and
// one whose worker is held up (the system gave its core away for a while) after
// stealAfter(), rather than holding up all. While the run it is to write next is still
// being made, it makes the next one no worker has taken, as a worker would, rather than
// sleep: it slept for four runs in ten, and every sleep cost a wake-up on both sides.
// Three workers keep up with the writing of the largest sheets; each one more only cost
// CPU time (its buffers' fresh pages, caches filled again, the other cores interrupted
// when the memory is given back), not wall time.
constexpr size_t RunCells = 4096;
constexpr size_t WorkerCells = 65536;
constexpr size_t CellsPerWorker = 24576;
constexpr int MaxWorkers = 3;
constexpr size_t RunsAhead = 3;  // per worker: the runs taken but not yet written

// 200 microseconds; the environment variable QV_DUMP_STEAL_AFTER_US sets it (the tests set
// 0, so that runs are written both here and by the workers).
std::chrono::microseconds stealAfter() {
  static const std::chrono::microseconds after = [] {
    const char* v = std::getenv("QV_DUMP_STEAL_AFTER_US");
    return std::chrono::microseconds(v ? std::max(std::strtol(v, nullptr, 10), 0L) : 200L);
  }();
  return after;
}

struct TRunText {
  // Room for a run of short lines made at once, so that a worker seldom asks for memory.
  TOut Text{false, RunCells * 48};
};

// The runs of a sheet between its workers and the writing thread, under one lock: which
// run is the next to take, which is the next to write, and the texts done in between.
// Each side sleeps on its own condition and is woken only when what it waits for comes:
// the writing thread when the run it waits for is put, a worker when the window ahead
// of the writing opens.
class TRunBoard {
public:
  TRunBoard(size_t runs, size_t window) : FRuns(runs), FWindow(window), FSlots(window) {}

  // Worker: the next run to write and a text given back to write it into (null when
  // there is none); false once every run is taken or the board has stopped. Waits while
  // the window ahead of the writing is full. A worker still waiting when the last run is
  // taken is let go by Stop: no one needs it by then.
  bool Take(size_t& run, std::unique_ptr<TRunText>& text) {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FStopped && FNext < FRuns && FNext >= FWritten + FWindow) {
      ++FTakersWaiting;
      FWindowOpen.wait(lock);
      --FTakersWaiting;
    }
    return TakeNext(run, text);
  }
  // Writing thread: Take without waiting; false also when the window is full.
  bool TryTake(size_t& run, std::unique_ptr<TRunText>& text) {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FNext < FWritten + FWindow && TakeNext(run, text);
  }
  // Worker: the text of a run taken, or the failure that ended it. A run written by the
  // writing thread meanwhile is dropped.
  void Put(size_t run, std::unique_ptr<TRunText> text, std::exception_ptr failure) {
    std::unique_lock<std::mutex> lock(FMutex);
    if (run < FWritten) {
      if (text) FSpare.push_back(std::move(text));
      return;
    }
    TSlot& slot = FSlots[run % FWindow];
    slot.Run = run;
    slot.Text = std::move(text);
    slot.Failure = std::move(failure);
    const bool waited = run == FWriterWaits;
    lock.unlock();
    if (waited) FRunPut.notify_one();
  }
  // Writing thread, for run k (the next to write): true when no worker has taken it, which
  // is then the writer's own.
  bool TakeOwn(size_t k) {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FNext != k) return false;
    FNext = k + 1;
    return true;
  }
  // Writing thread, for run k taken: waits up to wait (none for 0) for its text. Null when
  // it did not come in time, else the text, or the failure of its making rethrown.
  std::unique_ptr<TRunText> WaitFor(size_t k, std::chrono::microseconds wait) {
    std::unique_lock<std::mutex> lock(FMutex);
    TSlot& slot = FSlots[k % FWindow];
    if (slot.Run != k) {
      if (wait.count() == 0) return nullptr;
      FWriterWaits = k;
      const bool put = FRunPut.wait_for(lock, wait, [&] { return slot.Run == k; });
      FWriterWaits = NoRun;
      if (!put) return nullptr;
    }
    if (slot.Failure) std::rethrow_exception(slot.Failure);
    return std::move(slot.Text);
  }
  // Writing thread: run k is written (its worker's text given back, if any). Each run
  // written frees one place in the window, for one worker waiting.
  void Written(size_t k, std::unique_ptr<TRunText> text) {
    std::unique_lock<std::mutex> lock(FMutex);
    if (text) FSpare.push_back(std::move(text));
    FWritten = k + 1;
    const bool opened = FTakersWaiting > 0 && FNext < FWritten + FWindow;
    lock.unlock();
    if (opened) FWindowOpen.notify_one();
  }
  void Stop() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStopped = true;
    FWindowOpen.notify_all();
    FRunPut.notify_all();
  }

private:
  // Under the lock: the next run, if one is left, with a text given back if there is one.
  bool TakeNext(size_t& run, std::unique_ptr<TRunText>& text) {
    if (FStopped || FNext >= FRuns) return false;
    run = FNext++;
    if (!FSpare.empty()) {
      text = std::move(FSpare.back());
      FSpare.pop_back();
    }
    return true;
  }
  struct TSlot {
    size_t Run = SIZE_MAX;
    std::unique_ptr<TRunText> Text;
    std::exception_ptr Failure;
  };
  static constexpr size_t NoRun = SIZE_MAX;
  const size_t FRuns;
  const size_t FWindow;
  std::mutex FMutex;
  std::condition_variable FRunPut;      // the writing thread, for run FWriterWaits
  std::condition_variable FWindowOpen;  // workers, for a place in the window
  size_t FNext = 0;     // the first run no one has taken
  size_t FWritten = 0;  // the runs written out
  size_t FWriterWaits = NoRun;  // the run the writing thread waits for, if any
  size_t FTakersWaiting = 0;    // the workers waiting for the window
  bool FStopped = false;
  std::vector<TSlot> FSlots;  // run k's text in slot k mod window
  std::vector<std::unique_ptr<TRunText>> FSpare;
};

// The threads the program may keep busy (--threads).
int threadCount = 1;

bool dumpSheetThreaded(const TCellList& cells) {
  const int workers = static_cast<int>(
      std::min<size_t>({static_cast<size_t>(std::max(threadCount - 1, 0)), MaxWorkers, cells.CellCount() / CellsPerWorker}));
  if (workers < 2 || cells.CellCount() < WorkerCells) return false;
  // The runs' first rows, found from the rows' cell counts alone (the cells themselves are
  // first read by the workers).
  std::vector<int32_t> starts;
  size_t inRun = RunCells;
  for (int32_t r = 0, rows = cells.Get_Count(); r < rows; ++r) {
    const std::span<const TCell> slots = cells.Cells(r);
    if (slots.empty()) continue;
    if (inRun >= RunCells) {
      starts.push_back(r);
      inRun = 0;
    }
    inRun += slots.size();
  }
  starts.push_back(cells.Get_Count());
  const size_t runs = starts.size() - 1;

  TRunBoard board(runs, static_cast<size_t>(workers) * RunsAhead);
  // Run k taken: its text (into run, or a new one), or its failure, put on the board; false
  // for a failure.
  const auto makeRun = [&](size_t k, std::unique_ptr<TRunText> run, TDumpState& state) {
    std::exception_ptr failure;
    try {
      if (!run) run = std::make_unique<TRunText>();
      run->Text.Clear();
      dumpRows(run->Text, cells, starts[k], starts[k + 1], state);
    } catch (...) {
      failure = std::current_exception();
    }
    const bool made = !failure;
    board.Put(k, std::move(run), std::move(failure));
    return made;
  };
  const auto work = [&] {
    TDumpState state;
    size_t k = 0;
    std::unique_ptr<TRunText> run;
    while (board.Take(k, run) && makeRun(k, std::move(run), state)) {
    }
  };
  // However this ends, the workers are stopped and waited for first.
  struct TStopAll {
    TRunBoard& Board;
    std::vector<std::thread>& Threads;
    ~TStopAll() {
      Board.Stop();
      for (std::thread& t : Threads) t.join();
    }
  };
  std::vector<std::thread> threads;
  const TStopAll stop{board, threads};
  threads.reserve(static_cast<size_t>(workers));
  try {
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
  } catch (const std::system_error&) {
    if (threads.empty()) return false;
  }
  console.Flush();
  TRunText own;  // a run written here
  TDumpState ownState;
  for (size_t k = 0; k < runs; ++k) {
    std::unique_ptr<TRunText> run;
    if (!board.TakeOwn(k)) {
      size_t next = 0;
      std::unique_ptr<TRunText> text;
      while (!(run = board.WaitFor(k, std::chrono::microseconds(0))) && board.TryTake(next, text) &&
             makeRun(next, std::move(text), ownState)) {
      }
      if (!run) run = board.WaitFor(k, stealAfter());
    }
    const TOut* written = &own.Text;
    if (run) {
      written = &run->Text;
    } else {
      own.Text.Clear();
      dumpRows(own.Text, cells, starts[k], starts[k + 1], ownState);
    }
    writeOut(written->Text());
    board.Written(k, std::move(run));
  }
  return true;
}

void dumpSheet(const TCellList& cells) {
  if (dumpSheetThreaded(cells)) return;
  TDumpState state;
  dumpRows(console, cells, 0, cells.Get_Count(), state);
}

}  // namespace

#if defined(__linux__)
extern "C" char __executable_start;
extern "C" char etext;
#endif

// The system may have dropped the program's code from its cache since the last run: the
// whole of it is asked for at once, so that it comes in a few large reads rather than page
// by page as it runs.
void readAheadCode() {
#if defined(__linux__)
  const uintptr_t page = 4096;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(&__executable_start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(&etext);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_WILLNEED);
#endif
}

int run(int argc, char** argv) {
  readAheadCode();
  programs::KeepFreedMemory();
  std::string password;
  bool hasPassword = false;
  bool freeWorkbook = XLR_DUMP_SANITIZED != 0;
  const char* file = nullptr;
  TReadOptions options;
  options.Threads = 0;
  static const char usageText[] =
      "usage: xlr-dump [--password PASSWORD] [--free] [--threads N] [--worker-min-bytes N] FILE\n";
  // What was wrong with the command line, for the usage error: the first thing found.
  std::string usage;
  const auto fail = [&](std::string what) {
    if (usage.empty()) usage = std::move(what);
  };
  const auto number = [&](const char* option, const char* v) -> int64_t {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(v, v + std::strlen(v), n);
    if (ec != std::errc() || *end != 0 || n < 0) fail(std::string(option) + " needs a number, not \"" + v + "\"");
    return n;
  };
  enum : int { kPassword = 256, kFree, kThreads, kWorkerMinBytes, kVersion };
  static const option longOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {"password", required_argument, nullptr, kPassword},
      {"free", no_argument, nullptr, kFree},
      {"threads", required_argument, nullptr, kThreads},
      {"worker-min-bytes", required_argument, nullptr, kWorkerMinBytes},
      {nullptr, 0, nullptr, 0}};
  opterr = 0;  // its messages are ours, with the usage
  int index = -1;
  for (int c; (c = getopt_long(argc, argv, ":h", longOptions, &index)) != -1; index = -1) {
    // The element just taken: the one before its value when the value was a word of its own.
    const char* given = argv[optind - 1];
    if (optarg != nullptr && optarg == given && optind >= 2) given = argv[optind - 2];
    if (c == '?') {
      // optopt: the letter of an unknown short option, the code of a long one given a value
      // it does not take, else 0.
      if (optopt > 0 && optopt < 256)
        fail(std::string("unknown option -") + char(optopt));
      else if (optopt != 0)
        fail(std::string(given).substr(0, std::string_view(given).find('=')) + " takes no value");
      else
        fail(std::string("unknown option ") + given);
      continue;
    }
    if (c == ':') {
      fail(std::string(given) + " needs a value");
      continue;
    }
    const std::string name = index >= 0 ? std::string("--") + longOptions[index].name : std::string();
    // getopt_long takes any unambiguous start of a name; a misspelt option is refused instead,
    // as a misspelt --password would otherwise look like a wrong password.
    if (index >= 0 && std::string_view(given).substr(0, std::string_view(given).find('=')) != name) {
      fail(std::string("unknown option ") + given);
      continue;
    }
    switch (c) {
      case 'h':
        writeOut(usageText);
        writeOut(
            "Writes the cells of the workbook FILE to standard output.\n"
            "  --password PASSWORD  the password of an encrypted workbook\n"
            "  --free               free the workbook before the process ends\n"
            "  --threads N          the threads reading and writing may keep busy (default: the usable cores)\n"
            "  --worker-min-bytes N the part size from which a worker inflates ahead\n"
            "  -h, --help           this text\n"
            "  --version            the version of xlr-dump\n"
            "  --                   what follows is FILE, even when it begins with \"-\"\n"
            "The output is UTF-8, one line per record, its fields separated by TABs:\n"
            "  workbook <sheet count> <active sheet>\n"
            "  sheet <number> <name>      for each sheet, followed by its cells row by row:\n"
            "  <A1> <type> <value> [F]    one per cell with a value; type n number (a date as its serial),\n"
            "                             s string, b boolean (TRUE or FALSE), e error (#N/A, ...);\n"
            "                             F when the value is a formula's cached result\n"
            "Sheets count from 1. Backslash, LF, CR and TAB in names and strings are written \\\\, \\n,\n"
            "\\r and \\t.\n"
            "Exit status:\n"
            "  0  the workbook was written\n"
            "  1  FILE cannot be read: the output is then one line \"error<TAB>message\" (on standard\n"
            "     output, not standard error); or the output cannot be written (said on standard error)\n"
            "  2  the command line cannot be taken (said on standard error, with the usage)\n");
        closeOut();
        return 0;
      case kVersion:
        writeOut("xlr-dump " XLR_DUMP_VERSION "\n");
        closeOut();
        return 0;
      case kPassword:
        password = optarg;
        hasPassword = true;
        break;
      case kFree:
        freeWorkbook = true;
        break;
      case kThreads:
        options.Threads = static_cast<int>(std::min<int64_t>(number(name.c_str(), optarg), 1024));
        if (options.Threads < 1) fail("--threads needs at least 1");
        break;
      case kWorkerMinBytes:
        options.ReadAheadMinBytes = number(name.c_str(), optarg);
        break;
      default:
        break;
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (file) {
      fail(std::string("one FILE only, not also ") + argv[i]);
      break;
    }
    file = argv[i];
  }
  if (!file) fail("no FILE given");
  if (!usage.empty()) {
    std::fprintf(stderr, "xlr-dump: %s\n%s", usage.c_str(), usageText);
    return 2;
  }
  if (options.Threads == 0) options.Threads = UsableCores();
  threadCount = options.Threads;
  try {
    TXlsFile xls;
    xls.SetReadOptions(options);
    if (hasPassword) xls.Protection().Set_OpenPassword(Utf8ToUtf16(password));
    xls.Open(Utf8ToUtf16(file));
    const int32_t sheets = xls.Get_SheetCount();
    console.Put("workbook\t");
    putInt(console, sheets);
    console.Put('\t');
    putInt(console, xls.Get_ActiveSheet());
    console.Put('\n');
    for (int32_t s = 1; s <= sheets; ++s) {
      console.Put("sheet\t");
      putInt(console, s);
      console.Put('\t');
      putEscaped(console, xls.GetSheetName(s));
      console.Put('\n');
      dumpSheet(xls.Workbook().Sheets()[s - 1].Cells());
    }
    // Everything is written: unless asked to free the workbook, the process ends here and
    // the system takes its memory back at once. Sanitizer builds always tear it down, so
    // that leaks still show.
    console.Flush();
    closeOut();
    if (!freeWorkbook) std::_Exit(0);
  } catch (const EXlrException& e) {
    console.Clear();
    console.Put("error\t");
    putEscaped(console, e.Message());
    console.Put('\n');
    console.Flush();
    closeOut();
    return 1;
  } catch (const std::exception& e) {
    console.Clear();
    console.Put("error\t");
    console.Put(e.what());
    console.Put('\n');
    console.Flush();
    closeOut();
    return 1;
  }
  return 0;
}

// A pipe closed by its reader ends the program by SIGPIPE, quietly, as it ends other
// filters (xlr-dump FILE | head); where SIGPIPE is ignored, the write fails and is said.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const TWriteFailed& e) {
    std::fprintf(stderr, "xlr-dump: cannot write the output: %s\n",
                 e.Error != 0 ? std::strerror(e.Error) : "the write failed");
    return 1;
  }
}
