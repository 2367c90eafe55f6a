/*
 * Tests the text and number helpers: string formatting with indexed placeholders, number parsing
 * with thousands and decimal separators, rounding conversions, float-to-text forms and patterns,
 * worksheet constants, format settings and string searches. Italian() gives a culture with a comma
 * decimal and a point thousands separator, set against the invariant culture throughout.
 * TScopedCurrentFormat makes a culture current for a scope, and the machine's returns after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "xlr/core/Convert.h"
#include "xlr/core/FormatSettings.h"
#include "xlr/core/StringFormat.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrConsts.h"
#include "xlr/core/XlrMath.h"
#include "xlr/core/XlrStrings.h"

using namespace xlr;

namespace {
TXlrFormatSettings Italian() { return TXlrFormatSettings::FromLocaleName(u"it-IT"); }
}  // namespace

TEST(StringFormat, PlaceholderRules) {
  struct Case {
    std::u16string format;
    std::vector<TMessageValue> args;
    std::u16string expected;
  };
  // Malformed placeholders are copied as they stand: an index beyond the arguments, an unclosed
  // brace or a non-numeric index. An unknown letter after X, as in Xz, is ignored, and D5 leaves
  // 255 unpadded while X2 and x4 pad with zeros. Paired doubled braces give one brace each, but a
  // trailing {{ stays as it is.
  const Case cases[] = {
      {u"{0:X2}", {int64_t(10)}, u"0A"},
      {u"{0:x4}", {int64_t(255)}, u"00ff"},
      {u"{0:X}", {int64_t(255)}, u"FF"},
      {u"{0:Xz}", {int64_t(255)}, u"FF"},
      {u"{0:D5}", {int64_t(255)}, u"255"},
      {u"{{0}}", {int64_t(1)}, u"{0}"},
      {u"a}b", {int64_t(1)}, u"a}b"},
      {u"{5}", {int64_t(1), int64_t(2)}, u"{5}"},
      {u"x{0", {int64_t(1)}, u"x{0"},
      {u"{x}", {int64_t(1)}, u"{x}"},
      {u"{0x}", {int64_t(1)}, u"0x}"},  // the "{" is dropped, the rest copied
      {u"ab{{", {int64_t(1)}, u"ab{{"},
      {u"{1}{0}", {std::u16string(u"a"), std::u16string(u"b")}, u"ba"},
      {u"{0} {1}", {true, false}, u"TRUE FALSE"},
      {u"{0}", {2.5}, u"2.5"},
      {u"{0:0.00}", {2.5}, u"2.50"},
      {u"{0:#,##0}", {1234567.0}, u"1,234,567"},
      {u"{0:", {int64_t(1)}, u"{0:"},
      {u"{1000}", {int64_t(1)}, u"{1000}"},
      {u"no placeholders", {}, u"no placeholders"},
  };
  for (const auto& c : cases) {
    // The format is narrowed char by char for the failure message, which is readable for these
    // ASCII formats.
    EXPECT_EQ(StringFormatInvariant(c.format, c.args), c.expected) << std::string(c.format.begin(), c.format.end());
  }
}

TEST(StringFormat, CultureOnlyChangesFloats) {
  TScopedCurrentFormat it(Italian());
  // Under Italian only the double's separator changes: booleans stay TRUE and integers get no
  // thousands separator.
  EXPECT_EQ(StringFormat(u"{0} {1} {2}", {2.5, true, int64_t(1234)}), u"2,5 TRUE 1234");
  EXPECT_EQ(StringFormatInvariant(u"{0}", {2.5}), u"2.5");
}

TEST(Numbers, TryStrToFloatExInvariantAndItalian) {
  struct Case {
    std::u16string text;
    bool italian;
    bool ok;
    double value;
  };
  // In the invariant culture a comma groups only threes: 12,34.5 and 1,23 are refused. In Italian
  // the point groups and a lone point is refused.
  const Case cases[] = {
      {u"1,234,567.5", false, true, 1234567.5},
      {u"12,34.5", false, false, 0},
      {u"1,23", false, false, 0},
      {u"-3.25e2", false, true, -325},
      {u" 42 ", false, true, 42},
      {u".5", false, true, 0.5},
      {u"abc", false, false, 0},
      {u"", false, false, 0},
      {u"1e", false, false, 0},
      {u"1.234.567,5", true, true, 1234567.5},
      {u"3,75", true, true, 3.75},
      {u"3.75", true, false, 0},
      {u"12.34,5", true, false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    const bool ok = c.italian ? TryStrToFloatEx(c.text, v, Italian()) : TryStrToFloatEx(c.text, v, TXlrFormatSettings::Invariant());
    EXPECT_EQ(ok, c.ok) << std::string(c.text.begin(), c.text.end());
    if (ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  // Separators are removed from the right up to the first group that is not three digits. In
  // 12,34.5 that is the first group, so nothing changes; in 1,,234,5,678 it is ",5".
  EXPECT_EQ(RemoveThousands(u',', u'.', u"1,234,567.5"), u"1234567.5");
  EXPECT_EQ(RemoveThousands(u',', u'.', u"12,34.5"), u"12,34.5");
  EXPECT_EQ(RemoveThousands(u',', u'.', u"1,,234,5,678"), u"1,,234,5678");
  // A cell value of a million groups (a few bytes once deflated) goes in one pass.
  std::u16string groups = u"1";
  // The result is 1 followed by a million ",000" groups, 4,000,001 characters that should become 1
  // and 3,000,000 zeros.
  for (int i = 0; i < 1000000; ++i) groups += u",000";
  EXPECT_EQ(RemoveThousands(u',', u'.', groups), u"1" + std::u16string(3000000, u'0'));
}

TEST(Numbers, ThousandsSeparatorsStandOnlyBetweenDigitsOfTheIntegerPart) {
  // Blanks around a number do not move its groups; a separator in the exponent, after a
  // sign or before the first digit is no thousands separator, and the text no number.
  struct Case {
    std::u16string text;
    bool italian;
    std::optional<double> value;  // none: refused
  };
  // 1000,000 is accepted though its first group has four digits, while 1,0000 and 1,00 are
  // refused. "1 000" fails because a blank inside the number is no separator.
  const Case cases[] = {
      {u"1,000", false, 1000},
      {u" 1,000", false, 1000},
      {u"1,000 ", false, 1000},
      {u"\t1,000\t", false, 1000},
      {u" 1,000.5 ", false, 1000.5},
      {u"1 ", false, 1},
      {u"-1,000", false, -1000},
      {u"+1,234,567", false, 1234567},
      {u"1000,000", false, 1000000},
      {u"1,000e3", false, 1e6},
      {u"1,000.25E-2", false, 10.0025},
      {u"-1,000E+2 ", false, -1e5},
      {u"1e-5,000", false, std::nullopt},
      {u"1e,000,000", false, std::nullopt},
      {u"1e5,000", false, std::nullopt},
      {u"1.5E1,000", false, std::nullopt},
      {u"1,000e1,000", false, std::nullopt},
      {u"-,000", false, std::nullopt},
      {u"+,000", false, std::nullopt},
      {u",000", false, std::nullopt},
      {u",000,000", false, std::nullopt},
      {u"1,00", false, std::nullopt},
      {u"1,0000", false, std::nullopt},
      {u"1,000,000.000,1", false, std::nullopt},
      {u"1 000", false, std::nullopt},
      {u"1,000 .5", false, std::nullopt},
      {u"1.000 ", true, 1000},
      {u" 1.234.567,5", true, 1234567.5},
      {u"1.000e3", true, 1e6},
      {u"1e-5.000", true, std::nullopt},
      {u"-.000", true, std::nullopt},
  };
  for (const auto& c : cases) {
    double v = -1;
    const bool ok = c.italian ? TryStrToFloatEx(c.text, v, Italian()) : TryStrToFloatEx(c.text, v, TXlrFormatSettings::Invariant());
    EXPECT_EQ(ok, c.value.has_value()) << Utf16ToUtf8(c.text);
    if (ok && c.value) {
      EXPECT_EQ(v, *c.value) << Utf16ToUtf8(c.text);
    }
  }
}

TEST(Numbers, ConvertRoundsHalvesToEvenAndChecksRanges) {
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -0.5 to 0. 2.4999 is below the half and
  // goes down.
  const std::pair<double, int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {-0.5, 0}};
  for (const auto& [v, r] : cases) EXPECT_EQ(Convert::ToInt32(v), r) << v;
  // 2147483648 is one past INT32_MAX, and NaN has no integer.
  EXPECT_THROW(Convert::ToInt32(2147483648.0), EXlrRangeError);
  EXPECT_THROW(Convert::ToInt32(NAN), EXlrRangeError);
  // 9.3e18 exceeds INT64_MAX, about 9.22e18.
  EXPECT_THROW(Convert::ToInt64(9.3e18), EXlrRangeError);
  EXPECT_EQ(Convert::ToInt32(u"  -17"), -17);
  // A leading $ marks hex: $1F is 31.
  EXPECT_EQ(Convert::ToInt32(u"$1F"), 31);
  EXPECT_EQ(XlrMisc::HexToNumber(u"ff"), 255);
  EXPECT_THROW(Convert::ToInt32(u"12x"), EXlrConvertError);
  // 4294967296 is 2^32, out of int32 range.
  EXPECT_THROW(Convert::ToInt32(u"4294967296"), EXlrConvertError);
  EXPECT_THROW(Convert::ToDouble(u"1,5"), EXlrConvertError);
  EXPECT_EQ(Convert::ToDouble(u"1.5"), 1.5);
  int32_t i32 = 0;
  EXPECT_FALSE(XlrMisc::TryParse(u"", i32));
  EXPECT_TRUE(XlrMisc::TryParse(u"-2147483648", i32));
  EXPECT_EQ(i32, INT32_MIN);
  // The currency value has four implied decimals: 12345 is 1.2345.
  EXPECT_EQ(XlrMisc::DecimalFromOACurrency(12345), 1.2345);
  EXPECT_EQ(XlrboolToStr(true), u"TRUE");
}

TEST(Numbers, FloatTexts) {
  const auto& inv = TXlrFormatSettings::Invariant().Format();
  // The general form switches to an exponent at 1e15 and 1e-7 but not at 0.0001 or
  // 123456789012345, and 1/3 shows the 15 significant digits it keeps.
  const std::pair<double, std::u16string> general[] = {
      {0, u"0"},       {1, u"1"},           {-2.5, u"-2.5"},       {0.1, u"0.1"},   {1e15, u"1E15"},
      {1e-7, u"1E-7"}, {0.0001, u"0.0001"}, {123456789012345.0, u"123456789012345"}, {1.0 / 3, u"0.333333333333333"},
  };
  for (const auto& [v, t] : general) EXPECT_EQ(FloatToStrGeneral(v, inv), t) << v;
  // Convert::ToString writes a signed exponent of at least two digits: 0.0005 is 5E-04.
  const std::pair<double, std::u16string> toString[] = {{1e20, u"1E+20"}, {0.0005, u"5E-04"}, {-1.5e15, u"-1.5E+15"}, {42.5, u"42.5"}};
  for (const auto& [v, t] : toString) EXPECT_EQ(Convert::ToString(v, 0), t) << v;
  // The round-trip form keeps the 17 digits that tell 0.1 + 0.2 from 0.3.
  EXPECT_EQ(Convert::ToStringRoundtrip(0.1 + 0.2, 0), u"0.30000000000000004");
  struct P {
    std::u16string pattern;
    double v;
    std::u16string t;
  };
  // # drops a leading zero, and a second section formats negatives without their sign. A third
  // section is used for zero, quoted text is copied, and 0.0E+00 rounds 12345 to 1.2E+04.
  const P patterns[] = {
      {u"0.00", 1.005e3, u"1005.00"}, {u"#.##", 0.5, u".5"},       {u"#,##0.0", -1234.56, u"-1,234.6"},
      {u"0;(0)", -5, u"(5)"},          {u"0;(0);\"zero\"", 0, u"zero"}, {u"0.0E+00", 12345, u"1.2E+04"},
      {u"000", 7, u"007"},             {u"\"$\"0", 7, u"$7"},
  };
  for (const auto& p : patterns) EXPECT_EQ(FormatFloat(p.pattern, p.v, inv), p.t) << std::string(p.pattern.begin(), p.pattern.end());
}

TEST(Numbers, ConstsParamsAndMath) {
  // Each Max_ value is one below the matching count.
  EXPECT_EQ(TXlrConsts::Get_Max_Rows(), 1048575);
  EXPECT_EQ(TXlrConsts::Get_MaxRowCount(), 1048576);
  EXPECT_EQ(TXlrConsts::Get_Max_Columns(), 16383);
  EXPECT_EQ(TXlrConsts::Get_MaxColCount(), 16384);
  EXPECT_EQ(TXlrConsts::Get_Max_FormulaLen(), 8192);
  EXPECT_EQ(TXlrParamRTTI(TXlrParam::SheetCount), u"SheetCount");
  EXPECT_EQ(TXlrParamRTTI(TXlrParam::SheetIndex), u"SheetIndex");
  // A value with no name gives an empty string.
  EXPECT_EQ(TXlrParamRTTI(static_cast<TXlrParam>(31)), u"");
  // The result keeps the sign of the dividend: -30 mod 360 is -30.
  EXPECT_EQ(XlrMath::Modulus(-30, 360), -30);
  EXPECT_EQ(XlrMath::Modulus(390, 360), 30);
  // Halves round to even: 2.5 gives 2, and 1.25 to one place gives 1.2.
  EXPECT_EQ(XlrMath::Round(2.5), 2);
  EXPECT_EQ(XlrMath::Round(1.25, 1), 1.2);
}

TEST(Settings, InvariantAndInjectedCultures) {
  const auto& inv = TXlrFormatSettings::Invariant();
  EXPECT_EQ(inv.LocaleName(), u"");
  EXPECT_EQ(inv.Format().DecimalSeparator, u'.');
  EXPECT_EQ(inv.Format().ShortDateFormat, u"M/d/yyyy");
  EXPECT_EQ(inv.Format().LongTimeFormat, u"h:mm:ss AMPM");
  {
    TScopedCurrentFormat it(Italian());
    // Inside the scope the current culture is Italian, with locale ID 0x0410, and the regional
    // settings follow it.
    EXPECT_EQ(TXlrFormatSettings::Current()->Format().DecimalSeparator, u',');
    EXPECT_EQ(TXlrFormatSettings::Current()->LocaleID(), 0x0410u);
    EXPECT_EQ(TRegionalSettings::GetSettings(true).Fmt.ThousandSeparator, u'.');
  }
  // Leaving the scope restores the machine culture itself, the same object.
  EXPECT_EQ(TXlrFormatSettings::Current().get(), &TXlrFormatSettings::Machine());
}

TEST(Strings, SearchAndEdit) {
  EXPECT_EQ(IndexOf0(u"abcabc", u"c"), 2);
  EXPECT_EQ(IndexOf0(u"abcabc", u"c", 3), 5);
  // With start 3 and count 2 the search covers only "ab", so no c is found.
  EXPECT_EQ(IndexOf0(u"abcabc", u"c", 3, 2), -1);
  // An empty needle is found at the start index.
  EXPECT_EQ(IndexOf0(u"abc", u"", 2), 2);
  EXPECT_EQ(IndexOf0(u"ABC", u"bc", 0, -1, StringComparison::OrdinalIgnoreCase), 1);
  EXPECT_EQ(LastIndexOf0(u"abcabc", u"ab"), 3);
  // From 2 the search runs backwards and finds the "ab" at 0.
  EXPECT_EQ(LastIndexOf0(u"abcabc", u"ab", 2), 0);
  EXPECT_EQ(IndexOfAny0(u"a,b;c", u";,"), 1);
  EXPECT_EQ(LastIndexOfAny0(u"a,b;c", u";,"), 3);
  EXPECT_TRUE(StartsWith(u"Sheet1", u"sheet", StringComparison::OrdinalIgnoreCase));
  EXPECT_FALSE(StartsWith(u"Sheet1", u"sheet"));
  EXPECT_TRUE(EndsWith(u"a.XLSX", u".xlsx", StringComparison::CurrentCultureIgnoreCase));
  EXPECT_EQ(String_Replace(u"a-b-c", u"-", u"--"), u"a--b--c");
  EXPECT_EQ(PadLeft(u"7", 3, u'0'), u"007");
  EXPECT_EQ(String_Compare(u"a", u"B", StringComparison::OrdinalIgnoreCase), -1);
  // A comparison value outside the enumeration compares as equal, 0.
  EXPECT_EQ(String_Compare(u"a", u"B", static_cast<StringComparison>(9)), 0);
  // à becomes À, but ß, which has no one-character upper case, is kept.
  EXPECT_EQ(String_ToUpperInvariant(u"\u00e0b\u00df"), u"\u00c0B\u00df");
  // Empty fields are kept unless the flag is set, an empty separator splits at blanks, and an
  // empty string gives one empty field.
  EXPECT_EQ(StrSplit(u"a,,b", u",", false), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(StrSplit(u" a  b ", u"", true), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(StrSplit(u"", u",", false), (std::vector<std::u16string>{u""}));
  TGuid g{0x01020304, 0x0506, 0x0708, {0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10}};
  // The first three fields are written as numbers, then the eight bytes in order, lower-case, in
  // braces.
  EXPECT_EQ(GuidToStringB(g), u"{01020304-0506-0708-090a-0b0c0d0e0f10}");
}
