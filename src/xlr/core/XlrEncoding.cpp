/*
 * Decodes and encodes 8-bit text by code page. GetEncoding canonicalises the page number and
 * checks once whether the page can be served. It then caches one TXlrEncoding per page under a
 * fork-safe lock, so callers may keep the pointer it returns. GetString picks a path by page:
 * built-in code page 437, UTF-16LE, UTF-8, Latin 1 as a byte-to-unit copy, a 128-entry table for
 * the upper half, or else a thread-local iconv converter. GetBytes encodes exactly only the table
 * pages, Latin 1 and UTF-8.
 */
#include "xlr/core/XlrEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "xlr/core/CodePage437.h"
#include "xlr/core/CodePageTables.h"
#include "xlr/core/ForkSafeMutex.h"
#include "xlr/core/MadeAtLoad.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// Each table holds the 128 characters for bytes 0x80 to 0xFF. Callers take bytes below 0x80 as
// ASCII and never index the table with them.
const char16_t* SingleByteTable(int cp) {
  switch (cp) {
    case 874: return codepages::kCp874;
    case 1250: return codepages::kCp1250;
    case 1251: return codepages::kCp1251;
    case 1252: return codepages::kCp1252;
    case 1253: return codepages::kCp1253;
    case 1254: return codepages::kCp1254;
    case 1255: return codepages::kCp1255;
    case 1256: return codepages::kCp1256;
    case 1257: return codepages::kCp1257;
    case 1258: return codepages::kCp1258;
    case 10000: return codepages::kCp10000;
    case 10006: return codepages::kCp10006;
    case 10007: return codepages::kCp10007;
    case 10010: return codepages::kCp10010;
    case 10029: return codepages::kCp10029;
    case 10079: return codepages::kCp10079;
    case 10081: return codepages::kCp10081;
    case 10082: return codepages::kCp10082;
    default: return nullptr;
  }
}

// Maps BIFF's alias numbers to the page they stand for, so both numbers share one cache entry and
// one encoding object.
int Canonical(int cp) {
  if (cp == 32769) return 1252;  // BIFF's "Windows Latin 1"
  if (cp == 32768) return 10000;  // BIFF's "Apple Roman"
  if (cp == 367) return 20127;    // ASCII
  return cp;
}

// Builds the name passed to iconv. A few pages go by name; 28591 to 28605 become ISO-8859-1 to -15
// (28592 gives ISO-8859-2); every other number becomes "CP" followed by the number.
std::string IconvName(int cp) {
  switch (cp) {
    case 10017: return "MAC-UK";
    case 20127: return "ASCII";
    case 20932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 50220: return "ISO-2022-JP";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    default: break;
  }
  if (cp >= 28591 && cp <= 28605) return "ISO-8859-" + std::to_string(cp - 28590);
  return "CP" + std::to_string(cp);
}

// Opens and at once closes a converter, only to learn whether this system's iconv accepts the
// name.
bool IconvKnows(int cp) {
  iconv_t cd = iconv_open("UTF-16LE", IconvName(cp).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// The converters this thread has opened, one per code page, closed when the thread ends.
// Opening one costs far more than most strings take to convert, and a descriptor keeps
// state, so that threads cannot share one: a load thus converts every string of a page
// with the one converter of its thread.
class TThreadConverters {
public:
  TThreadConverters() = default;
  TThreadConverters(const TThreadConverters&) = delete;
  TThreadConverters& operator=(const TThreadConverters&) = delete;
  ~TThreadConverters() {
    for (const auto& [cp, cd] : FOpen)
      if (cd != NoConverter) iconv_close(cd);
  }
  // NoConverter when iconv has none for the page.
  iconv_t Get(int cp) {
    // This is a linear search over the pages this thread has used. A failed open is stored as
    // NoConverter too, so a page iconv lacks is not tried again on this thread.
    for (const auto& [page, cd] : FOpen)
      if (page == cp) return cd;
    const iconv_t cd = iconv_open("UTF-16LE", IconvName(cp).c_str());
    FOpen.emplace_back(cp, cd);
    return cd;
  }

private:
  std::vector<std::pair<int, iconv_t>> FOpen;
};

std::u16string IconvDecode(int cp, std::span<const uint8_t> bytes) {
  // Because it is thread_local, each thread owns its converters, and their destructor closes them
  // when the thread ends.
  thread_local TThreadConverters converters;
  std::u16string out;
  const iconv_t cd = converters.Get(cp);
  if (cd == NoConverter) {
    // With no converter, each input byte becomes one U+FFFD.
    out.assign(bytes.size(), u'\uFFFD');
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // each string starts in the initial shift state
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t inLeft = bytes.size();
  // The buffer allows four output bytes per input byte plus slack. If iconv still runs out of room
  // (E2BIG), the loop keeps what was produced and calls iconv again on the remaining input.
  std::string buf(bytes.size() * 4 + 16, '\0');
  while (inLeft > 0) {
    char* o = buf.data();
    size_t oLeft = buf.size();
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    const size_t produced = buf.size() - oLeft;
    // The output is UTF-16LE, so each pair of bytes is assembled low byte first into one unit.
    for (size_t i = 0; i + 1 < produced; i += 2)
      out.push_back(static_cast<char16_t>(static_cast<uint8_t>(buf[i]) | (static_cast<uint8_t>(buf[i + 1]) << 8)));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence: one replacement character, skip one byte.
      out.push_back(u'\uFFFD');
      ++in;
      --inLeft;
      // The shift state is reset after the skip, so the next byte is decoded from the initial
      // state.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

// The code pages asked for so far, and their lock.
using TEncodingCache = std::map<int, std::unique_ptr<TXlrEncoding>>;
constinit TForkSafeMutex gCacheLock;
TEncodingCache MakeCache() { return {}; }

TEncodingCache& Cache() { return TMadeAtLoad<TEncodingCache, MakeCache>::Get(); }

// Touching the cache during static initialisation creates it at load, before any thread calls
// GetEncoding.
[[maybe_unused]] const bool gCacheAtLoad = (Cache(), true);

}  // namespace

const TXlrEncoding* TXlrEncoding::GetEncoding(int codePage) {
  TEncodingCache& cache = Cache();
  // Example: 32769 and 1252 both look up entry 1252.
  const int cp = Canonical(codePage);
  {
    const std::lock_guard<TForkSafeMutex> g(gCacheLock);
    const auto it = cache.find(cp);
    if (it != cache.end()) return it->second.get();
  }
  // iconv is asked outside the lock, which stays a short one: a fork waits for whoever
  // holds it.
  const bool known = cp == 437 || SingleByteTable(cp) || cp == 1200 || cp == 65001 || cp == 28591 || IconvKnows(cp);
  const std::lock_guard<TForkSafeMutex> g(gCacheLock);
  // Another thread may have got here first: the first entry stays, as callers hold it.
  const auto it = cache.try_emplace(cp, known ? std::make_unique<TXlrEncoding>(cp) : nullptr).first;
  return it->second.get();
}

const TXlrEncoding& TXlrEncoding::GetEncodingOrThrow(int codePage) {
  if (const TXlrEncoding* e = GetEncoding(codePage)) return *e;
  throw EXlrException(u"Code page " + Utf8ToUtf16(std::to_string(codePage)) +
                      u" is not available on this system: its text cannot be read.");
}

const TXlrEncoding& TXlrEncoding::GetEncodingOrDefault(int codePage) {
  const TXlrEncoding* e = GetEncoding(codePage);
  // The fallback cannot be null: 1252 has a built-in table, so GetEncoding always knows it.
  return e ? *e : *GetEncoding(1252);
}

std::u16string TXlrEncoding::GetString(std::span<const uint8_t> bytes) const {
  if (FCodePage == 437) return Cp437ToUtf16(bytes);
  if (FCodePage == 1200) return TUnicodeEncodingNoBom::GetString(bytes);
  if (FCodePage == 65001) return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Latin 1 bytes equal their code points, so each byte is widened to one unit.
  if (FCodePage == 28591) return std::u16string(bytes.begin(), bytes.end());
  if (const char16_t* table = SingleByteTable(FCodePage)) {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] < 0x80 ? bytes[i] : table[bytes[i] - 0x80];
    return out;
  }
  return IconvDecode(FCodePage, bytes);
}

namespace {
// Checks start and length without overflow by comparing length with the bytes left after start,
// instead of adding start and length. Example: with 10 bytes, start 8 and length 3 fail, because 3
// is more than the 2 bytes left.
std::span<const uint8_t> Range(std::span<const uint8_t> bytes, int32_t start, int32_t length) {
  if (start < 0 || length < 0 || static_cast<size_t>(start) > bytes.size() ||
      static_cast<size_t>(length) > bytes.size() - static_cast<size_t>(start))
    throw EXlrRangeError();
  return bytes.subspan(static_cast<size_t>(start), static_cast<size_t>(length));
}
}  // namespace

// The count is of UTF-16 units decoded, so a character above U+FFFF counts as two, and a
// multi-byte sequence counts as one or two.
int32_t TXlrEncoding::GetCharCountX(std::span<const uint8_t> bytes, int32_t start, int32_t length) const {
  return static_cast<int32_t>(GetString(Range(bytes, start, length)).size());
}

std::u16string TXlrEncoding::GetCharsX(std::span<const uint8_t> bytes, int32_t start, int32_t length) const {
  return GetString(Range(bytes, start, length));
}

std::string TXlrEncoding::GetBytes(std::u16string_view text) const {
  std::string out;
  // Each non-ASCII character is looked up in reverse through the 128-entry table. The first
  // matching slot wins, and a character absent from the table becomes '?'.
  if (const char16_t* table = SingleByteTable(FCodePage)) {
    for (char16_t c : text) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      char b = '?';
      for (int i = 0; i < 128; ++i)
        if (table[i] == c) {
          b = static_cast<char>(0x80 + i);
          break;
        }
      out.push_back(b);
    }
    return out;
  }
  // Latin 1 maps U+0000 to U+00FF back to single bytes; anything higher becomes '?'.
  if (FCodePage == 28591) {
    for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
  }
  if (FCodePage == 65001) return Utf16ToUtf8(text);
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Reads little-endian pairs. An odd final byte is not read, since bytes.size() / 2 rounds down.
std::u16string TUnicodeEncodingNoBom::GetString(std::span<const uint8_t> bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

}  // namespace xlr
