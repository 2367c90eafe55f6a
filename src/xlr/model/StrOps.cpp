/*
 * Reads and writes the strings of binary record bodies. ReadSimpleHeader parses a BIFF8 string's
 * length, option byte, run count and far-east size; GetSimpleString and GetStrLen both work from
 * it, so the text read and the size reported agree. The BIFF5 readers use the code-page decoder
 * when one is given and otherwise fall back to the BIFF8 or byte-per-character forms.
 * GetBiff8StringFromBiff5 re-emits such a string in BIFF8 form, and the Compress/UnCompress pair
 * maps UTF-16 text to and from one byte per character.
 */
#include "xlr/model/StrOps.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/RecordCursor.h"

namespace xlr {

void StrOps::ReadStr(TRecordCursor& cursor, std::u16string& text, int32_t count, uint8_t& optionFlags,
                     uint8_t charFlags) {
  // A zero or negative count is passed on as 0 characters.
  cursor.ReadStr(text, count > 0 ? static_cast<size_t>(count) : 0, optionFlags, charFlags);
}

namespace {

// TextStart is the offset of the first character. HasOptions is false when the length field runs
// to the end of the bytes, leaving no option byte.
struct TSimpleHeader {
  size_t Count = 0;
  uint8_t Options = 0;
  size_t Runs = 0;
  size_t FarEast = 0;
  size_t TextStart = 0;
  bool HasOptions = false;
};

TSimpleHeader ReadSimpleHeader(bool lenIs16, std::span<const uint8_t> bytes, size_t position, int32_t givenCount) {
  TSpanReader r(bytes);
  TSimpleHeader h;
  size_t p = position;
  // A given count means no length field is stored, so p does not move.
  if (givenCount >= 0) {
    h.Count = static_cast<size_t>(givenCount);
  } else if (lenIs16) {
    h.Count = r.U16(p);
    p += 2;
  } else {
    h.Count = r.U8(p);
    p += 1;
  }
  // The run count and far-east size are read only when their flag is set and their bytes are
  // present; otherwise they stay 0 and add nothing to the size.
  if (p < bytes.size()) {
    h.HasOptions = true;
    h.Options = r.U8(p++);
    if ((h.Options & 8) && r.Has(p, 2)) {
      h.Runs = r.U16(p);
      p += 2;
    }
    // The far-east size is a 4-byte field.
    if ((h.Options & 4) && r.Has(p, 4)) {
      h.FarEast = r.U32(p);
      p += 4;
    }
  }
  h.TextStart = p;
  return h;
}

}  // namespace

std::u16string StrOps::GetSimpleString(bool lenIs16, std::span<const uint8_t> bytes, size_t position,
                                       size_t& byteCount, int32_t givenCount) {
  TSimpleHeader h = ReadSimpleHeader(lenIs16, bytes, position, givenCount);
  std::u16string text;
  size_t width = (h.Options & 1) ? 2 : 1;
  // Without an option byte the text is empty, and byteCount covers only the length field (0 when
  // givenCount was supplied).
  if (!h.HasOptions) {
    byteCount = h.TextStart - position;
    return text;
  }
  TSpanReader r(bytes);
  auto chars = r.Bytes(h.TextStart, h.Count * width);
  text.resize(h.Count);
  for (size_t i = 0; i < h.Count; i++)
    text[i] = width == 2 ? static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8)) : static_cast<char16_t>(chars[i]);
  // Example: lenIs16, count 3, options 0x09 (wide, with runs), 2 runs gives 2+1+2 header bytes, 6
  // text bytes and 8 run bytes, so byteCount is 19.
  byteCount = h.TextStart - position + h.Count * width + 4 * h.Runs + h.FarEast;
  return text;
}

size_t StrOps::GetStrLen(bool lenIs16, std::span<const uint8_t> bytes, size_t position) {
  TSimpleHeader h = ReadSimpleHeader(lenIs16, bytes, position, -1);
  // Gives the same size as GetSimpleString's byteCount without building the text.
  if (!h.HasOptions) return h.TextStart - position;
  size_t width = (h.Options & 1) ? 2 : 1;
  return h.TextStart - position + h.Count * width + 4 * h.Runs + h.FarEast;
}

std::u16string StrOps::GetBiff5String(bool lenIs16, std::span<const uint8_t> bytes, size_t position,
                                      const TTextDecoder& encoding) {
  if (!encoding) {
    size_t n;
    return GetSimpleString(lenIs16, bytes, position, n);
  }
  TSpanReader r(bytes);
  // With a decoder the string is a length followed directly by that many code-page bytes, with no
  // option byte.
  size_t count = lenIs16 ? r.U16(position) : r.U8(position);
  return GetBiff5StringCount(bytes, position + (lenIs16 ? 2 : 1), count, encoding);
}

std::u16string StrOps::GetBiff5StringCount(std::span<const uint8_t> bytes, size_t position, size_t count,
                                           const TTextDecoder& encoding) {
  auto raw = TSpanReader(bytes).Bytes(position, count);
  if (encoding) return encoding(raw);
  // Without a decoder each byte becomes the code point of the same value.
  return UnCompressUnicode(raw, 0, static_cast<int32_t>(raw.size()));
}

std::vector<uint8_t> StrOps::GetBiff8StringFromBiff5(bool lenIs16, std::span<const uint8_t> data, size_t headerLength,
                                                     const TTextDecoder& encoding, int64_t position) {
  if (data.empty()) return {};
  size_t pos = position < 0 ? headerLength : static_cast<size_t>(position);
  std::u16string text = GetBiff5String(lenIs16, data, pos, encoding);
  // The text is cut to 0xFFFF characters so its size fits the 2-byte length written below.
  if (text.size() > 0xFFFF) text.resize(0xFFFF);
  auto head = TSpanReader(data).Bytes(0, headerLength);
  std::vector<uint8_t> out(head.begin(), head.end());
  // Written as low length byte, high length byte, then option byte 1 if any character exceeds 255,
  // else 0. Each character follows as 1 byte, or as 2 little-endian bytes when wide.
  bool wide = IsWide(text);
  out.push_back(static_cast<uint8_t>(text.size()));
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.push_back(wide ? 1 : 0);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    if (wide) out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

bool StrOps::IsWide(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; });
}

bool StrOps::CompressUnicode(const std::u16string& text, std::span<uint8_t> bytes, size_t position) {
  // Throws when the text does not fit in bytes from position onward.
  if (position > bytes.size() || text.size() > bytes.size() - position) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  for (size_t i = 0; i < text.size(); i++) {
    // Characters before the first wide one have already been written.
    if (text[i] > 255) return false;
    bytes[position + i] = static_cast<uint8_t>(text[i]);
  }
  return true;
}

bool StrOps::CompressBestUnicode(const std::u16string& text, std::span<uint8_t> bytes, size_t position) {
  if (position > bytes.size() || text.size() > bytes.size() - position) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  bool ok = true;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] > 255) {
      ok = false;
      bytes[position + i] = '?';
    } else {
      bytes[position + i] = static_cast<uint8_t>(text[i]);
    }
  }
  return ok;
}

std::u16string StrOps::UnCompressUnicode(std::span<const uint8_t> bytes, size_t from, int32_t count) {
  // A non-positive count or a start at or past the end gives an empty string.
  if (count <= 0 || from >= bytes.size()) return {};
  size_t n = std::min(static_cast<size_t>(count), bytes.size() - from);
  std::u16string s(n, u'\0');
  for (size_t i = 0; i < n; i++) s[i] = bytes[from + i];
  return s;
}

}  // namespace xlr
