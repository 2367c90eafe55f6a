// Helpers for the strings of binary records: BIFF8 strings read across CONTINUE
// records or from one byte array, and the 8-bit packing of UTF-16 text.
// 8-bit characters of BIFF8 strings are the code points 0..255 themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace xlr {

class TRecordCursor;

// Decodes 8-bit text of BIFF2-7 files in the workbook's code page. An empty
// decoder means the bytes are BIFF8 text.
using TTextDecoder = std::function<std::u16string(std::span<const uint8_t>)>;

struct StrOps {
  // Reads count characters at the cursor, starting with the width of bit 0 of
  // charFlags (TRecordCursor::ReadStr: each CONTINUE record the string runs on into
  // starts with an option byte of its own).
  static void ReadStr(TRecordCursor& cursor, std::u16string& text, int32_t count, uint8_t& optionFlags,
                      uint8_t charFlags);

  // A BIFF8 string from one byte array: length (givenCount >= 0, else u16 or one
  // byte), option byte when present, run count and far-east size, the text.
  // byteCount: the stored size including runs and far-east bytes.
  static std::u16string GetSimpleString(bool lenIs16, std::span<const uint8_t> bytes, size_t position,
                                        size_t& byteCount, int32_t givenCount = -1);
  static size_t GetStrLen(bool lenIs16, std::span<const uint8_t> bytes, size_t position);

  // A BIFF5 string: count (u16 or one byte) and that many bytes in the code page;
  // without a decoder the bytes are read as a BIFF8 string.
  static std::u16string GetBiff5String(bool lenIs16, std::span<const uint8_t> bytes, size_t position,
                                       const TTextDecoder& encoding);
  // The same with the byte count given.
  static std::u16string GetBiff5StringCount(std::span<const uint8_t> bytes, size_t position, size_t count,
                                            const TTextDecoder& encoding);
  // Rewrites a body whose string (at position, default headerLength) is in BIFF5
  // form: the header is kept and the string follows as a BIFF8 string with a
  // 2-byte length. An empty body stays empty.
  static std::vector<uint8_t> GetBiff8StringFromBiff5(bool lenIs16, std::span<const uint8_t> data, size_t headerLength,
                                                      const TTextDecoder& encoding, int64_t position = -1);

  static bool IsWide(const std::u16string& text);
  // Each character as one byte; false (stopping) at the first character above 255.
  static bool CompressUnicode(const std::u16string& text, std::span<uint8_t> bytes, size_t position);
  // The same, writing "?" for characters above 255 and returning false then.
  static bool CompressBestUnicode(const std::u16string& text, std::span<uint8_t> bytes, size_t position);
  // Each byte one character; the count is cut to the bytes available.
  static std::u16string UnCompressUnicode(std::span<const uint8_t> bytes, size_t from, int32_t count);
};

}  // namespace xlr
