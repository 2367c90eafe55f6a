// A font as a value: name, size, colour, styles, underline, family, charset, scheme.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "xlr/core/ExcelColor.h"

namespace xlr {

// The values are bit positions in TXlrFontStyles, not masks: Bold sets bit 0 (0x1) and Extend sets
// bit 8 (0x100).
enum class TXlrFontStyle : uint16_t {
  Bold = 0,
  Italic = 1,
  StrikeOut = 2,
  Superscript = 3,
  Subscript = 4,
  Outline = 5,
  Shadow = 6,
  Condense = 7,
  Extend = 8,
};

// A set of TXlrFontStyle members: bit n set = member n present.
class TXlrFontStyles {
public:
  constexpr TXlrFontStyles() = default;
  // Listing a member twice sets the same bit twice and has no further effect.
  constexpr TXlrFontStyles(std::initializer_list<TXlrFontStyle> members) {
    for (auto m : members) FBits = uint16_t(FBits | Bit(m));
  }
  // The bits are taken as given, including any that match no member.
  static constexpr TXlrFontStyles FromBits(uint16_t bits) { TXlrFontStyles s; s.FBits = bits; return s; }
  constexpr uint16_t Bits() const { return FBits; }
  constexpr bool Contains(TXlrFontStyle m) const { return (FBits & Bit(m)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(TXlrFontStyle m) { FBits = uint16_t(FBits | Bit(m)); }
  // Clears only this member's bit; the other bits stay as they were.
  constexpr void Exclude(TXlrFontStyle m) { FBits = uint16_t(FBits & ~Bit(m)); }
  // Two sets are equal when their bits are equal.
  constexpr bool operator==(const TXlrFontStyles& o) const { return FBits == o.FBits; }

private:
  static constexpr uint16_t Bit(TXlrFontStyle m) { return uint16_t(1u << uint16_t(m)); }
  uint16_t FBits = 0;
};

enum class TXlrUnderline : int32_t { None = 0, Single = 1, Double = 2, SingleAccounting = 3, DoubleAccounting = 4 };

// The theme font the font follows, if any.
enum class TFontScheme : int32_t { None = 0, Minor = 1, Major = 2 };

struct TXlrFont {
  std::u16string FName;  // empty = no font (IsNull)
  // 200 means 10 points.
  int32_t FSize20 = 0;   // twentieths of a point
  TExcelColor FColor;
  TXlrFontStyles FStyle;
  TXlrUnderline FUnderline = TXlrUnderline::None;
  uint8_t FFamily = 0;
  uint8_t FCharSet = 0;
  TFontScheme FScheme = TFontScheme::None;

  // The default font: Arial 10, automatic font colour.
  TXlrFont();
  TXlrFont(std::u16string name, int32_t size20, TExcelColor color, TXlrFontStyles style, TXlrUnderline underline,
           uint8_t family, uint8_t charSet, TFontScheme scheme)
      : FName(std::move(name)), FSize20(size20), FColor(color), FStyle(style), FUnderline(underline),
        FFamily(family), FCharSet(charSet), FScheme(scheme) {}
  // Gives the default Arial font, not a null one.
  static TXlrFont Create() { return TXlrFont(); }
  // Empty name, size -1, automatic colour.
  static TXlrFont Null();

  // A font with an empty name is null whatever its other fields hold.
  bool IsNull() const { return FName.empty(); }
  bool HasValue() const { return !FName.empty(); }
  // Copies every field, replacing all of dest.
  void CopyTo(TXlrFont& dest) const { dest = *this; }

  const std::u16string& Name() const { return FName; }
  void Set_Name(std::u16string v) { FName = std::move(v); }
  int32_t Size20() const { return FSize20; }
  void Set_Size20(int32_t v) { FSize20 = v; }
  const TExcelColor& Color() const { return FColor; }
  void Set_Color(TExcelColor v) { FColor = v; }
  TXlrFontStyles Style() const { return FStyle; }
  void Set_Style(TXlrFontStyles v) { FStyle = v; }
  TXlrUnderline Underline() const { return FUnderline; }
  void Set_Underline(TXlrUnderline v) { FUnderline = v; }
  uint8_t Family() const { return FFamily; }
  void Set_Family(uint8_t v) { FFamily = v; }
  uint8_t CharSet() const { return FCharSet; }
  void Set_CharSet(uint8_t v) { FCharSet = v; }
  TFontScheme Scheme() const { return FScheme; }
  void Set_Scheme(TFontScheme v) { FScheme = v; }

  // Name compared case-sensitively; every field must be equal.
  bool operator==(const TXlrFont& o) const {
    // Colours are compared with TExcelColor's own ==.
    return FName == o.FName && FSize20 == o.FSize20 && FColor == o.FColor && FStyle == o.FStyle &&
           FUnderline == o.FUnderline && FFamily == o.FFamily && FCharSet == o.FCharSet && FScheme == o.FScheme;
  }
  bool Equals(const TXlrFont& o) const { return *this == o; }
  int32_t GetHashCode() const;
};

}  // namespace xlr
