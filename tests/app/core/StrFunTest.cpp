/*
 * Table-driven checks of the string and path helpers. Each table pairs an input with the exact
 * result expected and streams the input into the failure message. Only the path-resolution test
 * touches the disk, inside a folder it recreates on every run.
 */
#include "app/core/StrFun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Only a leading '0' triggers the cut, and then just the next character is kept, so "012" gives
// "1" and a lone "0" gives an empty string; other inputs come back unchanged.
TEST(StrFun, NoZeroKeepsOnlyTheSecondCharacterAfterALeadingZero) {
  const struct { const char* in; const char* out; } cases[] = {
      {"02", "2"}, {"12", "12"}, {"0", ""}, {"012", "1"}, {"", ""}, {"2", "2"}};
  for (const auto& c : cases) EXPECT_EQ(NoZero(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(StrFun, SubstStrReplacesEveryOccurrenceLeftToRight) {
  const struct { const char* text; const char* from; const char* to; const char* out; } cases[] = {
      {"abc", "x", "y", "abc"},          // nothing to replace
      {"a,b,,c", ",", ".", "a.b..c"},
      {"aaa", "aa", "b", "ba"},          // non-overlapping
      {"AbAb", "ab", "x", "AbAb"},       // case-sensitive
      {"abab", "ab", "abab", "abababab"},  // replacement text is not searched again
      {"abc", "", "x", "abc"},           // an empty pattern changes nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubstStr(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
              QString::fromUtf8(c.out))
        << c.text << " / " << c.from;
}

// Worked case without the start marker: "[VER]" has five characters, so in "abcdefg]h" the end is
// looked for from 'e' at position 5. The ']' is found at 8 and "efg" comes back. In "ab]cd]" the
// search starts on the ']' at position 3, so the result is empty.
TEST(StrFun, CopyThruTakesTheTextBetweenTheMarkers) {
  const struct { const char* text; const char* start; const char* end; const char* out; } cases[] = {
      {"a[b]c", "[", "]", "b"},
      {"4[VER]2.1.0[ENDVER]", "[VER]", "[ENDVER]", "2.1.0"},
      {"4", "[VER]", "[ENDVER]", ""},             // no markers at all
      {"4[VER]2.1.0", "[VER]", "[ENDVER]", ""},   // no end marker
      {"x]a[b]", "[", "]", "b"},                  // the end marker must follow the start
      // Without the start marker the end is looked for from position len(start), 1-based.
      {"abcdefg]h", "[VER]", "]", "efg"},
      {"abc]d]", "[[[", "]", "c"},
      {"ab]cd]", "[[[", "]", ""},
      {"a[]b", "[", "]", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopyThru(QString::fromUtf8(c.text), QString::fromUtf8(c.start), QString::fromUtf8(c.end)),
              QString::fromUtf8(c.out))
        << c.text;
}

// Slash adds a separator only when neither '/' nor '\' already ends the path. The splitters accept
// both separators, and a bare name gives a null directory.
TEST(StrFun, SlashAndPathParts) {
  EXPECT_EQ(Slash(QStringLiteral("/opt/q")), QStringLiteral("/opt/q/"));
  EXPECT_EQ(Slash(QStringLiteral("/opt/q/")), QStringLiteral("/opt/q/"));
  EXPECT_EQ(Slash(QStringLiteral("C:\\dati\\")), QStringLiteral("C:\\dati\\"));
  EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b/c.cfg")), QStringLiteral("c.cfg"));
  EXPECT_EQ(ExtractFileName(QStringLiteral("dati\\c.cfg")), QStringLiteral("c.cfg"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("/a/b/c.cfg")), QStringLiteral("/a/b"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("c.cfg")), QString());
}

// Leading blanks and a sign are accepted, but trailing blanks are not, and anything outside the
// int range fails rather than wrapping. The minimum is written as -2147483647 - 1 because the
// literal 2147483648 does not fit in int.
TEST(StrFun, TryStrToIntAcceptsWholeDecimalNumbersOnly) {
  const struct { const char* in; bool ok; int value; } cases[] = {
      {"28", true, 28},   {"-5", true, -5},  {"+7", true, 7},   {"  3", true, 3},
      {"3 ", false, 0},   {"", false, 0},    {"abc", false, 0}, {"1.5", false, 0},
      {"-", false, 0},    {"2147483647", true, 2147483647},     {"2147483648", false, 0},
      {"-2147483648", true, -2147483647 - 1}, {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.in), v), c.ok) << c.in;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.in; }
  }
}

TEST(StrFun, ResolvePathTriesAsGivenThenSlashesThenTheProgramFolder) {
  // The folder is removed and recreated so the lookups see only the one file made here.
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-core/resolve");
  QDir(dir).removeRecursively();
  QDir().mkpath(dir + QStringLiteral("/sub"));
  QFile f(dir + QStringLiteral("/sub/t.xlsx"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(ResolvePath(dir + QStringLiteral("/sub/t.xlsx"), QString()), dir + QStringLiteral("/sub/t.xlsx"));
  // Backslashes become slashes when the path as given does not exist. A relative path is then
  // tried under the second argument, and a path found nowhere comes back untouched.
  EXPECT_EQ(ResolvePath(dir + QStringLiteral("\\sub\\t.xlsx"), QString()), dir + QStringLiteral("/sub/t.xlsx"));
  EXPECT_EQ(ResolvePath(QStringLiteral("sub\\t.xlsx"), dir), dir + QStringLiteral("/sub/t.xlsx"));
  EXPECT_EQ(ResolvePath(QStringLiteral("missing.xlsx"), dir), QStringLiteral("missing.xlsx"));
}

}  // namespace
}  // namespace qv
