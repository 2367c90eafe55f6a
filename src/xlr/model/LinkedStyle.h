// Which attribute groups of a cell format follow its parent style.
#pragma once

#include <cstdint>

namespace xlr {

// Seven independent bool flags and no other state, so copying is member by member and Clone is a
// plain copy.
struct TLinkedStyle {
  bool FAutomaticChoose = false;
  bool FLinkedNumericFormat = false;
  bool FLinkedFont = false;
  bool FLinkedAlignment = false;
  bool FLinkedBorder = false;
  bool FLinkedFill = false;
  bool FLinkedProtection = false;

  // All seven flags false; Create() sets them all.
  TLinkedStyle() = default;
  static TLinkedStyle Create() {
    TLinkedStyle s;
    s.FAutomaticChoose = s.FLinkedNumericFormat = s.FLinkedFont = s.FLinkedAlignment = true;
    s.FLinkedBorder = s.FLinkedFill = s.FLinkedProtection = true;
    return s;
  }

  bool AutomaticChoose() const { return FAutomaticChoose; }
  void Set_AutomaticChoose(bool v) { FAutomaticChoose = v; }
  bool LinkedNumericFormat() const { return FLinkedNumericFormat; }
  void Set_LinkedNumericFormat(bool v) { FLinkedNumericFormat = v; }
  bool LinkedFont() const { return FLinkedFont; }
  void Set_LinkedFont(bool v) { FLinkedFont = v; }
  bool LinkedAlignment() const { return FLinkedAlignment; }
  void Set_LinkedAlignment(bool v) { FLinkedAlignment = v; }
  bool LinkedBorder() const { return FLinkedBorder; }
  void Set_LinkedBorder(bool v) { FLinkedBorder = v; }
  bool LinkedFill() const { return FLinkedFill; }
  void Set_LinkedFill(bool v) { FLinkedFill = v; }
  bool LinkedProtection() const { return FLinkedProtection; }
  void Set_LinkedProtection(bool v) { FLinkedProtection = v; }

  // Copies the six linked flags; AutomaticChoose stays.
  void Assign(const TLinkedStyle& s) {
    // After Create, Assign leaves AutomaticChoose true even when s has it false.
    FLinkedNumericFormat = s.FLinkedNumericFormat;
    FLinkedFont = s.FLinkedFont;
    FLinkedAlignment = s.FLinkedAlignment;
    FLinkedBorder = s.FLinkedBorder;
    FLinkedFill = s.FLinkedFill;
    FLinkedProtection = s.FLinkedProtection;
  }
  // The six linked flags equal.
  bool SameData(const TLinkedStyle& o) const {
    return FLinkedNumericFormat == o.FLinkedNumericFormat && FLinkedFont == o.FLinkedFont &&
           FLinkedAlignment == o.FLinkedAlignment && FLinkedBorder == o.FLinkedBorder &&
           FLinkedFill == o.FLinkedFill && FLinkedProtection == o.FLinkedProtection;
  }
  // Two styles that differ only in AutomaticChoose are SameData but not ==, and Equals follows ==.
  bool operator==(const TLinkedStyle& o) const { return FAutomaticChoose == o.FAutomaticChoose && SameData(o); }
  bool Equals(const TLinkedStyle& o) const { return *this == o; }
  TLinkedStyle Clone() const { return *this; }
  int32_t GetHashCode() const {
    // Each flag takes its own bit, from AutomaticChoose at bit 0 up to LinkedProtection at bit 6,
    // so the hash lies in 0..127 and equal styles hash alike. Create() hashes to 127, and a style
    // with only LinkedFont set hashes to 4.
    return int32_t(uint32_t(FAutomaticChoose) | uint32_t(FLinkedNumericFormat) << 1 | uint32_t(FLinkedFont) << 2 |
                   uint32_t(FLinkedAlignment) << 3 | uint32_t(FLinkedBorder) << 4 | uint32_t(FLinkedFill) << 5 |
                   uint32_t(FLinkedProtection) << 6);
  }
};

}  // namespace xlr
