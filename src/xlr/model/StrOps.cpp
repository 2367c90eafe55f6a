#include "xlr/model/StrOps.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

namespace {

[[noreturn]] void ReadError() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }

// Moves to the next record of the chain when the current one is used up.
void NextRecord(const TxBaseRecord*& record, size_t& position) {
  const TxBaseRecord* next = record->ContinueRec.get();
  if (!next) ReadError();
  record = next;
  position = 0;
  if (record->Id == 0x0866) {
    if (record->Data.size() < 14) ReadError();
    position = 14;
  }
}

}  // namespace

void StrOps::ReadMem(const TxBaseRecord*& record, size_t& position, uint8_t* dest, size_t count) {
  while (count > 0) {
    if (position > record->Data.size()) ReadError();
    if (position == record->Data.size()) {
      NextRecord(record, position);
      continue;
    }
    size_t n = std::min(count, record->Data.size() - position);
    if (dest) {
      std::memcpy(dest, record->Data.data() + position, n);
      dest += n;
    }
    position += n;
    count -= n;
  }
}

void StrOps::ReadMemAppend(const TxBaseRecord*& record, size_t& position, std::vector<uint8_t>& dest, size_t count) {
  while (count > 0) {
    if (position > record->Data.size()) ReadError();
    if (position == record->Data.size()) {
      NextRecord(record, position);
      continue;
    }
    size_t n = std::min(count, record->Data.size() - position);
    dest.insert(dest.end(), record->Data.begin() + static_cast<ptrdiff_t>(position),
                record->Data.begin() + static_cast<ptrdiff_t>(position + n));
    position += n;
    count -= n;
  }
}

void StrOps::ReadStr(const TxBaseRecord*& record, size_t& position, std::u16string& text, int32_t count,
                     uint8_t& optionFlags, uint8_t charFlags) {
  text.clear();
  if (count <= 0) return;
  text.reserve(static_cast<size_t>(count));
  size_t width = (charFlags & 1) ? 2 : 1;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > 0) {
    if (position > record->Data.size()) ReadError();
    if (position == record->Data.size()) {
      NextRecord(record, position);
      if (position >= record->Data.size()) ReadError();
      uint8_t flags = record->Data[position];
      width = (flags & 1) ? 2 : 1;
      if (width == 2) optionFlags |= 1;
      position++;
      continue;
    }
    size_t avail = record->Data.size() - position;
    size_t chars = std::min(remaining, avail / width);
    // A 16-bit character split by a record boundary: the file is broken.
    if (chars == 0) ReadError();
    const uint8_t* p = record->Data.data() + position;
    if (width == 2) {
      for (size_t i = 0; i < chars; i++) text.push_back(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    } else {
      for (size_t i = 0; i < chars; i++) text.push_back(static_cast<char16_t>(p[i]));
    }
    position += chars * width;
    remaining -= chars;
  }
}

namespace {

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
  if (givenCount >= 0) {
    h.Count = static_cast<size_t>(givenCount);
  } else if (lenIs16) {
    h.Count = r.U16(p);
    p += 2;
  } else {
    h.Count = r.U8(p);
    p += 1;
  }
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
  if (!h.HasOptions) {
    byteCount = h.TextStart - position;
    return text;
  }
  TSpanReader r(bytes);
  auto chars = r.Bytes(h.TextStart, h.Count * width);
  text.resize(h.Count);
  for (size_t i = 0; i < h.Count; i++)
    text[i] = width == 2 ? static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8)) : static_cast<char16_t>(chars[i]);
  byteCount = h.TextStart - position + h.Count * width + 4 * h.Runs + h.FarEast;
  return text;
}

size_t StrOps::GetStrLen(bool lenIs16, std::span<const uint8_t> bytes, size_t position) {
  TSimpleHeader h = ReadSimpleHeader(lenIs16, bytes, position, -1);
  if (!h.HasOptions) return h.TextStart - position;
  size_t width = (h.Options & 1) ? 2 : 1;
  return h.TextStart - position + h.Count * width + 4 * h.Runs + h.FarEast;
}

std::vector<uint8_t> StrOps::GetRichTextBytes(bool lenIs16, std::span<const uint8_t> bytes, size_t position) {
  TSimpleHeader h = ReadSimpleHeader(lenIs16, bytes, position, -1);
  if (!h.HasOptions || h.Runs == 0) return {};
  size_t width = (h.Options & 1) ? 2 : 1;
  auto runs = TSpanReader(bytes).Bytes(h.TextStart + h.Count * width, 4 * h.Runs);
  return {runs.begin(), runs.end()};
}

std::u16string StrOps::GetBiff5String(bool lenIs16, std::span<const uint8_t> bytes, size_t position,
                                      const TTextDecoder& encoding) {
  if (!encoding) {
    size_t n;
    return GetSimpleString(lenIs16, bytes, position, n);
  }
  TSpanReader r(bytes);
  size_t count = lenIs16 ? r.U16(position) : r.U8(position);
  return GetBiff5StringCount(bytes, position + (lenIs16 ? 2 : 1), count, encoding);
}

std::u16string StrOps::GetBiff5StringCount(std::span<const uint8_t> bytes, size_t position, size_t count,
                                           const TTextDecoder& encoding) {
  auto raw = TSpanReader(bytes).Bytes(position, count);
  if (encoding) return encoding(raw);
  return UnCompressUnicode(raw, 0, static_cast<int32_t>(raw.size()));
}

std::vector<uint8_t> StrOps::GetBiff8StringFromBiff5(bool lenIs16, std::span<const uint8_t> data, size_t headerLength,
                                                     const TTextDecoder& encoding, int64_t position) {
  if (data.empty()) return {};
  size_t pos = position < 0 ? headerLength : static_cast<size_t>(position);
  std::u16string text = GetBiff5String(lenIs16, data, pos, encoding);
  if (text.size() > 0xFFFF) text.resize(0xFFFF);
  auto head = TSpanReader(data).Bytes(0, headerLength);
  std::vector<uint8_t> out(head.begin(), head.end());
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
  if (position > bytes.size() || text.size() > bytes.size() - position) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  for (size_t i = 0; i < text.size(); i++) {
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
  if (count <= 0 || from >= bytes.size()) return {};
  size_t n = std::min(static_cast<size_t>(count), bytes.size() - from);
  std::u16string s(n, u'\0');
  for (size_t i = 0; i < n; i++) s[i] = bytes[from + i];
  return s;
}

}  // namespace xlr
