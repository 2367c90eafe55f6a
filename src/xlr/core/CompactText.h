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
  TCompactText(TCompactText&& other) noexcept = default;
  TCompactText& operator=(TCompactText&& other) noexcept = default;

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
  std::unique_ptr<uint8_t[]> FData;
  size_t FLength = 0;
  bool FWide = false;
};

}  // namespace xlr
