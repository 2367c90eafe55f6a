/*
 * Pins the fixed values of the compile-time switch hashes the xlsx loader uses, along with the
 * hash helpers and the string comparers. For every case, SwitchHash, XlrHash over a string and
 * XlrHash over that string's UTF-16LE bytes must agree. The comparer test ties equality, hash
 * codes and order to the case rule each comparer keeps.
 */
#include <gtest/gtest.h>

#include <string>

#include "xlr/core/StringComparer.h"
#include "xlr/core/XlrHash.h"

using namespace xlr;

// The xlsx loader switches on these at compile time.
static_assert(SwitchHash(u"true") == 0xE58CE4C0u);
// As static_asserts these also prove the functions can run in constant expressions, which a switch
// label needs.
static_assert(SwitchString(u"rPr") == 0x725072u);
static_assert(SwitchChar(u"c") == u'c');

TEST(Hash, SwitchHashValuesAreFixed) {
  const std::pair<std::u16string, uint32_t> cases[] = {
      {u"", 0},           {u"true", 0xE58CE4C0u}, {u"false", 0x239D3C5Bu}, {u"1", 0xF879CC33u},
      {u"0", 0x16F162E0u}, {u"on", 0x85A7831Fu},  {u"off", 0x2816EF1Cu},
  };
  for (const auto& [text, hash] : cases) {
    EXPECT_EQ(SwitchHash(text), hash) << std::string(text.begin(), text.end());
    EXPECT_EQ(XlrHash(text), hash);
    // The byte form over the UTF-16LE image agrees.
    std::vector<uint8_t> bytes;
    // Each code unit becomes its low byte and then its high byte, so u"1" gives the bytes 0x31,
    // 0x00.
    for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    EXPECT_EQ(XlrHash(bytes.data(), bytes.size(), 0), hash);
  }
  // Matching is exact: "TRUE" and the empty string both give HashBoolNone.
  const std::pair<std::u16string, int> booleans[] = {{u"true", HashBoolTrue}, {u"false", HashBoolFalse}, {u"1", HashBoolOne},
                                                     {u"0", HashBoolZero},    {u"on", HashBoolOn},       {u"off", HashBoolOff},
                                                     {u"TRUE", HashBoolNone}, {u"", HashBoolNone}};
  for (const auto& [text, kind] : booleans) EXPECT_EQ(HashToXlsxBoolean(text), kind);
}

TEST(Hash, SwitchStringPacksAndWraps) {
  // For "abcdefgh" the first and fifth characters both land at shift 24, so 0x61 + 0x65 = 0xC6,
  // and likewise 0xC8, 0xCA and 0xCC below.
  const std::pair<std::u16string, uint32_t> cases[] = {
      {u"", 0},
      {u"t", 0x74},
      {u"rPr", 0x725072},
      {u"\u0172Pr", 0x725072},  // only the low byte counts
      {u"abcd", 0x61626364},
      {u"abcdefgh", 0xC6C8CACC},  // shifts wrap modulo 32: "abcd" and "efgh" add up
  };
  // "sheetPr" (7): s<<16 h<<8 e<<0 e<<24 t<<16 P<<8 r<<0, summed.
  const uint64_t sheetPr = (0x73ull << 16) + (0x68ull << 8) + 0x65 + (0x65ull << 24) + (0x74ull << 16) + (0x50ull << 8) + 0x72;
  // Each character is shifted by eight times its distance from the end, modulo 32, so the first of
  // seven goes to 48 mod 32 = 16.
  EXPECT_EQ(SwitchString(u"sheetPr"), static_cast<uint32_t>(sheetPr));
  for (const auto& [text, value] : cases) EXPECT_EQ(SwitchString(text), value);
  // Characters after the eighth are ignored.
  EXPECT_EQ(SwitchString(u"abcdefghi"), SwitchString(u"abcdefgh"));
  // Dropping the first character moves every other one down eight bits, so the sums differ.
  EXPECT_NE(SwitchString(u"abcdefgh"), SwitchString(u"bcdefgh"));
  // SwitchChar gives the character only for a one-character string; any other length, empty
  // included, gives 0xFFFF.
  EXPECT_EQ(SwitchChar(u"ab"), 0xFFFF);
  EXPECT_EQ(SwitchChar(u""), 0xFFFF);
}

TEST(Hash, HashCoderIsDeterministicWithTheRightEqualities) {
  EXPECT_EQ(HashCoder::Hash(std::u16string_view(u"")), 0);
  // Positive and negative zero are equal as doubles, so their hashes must match too.
  EXPECT_EQ(HashCoder::Hash(0.0), HashCoder::Hash(-0.0));
  EXPECT_NE(HashCoder::Hash(1.0), HashCoder::Hash(2.0));
  EXPECT_EQ(HashCoder::HashCaseInsensitive(u"Abc"), HashCoder::HashCaseInsensitive(u"aBC"));
  // GetHash with several values folds from the left, each step hashing the previous result with
  // the next value.
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3), HashCoder::GetHash(HashCoder::GetHash(1, 2), 3));
  const int32_t arr[] = {1, 2, 3};
  // An array folds the same way, starting from 0, and a bool in GetHashObj enters the fold as 1.
  EXPECT_EQ(HashCoder::GetHash(arr), HashCoder::GetHash(HashCoder::GetHash(HashCoder::GetHash(0, 1), 2), 3));
  EXPECT_EQ(HashCoder::GetHashObj({int32_t(5), true}), HashCoder::GetHash(HashCoder::GetHash(0, 5), 1));
}

TEST(StringComparers, OrdinalComparesByteImagesAndIgnoresCaseWhenAsked) {
  const TXlrOrdinalStringComparer& cs = TXlrStringComparer::Ordinal;
  const TXlrOrdinalStringComparer& ci = TXlrIStringComparer::Ordinal;
  // A prefix sorts first, and Compare gives exactly -1 there, not just any negative number.
  EXPECT_EQ(cs.Compare(u"ab", u"abc"), -1);
  EXPECT_LT(cs.Compare(u"a", u"b"), 0);
  // Low byte first: U+0101 (01 01) sorts before U+0002 (02 00), unlike code-unit order.
  EXPECT_LT(cs.Compare(u"\u0101", u"\u0002"), 0);
  EXPECT_FALSE(cs.Equals(u"Ab", u"ab"));
  EXPECT_TRUE(ci.Equals(u"Ab", u"aB"));
  EXPECT_EQ(ci.GetHashCode(u"ABC"), ci.GetHashCode(u"abc"));
  EXPECT_EQ(ci.Compare(u"ABC", u"abc"), 0);
  // For the sheet-name comparer, equality, hash and order all ignore case, so "abc" against "ABD"
  // is decided by c before d.
  TCaseInsensitiveStringComparer sheets;
  EXPECT_TRUE(sheets.Equals(u"Foglio1", u"FOGLIO1"));
  EXPECT_EQ(sheets.GetHashCode(u"Foglio1"), sheets.GetHashCode(u"fOGLIO1"));
  EXPECT_EQ(sheets.Compare(u"abc", u"ABD"), -1);
}
