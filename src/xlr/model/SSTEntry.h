// One distinct string of the shared string table. It is itself a cell record:
// string cells point straight at it, and a slot only adds or drops a reference.
// The table makes its entries in blocks and keeps their texts and run bytes in its
// own arena; an entry holds a view of them and is never made or freed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "xlr/model/CellRecord.h"

namespace xlr {

class TSST;

class TSSTEntry : public TCellRecord {
public:
  int32_t Get_GetId() const override { return 0x00FD; }
  // A slot letting go of the entry drops its reference; the table owns the entry.
  void ReleaseRecVirt() override { ReleaseRef(); }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 3;
    errorCode = 255;
    return (FLengthFlags & LengthMask) == 0 ? 0 : 1;
  }

  void AddRef() { ++RefCount(); }
  void ReleaseRef() { --RefCount(); }
  int32_t Refs() const { return RefCount(); }

  std::u16string_view Text() const {
    uint32_t length = FLengthFlags & LengthMask;
    if (length == LongLength) [[unlikely]]
      std::memcpy(&length, FText - 2, sizeof length);
    return {FText, length};
  }
  // Bit 0: 16-bit characters; bit 2: far-east data; bit 3: runs.
  uint8_t OptionFlags() const { return static_cast<uint8_t>(FLengthFlags >> 24); }
  int32_t CharSize() const { return (OptionFlags() & 1) ? 2 : 1; }
  // The raw runs (4 bytes each: first character, font index) and far-east bytes.
  std::span<const uint8_t> RichTextFormats() const {
    if (!(OptionFlags() & ExtraFlags)) return {};
    const char16_t* tail = Tail();
    return {reinterpret_cast<const uint8_t*>(tail + 4), TailLength(tail, 0)};
  }
  std::span<const uint8_t> FarEastData() const {
    if (!(OptionFlags() & ExtraFlags)) return {};
    const char16_t* tail = Tail();
    return {reinterpret_cast<const uint8_t*>(tail + 4) + TailLength(tail, 0), TailLength(tail, 1)};
  }

  uint32_t GetHashCode() const { return FHash; }
  // Same option byte, text, run bytes and far-east bytes.
  bool Equals(const TSSTEntry& o) const;

private:
  friend class TSST;
  // The text lies in the table's arena. A length that does not fit beside the option byte
  // is stored as LongLength, the true one in the two characters before the text. Entries
  // with runs or far-east bytes (option bits 3 and 2) have after the text their run byte
  // count and far-east byte count (u32 each), then those bytes.
  static constexpr uint32_t LengthMask = 0x00FFFFFF;
  static constexpr uint32_t LongLength = LengthMask;
  static constexpr uint8_t ExtraFlags = 0x0C;
  // Entries live in blocks of BlockBytes, each starting at a multiple of BlockBytes with the
  // reference counts of its BlockEntries entries, the entries right after them: an entry
  // finds its count from its own address.
  static constexpr size_t BlockEntries = 1024;
  static constexpr size_t BlockBytes = 32 * 1024;
  static constexpr size_t EntriesOffset = BlockEntries * sizeof(int32_t);

  TSSTEntry(const char16_t* text, uint32_t lengthFlags, uint32_t hash)
      : FText(text), FLengthFlags(lengthFlags), FHash(hash) {}

  int32_t& RefCount() const;
  const char16_t* Tail() const { return FText + Text().size(); }
  static uint32_t TailLength(const char16_t* tail, int which) {
    uint32_t n;
    std::memcpy(&n, tail + 2 * which, sizeof n);
    return n;
  }

  const char16_t* FText;
  uint32_t FLengthFlags;  // option byte in the top 8 bits
  uint32_t FHash;
};

static_assert(sizeof(TSSTEntry) == 24);

inline int32_t& TSSTEntry::RefCount() const {
  // The block's start by masking the address; pointer arithmetic from this keeps its origin.
  const size_t inBlock = reinterpret_cast<uintptr_t>(this) & (BlockBytes - 1);
  unsigned char* block = reinterpret_cast<unsigned char*>(const_cast<TSSTEntry*>(this)) - inBlock;
  return reinterpret_cast<int32_t*>(block)[(inBlock - EntriesOffset) / sizeof(TSSTEntry)];
}

}  // namespace xlr
