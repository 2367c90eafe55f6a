/*
 * Tests the four kinds of TExcelColor: indexed, theme, RGB and automatic. Covered are reading
 * colours from BIFF8 colour indexes and records, range checks, tint limits, equality and hashing,
 * and conversion to TUIColor through a fake workbook. THSLColor tint arithmetic, platform colour
 * decoding and gradient equality are tested as well. Exception codes are compared through
 * errorCodeOf, and fixed messages are compared in full.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "xlr/core/ExcelColor.h"
#include "xlr/core/ExcelGradient.h"
#include "xlr/core/Theme.h"
#include "xlr/core/UIColor.h"
#include "xlr/core/XlrMessages.h"

using namespace xlr;

namespace {

// Runs f and returns the error code of the E it throws. Without one, the test fails and a default
// error code is returned. The return type follows E's ErrorCode.
template <typename E, typename F>
auto errorCodeOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no exception";
  return decltype(std::declval<E>().ErrorCode())();
}

// Palette position n is the colour 0x0000nn; themes come from the default theme.
class FakeColors : public IColorWorkbook {
public:
  // Alpha is forced to 0xFF, so results compare against opaque colours.
  TUIColor GetColorPalette(int32_t index) const override { return TUIColor::FromArgb(0xFF000000u | uint32_t(index)); }
  TUIColor GetColorTheme(TThemeColor theme) const override { return TDefaultTheme::GetColor(theme); }
};

}  // namespace

TEST(ExcelColor, FromBiff8ColorIndex) {
  struct Case {
    int32_t value;
    TColorType kind;
    int32_t index;  // for Indexed
    TAutomaticColor automatic;  // for Automatic
  };
  // Values 8 to 63 map to palette positions 1 to 56 by subtracting 7, and values 0 to 7 give
  // positions 1 to 8. Only the low fifteen bits count, so 0x8040 reads as 0x40, which is 64. A
  // value of 100 has no automatic meaning and gives None.
  const Case cases[] = {
      {8, TColorType::Indexed, 1, {}},
      {63, TColorType::Indexed, 56, {}},
      {0, TColorType::Indexed, 1, {}},  // the eight fixed colours read as positions 1..8
      {7, TColorType::Indexed, 8, {}},
      {64, TColorType::Automatic, 0, TAutomaticColor::DefaultForeground},
      {65, TColorType::Automatic, 0, TAutomaticColor::DefaultBackground},
      {0x7FFF, TColorType::Automatic, 0, TAutomaticColor::Font},
      {0x8040, TColorType::Automatic, 0, TAutomaticColor::DefaultForeground},  // high bit ignored
      {100, TColorType::Automatic, 0, TAutomaticColor::None},
      {66, TColorType::Automatic, 0, TAutomaticColor::WindowFrame},
      {76, TColorType::Automatic, 0, TAutomaticColor::WindowFrame2},
      {80, TColorType::Automatic, 0, TAutomaticColor::InfoBk},
      {81, TColorType::Automatic, 0, TAutomaticColor::TooltipTextColor},
      {127, TColorType::Automatic, 0, TAutomaticColor::SheetTab},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const TExcelColor col = TExcelColor::FromBiff8ColorIndex(c.value);
    ASSERT_EQ(col.ColorType(), c.kind);
    if (c.kind == TColorType::Indexed) EXPECT_EQ(col.Index(), c.index);
    else EXPECT_EQ(col.AutomaticType(), c.automatic);
  }
}

TEST(ExcelColor, FromIndexAndFromTheme) {
  struct Case {
    int32_t index;
    TColorType kind;
    TAutomaticColor automatic;
  };
  // Positions 57 and 58 are the file values 64 and 65 less 7. Zero and negative positions give
  // automatic None.
  const Case cases[] = {
      {1, TColorType::Indexed, {}},
      {56, TColorType::Indexed, {}},
      {57, TColorType::Automatic, TAutomaticColor::DefaultForeground},  // xlsx indexed 64
      {58, TColorType::Automatic, TAutomaticColor::DefaultBackground},
      {0, TColorType::Automatic, TAutomaticColor::None},
      {-3, TColorType::Automatic, TAutomaticColor::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const TExcelColor col = TExcelColor::FromIndex(c.index);
    ASSERT_EQ(col.ColorType(), c.kind);
    if (c.kind == TColorType::Indexed) EXPECT_EQ(col.Index(), c.index);
    else EXPECT_EQ(col.AutomaticType(), c.automatic);
  }

  // Valid themes are 0 to 11 and 256 to 259, so 12, 255, 260 and negatives are rejected.
  for (int32_t bad : {-1, 12, 255, 260, -7})
    EXPECT_EQ(errorCodeOf<EXlrCoreException>([&] { TExcelColor::FromTheme(bad); }), TXlrErr::ErrInvalidColorEnum)
        << bad;
  // Themes 256 to 259 keep their number, but their byte form is the low byte, 0 to 3.
  const std::pair<int32_t, uint8_t> themes[] = {{0, 0}, {11, 11}, {256, 0}, {257, 1}, {259, 3}};
  for (const auto& [theme, asByte] : themes) {
    const TExcelColor col = TExcelColor::FromTheme(theme);
    EXPECT_EQ(int32_t(col.Theme()), theme);
    EXPECT_EQ(col.ThemeAsByte(), asByte);
  }
}

TEST(ExcelColor, TintIsLimitedAndComparedRounded) {
  // Tints are held within -1 to 1, and NaN becomes -1.
  EXPECT_EQ(TExcelColor::FromTheme(4, 1.5).Tint(), 1);
  EXPECT_EQ(TExcelColor::FromTheme(4, -3).Tint(), -1);
  EXPECT_EQ(TExcelColor::FromTheme(4, std::numeric_limits<double>::quiet_NaN()).Tint(), -1);

  // Equality and hashing round the tint, so values that agree to eight decimals match while
  // 0.12345679 does not.
  const TExcelColor a = TExcelColor::FromTheme(4, 0.123456781), b = TExcelColor::FromTheme(4, 0.123456784);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_NE(a, TExcelColor::FromTheme(4, 0.12345679));
  EXPECT_NE(TExcelColor::FromTheme(4), TExcelColor::FromTheme(5));
  EXPECT_NE(TExcelColor::FromIndex(3), TExcelColor::FromTheme(3));
  EXPECT_EQ(TExcelColor::FromArgb(1, 2, 3), TExcelColor::FromArgb(0xFF010203u));
  // Comparison orders by kind before value, placing automatic before RGB.
  EXPECT_LT(TExcelColor::Automatic().CompareTo(TExcelColor::FromArgb(0)), 0);  // kinds first

  const TExcelColor fontAuto = TExcelColor::FromAutomatic(TAutomaticColor::Font);
  EXPECT_NE(fontAuto, TExcelColor::Automatic());
  // Under the AutomaticIsSame variants, any two automatic colours match and hash alike, while an
  // indexed colour still differs.
  EXPECT_TRUE(fontAuto.EqualsAutomaticIsSame(TExcelColor::Automatic()));
  EXPECT_EQ(fontAuto.GetHashCodeAutomaticIsSame(), TExcelColor::Automatic().GetHashCodeAutomaticIsSame());
  EXPECT_FALSE(fontAuto.EqualsAutomaticIsSame(TExcelColor::FromIndex(1)));
}

TEST(ExcelColor, PropertiesOfAnotherKindRaise) {
  const TExcelColor indexed = TExcelColor::FromIndex(3);
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([&] { indexed.RGB(); }), TXlrErr::ErrInvalidColorType);
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([&] { indexed.Theme(); }), TXlrErr::ErrInvalidColorType);
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([&] { TExcelColor::FromArgb(0).Index(); }), TXlrErr::ErrInvalidColorType);
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([&] { indexed.AutomaticType(); }), TXlrErr::ErrInvalidColorType);
  // RGB returns all four bytes as built, alpha included.
  EXPECT_EQ(TExcelColor::FromArgb(0x12345678u).RGB(), 0x12345678u);  // alpha kept

  try {
    indexed.RGB();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.Message(), u"Cannot read property \"TExcelColor.RGB\". The class contains a color of type \"Indexed\" "
                           u"and the property \"TExcelColor.RGB\" is only valid when ColorType is of kind \"RGB\".");
  }
  try {
    TExcelColor::FromTheme(12);
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.Message(), u"The value is invalid for TExcelColor.Theme. It must be a member of the enumeration, and "
                           u"not be \"None\".");
  }
}

TEST(ExcelColor, FromBiff8FullColour) {
  struct Case {
    std::vector<uint8_t> bytes;  // type u16, tint i16, value u32
    TColorType kind;
    uint32_t value;  // RGB, theme or index
    double tint;
  };
  // Values are little-endian: 0x3FFF is 16383 and 0x8001 is -32767, and each is divided by 32767
  // to give the tint. For RGB the three bytes after the tint are red, green and blue; the fourth
  // byte is dropped and alpha comes out as 0xFF. Indexed value 10 becomes position 3 by
  // subtracting 7. An unknown type or theme gives an automatic colour.
  const Case cases[] = {
      {{2, 0, 0, 0, 0x11, 0x22, 0x33, 0x99}, TColorType::RGB, 0xFF112233u, 0},
      {{3, 0, 0xFF, 0x3F, 4, 0, 0, 0}, TColorType::Theme, 4, 16383.0 / 32767},
      {{3, 0, 0x01, 0x80, 1, 0, 0, 0}, TColorType::Theme, 1, -1},  // -32767/32767
      {{3, 0, 0, 0, 12, 0, 0, 0}, TColorType::Automatic, 0, 0},    // unknown theme: automatic
      {{1, 0, 0, 0, 10, 0, 0, 0}, TColorType::Indexed, 3, 0},
      {{0, 0, 0, 0, 64, 0, 0, 0}, TColorType::Automatic, uint32_t(TAutomaticColor::DefaultForeground), 0},
      {{9, 0, 0, 0, 1, 0, 0, 0}, TColorType::Automatic, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const TExcelColor col = TExcelColor::FromBiff8(c.bytes);
    ASSERT_EQ(col.ColorType(), c.kind);
    EXPECT_NEAR(col.Tint(), c.tint, 1e-12);
    switch (c.kind) {
      case TColorType::RGB: EXPECT_EQ(col.RGB(), c.value); break;
      case TColorType::Theme: EXPECT_EQ(uint32_t(col.Theme()), c.value); break;
      case TColorType::Indexed: EXPECT_EQ(uint32_t(col.Index()), c.value); break;
      case TColorType::Automatic: EXPECT_EQ(uint32_t(col.AutomaticType()), c.value); break;
    }
  }
  // Five bytes cannot hold the eight-byte layout, so reading fails with ErrExcelInvalid.
  const uint8_t shortBody[] = {2, 0, 0, 0, 1};
  EXPECT_EQ(errorCodeOf<EXlrXlsAdapterException>([&] { TExcelColor::FromBiff8(shortBody); }),
            TXlsErr::ErrExcelInvalid);
  // Double tint and a given type, as the XF extension lays them out.
  std::vector<uint8_t> ext(16, 0);
  const double tint = -0.25;
  std::memcpy(ext.data() + 8, &tint, 8);
  ext[4] = 5;
  // The theme number 5 is read from byte 4 and the tint as a double from byte 8. Theme 5 is
  // Accent2.
  const TExcelColor t = TExcelColor::FromBiff8(ext, 0, 8, 3, false, 4, 4);
  EXPECT_EQ(t.Theme(), TThemeColor::Accent2);
  EXPECT_EQ(t.Tint(), -0.25);
}

TEST(ExcelColor, ToColor) {
  const FakeColors wb;
  const TUIColor black = TUIColor::FromArgb(0, 0, 0), white = TUIColor::FromArgb(255, 255, 255);
  EXPECT_EQ(TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground).ToColor(nullptr), black);
  EXPECT_EQ(TExcelColor::FromAutomatic(TAutomaticColor::DefaultBackground).ToColor(nullptr), white);
  EXPECT_EQ(TExcelColor::FromAutomatic(TAutomaticColor::Highlight).ToColor(nullptr), TUIColor::FromArgb(0, 120, 215));
  // An RGB colour with zero alpha still converts to an opaque colour.
  EXPECT_EQ(TExcelColor::FromArgb(0x00102030u).ToColor(nullptr), TUIColor::FromArgb(0xFF102030u));
  // Theme and indexed colours need a workbook to resolve, so without one they give an empty
  // colour.
  EXPECT_TRUE(TExcelColor::FromTheme(4).ToColor(nullptr).IsEmpty());
  EXPECT_TRUE(TExcelColor::FromIndex(4).ToColor(nullptr).IsEmpty());
  EXPECT_EQ(TExcelColor::FromIndex(4).ToColor(&wb), TUIColor::FromArgb(0xFF000004u));
  // BIFF index 0 is palette position 1, which FakeColors returns as 0xFF000001.
  EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(0).ToColor(&wb), TUIColor::FromArgb(0xFF000001u));
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Foreground1).ToColor(&wb), black);
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Accent1).ToColor(&wb), TUIColor::FromArgb(0x4F, 0x81, 0xBD));
  // Tints move the luminance: black lightened by half is mid grey, white darkened by half too.
  EXPECT_EQ(TExcelColor::FromArgb(0, 0, 0, 0.5).ToColor(nullptr), TUIColor::FromArgb(128, 128, 128));
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Light1, -0.5).ToColor(&wb), TUIColor::FromArgb(128, 128, 128));
  // A given automatic colour stands in for automatic ones, tint applied.
  const TUIColor red = TUIColor::FromArgb(255, 0, 0);
  EXPECT_EQ(TExcelColor::Automatic().ToColor(nullptr, red), red);
  // The given colour replaces only automatic colours; an indexed colour still comes from the
  // palette.
  EXPECT_EQ(TExcelColor::FromIndex(4).ToColor(&wb, red), TUIColor::FromArgb(0xFF000004u));
}

TEST(UIColor, HslAndPlatformColours) {
  // A positive tint moves luminance toward 1: 0.2*(1-0.5)+0.5 = 0.6. A negative tint scales it
  // down: 0.2*(1-0.5) = 0.1. A tint of 3 ends at 1.
  EXPECT_DOUBLE_EQ(THSLColor::ApplyTint(0.5, 0.2), 0.6);
  EXPECT_DOUBLE_EQ(THSLColor::ApplyTint(-0.5, 0.2), 0.1);
  EXPECT_DOUBLE_EQ(THSLColor::ApplyTint(3, 0.2), 1);
  // GetTint inverts ApplyTint for the same cases, and equal luminances give a tint of 0.
  EXPECT_DOUBLE_EQ(THSLColor::GetTint(0.6, 0.2), 0.5);
  EXPECT_DOUBLE_EQ(THSLColor::GetTint(0.1, 0.2), -0.5);
  EXPECT_EQ(THSLColor::GetTint(0.3, 0.3), 0);
  for (uint32_t argb : {0xFF000000u, 0xFFFFFFFFu, 0xFF4F81BDu, 0xFFC0504Du, 0xFF9BBB59u, 0xFF123456u, 0xFFFF00FFu}) {
    const THSLColor hsl(TUIColor::FromArgb(argb));
    // Converting to HSL and back must return each colour exactly, black and white included.
    EXPECT_EQ(THSLColor(hsl.FHue, hsl.FSat, hsl.FLum).ToColor(), TUIColor::FromArgb(argb)) << std::hex << argb;
  }
  const THSLColor red(TUIColor::FromArgb(255, 0, 0));
  EXPECT_EQ(red.FHue, 0);
  EXPECT_EQ(red.FSat, 1);
  EXPECT_EQ(red.FLum, 0.5);
  // Hues below zero wrap by 360.
  EXPECT_EQ(THSLColor(-120, 1, 0.5).ToColor(), TUIColor::FromArgb(0, 0, 255));  // -120 is 240

  // 0x1FFFFFFF gives an empty colour. With a zero high byte, the low three bytes are read as blue,
  // green, red.
  EXPECT_TRUE(TUIColor::FromPlatformColor(0x1FFFFFFFu).IsEmpty());
  EXPECT_EQ(TUIColor::FromPlatformColor(0x0000FFu), TUIColor::FromArgb(255, 0, 0));  // blue-green-red
  // With a high byte of 0xFF, these cases expect white for low bytes 5 and 0xFF and (51,153,255)
  // for 0x1D.
  EXPECT_EQ(TUIColor::FromPlatformColor(0xFF000005u), TUIColor::FromArgb(255, 255, 255));
  EXPECT_EQ(TUIColor::FromPlatformColor(0xFF00001Du), TUIColor::FromArgb(51, 153, 255));
  EXPECT_EQ(TUIColor::FromPlatformColor(0xFF0000FFu), TUIColor::FromArgb(255, 255, 255));
  // The empty colour is white with zero alpha.
  EXPECT_EQ(TUIColor::Empty().ToArgb(), 0x00FFFFFFu);
  EXPECT_EQ(TUIColor::Empty().A(), 0);
  EXPECT_EQ(TUIColor::FromArgb(0x80, TUIColor::FromArgb(1, 2, 3)).ToArgb(), 0x80010203u);
  // BgrToRgb swaps the lowest byte with the third.
  EXPECT_EQ(TUIColor::BgrToRgb(0x00112233u), 0x00332211u);
}

TEST(ExcelGradient, PositionsAndEquality) {
  // Stop positions and rectangle edges outside 0 to 1 are rejected with ErrInvalidValue.
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([] { TGradientStop(TExcelColor::Automatic(), 1.5); }),
            TXlrErr::ErrInvalidValue);
  EXPECT_EQ(errorCodeOf<EXlrCoreException>([] { TExcelRectangularGradient({}, 0, 0, -0.1, 1); }),
            TXlrErr::ErrInvalidValue);
  const TGradientStop stops[] = {{TExcelColor::FromIndex(2), 0}, {TExcelColor::FromTheme(4, 0.4), 1}};
  const TExcelLinearGradient a(stops, 90), b(stops, 90), c(stops, 45);
  const TExcelRectangularGradient r(stops, 0, 0, 1, 1);
  // Equal stops and angle give equality and equal hashes. A different angle, a rectangular
  // gradient or fewer stops do not match, while a clone matches its source.
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(c));
  EXPECT_FALSE(a.Equals(r));
  EXPECT_TRUE(r.Clone()->Equals(r));
  EXPECT_FALSE(TExcelLinearGradient(std::span(stops, 1), 90).Equals(a));
}
