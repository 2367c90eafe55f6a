// A BIFF8 unicode string in memory: text, option byte, and the raw run and
// far-east bytes (decoded only when a cell's value is asked for).
// Stored form: count (1 byte or u16), option byte (bit 0 16-bit characters,
// bit 2 far-east data, bit 3 runs), [u16 run count], [u32 far-east size],
// the characters, the runs (4 bytes each), the far-east bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xlr {

class TRecordCursor;
class TCoreExcelFile;
struct TRTFRun;

enum class TStrLenLength : uint8_t { is8bits = 1, is16bits = 2 };

struct TExcelString {
  TStrLenLength StrLenLength = TStrLenLength::is16bits;
  uint8_t OptionFlags = 0;
  std::u16string Data;
  uint32_t RichTextFormatsLen = 0;  // 4 x run count
  uint32_t FarEastDataLen = 0;
  std::vector<uint8_t> Extra;  // the run bytes, then the far-east bytes (when kept)
  uint32_t Hash = 0;

  // Reads a stored string at the cursor, following its CONTINUE records. With keepExtra
  // the runs and far-east bytes are read too and the cursor ends past them; without, the
  // cursor stays right after the characters.
  static TExcelString Create(TStrLenLength lenWidth, TRecordCursor& cursor, bool keepExtra);
  // A string from values. XlsErr 15 for more than 255 characters with a 1-byte
  // length. Runs need file to number their fonts.
  static TExcelString Create(TCoreExcelFile* file, TStrLenLength lenWidth, const std::u16string& text,
                             std::span<const TRTFRun> runs, bool forceWide);
  // A string from a text and packed run bytes (4 per run).
  static TExcelString CreateRaw(const std::u16string& text, std::vector<uint8_t> runBytes, bool forceWide = false);

  bool HasFarInfo() const { return (OptionFlags & 4) != 0; }
  bool HasRichText() const { return (OptionFlags & 8) != 0; }
  int32_t CharSize() const { return (OptionFlags & 1) ? 2 : 1; }
  std::span<const uint8_t> RichTextFormats() const {
    return std::span<const uint8_t>(Extra).first(std::min<size_t>(RichTextFormatsLen, Extra.size()));
  }
  std::span<const uint8_t> FarEastData() const {
    size_t r = std::min<size_t>(RichTextFormatsLen, Extra.size());
    return std::span<const uint8_t>(Extra).subspan(r);
  }
  bool IsNull() const { return Data.empty(); }
  bool HasValue() const { return !Data.empty(); }

  // Same option byte, text, run bytes and far-east bytes.
  bool operator==(const TExcelString& o) const {
    return Hash == o.Hash && OptionFlags == o.OptionFlags && Data == o.Data && RichTextFormatsLen == o.RichTextFormatsLen &&
           FarEastDataLen == o.FarEastDataLen && Extra == o.Extra;
  }
  uint32_t GetHashCode() const { return Hash; }
  size_t TotalSize() const;
  // Writes the stored form at position (the length field only with withLength);
  // XlsErr 15 when an 8-bit string holds a character above 255.
  void CopyToPtr(std::vector<uint8_t>& bytes, size_t position, bool withLength) const;

  static uint32_t HashText(std::u16string_view text) {
    bool wide;
    return HashText(text, wide);
  }
  // The hash of a text and, from the same pass, whether a character is above 255.
  static uint32_t HashText(std::u16string_view text, bool& wide) {
    const char16_t* p = text.data();
    uint64_t seen = 0;
    const uint32_t h = HashWords(text.size(), [&](size_t i) {
      if constexpr (std::endian::native == std::endian::big) return Tail(p[i], p[i + 1], p[i + 2]) | (uint64_t(p[i + 3]) << 48);
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      return w;
    }, [&](size_t i, size_t left) { return Tail(p[i], left > 1 ? p[i + 1] : 0, left > 2 ? p[i + 2] : 0); }, seen);
    wide = (seen & 0xFF00FF00FF00FF00ull) != 0;
    return h;
  }
  // The hash HashText gives the same characters, from a BIFF8 string's stored characters:
  // one byte each (chars in 0..255), or two little-endian bytes each (wide). Text just
  // written out is not read back, which would wait for the writes.
  static uint32_t HashStoredChars(const uint8_t* chars, size_t n, bool wide) {
    uint64_t seen = 0;
    if (wide) {
      return HashWords(n, [&](size_t i) { return Word16(chars + 2 * i); }, [&](size_t i, size_t left) {
        const uint8_t* c = chars + 2 * i;
        return Tail(Char16(c), left > 1 ? Char16(c + 2) : 0, left > 2 ? Char16(c + 4) : 0);
      }, seen);
    }
    return HashWords(n, [&](size_t i) {
      uint32_t b;
      std::memcpy(&b, chars + i, 4);
      b = LittleEndian32(b);
      return (b & 0xFFu) | (static_cast<uint64_t>(b & 0xFF00u) << 8) | (static_cast<uint64_t>(b & 0xFF0000u) << 16) |
             (static_cast<uint64_t>(b & 0xFF000000u) << 24);
    }, [&](size_t i, size_t left) {
      return Tail(chars[i], left > 1 ? chars[i + 1] : 0, left > 2 ? chars[i + 2] : 0);
    }, seen);
  }

private:
  // Words of four characters, the first in the low 16 bits; a last word of fewer is padded
  // with zeros.
  template <class Word, class LastWord>
  static uint32_t HashWords(size_t n, Word word, LastWord lastWord, uint64_t& seen) {
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t h = n * K;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const uint64_t w = word(i);
      seen |= w;
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    if (i < n) {
      const uint64_t w = lastWord(i, n - i);
      seen |= w;
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
  }
  static uint64_t Tail(uint64_t c0, uint64_t c1, uint64_t c2) { return c0 | (c1 << 16) | (c2 << 32); }
  static uint64_t Char16(const uint8_t* c) { return c[0] | (static_cast<uint64_t>(c[1]) << 8); }
  static uint32_t LittleEndian32(uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(v);
    return v;
  }
  static uint64_t Word16(const uint8_t* c) {
    uint64_t w;
    std::memcpy(&w, c, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
};

}  // namespace xlr
