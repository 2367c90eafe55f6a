// A colour as the workbook expressed it: automatic, RGB, theme with tint, or a
// palette index. Turned into RGB only on request (ToColor).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "xlr/core/UIColor.h"

namespace xlr {

enum class TColorType : int32_t { Automatic = 0, RGB = 1, Theme = 2, Indexed = 3 };

enum class TAutomaticColor : int32_t {
  None = 0,
  DefaultForeground = 1,
  DefaultBackground = 2,
  DefaultChartForeground = 3,
  DefaultChartBackground = 4,
  ChartNeutralColor = 5,
  TooltipTextColor = 6,
  SheetTab = 7,
  Font = 8,
  WindowFrame = 9,
  BtnFace = 10,
  BtnText = 11,
  BtnHighlight = 12,
  BtnShadow = 13,
  Highlight = 14,
  WindowText = 15,
  ScrollBar = 16,
  ScrollBarInvert = 17,
  Window2 = 18,
  WindowFrame2 = 19,
  InfoBk = 20,
};

enum class TThemeColor : int32_t {
  None = -1,
  Light1 = 0,
  Dark1 = 1,
  Light2 = 2,
  Dark2 = 3,
  Accent1 = 4,
  Accent2 = 5,
  Accent3 = 6,
  Accent4 = 7,
  Accent5 = 8,
  Accent6 = 9,
  HyperLink = 10,
  FollowedHyperLink = 11,
  Background1 = 256,
  Foreground1 = 257,
  Background2 = 258,
  Foreground2 = 259,
};

// Light1..FollowedHyperLink: the theme numbers an .xlsx colour may carry.
inline constexpr bool IsPrimaryThemeColor(int32_t v) { return v >= 0 && v <= 11; }
inline constexpr bool IsThemeColorValue(int32_t v) { return (v >= 0 && v <= 11) || (v >= 256 && v <= 259); }

// Kind names used in messages: "Automatic", "RGB", "Theme", "Indexed".
std::u16string ColorTypeName(TColorType t);

// The automatic kind a BIFF8 colour index stands for (None when it names none).
TAutomaticColor GetAutomaticTypeFromIndex(int32_t biff8Index);
// The fixed system colour used for an automatic kind.
TUIColor GetAutomaticColorRGB(TAutomaticColor kind);

// What a colour needs from its workbook to become RGB.
class IColorWorkbook {
public:
  virtual ~IColorWorkbook() = default;
  // Palette position 1..56 (the 8 fixed colours of binary files read as 1..8).
  virtual TUIColor GetColorPalette(int32_t index) const = 0;
  virtual TUIColor GetColorTheme(TThemeColor theme) const = 0;
};

class TExcelColor {
public:
  // The automatic colour of kind None.
  TExcelColor() = default;

  // Every form goes through here. `internal` keeps any index; otherwise an
  // index outside 1..56 makes the colour automatic.
  static TExcelColor Create(TColorType kind, TAutomaticColor automaticKind, int32_t theme, bool internal,
                            double tint, int32_t index, uint64_t argb);

  static TExcelColor FromArgb(uint32_t argb, double tint = 0);
  static TExcelColor FromArgb(uint8_t red, uint8_t green, uint8_t blue, double tint = 0);
  static TExcelColor FromUIColor(TUIColor c) { return FromArgb(c.ToArgb()); }
  static TExcelColor FromIndex(int32_t index, double tint = 0);
  // XlrErr 166 when theme is not a TThemeColor value (or is None).
  static TExcelColor FromTheme(int32_t theme, double tint = 0);
  static TExcelColor FromTheme(TThemeColor theme, double tint = 0) { return FromTheme(int32_t(theme), tint); }
  static TExcelColor FromAutomatic(TAutomaticColor kind);
  static TExcelColor Automatic() { return FromAutomatic(TAutomaticColor::None); }
  static TExcelColor FromBiff8ColorIndex(int32_t value);
  // The binary full-colour structure. givenType < 0 reads the type word at
  // typeOffset; tint16 reads a signed 16-bit tint, else a double.
  static TExcelColor FromBiff8(std::span<const uint8_t> data, int32_t typeOffset, int32_t tintOffset,
                               int32_t givenType, bool tint16, int32_t valueByteOffset, int32_t valueDwordOffset);
  // The 8-byte form: type (u16), tint (i16), value (u32).
  static TExcelColor FromBiff8(std::span<const uint8_t> data) { return FromBiff8(data, 0, 2, -1, true, 4, 4); }

  TColorType ColorType() const { return FColorType; }
  double Tint() const { return FTint; }
  bool IsAutomatic() const { return FColorType == TColorType::Automatic; }

  // Each valid only for its kind; XlrErr 164 otherwise.
  uint32_t RGB() const;
  TAutomaticColor AutomaticType() const;
  int32_t Index() const;
  TThemeColor Theme() const;
  uint8_t ThemeAsByte() const;

  // The RGB value; Theme and Indexed colours need a workbook (else Empty).
  TUIColor ToColor(const IColorWorkbook* workbook, TUIColor automaticColor = TUIColor::Empty()) const;

  int32_t CompareTo(const TExcelColor& o) const;
  bool operator==(const TExcelColor& o) const { return CompareTo(o) == 0; }
  bool Equals(const TExcelColor& o) const { return *this == o; }
  int32_t GetHashCode() const;
  // Two automatic colours are equal whatever their kind.
  bool EqualsAutomaticIsSame(const TExcelColor& o) const;
  int32_t GetHashCodeAutomaticIsSame() const;

  // Raw fields, for loaders that store them back.
  int32_t RawIndex() const { return FIndex; }
  int32_t RawTheme() const { return FTheme; }
  uint32_t RawRGB() const { return FRGB; }

private:
  TColorType FColorType = TColorType::Automatic;
  TAutomaticColor FAutomaticType = TAutomaticColor::None;
  uint32_t FRGB = 0;
  int32_t FIndex = 0;
  int32_t FTheme = 0;
  double FTint = 0;
};

}  // namespace xlr
