/*
 * Tests for TCellValue and TFormulaMessages. Each value kind is built, checked through its Is and
 * As accessors, turned into text under invariant and Italian format settings, compared, hashed and
 * converted to and from TSingleFormulaValue. Formula error codes are mapped to their texts and
 * back. Two local helpers run a lambda and catch the library's exceptions: one returns the
 * message, the other a yes or no. This lets a table-driven case check both a throw and its absence
 * in one expression. Tests that change the current format do so through a TScopedCurrentFormat
 * object that lives for the rest of the test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "xlr/core/FormatSettings.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FormulaMessages.h"

using namespace xlr;

namespace {

// Runs f and returns the message of the EXlrException it throws. If f returns normally, the test
// is marked failed and an empty string comes back, so the comparison that follows also fails.
std::u16string messageOf(const auto& f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no exception";
  return {};
}

// Returns true only when f throws EXlrCoreException and false when f completes; any other
// exception type passes out of the helper to gtest.
bool raises(const auto& f) {
  try {
    f();
  } catch (const EXlrCoreException&) {
    return true;
  }
  return false;
}

}  // namespace

TEST(CellValue, KindsAndAccessors) {
  struct Case {
    TCellValue value;
    TCellValueType kind;
  };
  // One value per kind. The int64_t row shows that integers are stored as Number. FromDateTime is
  // the way to get DateTime from a double, since the plain double constructor gives Number.
  const Case cases[] = {
      {TCellValue(), TCellValueType::Empty},
      {TCellValue(2.5), TCellValueType::Number},
      {TCellValue(int64_t(7)), TCellValueType::Number},
      {TCellValue::FromDateTime(45000.5), TCellValueType::DateTime},
      {TCellValue(u"abc"), TCellValueType::StringValue},
      {TCellValue(true), TCellValueType::Boolean},
      {TCellValue(TXlrFormulaErrorValue::ErrDiv0), TCellValueType::Error},
      {TCellValue(TFormula(u"=A1", TSingleFormulaValue::Number(3))), TCellValueType::Formula},
  };
  for (const auto& c : cases) {
    // Names the kind in any failure message, so a broken row of the table can be told apart from
    // the others.
    SCOPED_TRACE(Utf16ToUtf8(CellValueTypeName(c.kind)));
    const TCellValue& v = c.value;
    EXPECT_EQ(v.ValueType(), c.kind);
    EXPECT_EQ(v.IsEmpty(), c.kind == TCellValueType::Empty);
    EXPECT_EQ(v.HasValue(), c.kind != TCellValueType::Empty);
    EXPECT_EQ(v.IsNumber(), c.kind == TCellValueType::Number);
    EXPECT_EQ(v.IsDateTime(), c.kind == TCellValueType::DateTime);
    EXPECT_EQ(v.IsString(), c.kind == TCellValueType::StringValue);
    EXPECT_EQ(v.IsBoolean(), c.kind == TCellValueType::Boolean);
    EXPECT_EQ(v.IsError(), c.kind == TCellValueType::Error);
    EXPECT_EQ(v.IsFormula(), c.kind == TCellValueType::Formula);
    // Each accessor accepts its own kind only.
    EXPECT_EQ(c.kind != TCellValueType::Number, raises([&] { (void)v.AsNumber(); }));
    EXPECT_EQ(c.kind != TCellValueType::DateTime, raises([&] { (void)v.AsDateTime(); }));
    EXPECT_EQ(c.kind != TCellValueType::StringValue, raises([&] { (void)v.AsString(); }));
    EXPECT_EQ(c.kind != TCellValueType::Boolean, raises([&] { (void)v.AsBoolean(); }));
    EXPECT_EQ(c.kind != TCellValueType::Error, raises([&] { (void)v.AsError(); }));
    EXPECT_EQ(c.kind != TCellValueType::Formula, raises([&] { (void)v.AsFormula(); }));
  }
  // A Boolean keeps its payload in FNumber, 1.0 for true, even though AsNumber throws for it as
  // the loop above requires.
  EXPECT_EQ(TCellValue(true).FNumber, 1.0);
  EXPECT_EQ(TCellValue(TXlrFormulaErrorValue::ErrNA).AsError(), TXlrFormulaErrorValue::ErrNA);
  EXPECT_EQ(TCellValue(u"x").AsString().Value(), u"x");
  // TFormulaSpan(2, 3, false) gives RowSpan 2 and a cell that is not the top-left one. The cached
  // string result travels with the formula through AsFormula.
  const TFormula f = TCellValue(TFormula(u"=B2", TSingleFormulaValue::String(u"r"), TFormulaSpan(2, 3, false))).AsFormula();
  EXPECT_EQ(f.Text(), u"=B2");
  EXPECT_EQ(f.FormulaResult().FString, u"r");
  EXPECT_EQ(f.Span.RowSpan(), 2);
  EXPECT_FALSE(f.Span.IsTopLeft());
}

// Each conversion failure names the stored kind and the requested one, spelled as
// CellValueTypeName gives them, with "a" before every kind, even "Empty".
TEST(CellValue, ConversionErrorsNameBothKinds) {
  EXPECT_EQ(messageOf([] { (void)TCellValue(1.0).AsString(); }),
            u"The TCellValue contains a Number and it can't be automatically converted to StringValue");
  EXPECT_EQ(messageOf([] { (void)TCellValue::FromDateTime(1).AsNumber(); }),
            u"The TCellValue contains a DateTime and it can't be automatically converted to Number");
  EXPECT_EQ(messageOf([] { (void)TCellValue(1.0).AsDateTime(); }),
            u"The TCellValue contains a Number and it can't be automatically converted to DateTime");
  EXPECT_EQ(messageOf([] { (void)TCellValue().AsBoolean(); }),
            u"The TCellValue contains a Empty and it can't be automatically converted to Boolean");
  // A failed conversion carries the ErrInternal code.
  try {
    (void)TCellValue(u"a").AsNumber();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInternal);
  }
}

TEST(CellValue, ToStringAndEquality) {
  // Invariant settings fix the decimal point and the date order for the first table, so its
  // expected texts do not depend on the machine's locale.
  const TScopedCurrentFormat invariant(TXlrFormatSettings::Invariant());
  struct Case {
    TCellValue value;
    const char16_t* text;
  };
  // The expected texts show the rules. 1e20 takes exponent form "1E20", and 0.1 + 0.2 is rounded
  // to "0.3". A formula shows its cached result, so error code 7 appears as #DIV/0!. A date-time
  // shows a time only when it has a fraction: 2.25 holds .25 of a day, six hours, while 45306
  // shows a date alone.
  const Case cases[] = {
      {TCellValue(), u""},
      {TCellValue(2.5), u"2.5"},
      {TCellValue(1e20), u"1E20"},
      {TCellValue(0.1 + 0.2), u"0.3"},
      {TCellValue(u"t"), u"t"},
      {TCellValue(true), u"TRUE"},
      {TCellValue(false), u"FALSE"},
      {TCellValue(TXlrFormulaErrorValue::ErrRef), u"#REF!"},
      {TCellValue(TFormula(u"=1/0", TSingleFormulaValue::Error(7))), u"#DIV/0!"},
      {TCellValue(TFormula(u"=1=1", TSingleFormulaValue::Boolean(true))), u"TRUE"},
      {TCellValue::FromDateTime(2.25), u"1/1/1900 6:00:00 AM"},
      {TCellValue::FromDateTime(45306), u"1/15/2024"},
  };
  // Each failure prints the expected text, converted to UTF-8 for gtest.
  for (const auto& c : cases) EXPECT_EQ(c.value.ToSimpleString(), c.text) << Utf16ToUtf8(c.text);

  // A second scope object, declared later, switches to it-IT for the rest of the test. That gives
  // a comma decimal, day-first dates and 24-hour times, so 45306.75 ends in 18:00:00.
  const TScopedCurrentFormat italian(TXlrFormatSettings::FromLocaleName(u"it-IT"));
  EXPECT_EQ(TCellValue(2.5).ToSimpleString(), u"2,5");
  EXPECT_EQ(TCellValue::FromDateTime(45306.75).ToSimpleString(), u"15/01/2024 18:00:00");

  // Equality by kind and payload; hashes follow.
  EXPECT_EQ(TCellValue(1.0), TCellValue(int32_t(1)));
  // The numbers match but the kinds differ, so DateTime 1.0 and Boolean true are both unequal to
  // Number 1.0.
  EXPECT_NE(TCellValue(1.0), TCellValue::FromDateTime(1.0));
  EXPECT_NE(TCellValue(1.0), TCellValue(true));
  // FromErrorCode takes the numeric code; 36 is #NUM! in the error table tested below.
  EXPECT_EQ(TCellValue(TXlrFormulaErrorValue::ErrNum), TCellValue::FromErrorCode(36));
  EXPECT_EQ(TCellValue(), TCellValue());
  const TCellValue f1(TFormula(u"=A1", TSingleFormulaValue::Number(1)));
  const TCellValue f2(TFormula(u"=A1", TSingleFormulaValue::Number(2)));
  EXPECT_EQ(f1, f2);  // the cached result is not compared
  EXPECT_EQ(f1.GetHashCode(), f2.GetHashCode());
  // Same text but a different span makes the two unequal, so the span takes part in the comparison
  // even though the result does not.
  EXPECT_NE(f1, TCellValue(TFormula(u"=A1", TSingleFormulaValue::Number(1), TFormulaSpan(2, 1, true))));
  // A plain string and a TRichString with the same text hash alike.
  EXPECT_EQ(TCellValue(u"x").GetHashCode(), TCellValue(TRichString(u"x")).GetHashCode());
}

TEST(CellValue, SpansAndClearing) {
  EXPECT_EQ(TFormulaSpan().RowSpan(), 1);  // zero-filled: 1 x 1, top-left
  EXPECT_TRUE(TFormulaSpan().IsTopLeft());
  EXPECT_TRUE(TFormulaSpan().IsOneCell());
  TCellValue v(TFormula(u"=A1"));
  // ClearValue leaves the value Empty and empties the string. It also zeroes the span, so RowSpan
  // and ColSpan read 0 and IsTopLeft reads false, unlike a default span, which reads 1 x 1.
  v.ClearValue();
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(v.FFormulaSpan.RowSpan(), 0);
  EXPECT_EQ(v.FFormulaSpan.ColSpan(), 0);
  EXPECT_FALSE(v.FFormulaSpan.IsTopLeft());
  EXPECT_TRUE(v.FString.IsEmpty());
}

TEST(CellValue, FormulaValueConversions) {
  struct Case {
    TSingleFormulaValue from;
    TCellValueType kind;
  };
  // Kinds with no cell counterpart fold into ones that have one. MissingArg and Lambda become
  // Empty, and a CellAddress becomes a string holding its text. A DateTime result stays a
  // DateTime.
  const Case cases[] = {
      {TSingleFormulaValue::Empty(), TCellValueType::Empty},
      {TSingleFormulaValue::Number(4), TCellValueType::Number},
      {{TFormulaValueType::DateTime, 4, {}}, TCellValueType::DateTime},
      {TSingleFormulaValue::String(u"s"), TCellValueType::StringValue},
      {TSingleFormulaValue::Boolean(true), TCellValueType::Boolean},
      {TSingleFormulaValue::Error(42), TCellValueType::Error},
      {{TFormulaValueType::MissingArg, 0, {}}, TCellValueType::Empty},
      {{TFormulaValueType::CellAddress, 0, u"A1"}, TCellValueType::StringValue},
      {{TFormulaValueType::Lambda, 0, {}}, TCellValueType::Empty},
  };
  for (const auto& c : cases) {
    const TCellValue v(c.from);
    // A failing row reports its source kind as a number.
    EXPECT_EQ(v.ValueType(), c.kind) << int(c.from.FValueType);
  }
  EXPECT_EQ(TCellValue(u"q").ToSingleFormulaValue(), TSingleFormulaValue::String(u"q"));
  // For a formula, ToSingleFormulaValue gives the cached result, not the formula.
  EXPECT_EQ(TCellValue(TFormula(u"=1", TSingleFormulaValue::Number(1))).ToSingleFormulaValue(),
            TSingleFormulaValue::Number(1));
}

TEST(FormulaMessages, ErrorCodesAndTexts) {
  // Codes 1 and 44 have no text and are invalid. -1 and 51 are out of range, yet ErrString still
  // returns "#N/A" for them, so having a text alone does not make a code valid.
  const std::pair<int64_t, const char16_t*> texts[] = {
      {0, u"#NULL!"},  {7, u"#DIV/0!"},        {15, u"#VALUE!"}, {23, u"#REF!"},   {29, u"#NAME?"},
      {36, u"#NUM!"},  {42, u"#N/A"},          {43, u"#GETTING_DATA"}, {48, u"#CALC!"}, {49, u"#SPILL!"},
      {50, u"#FIELD!"}, {1, u""},              {-1, u"#N/A"},    {51, u"#N/A"},    {44, u""},
  };
  for (const auto& [code, text] : texts) {
    EXPECT_EQ(TFormulaMessages::ErrString(code), text) << code;
    // A code is valid only when it lies in 0..50 and has a non-empty text.
    EXPECT_EQ(IsValidFormulaErrorValue(code), *text != 0 && code >= 0 && code <= 50) << code;
  }
  // Round trip: every valid text parses back to its code when the second argument is true.
  for (const auto& [code, text] : texts) {
    if (code < 0 || code > 50 || *text == 0) continue;
    EXPECT_EQ(int64_t(TFormulaMessages::StringToErrCode(text, true)), code);
  }
  // With false, the lowercase "#n/a" still yields ErrNA; with true, as on the next line, it throws
  // with the text quoted.
  EXPECT_EQ(TFormulaMessages::StringToErrCode(u"#n/a", false), TXlrFormulaErrorValue::ErrNA);
  EXPECT_EQ(messageOf([] { TFormulaMessages::StringToErrCode(u"#n/a", true); }), u"Invalid error code: \"#n/a\".");

  // TokenString gives the text of an operator or keyword; intersection is a single space.
  EXPECT_EQ(TFormulaMessages::TokenString(TFormulaToken::fmIntersect), u" ");
  EXPECT_EQ(TFormulaMessages::TokenString(TFormulaToken::fmTableText), u"TABLE");
  EXPECT_EQ(TFormulaMessages::TokenString(TFormulaToken::fmR1C1RelativeRefEnd), u"]");
  EXPECT_EQ(TFormulaMessages::TokenChar(TFormulaToken::fmNE), u'<');
  // FloatToString switches to exponent form, with a sign and a two-digit exponent, at these
  // magnitudes, while 1234.5 is written plainly.
  EXPECT_EQ(TFormulaMessages::FloatToString(1e14), u"1E+14");
  EXPECT_EQ(TFormulaMessages::FloatToString(0.0005), u"5E-04");
  EXPECT_EQ(TFormulaMessages::FloatToString(1234.5), u"1234.5");
}
