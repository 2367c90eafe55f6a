// Code-page conversion of 8-bit text: our own tables for code page 437 and the
// single-byte Windows and Mac pages (874, 1250-1258, 10000-10082), iconv for the others
// (CJK, DOS, ISO).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace xlr {

class TXlrEncoding {
public:
  // The encoding of a Windows code page number; BIFF's 32768 (Mac Roman) and 32769
  // (Windows Latin 1) are understood too. nullptr when the code page is unknown.
  static const TXlrEncoding* GetEncoding(int codePage);
  // The same, failing with a message that names the code page when this system cannot
  // provide it (text read in another page would be silently wrong).
  static const TXlrEncoding& GetEncodingOrThrow(int codePage);
  // The same, falling back to Windows 1252 for unknown code pages.
  static const TXlrEncoding& GetEncodingOrDefault(int codePage);

  int CodePage() const { return FCodePage; }
  // Decodes bytes; undecodable bytes become U+FFFD. Never throws. Pages iconv converts
  // are converted by one converter per thread, opened at its first string.
  std::u16string GetString(std::span<const uint8_t> bytes) const;
  // Counts and converts a byte range given by start and length (EXlrRangeError outside).
  int32_t GetCharCountX(std::span<const uint8_t> bytes, int32_t start, int32_t length) const;
  std::u16string GetCharsX(std::span<const uint8_t> bytes, int32_t start, int32_t length) const;
  // Encodes text (unmappable characters become "?"); Windows pages and UTF-8 only,
  // other pages keep ASCII and write "?" for the rest.
  std::string GetBytes(std::u16string_view text) const;
  int32_t GetByteCountX(std::u16string_view text) const { return static_cast<int32_t>(GetBytes(text).size()); }

  explicit TXlrEncoding(int codePage) : FCodePage(codePage) {}

private:
  int FCodePage;
};

// UTF-16 little-endian without a preamble.
struct TUnicodeEncodingNoBom {
  static std::u16string GetString(std::span<const uint8_t> bytes);
};

}  // namespace xlr
