/*
 * Tests the built-in style table, STYLE record parsing and the style list. Name lookups ignore
 * case and surrounding spaces. TBuiltInStyles maps between ids, outline levels and names, and
 * supplies default formats and categories. TStyleRecordList keeps records that are looked up by
 * name or style XF, updated by SetStyle and merged with STYLEEX data. Each test builds its own
 * list, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/StyleRecordList.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

TEST(StyleRecordListTest, NamesOfBuiltInStyles) {
  struct Case { int32_t id, level; std::u16string name; };
  // The level is zero-based but the name shows it one higher: id 1 with level 2 gives RowLevel_3.
  // An id with no table entry, such as 60, gives INTERNAL__ and the number, and 259 (256 + 3)
  // still yields a table name.
  for (const Case& c : {Case{0, 0, u"Normal"}, Case{1, 2, u"RowLevel_3"}, Case{2, 0, u"ColLevel_1"}, Case{6, 0, u"Comma [0]"},
                        Case{30, 0, u"20% - Accent1"}, Case{52, 0, u"60% - Accent6"}, Case{53, 0, u"Explanatory Text"},
                        Case{60, 0, u"INTERNAL__60"}, Case{256 + 3, 0, u"Comma"}}) {
    EXPECT_EQ(TBuiltInStyles::GetName(c.id, c.level), c.name) << c.id;
  }
}

TEST(StyleRecordListTest, GetIdAndLevel) {
  struct Case { std::u16string name; int32_t id, level; };
  // Only levels 1 to 7 count: RowLevel_0 and RowLevel_12 give id -1 and level 0, while ColLevel_7
  // gives id 2 and level 6. An empty name counts as Normal.
  for (const Case& c : {Case{u" rowlevel_3 ", 1, 2}, Case{u"RowLevel_0", -1, 0}, Case{u"RowLevel_12", -1, 0},
                        Case{u"comma [0]", 6, 0}, Case{u"NORMAL", 0, 0}, Case{u"", 0, 0}, Case{u"ColLevel_7", 2, 6},
                        Case{u"My style", -1, 0}, Case{u"60% - accent6", 52, 0}}) {
    // Starts at -9, so a call that leaves the level unset fails the second check.
    int32_t level = -9;
    EXPECT_EQ(TBuiltInStyles::GetIdAndLevel(c.name, level), c.id) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(level, c.level);
  }
}

TEST(StyleRecordListTest, StyleRecordsFromBodies) {
  // The high bit of the first word marks a built-in style, and its low bits give XF 5. The id byte
  // 1 and the level byte 2 then give RowLevel_3.
  TStyleRecord builtIn(0x293, {}, nullptr, TBody().u16(0x8000 | 5).u8(1).u8(2).b);
  EXPECT_EQ(builtIn.Name(), u"RowLevel_3");
  EXPECT_EQ(builtIn.XF, 5);
  // Without the high bit the word is only the XF, a counted name follows, and BuiltinId stays -1.
  TStyleRecord user(0x293, {}, nullptr, TBody().u16(7).str16(u"Prezzi").b);
  EXPECT_EQ(user.Name(), u"Prezzi");
  EXPECT_EQ(user.BuiltinId, -1);
  // A level byte of 255 is stored as iLevel -1.
  TStyleRecord internal(0x293, {}, nullptr, TBody().u16(0x8000).u8(60).u8(255).b);
  EXPECT_EQ(internal.Name(), u"INTERNAL__60");
  EXPECT_EQ(internal.iLevel, -1);
  // A built-in body that stops before its level byte is rejected.
  EXPECT_THROW(TStyleRecord(0x293, {}, nullptr, TBody().u16(0x8000).u8(1).b), EXlrXlsAdapterException);
}

TEST(StyleRecordListTest, FindSetAndStyleEx) {
  TStyleRecordList styles;
  styles.Add(TStyleRecord::CreateBuiltIn(0, 0, 0));
  styles.Add(TStyleRecord::CreateUserDefined(u"Prezzi", 3, false));
  EXPECT_EQ(styles.GetStyle(u"prezzi"), 3);
  EXPECT_EQ(styles.GetStyle(u""), -1);
  EXPECT_EQ(styles.GetStyleNameFromXF(0), u"Normal");
  EXPECT_EQ(styles.GetStyleNameFromXF(3), u"Prezzi");
  EXPECT_EQ(styles.GetStyleNameFromXF(9), u"");
  // A new name is inserted. The second call finds Prezzi despite the case and moves it from XF 3
  // to 5, so the count is 3, not 4.
  styles.SetStyle(u"Good", 4);
  styles.SetStyle(u"prezzi", 5);
  EXPECT_EQ(styles.GetStyle(u"Prezzi"), 5);
  EXPECT_EQ(styles.Get_Count(), 3);
  EXPECT_EQ(styles.GetStyleName(0), u"Good");  // SetStyle sorted the list
  try {
    // With three styles, index 3 is one past the end.
    styles.GetStyle(3);
    ADD_FAILURE();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrStyleDoesntExists);
  }
  EXPECT_THROW(styles.SetStyle(u"", 1), EXlrCoreException);
  // Names must have between 1 and 255 characters.
  EXPECT_THROW(styles.SetStyle(std::u16string(256, u'x'), 1), EXlrCoreException);

  auto styleEx = [](const std::u16string& name) {
    TBody b;
    // STYLEEX body: 12 header bytes, two flag bytes, two zero bytes, a 16-bit character count, the
    // name and one property byte, which is kept as XFProps.
    b.zeros(12).u8(2).u8(3).u8(0).u8(0).u16(static_cast<uint32_t>(name.size())).chars16(name).u8(1);
    return TStyleExRecord(b.b);
  };
  styles.AddStyleEx(styleEx(u"Other"));  // no STYLE of that name: nothing changes
  TStyleRecord* p;
  ASSERT_TRUE(styles.Find(u"Prezzi", p));
  EXPECT_FALSE(p->Hidden);
  styles.AddStyleEx(styleEx(u"Prezzi"));
  EXPECT_TRUE(p->Hidden);
  EXPECT_EQ(p->Category, TStyleCategory::TitleHeading);
  EXPECT_EQ(p->XFProps, std::vector<uint8_t>{1});
}

TEST(StyleRecordListTest, OutlineStylesOnlyOnExistingPositions) {
  TStyleRecordList styles;
  styles.Add(TStyleRecord::CreateBuiltIn(1, 1, 0));  // RowLevel_1 is there already
  // With 5 style XFs, outline styles fill XFs 2 to 4 around the RowLevel_1 already on XF 1.
  // RowLevel_3 would need XF 5, which does not exist, so it is absent.
  styles.AddBiff8Outlines(5);
  EXPECT_EQ(styles.Get_Count(), 4);  // ColLevel_1, RowLevel_2, ColLevel_2 on style XFs 2..4
  EXPECT_EQ(styles.GetStyle(u"ColLevel_2"), 4);
  EXPECT_EQ(styles.GetStyle(u"RowLevel_3"), -1);
  TStyleRecord* r;
  ASSERT_TRUE(styles.Find(u"ColLevel_1", r));
  EXPECT_TRUE(r->IgnoreIt);
}

TEST(StyleRecordListTest, DefaultStyles) {
  // FSize20 is in twentieths of a point, so 300 is 15 points.
  TXlrFormat heading = TBuiltInStyles::GetDefaultStyle(16, 0);
  EXPECT_TRUE(heading.IsStyle);
  EXPECT_EQ(heading.Font.FSize20, 300);
  EXPECT_TRUE(heading.Font.FStyle.Contains(TXlrFontStyle::Bold));
  EXPECT_EQ(heading.Borders.Bottom.Style(), TXlrBorderStyle::Thick);
  TXlrFormat accent = TBuiltInStyles::GetDefaultStyle(34, 0);  // 20% - Accent2
  EXPECT_EQ(accent.FillPattern.Pattern, TXlrPatternStyle::Solid);
  EXPECT_EQ(accent.FillPattern.FgColor, TExcelColor::FromTheme(TThemeColor::Accent2, 0.799981688894314));
  // An id below zero gives a null format.
  EXPECT_TRUE(TBuiltInStyles::GetDefaultStyle(-1, 0).IsNull());
  EXPECT_EQ(TBuiltInStyles::GetCategory(26), TStyleCategory::GoodBadNeutral);
  EXPECT_EQ(TBuiltInStyles::GetCategory(60), TStyleCategory::Custom);
}

}  // namespace
