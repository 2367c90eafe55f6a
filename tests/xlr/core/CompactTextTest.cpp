#include <gtest/gtest.h>

#include <string>

#include "xlr/core/CompactText.h"

using namespace xlr;

namespace {

// n characters: a run of ASCII letters with c at position at (when at < n).
std::u16string Text(size_t n, size_t at = SIZE_MAX, char16_t c = 0) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  if (at < n) s[at] = c;
  return s;
}

}  // namespace

TEST(CompactTextTest, GivesBackTheTextItWasMadeFrom) {
  // Texts shorter and longer than a step of sixteen characters, with the one character
  // that decides the width at the start, inside a step, in the tail after the steps and
  // at the end.
  struct Case { const char* name; std::u16string text; bool wide; };
  for (const Case& c : {Case{"empty", u"", false},
                        Case{"short", u"abc", false},
                        Case{"NUL inside", std::u16string(u"a\0b", 3), false},
                        Case{"U+00FF stays narrow", Text(40, 17, u'\u00FF'), false},
                        Case{"U+0100 first", Text(40, 0, u'\u0100'), true},
                        Case{"U+0100 inside a step", Text(40, 20, u'\u0100'), true},
                        Case{"U+0100 in the tail", Text(40, 35, u'\u0100'), true},
                        Case{"U+FFFF last", Text(33, 32, u'\uFFFF'), true},
                        Case{"surrogate pair", u"x\U0001F600y" + Text(20), true},
                        Case{"long ASCII", Text(10000), false}}) {
    SCOPED_TRACE(c.name);
    const TCompactText t(c.text);
    EXPECT_EQ(t.size(), c.text.size());
    EXPECT_EQ(t.empty(), c.text.empty());
    EXPECT_EQ(t.Wide(), c.wide);
    EXPECT_EQ(t.str(), c.text);
    EXPECT_TRUE(t == c.text);
    // Into a string that holds something longer, and shorter, already.
    std::u16string out = Text(20000);
    t.CopyTo(out);
    EXPECT_EQ(out, c.text);
    out = u"z";
    t.CopyTo(out);
    EXPECT_EQ(out, c.text);
    // Copies, moves and a text assigned over another.
    TCompactText copy(t);
    EXPECT_EQ(copy.str(), c.text);
    copy = TCompactText(u"\u0100 something else");
    copy = t;
    EXPECT_EQ(copy.str(), c.text);
    EXPECT_EQ(copy.Wide(), c.wide);
    TCompactText moved(std::move(copy));
    EXPECT_EQ(moved.str(), c.text);
  }
}

TEST(CompactTextTest, ComparesTextsOfEitherWidth) {
  const TCompactText narrow(u"abc\u00E9");
  EXPECT_TRUE(narrow == u"abc\u00E9");
  EXPECT_FALSE(narrow == u"abc\u01E9");  // the same low byte, another character
  EXPECT_FALSE(narrow == u"abc");
  const TCompactText wide(u"ab\u20AC");
  EXPECT_TRUE(wide == u"ab\u20AC");
  EXPECT_FALSE(wide == u"ab\u20AD");
  EXPECT_TRUE(TCompactText() == u"");
  TCompactText cleared(u"x");
  cleared.Clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(cleared.str(), u"");
}

TEST(CompactTextTest, CopiesShareTheCharactersUntilANewTextIsAssigned) {
  TCompactText a(u"shared text");
  TCompactText b(a);
  TCompactText c;
  c = b;
  EXPECT_TRUE(b.SharedWith(a));
  EXPECT_TRUE(c.SharedWith(a));
  // Equal texts made apart are equal, not shared.
  EXPECT_FALSE(TCompactText(u"shared text").SharedWith(a));
  b.Assign(u"another");
  EXPECT_FALSE(b.SharedWith(a));
  EXPECT_EQ(a.str(), u"shared text");
  EXPECT_EQ(b.str(), u"another");
  // The characters outlive the text they were made for while a copy holds them.
  {
    TCompactText first(u"\u20AC kept");
    c = first;
  }
  EXPECT_EQ(c.str(), u"\u20AC kept");
  TCompactText moved(std::move(c));
  EXPECT_TRUE(c.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(moved.str(), u"\u20AC kept");
  const TCompactText& same = moved;
  moved = same;  // assigned to itself: unchanged
  EXPECT_EQ(moved.str(), u"\u20AC kept");
  TCompactText empty;
  EXPECT_FALSE(empty.SharedWith(TCompactText()));
}
