/*
 * Reads bytes across a record body and the continuation records chained after it. FRecord is the
 * current piece and FPosition the offset inside it. Read, Append and ReadStr copy what Left allows
 * from the current piece and call Next when that piece runs dry. Next follows ContinueRec, asks
 * FMore when the chain ends, and throws the reading error when neither gives a piece. The number
 * readers are little-endian over Read, so a value may straddle two pieces.
 */
#include "xlr/model/RecordCursor.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

namespace {
[[noreturn]] void ReadError() { XlsMessages::ThrowException(TXlsErr::ErrReadingRecord); }
constexpr int32_t IdHeaderImage = 0x0866;
constexpr int64_t HeaderImageHead = 14;
}  // namespace

size_t TRecordCursor::Left() const {
  const int64_t size = static_cast<int64_t>(FRecord->Data.size());
  // A position outside the body, such as one given to the constructor, is a read error instead of
  // a huge unsigned count.
  if (FPosition < 0 || FPosition > size) ReadError();
  return static_cast<size_t>(size - FPosition);
}

bool TRecordCursor::AtEnd() const {
  return FPosition >= static_cast<int64_t>(FRecord->Data.size()) && !FRecord->ContinueRec;
}

void TRecordCursor::Next() {
  const TxBaseRecord* next = FRecord->ContinueRec.get();
  if (!next && FMore) next = FMore(*FRecord);
  if (!next) ReadError();
  FRecord = next;
  FPosition = 0;
  if (FRecord->Id == IdHeaderImage) {
    // A shared-feature piece too short to hold its repeated header is a read error.
    if (static_cast<int64_t>(FRecord->Data.size()) < HeaderImageHead) ReadError();
    FPosition = HeaderImageHead;
  }
}

void TRecordCursor::Read(uint8_t* dest, size_t count) {
  while (count > 0) {
    size_t left = Left();
    // An empty piece, including an empty continuation, is passed over. The loop ends only when
    // count bytes are read or Next throws.
    if (left == 0) {
      Next();
      continue;
    }
    const size_t n = std::min(count, left);
    if (dest) {
      std::memcpy(dest, FRecord->Data.data() + FPosition, n);
      dest += n;
    }
    FPosition += static_cast<int64_t>(n);
    count -= n;
  }
}

void TRecordCursor::Append(std::vector<uint8_t>& dest, size_t count) {
  while (count > 0) {
    const size_t left = Left();
    if (left == 0) {
      Next();
      continue;
    }
    const size_t n = std::min(count, left);
    const uint8_t* from = FRecord->Data.data() + FPosition;
    dest.insert(dest.end(), from, from + n);
    FPosition += static_cast<int64_t>(n);
    count -= n;
  }
}

uint8_t TRecordCursor::U8() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t TRecordCursor::U16() {
  uint8_t b[2];
  Read(b, 2);
  // Bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TRecordCursor::U32() {
  uint8_t b[4];
  Read(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

void TRecordCursor::ReadStr(std::u16string& text, size_t count, uint8_t& optionFlags, uint8_t charFlags) {
  text.clear();
  if (count == 0) return;
  text.reserve(count);
  size_t width = (charFlags & 1) ? 2 : 1;
  size_t remaining = count;
  while (remaining > 0) {
    const size_t left = Left();
    if (left == 0) {
      Next();
      // The new piece must start with its option byte; a piece with no byte left is a read error.
      if (Left() == 0) ReadError();
      const uint8_t flags = FRecord->Data[static_cast<size_t>(FPosition)];
      width = (flags & 1) ? 2 : 1;
      // The bit is only set and never cleared, so optionFlags tells whether any part of the string
      // was wide.
      if (width == 2) optionFlags |= 1;
      ++FPosition;
      continue;
    }
    // left/width drops an odd byte: 3 bytes left in a wide run give one character. The next pass
    // then finds 1 byte, chars 0 and an error.
    const size_t chars = std::min(remaining, left / width);
    // A 16-bit character split by a record boundary: the file is broken.
    if (chars == 0) ReadError();
    const uint8_t* p = FRecord->Data.data() + FPosition;
    const size_t start = text.size();
    text.resize(start + chars);
    char16_t* out = text.data() + start;
    if (width == 2) {
      for (size_t i = 0; i < chars; i++) out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    } else {
      // Each byte becomes one char16_t of the same value.
      for (size_t i = 0; i < chars; i++) out[i] = static_cast<char16_t>(p[i]);
    }
    FPosition += static_cast<int64_t>(chars * width);
    remaining -= chars;
  }
}

}  // namespace xlr
