// One distinct string of the shared string table. It is itself a cell record:
// string cells point straight at it, and a slot only adds or drops a reference.
// The table makes its entries in blocks and keeps their texts and run bytes in its
// own arenas; an entry holds views of them and is never made or freed on its own.
#pragma once

#include <cstdint>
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
    return FLength == 0 ? 0 : 1;
  }

  void AddRef() { ++*FRefs; }
  void ReleaseRef() { --*FRefs; }
  int32_t Refs() const { return *FRefs; }

  std::u16string_view Text() const { return {FText, FLength}; }
  // Bit 0: 16-bit characters; bit 2: far-east data; bit 3: runs.
  uint8_t OptionFlags() const { return FOptionFlags; }
  int32_t CharSize() const { return (FOptionFlags & 1) ? 2 : 1; }
  // The raw runs (4 bytes each: first character, font index) and far-east bytes.
  std::span<const uint8_t> RichTextFormats() const { return {FExtra, FRichLength}; }
  std::span<const uint8_t> FarEastData() const { return {FExtra + FRichLength, FFarEastLength}; }

  uint32_t GetHashCode() const { return FHash; }
  // Same option byte, text, run bytes and far-east bytes.
  bool Equals(const TSSTEntry& o) const;

private:
  friend class TSST;
  TSSTEntry(const char16_t* text, uint32_t length, const uint8_t* extra, uint32_t richLength,
            uint32_t farEastLength, uint8_t optionFlags, uint32_t hash, int32_t* refs)
      : FText(text),
        FExtra(extra),
        FRefs(refs),
        FLength(length),
        FHash(hash),
        FRichLength(richLength),
        FFarEastLength(farEastLength),
        FOptionFlags(optionFlags) {}

  const char16_t* FText;
  const uint8_t* FExtra;  // the run bytes, then the far-east bytes
  int32_t* FRefs;         // the count kept by the table, beside its neighbours'
  uint32_t FLength;
  uint32_t FHash;
  uint32_t FRichLength;
  uint32_t FFarEastLength;
  uint8_t FOptionFlags;
};

}  // namespace xlr
