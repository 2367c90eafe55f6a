/*
 * Tests xGetVal, which turns a cell value into display text using the decimal separator it is
 * given. Rich-text runs become "[i:", "[b:" and "[u:" markers, line ends become "$" and tabs "#",
 * and markup stays plain text. Booleans, errors, formulas and empty values give no text. The
 * helpers build rich strings from runs that each start at a character index.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "app/core/catalogue/CellText.h"

using namespace qv;
using xlr::TXlrFontStyle;

namespace {
// A run from character first on with the given styles; underline adds a single underline only.
xlr::TRTFRun FontRun(int first, std::initializer_list<TXlrFontStyle> style, bool underline = false) {
  xlr::TXlrFont f;
  f.FStyle = xlr::TXlrFontStyles(style);
  if (underline) f.FUnderline = xlr::TXlrUnderline::Single;
  return {first, f};
}
xlr::TCellValue Rich(const char16_t* text, std::vector<xlr::TRTFRun> runs) {
  return xlr::TCellValue(xlr::TRichString(text, runs));
}
}  // namespace

TEST(CatalogueCellText, RichRunsBecomeMarkers) {
  // A run covers the text from its start up to the next run's start. Bold at 1 and plain at 2 over
  // "abc" wrap only "b", giving "a[b:b]c". A run starting at or past the end gets an empty marker.
  struct Case { const char* what; xlr::TCellValue v; const char16_t* text; } cases[] = {
      {"bold b", Rich(u"abc", {FontRun(1, {TXlrFontStyle::Bold}), FontRun(2, {})}), u"a[b:b]c"},
      {"bold italic b", Rich(u"abc", {FontRun(1, {TXlrFontStyle::Bold, TXlrFontStyle::Italic}), FontRun(2, {})}),
       u"a[i:[b:b]c"},
      {"two italic runs", Rich(u"xy", {FontRun(0, {TXlrFontStyle::Italic}), FontRun(1, {TXlrFontStyle::Italic})}),
       u"[i:x][i:y]"},
      {"whole text one run", Rich(u"ab", {FontRun(0, {TXlrFontStyle::Italic, TXlrFontStyle::Bold})}), u"[i:[b:ab]"},
      {"underline to the end", Rich(u"ab", {FontRun(1, {}, true)}), u"a[u:b]"},
      {"plain runs add nothing", Rich(u"ab", {FontRun(0, {}), FontRun(1, {})}), u"ab"},
      {"runs out of order take no text twice", Rich(u"abcd", {FontRun(3, {TXlrFontStyle::Bold}), FontRun(1, {})}),
       u"abc[b:]d"},
      {"run past the end", Rich(u"ab", {FontRun(9, {TXlrFontStyle::Bold})}), u"ab[b:]"},
      {"line ends and tabs", xlr::TCellValue(u"a\nb\r\nc\td"), u"a$b$c#d"},
      {"markup stays text", xlr::TCellValue(u"<b>x</b>"), u"<b>x</b>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xGetVal(c.v, u'.'), QString::fromUtf16(c.text)) << c.what;
}

TEST(CatalogueCellText, NumbersInCAndItalianForms) {
  // Both separators come from QLocale, so the expected texts show that xGetVal uses the separator
  // passed in.
  const QChar italian = QLocale(QStringLiteral("it_IT")).decimalPoint().at(0);
  const QChar c = QLocale::c().decimalPoint().at(0);
  EXPECT_EQ(xGetVal(xlr::TCellValue(1234.5), c), QStringLiteral("1234.5"));
  EXPECT_EQ(xGetVal(xlr::TCellValue(1234.5), italian), QStringLiteral("1234,5"));
  // Whole values show no fraction: 0.0 gives "0".
  EXPECT_EQ(xGetVal(xlr::TCellValue(0.0), italian), QStringLiteral("0"));
  EXPECT_EQ(xGetVal(xlr::TCellValue(-0.125), italian), QStringLiteral("-0,125"));
  EXPECT_EQ(xGetVal(xlr::TCellValue(int64_t(45000)), italian), QStringLiteral("45000"));
}

TEST(CatalogueCellText, OtherKindsAreEmpty) {
  xlr::TFormula f;
  f.FText = u"=A1";
  // A formula gives no text even though it has formula text of its own.
  for (const xlr::TCellValue& v : {xlr::TCellValue(), xlr::TCellValue(true), xlr::TCellValue(false),
                                   xlr::TCellValue(xlr::TXlrFormulaErrorValue::ErrDiv0), xlr::TCellValue(f)})
    EXPECT_TRUE(xGetVal(v, u'.').isEmpty());
  // A date built by a caller shows its date (and no time at midnight).
  EXPECT_FALSE(xGetVal(xlr::TCellValue::FromDateTime(45000), u'.').isEmpty());
  EXPECT_FALSE(xGetVal(xlr::TCellValue::FromDateTime(45000), u'.').contains(u':'));
}
