/*
 * Builds, reads and converts workbook colours held in TExcelColor, which keeps one kind, a tint
 * and a raw field for each kind. Every factory, the BIFF8 readers included, ends in Create. Create
 * clamps the tint, checks theme numbers and makes public palette indexes outside 1..56 automatic.
 * A kind's accessor throws when the colour is of another kind. ToColor resolves to RGB, asking the
 * IColorWorkbook for theme and palette colours and then applying the tint through HSL; CompareTo
 * and GetHashCode use only the kind, the rounded tint and that kind's field, so they agree.
 */
#include "xlr/core/ExcelColor.h"

#include <cmath>

#include "xlr/core/SpanReader.h"
#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrUtils.h"

namespace xlr {

namespace {

// Values for the fields that a colour's kind does not use; CompareTo and GetHashCode ignore those
// fields.
constexpr uint32_t NoRGB = 0xFFFFFFFFu;
constexpr int32_t NoIndex = -9;
constexpr int32_t NoTheme = -1;

// Never returns, so a caller needs no return after it; the message names the property as
// "TExcelColor." plus the property, then the actual and wanted kind names.
[[noreturn]] void wrongKind(const char16_t* property, TColorType actual, TColorType wanted) {
  TXlrMessages::ThrowException(TXlrErr::ErrInvalidColorType,
                               {std::u16string(u"TExcelColor.") + property, ColorTypeName(actual),
                                ColorTypeName(wanted)});
}

int cmpDouble(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
template <typename T>
int cmpValue(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

const TUIColor WindowTextRGB = TUIColor::FromArgb(0, 0, 0);
const TUIColor WindowRGB = TUIColor::FromArgb(255, 255, 255);
const TUIColor WindowFrameRGB = TUIColor::FromArgb(100, 100, 100);

}  // namespace

std::u16string ColorTypeName(TColorType t) {
  switch (t) {
    case TColorType::Automatic: return u"Automatic";
    case TColorType::RGB: return u"RGB";
    case TColorType::Theme: return u"Theme";
    case TColorType::Indexed: return u"Indexed";
  }
  return std::u16string();
}

// The block 66..76 maps in order onto WindowFrame (9)..WindowFrame2 (19), e.g. 70 gives 70-66+9 =
// 13, BtnShadow; palette indexes below 64 and any other unlisted value give None.
TAutomaticColor GetAutomaticTypeFromIndex(int32_t biff8Index) {
  switch (biff8Index) {
    case 64: return TAutomaticColor::DefaultForeground;
    case 65: return TAutomaticColor::DefaultBackground;
    case 77: return TAutomaticColor::DefaultChartForeground;
    case 78: return TAutomaticColor::DefaultChartBackground;
    case 79: return TAutomaticColor::ChartNeutralColor;
    case 81: return TAutomaticColor::TooltipTextColor;
    case 127: return TAutomaticColor::SheetTab;
    case 32767: return TAutomaticColor::Font;
    case 80: return TAutomaticColor::InfoBk;
    default:
      if (biff8Index >= 66 && biff8Index <= 76) return TAutomaticColor(biff8Index - 66 + 9);  // WindowFrame..WindowFrame2
      return TAutomaticColor::None;
  }
}

// None and ChartNeutralColor, like any value outside the enum, fall through to black.
TUIColor GetAutomaticColorRGB(TAutomaticColor kind) {
  switch (kind) {
    case TAutomaticColor::DefaultForeground:
    case TAutomaticColor::DefaultChartForeground:
    case TAutomaticColor::TooltipTextColor:
    case TAutomaticColor::Font:
    case TAutomaticColor::BtnText:
    case TAutomaticColor::WindowText: return WindowTextRGB;
    case TAutomaticColor::DefaultBackground:
    case TAutomaticColor::DefaultChartBackground:
    case TAutomaticColor::BtnHighlight:
    case TAutomaticColor::Window2: return WindowRGB;
    case TAutomaticColor::SheetTab:
    case TAutomaticColor::WindowFrame:
    case TAutomaticColor::ScrollBarInvert:
    case TAutomaticColor::WindowFrame2: return WindowFrameRGB;
    case TAutomaticColor::BtnFace: return TUIColor::FromArgb(240, 240, 240);
    case TAutomaticColor::BtnShadow: return TUIColor::FromArgb(160, 160, 160);
    case TAutomaticColor::Highlight: return TUIColor::FromArgb(0, 120, 215);
    case TAutomaticColor::ScrollBar: return TUIColor::FromArgb(200, 200, 200);
    case TAutomaticColor::InfoBk: return TUIColor::FromArgb(255, 255, 225);
    case TAutomaticColor::None:
    case TAutomaticColor::ChartNeutralColor: break;
  }
  return TUIColor::FromArgb(0, 0, 0);
}

// Tint is clamped to -1..1 with NaN taken as -1, e.g. 1.5 becomes 1. When not internal, an Indexed
// colour outside 1..56 becomes Automatic through the BIFF8 mapping of index+7: 57 gives 64,
// DefaultForeground, and 0 gives 7, None. FIndex is still stored but then ignored by comparison
// and hashing.
TExcelColor TExcelColor::Create(TColorType kind, TAutomaticColor automaticKind, int32_t theme, bool internal,
                                double tint, int32_t index, uint64_t argb) {
  TExcelColor c;
  c.FColorType = kind;
  if (std::isnan(tint) || tint < -1) tint = -1;
  if (tint > 1) tint = 1;
  c.FTint = tint;
  c.FAutomaticType = automaticKind;
  c.FRGB = uint32_t(argb);
  if (kind == TColorType::Theme && !IsThemeColorValue(theme))
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidColorEnum, {std::u16string(u"Theme")});
  c.FTheme = theme;
  if (!internal && kind == TColorType::Indexed && (index < 1 || index > 56)) {
    c.FColorType = TColorType::Automatic;
    c.FAutomaticType = GetAutomaticTypeFromIndex(index + 7);
  }
  c.FIndex = index;
  return c;
}

TExcelColor TExcelColor::FromArgb(uint32_t argb, double tint) {
  return Create(TColorType::RGB, TAutomaticColor::None, NoTheme, false, tint, NoIndex, argb);
}

TExcelColor TExcelColor::FromArgb(uint8_t red, uint8_t green, uint8_t blue, double tint) {
  return FromArgb(0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue, tint);
}

TExcelColor TExcelColor::FromIndex(int32_t index, double tint) {
  return Create(TColorType::Indexed, TAutomaticColor::None, NoTheme, false, tint, index, NoRGB);
}

TExcelColor TExcelColor::FromTheme(int32_t theme, double tint) {
  return Create(TColorType::Theme, TAutomaticColor::None, theme, false, tint, NoIndex, NoRGB);
}

TExcelColor TExcelColor::FromAutomatic(TAutomaticColor kind) {
  return Create(TColorType::Automatic, kind, NoTheme, false, 0, NoIndex, NoRGB);
}

// Only the low 15 bits count, so 0x8040 reads as 64. Below 64 the index is stored minus 7 and
// marked internal to skip the 1..56 check: 0..7 become -7..0, which Index() returns as 1..8, and
// 8..63 become 1..56.
TExcelColor TExcelColor::FromBiff8ColorIndex(int32_t value) {
  const int32_t i = value & 0x7FFF;
  if (i < 64) return Create(TColorType::Indexed, TAutomaticColor::None, NoTheme, true, 0, i - 7, NoRGB);
  return FromAutomatic(GetAutomaticTypeFromIndex(i));
}

// The type word is read from data only when givenType is negative. Types 0 and 1 read a palette
// byte and drop the tint; type 2 uses the first three bytes of the dword as red, green and blue;
// any other type gives automatic None.
TExcelColor TExcelColor::FromBiff8(std::span<const uint8_t> data, int32_t typeOffset, int32_t tintOffset,
                                   int32_t givenType, bool tint16, int32_t valueByteOffset,
                                   int32_t valueDwordOffset) {
  TSpanReader rd(data);
  const int32_t type = givenType >= 0 ? givenType : rd.U16(size_t(typeOffset));
  double tint = tint16 ? rd.I16(size_t(tintOffset)) / 32767.0 : rd.F64(size_t(tintOffset));
  // A 16-bit tint of -32768 divides to just under -1; Create clamps the upper bound.
  if (tint < -1) tint = -1;
  switch (type) {
    case 0:
    case 1: return FromBiff8ColorIndex(rd.U8(size_t(valueByteOffset)));
    case 2: {
      auto rgb = rd.Bytes(size_t(valueDwordOffset), 4);
      return FromArgb(rgb[0], rgb[1], rgb[2], tint);
    }
    case 3: {
      const int32_t theme = rd.U8(size_t(valueByteOffset));
      // A theme number we do not know is treated like an unknown colour type.
      if (!IsPrimaryThemeColor(theme)) return Automatic();
      return FromTheme(theme, tint);
    }
    default: return Automatic();
  }
}

uint32_t TExcelColor::RGB() const {
  if (FColorType != TColorType::RGB) wrongKind(u"RGB", FColorType, TColorType::RGB);
  return FRGB;
}

TAutomaticColor TExcelColor::AutomaticType() const {
  if (FColorType != TColorType::Automatic) wrongKind(u"Automatic", FColorType, TColorType::Automatic);
  return FAutomaticType;
}

int32_t TExcelColor::Index() const {
  if (FColorType != TColorType::Indexed) wrongKind(u"Index", FColorType, TColorType::Indexed);
  // Stored values -7..0 from the fixed binary colours come back as 1..8; positive indexes come
  // back as stored.
  return FIndex > 0 ? FIndex : FIndex + 8;
}

TThemeColor TExcelColor::Theme() const {
  if (FColorType != TColorType::Theme) wrongKind(u"Theme", FColorType, TColorType::Theme);
  return TThemeColor(FTheme);
}

// Checks no kind. Negative values give 0, 256..259 give 0..3, 0..12 pass unchanged and anything
// else gives 0.
uint8_t TExcelColor::ThemeAsByte() const {
  int32_t t = FTheme;
  if (t < 0) return 0;
  if (t >= 256 && t <= 259) t -= 256;
  if (t >= 13) return 0;
  return uint8_t(t);
}

// An automatic colour takes automaticColor when that is not empty, else its fixed system colour.
// RGB is forced opaque. A non-zero tint changes only the HSL luminance, and is skipped when the
// result is empty, as for a theme or indexed colour without a workbook.
TUIColor TExcelColor::ToColor(const IColorWorkbook* workbook, TUIColor automaticColor) const {
  TUIColor c;
  if (!automaticColor.IsEmpty() && IsAutomatic()) {
    c = automaticColor;
  } else {
    switch (FColorType) {
      case TColorType::Automatic: c = GetAutomaticColorRGB(FAutomaticType); break;
      case TColorType::RGB: c = TUIColor::FromArgb(FRGB | 0xFF000000u); break;
      case TColorType::Theme:
        if (!workbook) return TUIColor::Empty();
        c = workbook->GetColorTheme(TThemeColor(FTheme));
        break;
      case TColorType::Indexed:
        if (!workbook) return TUIColor::Empty();
        c = workbook->GetColorPalette(Index());
        break;
    }
  }
  if (FTint == 0 || c.IsEmpty()) return c;
  THSLColor hsl(c);
  return THSLColor(hsl.FHue, hsl.FSat, THSLColor::ApplyTint(FTint, hsl.FLum)).ToColor();
}

// Orders by kind, then by tint after RoundForCompare, then by this kind's own field, so two RGB
// colours with different stored indexes compare equal.
int32_t TExcelColor::CompareTo(const TExcelColor& o) const {
  if (int c = cmpValue(int32_t(FColorType), int32_t(o.FColorType))) return c;
  if (int c = cmpDouble(XlrUtils::RoundForCompare(FTint), XlrUtils::RoundForCompare(o.FTint))) return c;
  switch (FColorType) {
    case TColorType::Automatic: return cmpValue(int32_t(FAutomaticType), int32_t(o.FAutomaticType));
    case TColorType::RGB: return cmpValue(FRGB, o.FRGB);
    case TColorType::Theme: return cmpValue(FTheme, o.FTheme);
    case TColorType::Indexed: return cmpValue(FIndex, o.FIndex);
  }
  return 0;
}

// Hashes what CompareTo compares, with the same tint rounding, so colours that compare equal hash
// equal.
int32_t TExcelColor::GetHashCode() const {
  uint32_t v = 0;
  switch (FColorType) {
    case TColorType::Automatic: v = uint32_t(FAutomaticType); break;
    case TColorType::RGB: v = FRGB; break;
    case TColorType::Theme: v = uint32_t(FTheme); break;
    case TColorType::Indexed: v = uint32_t(FIndex); break;
  }
  uint32_t h = valuehash::Mix(uint32_t(FColorType), v);
  h = valuehash::Mix(h, valuehash::Double(XlrUtils::RoundForCompare(FTint)));
  return valuehash::Finish(h);
}

bool TExcelColor::EqualsAutomaticIsSame(const TExcelColor& o) const {
  if (IsAutomatic() && o.IsAutomatic()) return true;
  return *this == o;
}

// Every automatic colour hashes to one constant, matching EqualsAutomaticIsSame, which treats any
// two automatic colours as equal whatever their kind and tint.
int32_t TExcelColor::GetHashCodeAutomaticIsSame() const { return IsAutomatic() ? 6473 : GetHashCode(); }

}  // namespace xlr
