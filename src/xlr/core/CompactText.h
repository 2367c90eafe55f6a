// A text kept in as little memory as it needs: one byte a character when every character
// is below U+0100 (most texts are), else two. Made once from a UTF-16 text and given back
// as one; the storage is one allocation of exactly the text's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xlr {

class TCompactText {
public:
  TCompactText() = default;
  explicit TCompactText(std::u16string_view text) { Assign(text); }
  TCompactText(const TCompactText& other) { *this = other; }
  TCompactText& operator=(const TCompactText& other);
  TCompactText(TCompactText&& other) noexcept
      : FData(std::move(other.FData)), FLength(other.FLength), FWide(other.FWide) {
    other.FLength = 0;
    other.FWide = false;
  }
  TCompactText& operator=(TCompactText&& other) noexcept {
    FData = std::move(other.FData);
    FLength = other.FLength;
    FWide = other.FWide;
    other.FLength = 0;
    other.FWide = false;
    return *this;
  }

  void Assign(std::u16string_view text);
  void Clear() {
    FData.reset();
    FLength = 0;
    FWide = false;
  }

  size_t size() const { return FLength; }
  bool empty() const { return FLength == 0; }
  // Two bytes a character.
  bool Wide() const { return FWide; }

  // The text into out, whose capacity is reused.
  void CopyTo(std::u16string& out) const;
  std::u16string str() const {
    std::u16string s;
    CopyTo(s);
    return s;
  }
  bool operator==(std::u16string_view text) const;

private:
  // Sixteen bytes in all: a record keeping a text stays small.
  std::unique_ptr<uint8_t[]> FData;
  size_t FLength : 63 = 0;
  size_t FWide : 1 = 0;
};

}  // namespace xlr
