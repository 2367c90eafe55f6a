#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "xlr/model/CoreExcelFile.h"
#include "xlr/model/RichString.h"

using namespace xlr;

namespace {

TXlrFont fontNamed(const char16_t* name) {
  TXlrFont f;
  f.FName = name;
  return f;
}
const TXlrFont A = fontNamed(u"A"), B = fontNamed(u"B"), C = fontNamed(u"C");

// Fonts by index: 0 "F0", 1 "F1", ...; AddFont numbers new fonts from 10.
class FakeFile : public TCoreExcelFile {
public:
  std::map<std::u16string, int32_t> added;
  TXlrFont GetFont(int32_t index) const override { return fontNamed((u"F" + std::u16string(1, char16_t(u'0' + index))).c_str()); }
  int32_t AddFont(const TXlrFont& font) override { return added.emplace(font.FName, 10 + int32_t(added.size())).first->second; }
  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t GetSheetIndex(std::u16string_view, bool) const override { return -1; }
};

TRichString rich(std::u16string text, std::vector<TRTFRun> runs) { return TRichString(std::move(text), runs); }

}  // namespace

TEST(RichString, SubTextRebasesRuns) {
  // "Hello World": A from 0, B from 6 ("World"), C from 8.
  const TRichString src = rich(u"Hello World", {{0, A}, {6, B}, {8, C}});
  struct Case {
    int32_t start;
    std::u16string text;
    std::vector<TRTFRun> runs;
  };
  const std::vector<Case> cases = {
      {0, u"Hello", {{0, A}}},                  // run at 0 kept; B at 6 lies past 0..5
      {2, u"llo W", {{0, A}, {4, B}}},         // A in effect at 2 moves to 0
      {6, u"World", {{0, B}, {2, C}}},         // B starts exactly at 6
      {7, u"orld", {{0, B}, {1, C}}},
      {3, u"lo", {{0, A}}},
      {4, u"o W", {{0, A}, {2, B}}},           // a run at the end of the piece is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const TRichString sub = TRichString::FromSubText(c.text, src, c.start);
    EXPECT_EQ(sub.Value(), c.text);
    EXPECT_EQ(sub.GetRuns(), c.runs);
  }
  EXPECT_EQ(TRichString::FromSubText(u"x", TRichString(), 3), TRichString(u"x"));
}

TEST(RichString, ConcatenationMovesRuns) {
  const TRichString a = rich(u"ab", {{0, A}, {1, B}});
  const TRichString b = rich(u"cd", {{0, C}});
  EXPECT_EQ(a + b, rich(u"abcd", {{0, A}, {1, B}, {2, C}}));
  EXPECT_EQ(a + TRichString(), a);  // runs kept
  EXPECT_EQ(TRichString() + b, b);
  EXPECT_EQ(a + rich(u"", {{0, C}}), a);  // an empty text drops its runs
  EXPECT_EQ(TRichString(u"ab") + b, rich(u"abcd", {{2, C}}));

  EXPECT_NE(a, TRichString(u"ab"));
  EXPECT_NE(a, rich(u"ab", {{0, A}, {1, C}}));
  EXPECT_NE(TRichString(u"ab"), TRichString(u"AB"));
  EXPECT_TRUE(TRichString().IsEmpty());
  EXPECT_FALSE(rich(u"", {{0, A}}).IsEmpty());
  EXPECT_EQ(a.RTFRun(1).Font, B);
  EXPECT_EQ(a.Length(), 2);
}

TEST(RichString, PackedRunsGoThroughTheWorkbookFonts) {
  FakeFile file;
  const uint8_t packed[] = {0, 0, 1, 0, 5, 0, 3, 0, 9};  // two runs, a stray byte
  const TRichString s(u"0123456789", packed, file);
  ASSERT_EQ(s.RTFRunCount(), 2);
  EXPECT_EQ(s.RTFRun(0), TRTFRun(0, fontNamed(u"F1")));
  EXPECT_EQ(s.RTFRun(1), TRTFRun(5, fontNamed(u"F3")));

  // Back to bytes: sorted by position, of equal positions the last one kept.
  const TRTFRun runs[] = {{4, B}, {0, A}, {4, C}};
  EXPECT_EQ(TRTFRun_ToRawByteArray(file, runs), (std::vector<uint8_t>{0, 0, 10, 0, 4, 0, 11, 0}));
  EXPECT_EQ(file.added.count(u"B"), 0u);
}
