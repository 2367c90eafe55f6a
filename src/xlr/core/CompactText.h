// A text kept in as little memory as it needs: one byte a character when every character
// is below U+0100 (most texts are), else two. Made once from a UTF-16 text and given back
// as one. A copy shares the characters (they are never changed in place: Assign makes new
// ones), so that many cells with one text keep it once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace xlr {

class TCompactText {
public:
  TCompactText() = default;
  explicit TCompactText(std::u16string_view text) { Assign(text); }
  TCompactText(const TCompactText& other) noexcept : FBlock(other.FBlock), FLength(other.FLength), FWide(other.FWide) {
    if (FBlock) FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  TCompactText& operator=(const TCompactText& other) noexcept {
    TCompactText copy(other);
    Swap(copy);
    return *this;
  }
  TCompactText(TCompactText&& other) noexcept : FBlock(other.FBlock), FLength(other.FLength), FWide(other.FWide) {
    other.FBlock = nullptr;
    other.FLength = 0;
    other.FWide = false;
  }
  TCompactText& operator=(TCompactText&& other) noexcept {
    TCompactText taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~TCompactText() { Release(); }

  void Assign(std::u16string_view text);
  void Clear() {
    Release();
    FBlock = nullptr;
    FLength = 0;
    FWide = false;
  }

  size_t size() const { return FLength; }
  bool empty() const { return FLength == 0; }
  // Two bytes a character.
  bool Wide() const { return FWide != 0; }
  // Both keep the same characters (not merely equal ones).
  bool SharedWith(const TCompactText& other) const { return FBlock && FBlock == other.FBlock; }

  // The characters of a text that is not Wide, one byte each.
  std::span<const uint8_t> NarrowChars() const {
    return FBlock && !FWide ? std::span<const uint8_t>(FBlock->Chars(), FLength) : std::span<const uint8_t>();
  }
  // The text into out, whose capacity is reused.
  void CopyTo(std::u16string& out) const;
  std::u16string str() const {
    std::u16string s;
    CopyTo(s);
    return s;
  }
  bool operator==(std::u16string_view text) const;

private:
  // The characters, after their count of holders.
  struct TBlock {
    std::atomic<size_t> Refs;
    uint8_t* Chars() { return reinterpret_cast<uint8_t*>(this + 1); }
  };
  void Release() noexcept;
  void Swap(TCompactText& other) noexcept {
    TBlock* const block = FBlock;
    const size_t length = FLength;
    const size_t wide = FWide;
    FBlock = other.FBlock;
    FLength = other.FLength;
    FWide = other.FWide;
    other.FBlock = block;
    other.FLength = length;
    other.FWide = wide;
  }

  // Sixteen bytes in all: a record keeping a text stays small.
  TBlock* FBlock = nullptr;
  size_t FLength : 63 = 0;
  size_t FWide : 1 = 0;
};

}  // namespace xlr
