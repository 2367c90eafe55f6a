/*
 * Tests reading BIFF FONT record bodies into TFontRecord and the font table TFontRecordList. They
 * cover how GetFont maps indexes, with index 4 skipped, and how AddFont reuses an equal font or
 * appends a new one. FontBody writes a FONT body field by field. Named builds a TXlrFont that
 * differs only by name, so the list tests can tell records apart by name.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/FontRecordList.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

// Field order: height in twentieths, option bits, colour index 0x7FFF (read as automatic per the
// checks below), weight, super/subscript word, underline, three more bytes. The name follows as a
// length byte, a zero flags byte and 8-bit characters.
std::vector<uint8_t> FontBody(uint16_t height, uint16_t grbit, uint16_t weight, uint16_t superSub, uint8_t underline,
                              const std::u16string& name) {
  TBody b;
  b.u16(height).u16(grbit).u16(0x7FFF).u16(weight).u16(superSub).u8(underline).u8(2).u8(0).u8(0);
  b.u8(static_cast<uint32_t>(name.size())).u8(0).chars8(name);
  return b;
}

TXlrFont Named(const char16_t* name) {
  TXlrFont f;
  f.FName = name;
  return f;
}

TEST(FontRecordListTest, DecodesTheFontBody) {
  struct Case { uint16_t grbit, weight, superSub; uint8_t underline; TXlrFontStyles styles; TXlrUnderline u; };
  using S = TXlrFontStyle;
  // Only weight 700 sets Bold; 600 and 800 do not. Option bits 0x02, 0x08, 0x10, 0x20, 0x40 and
  // 0x80 give Italic, StrikeOut, Outline, Shadow, Condense and Extend. The super/subscript word 1
  // is Superscript, 2 is Subscript and 3 is neither. Underline byte 1 is Single, 0x21 and 0x22 are
  // the accounting styles, and 3 is None.
  for (const Case& c : {Case{0, 700, 0, 0, {S::Bold}, TXlrUnderline::None},
                        Case{0, 600, 0, 0x21, {}, TXlrUnderline::SingleAccounting},
                        Case{0x02, 800, 1, 0x03, {S::Italic, S::Superscript}, TXlrUnderline::None},
                        Case{0x08 | 0x10, 400, 3, 0x22, {S::StrikeOut, S::Outline}, TXlrUnderline::DoubleAccounting},
                        Case{0x20 | 0x40 | 0x80, 400, 2, 1, {S::Shadow, S::Condense, S::Extend, S::Subscript}, TXlrUnderline::Single}}) {
    TFontRecord r(0x31, {}, FontBody(240, c.grbit, c.weight, c.superSub, c.underline, u"Arial"));
    EXPECT_EQ(r.FStyle, c.styles) << c.grbit << " " << c.weight;
    EXPECT_EQ(r.FUnderline, c.u);
    EXPECT_EQ(r.FName, u"Arial");
    EXPECT_EQ(r.FSize20, 240);
    EXPECT_TRUE(r.FColor.IsAutomatic());
  }
  // A height followed by ten zero bytes ends before the name, so construction throws.
  EXPECT_THROW(TFontRecord(0x31, {}, TBody().u16(200).zeros(10).b), EXlrXlsAdapterException);
}

TEST(FontRecordListTest, NumberingSkipsFour) {
  TFontRecordList list;
  // A lookup on an empty list falls back to a default font.
  EXPECT_EQ(list.GetFont(3).FName, u"Arial");  // empty table: the default font
  for (const char16_t* n : {u"F0", u"F1", u"F2", u"F3", u"F4"}) list.Add(std::make_unique<TFontRecord>(Named(n)));
  struct Case { int32_t index; const char16_t* name; };
  // Index 4 does not exist. It, any index past the end and any index below zero all give the first
  // font, while 5 gives the fifth record, F4.
  for (Case c : {Case{0, u"F0"}, Case{3, u"F3"}, Case{4, u"F0"}, Case{5, u"F4"}, Case{6, u"F0"}, Case{-1, u"F0"}, Case{99, u"F0"}}) {
    EXPECT_EQ(list.GetFont(c.index).FName, c.name) << c.index;
  }
}

TEST(FontRecordListTest, AddFontReusesTheLowestEqualFont) {
  TFontRecordList list;
  for (const char16_t* n : {u"A", u"B", u"C", u"D", u"E", u"F", u"B"}) list.Add(std::make_unique<TFontRecord>(Named(n)));
  // The first of the two B records wins. E is the fifth record and gets index 5, because 4 is
  // skipped.
  EXPECT_EQ(list.AddFont(Named(u"B")), 1);
  EXPECT_EQ(list.AddFont(Named(u"E")), 5);
  EXPECT_EQ(list.AddFont(Named(u"b")), 8);  // case matters; the eighth record has index 8
  EXPECT_EQ(list.Get_Count(), 8);

  TFontRecordList four;
  for (const char16_t* n : {u"A", u"B", u"C", u"D"}) four.Add(std::make_unique<TFontRecord>(Named(n)));
  // A fifth record lands at index 5, not 4.
  EXPECT_EQ(four.AddFont(Named(u"New")), 5);
  // A font changed by an XFEXT drops the cache.
  four.Get_Item(0)->SetColor(&four, TExcelColor::FromArgb(1, 2, 3));
  // After the colour change, "A" no longer matches record 0, so a new record is added at index 6.
  EXPECT_EQ(four.AddFont(Named(u"A")), 6);
}

TEST(FontRecordListTest, AddFontTellsFontsApartByEveryProperty) {
  TFontRecordList list;
  list.Add(std::make_unique<TFontRecord>(Named(u"A")));
  // Seven fonts, each differing from "A" in one property only.
  std::vector<TXlrFont> fonts(7, Named(u"A"));
  fonts[0].FSize20 = 1;
  fonts[1].FColor = TExcelColor::FromArgb(1, 2, 3);
  fonts[2].FStyle.Include(TXlrFontStyle::Bold);
  fonts[3].FUnderline = TXlrUnderline::Single;
  fonts[4].FFamily = 2;
  fonts[5].FCharSet = 1;
  fonts[6].FScheme = TFontScheme::Minor;
  const TFontRecord base(Named(u"A"));
  for (const TXlrFont& f : fonts) {
    EXPECT_FALSE(base.SameFont(f));
    EXPECT_TRUE(TFontRecord(f).SameFont(f));
  }
  EXPECT_TRUE(base.SameFont(Named(u"A")));
  // Found again the second time: a font hashes as the record made of it.
  const int32_t expected[] = {1, 2, 3, 5, 6, 7, 8};
  for (int round = 0; round < 2; ++round) {
    // The first round appends each font, skipping index 4. The second round must find the same
    // indexes rather than append again.
    for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(list.AddFont(fonts[i]), expected[i]) << round << " " << i;
  }
  EXPECT_EQ(list.AddFont(Named(u"A")), 0);
  // The original record plus the seven added.
  EXPECT_EQ(list.Get_Count(), 8);
}

}  // namespace
