/*
 * Checks the value semantics of the cell-format model: font defaults, and which fields take part
 * in equality for fonts, single borders, border sets and fill patterns. It also checks that equal
 * values give equal hash codes, how a fill holds a gradient, and the default, null and standard
 * 2007 formats. Each test builds a value, changes one field at a time and compares the result. The
 * table-driven cases stream their index into the failure message, so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "xlr/model/XlrBorders.h"
#include "xlr/model/XlrFillPattern.h"
#include "xlr/model/XlrFont.h"
#include "xlr/model/XlrFormat.h"

using namespace xlr;

namespace {
// Three distinct plain colours used by the tests below. Swapping one for another must change any
// comparison that looks at colour.
const TExcelColor Red = TExcelColor::FromArgb(255, 0, 0), Blue = TExcelColor::FromArgb(0, 0, 255),
                  Green = TExcelColor::FromArgb(0, 255, 0);
}

TEST(XlrFont, DefaultsAndEquality) {
  const TXlrFont f;
  EXPECT_EQ(f.Name(), u"Arial");
  EXPECT_EQ(f.Size20(), 200);
  EXPECT_EQ(f.Color().AutomaticType(), TAutomaticColor::Font);
  EXPECT_TRUE(f.HasValue());
  EXPECT_TRUE(TXlrFont::Null().IsNull());
  // The null font is told apart by a size of -1, and IsNull reports it.
  EXPECT_EQ(TXlrFont::Null().Size20(), -1);

  TXlrFont other = f;
  EXPECT_EQ(other, f);
  EXPECT_EQ(other.GetHashCode(), f.GetHashCode());
  other.FName = u"arial";  // letter case makes another font
  EXPECT_NE(other, f);
  // Copies the default font, applies one edit and reports whether equality now fails. Each call
  // below proves that one field takes part in operator==.
  const auto changed = [&](auto edit) {
    TXlrFont g = f;
    edit(g);
    return !(g == f);
  };
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FSize20 = 220; }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FColor = Red; }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FStyle.Include(TXlrFontStyle::Bold); }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FUnderline = TXlrUnderline::Single; }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FFamily = 2; }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FCharSet = 238; }));
  EXPECT_TRUE(changed([](TXlrFont& g) { g.FScheme = TFontScheme::Minor; }));

  // The style set keeps its members as bits of one integer, so Bits returns the union of both
  // flags.
  TXlrFontStyles s{TXlrFontStyle::Italic, TXlrFontStyle::Extend};
  EXPECT_EQ(s.Bits(), 0x102);
  EXPECT_TRUE(s.Contains(TXlrFontStyle::Italic));
  EXPECT_FALSE(s.Contains(TXlrFontStyle::Bold));
}

TEST(XlrBorders, Equality) {
  struct Case {
    TXlrOneBorder a, b;
    bool equal;
  };
  // Row 1 shows that with a style of None the colour is ignored. The last row shows that any two
  // automatic colours compare equal, whatever their kind.
  const Case cases[] = {
      {{TXlrBorderStyle::None, Red}, {TXlrBorderStyle::None, TExcelColor::Automatic()}, true},
      {{TXlrBorderStyle::Thin, Red}, {TXlrBorderStyle::Thin, Blue}, false},
      {{TXlrBorderStyle::Thin, Red}, {TXlrBorderStyle::Thin, Red}, true},
      {{TXlrBorderStyle::Thin, Red}, {TXlrBorderStyle::Thick, Red}, false},
      {{TXlrBorderStyle::Thin, TExcelColor::FromAutomatic(TAutomaticColor::Font)},
       {TXlrBorderStyle::Thin, TExcelColor::Automatic()}, true},  // automatic colours are alike
  };
  // Hashes are compared only for equal pairs, because unequal values may share a hash.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.a == c.b, c.equal) << i;
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << i;
    }
  }

  // Create marks the borders as having a value and a default-constructed set is null, yet the two
  // still compare equal.
  TXlrBorders x = TXlrBorders::Create(), y = TXlrBorders::Create();
  EXPECT_TRUE(x.HasValue());
  EXPECT_TRUE(TXlrBorders().IsNull());
  EXPECT_EQ(TXlrBorders(), x);  // the value mark is not compared
  x.SetAllBorders(TXlrBorderStyle::Thin, Red);
  y.SetAllBorders(TXlrBorderStyle::Thin, Red);
  y.DiagonalStyle = TXlrDiagonalBorder::Both;
  EXPECT_NE(x, y);
  // With DiagonalStyle back to None, a diagonal line of a different colour no longer makes the
  // sets differ.
  y.DiagonalStyle = TXlrDiagonalBorder::None;
  y.Diagonal = TXlrOneBorder(TXlrBorderStyle::None, Blue);
  EXPECT_EQ(x, y);
  // The comparer's one-argument call must agree for sets that compare equal.
  EXPECT_EQ(TBorderEqualityComparer()(x), TBorderEqualityComparer()(y));
}

TEST(XlrFillPattern, EqualityAndGradients) {
  // Builds a value-marked fill with the given pattern and colours.
  const auto fill = [](TXlrPatternStyle p, TExcelColor fg, TExcelColor bg) {
    TXlrFillPattern f = TXlrFillPattern::Create();
    f.Pattern = p;
    f.FgColor = fg;
    f.BgColor = bg;
    return f;
  };
  struct Case {
    TXlrFillPattern a, b;
    bool equal;
  };
  // Solid ignores the background colour, None ignores both colours, Gray50 uses both, and
  // Automatic is not the same as None.
  const Case cases[] = {
      {fill(TXlrPatternStyle::Solid, Red, Blue), fill(TXlrPatternStyle::Solid, Red, Green), true},
      {fill(TXlrPatternStyle::Gray50, Red, Blue), fill(TXlrPatternStyle::Gray50, Red, Green), false},
      {fill(TXlrPatternStyle::None, Red, Blue), fill(TXlrPatternStyle::None, Green, Green), true},
      {fill(TXlrPatternStyle::Solid, Red, Blue), fill(TXlrPatternStyle::Solid, Blue, Blue), false},
      {fill(TXlrPatternStyle::Solid, Red, Red), fill(TXlrPatternStyle::Gray50, Red, Red), false},
      {fill(TXlrPatternStyle::None, Red, Red), fill(TXlrPatternStyle::Automatic, Red, Red), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.a == c.b, c.equal) << i;
    // Both orders are checked so that a one-sided comparison shows up.
    EXPECT_EQ(c.b == c.a, c.equal) << i;
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << i;
    }
  }

  const TGradientStop stops[] = {{Red, 0}, {Blue, 1}};
  const TExcelLinearGradient g(stops, 90);
  TXlrFillPattern f = TXlrFillPattern::Create();
  // Setting a gradient also switches Pattern to Gradient.
  f.Set_Gradient(&g);
  EXPECT_EQ(f.Pattern, TXlrPatternStyle::Gradient);
  ASSERT_NE(f.Gradient(), nullptr);
  EXPECT_NE(f.Gradient(), &g);  // the fill keeps its own copy
  EXPECT_TRUE(f.Gradient()->Equals(g));
  TXlrFillPattern same = TXlrFillPattern::Create();
  same.Set_Gradient(&g);
  EXPECT_EQ(f, same);
  EXPECT_EQ(f.GetHashCode(), same.GetHashCode());
  // Clone copies the gradient deeply: the two pointers differ, but the fills still compare equal.
  const TXlrFillPattern copy = f.Clone();
  EXPECT_NE(copy.Gradient(), f.Gradient());
  EXPECT_EQ(copy, f);
  f.Set_Gradient(nullptr);  // pattern stays, no gradient
  EXPECT_EQ(f.Pattern, TXlrPatternStyle::Gradient);
  EXPECT_EQ(f.Gradient(), nullptr);
  // A Gradient pattern with no gradient is not equal to one that holds a gradient.
  EXPECT_NE(f, same);
}

TEST(XlrFormat, CreateNullAndStandard) {
  // A default-constructed format is not null, but its font name is empty, its borders are null and
  // its fill is Automatic, so it differs from the standard 2007 format.
  const TXlrFormat c;
  EXPECT_FALSE(c.IsNull());
  EXPECT_TRUE(c.Font.Name().empty());
  EXPECT_TRUE(c.Borders.IsNull());
  EXPECT_EQ(c.FillPattern.Pattern, TXlrPatternStyle::Automatic);
  EXPECT_EQ(c.LinkedStyle, TLinkedStyle::Create());
  EXPECT_EQ(c.Get_NotNullParentStyle(), u"Normal");

  const TXlrFormat n = TXlrFormat::Null();
  EXPECT_TRUE(n.IsNull());
  EXPECT_TRUE(n.Font.Name().empty());

  const TXlrFormat s = TXlrFormat::CreateStandard2007();
  EXPECT_EQ(s.Font.Name(), u"Calibri");
  EXPECT_EQ(s.Font.Size20(), 220);
  EXPECT_EQ(s.Font.Color().Theme(), TThemeColor::Foreground1);
  EXPECT_EQ(s.Font.Family(), 2);
  EXPECT_EQ(s.Font.Scheme(), TFontScheme::Minor);
  EXPECT_EQ(s.FillPattern.Pattern, TXlrPatternStyle::None);
  EXPECT_TRUE(s.Borders.HasValue());
  EXPECT_EQ(s.VAlignment, TVXlrAlignment::bottom);
  EXPECT_TRUE(s.Locked);

  TLinkedStyle a = TLinkedStyle::Create(), b;
  // Assign copies the data, but b still compares unequal to a and its AutomaticChoose is false, so
  // operator== looks at more than SameData does.
  b.Assign(a);
  EXPECT_TRUE(b.SameData(a));
  EXPECT_FALSE(b.AutomaticChoose());
  EXPECT_NE(b, a);
}
