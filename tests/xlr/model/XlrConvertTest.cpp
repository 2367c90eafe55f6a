/*
 * Tests the text and number conversions of XlrConvert. Text is parsed as xlsx booleans, checked
 * for thousand groups and read as numbers in the invariant and current culture. Cell values of
 * each type are also reduced to a number with an error code. TScopedCurrentFormat sets the current
 * format for its scope, and the number checks and error messages depend on it.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "xlr/core/FormatSettings.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/XlrConvert.h"

using namespace xlr;

TEST(XlrConvert, XlsxBooleansAndText) {
  for (const char16_t* t : {u"true", u"1", u"on"}) EXPECT_TRUE(XlrConvert::ToXlsxBoolean(t));
  for (const char16_t* t : {u"false", u"0", u"off"}) EXPECT_FALSE(XlrConvert::ToXlsxBoolean(t));
  // Booleans are case-sensitive and empty text is rejected. The message quotes the text as given.
  for (const char16_t* t : {u"TRUE", u"", u"yes", u"On"}) {
    try {
      XlrConvert::ToXlsxBoolean(t);
      ADD_FAILURE() << Utf16ToUtf8(t);
    } catch (const EXlrCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidCellValue);
      EXPECT_EQ(e.Message(), u"Invalid cell value: \"" + std::u16string(t) + u"\"");
    }
  }
  // Puts the invariant format in place so that 12.0 prints as 12.
  const TScopedCurrentFormat invariant(TXlrFormatSettings::Invariant());
  EXPECT_EQ(XlrConvert::ToString(TCellValue()), u"");
  EXPECT_EQ(XlrConvert::ToString(TCellValue(false)), u"FALSE");
  EXPECT_EQ(XlrConvert::ToString(TCellValue(12.0)), u"12");
}

TEST(XlrConvert, ThousandGroups) {
  const TFormatSettings& inv = TXlrFormatSettings::Invariant().Format();
  // Groups after the first must have exactly three digits and the first must have one to three:
  // 1,23 and 1,2345 fail, and a trailing comma fails. Digits after the decimal point and
  // surrounding spaces are not checked.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"", true},          {u"123", true},         {u"1,234.5", true}, {u"12,345,678", true},
      {u"1,23", false},     {u"1,2345", false},     {u"1,23,456", false}, {u"1,234,56.7", false},
      {u" 1,234 ", true},   {u"1,234.56789", true}, {u"1,", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(HasCorrectGroups(text, inv), ok) << Utf16ToUtf8(text);
}

TEST(XlrConvert, ConvertToNumber) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  };
  // Percent divides by 100, parentheses and a leading or trailing minus negate, and a dollar sign
  // is allowed. Bad grouping such as 1,23 makes the whole number fail.
  const Case invariant[] = {
      {u"1,234.5", true, 1234.5}, {u"50%", true, 0.5},     {u"(12)", true, -12}, {u"$1,000", true, 1000},
      {u" 7 ", true, 7},          {u"- 5", true, -5},      {u"5-", true, -5},    {u"1E3", true, 1000},
      {u".", false, 0},           {u"abc", false, 0},      {u"1,23", false, 0},  {u"", false, 0},
      {u"1,2345", false, 0},
  };
  for (const auto& c : invariant) {
    // The value is compared only when parsing succeeds.
    double v = -1;
    EXPECT_EQ(ConvertToNumber(c.text, CultureInfo::InvariantCulture, v), c.ok) << Utf16ToUtf8(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << Utf16ToUtf8(c.text);
    }
  }
  TNumberFormat fmt;
  double v;
  // This overload also reports the currency sign and the parentheses in fmt.
  ASSERT_TRUE(ConvertToNumber(u"$(3)", CultureInfo::InvariantCulture, v, fmt));
  EXPECT_TRUE(fmt.HasCurrency);
  EXPECT_TRUE(fmt.HasNegParent);
  EXPECT_EQ(v, -3);

  // In it-IT the dot groups and the comma is the decimal mark, so 1.23 has a bad group and 1,234.5
  // fails.
  const TScopedCurrentFormat italian(TXlrFormatSettings::FromLocaleName(u"it-IT"));
  const Case current[] = {{u"1.234,5", true, 1234.5}, {u"\u20AC 12,5", true, 12.5}, {u"1.23", false, 0},
                          {u"1,234.5", false, 0}};
  for (const auto& c : current) {
    double x = -1;
    EXPECT_EQ(ConvertToNumber(c.text, CultureInfo::CurrentCulture, x), c.ok) << Utf16ToUtf8(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(x, c.value) << Utf16ToUtf8(c.text);
    }
  }
}

TEST(XlrConvert, NumberFromObject) {
  struct Case {
    TCellValue value;
    TCellValueType kind;
    int32_t error;
    double number;
  };
  // Error 255 means no error and ErrDiv0 gives 7. Text gives 1 unless empty, and a formula gives
  // its cached result.
  const Case cases[] = {
      {TCellValue(3.5), TCellValueType::Number, 255, 3.5},
      {TCellValue(TXlrFormulaErrorValue::ErrDiv0), TCellValueType::Error, 7, 0},
      {TCellValue(true), TCellValueType::Boolean, 255, 1},
      {TCellValue(false), TCellValueType::Boolean, 255, 0},
      {TCellValue(u"x"), TCellValueType::StringValue, 255, 1},
      {TCellValue(u""), TCellValueType::StringValue, 255, 0},
      {TCellValue(), TCellValueType::Empty, 255, 0},
      {TCellValue::FromDateTime(1462.5), TCellValueType::Number, 255, 0.5},  // as a 1904 serial
      {TCellValue(TFormula(u"=2*2", TSingleFormulaValue::Number(4))), TCellValueType::Number, 255, 4},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TCellValueType kind;
    int32_t error;
    EXPECT_EQ(TExcelTypes::GetNumberFromObject(cases[i].value, kind, error), cases[i].number) << i;
    EXPECT_EQ(kind, cases[i].kind) << i;
    EXPECT_EQ(error, cases[i].error) << i;
  }
}
