#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "BiffBodyBuilder.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/StrOps.h"

using namespace xlr;
using xlr::test::TBody;
using xlr::test::Chain;

namespace {

TBody SstHeader(uint32_t total, uint32_t unique) { return TBody().u32(total).u32(unique); }


// Fonts for runs: index n is a font of size n.
struct TFonts : ICellList {
  TWorkbookGlobals* Globals() const override { return nullptr; }
  TXlrFont GetFont(int32_t index) const override {
    TXlrFont f;
    f.FSize20 = index;
    return f;
  }
  const TFormulaRecord* FormulaAt(int32_t, int32_t) const override { return nullptr; }
};

TEST(SSTTest, StringsAcrossContinueWithEightAndSixteenBitSegments) {
  // "abcdef" starts 8-bit and continues 16-bit; "xyz" follows in the continuation;
  // a rich string whose run bytes straddle the next boundary.
  auto sst = Chain<TSSTRecord>(0x00FC, {
      SstHeader(3, 3).u16(6).u8(0).chars8(u"abc").b,
      TBody().u8(1).chars16(u"d\u0100f").u16(3).u8(0).chars8(u"xyz").u16(2).u8(8).u16(2).chars8(u"hi").u16(0).u16(5).u16(1).b,
      TBody().u16(7).b,
  });
  TSST table;
  table.Load(*sst);
  ASSERT_EQ(table.IndexCount(), 3);
  EXPECT_EQ(table.IndexEntry(0)->Text(), u"abcd\u0100f");
  EXPECT_EQ(table.IndexEntry(0)->CharSize(), 2);  // marked 16-bit
  EXPECT_EQ(table.IndexEntry(1)->Text(), u"xyz");
  TCellValue v;
  TFonts fonts;
  table.IndexEntry(2)->GetValue(&fonts, TWState{}, v);
  ASSERT_EQ(v.AsString().RTFRunCount(), 2);
  EXPECT_EQ(v.AsString().RTFRun(1).FirstChar, 1);
  EXPECT_EQ(v.AsString().RTFRun(1).Font.FSize20, 7);
}

TEST(SSTTest, FarEastAndRunBytesAreSkippedAndKept) {
  auto sst = Chain<TSSTRecord>(0x00FC, {SstHeader(2, 2).u16(1).u8(0x0C).u16(1).u32(3).chars8(u"a").u16(0).u16(1).u8(9).u8(9).u8(9)
                                                .u16(1).u8(0).chars8(u"b").b});
  TSST table;
  table.Load(*sst);
  ASSERT_EQ(table.IndexCount(), 2);
  EXPECT_EQ(table.IndexEntry(0)->FarEastData().size(), 3u);
  EXPECT_EQ(table.IndexEntry(1)->Text(), u"b");
}

TEST(SSTTest, DuplicatesShareAnEntryAndAttachCountsReferences) {
  auto sst = Chain<TSSTRecord>(0x00FC, {SstHeader(3, 3).str16(u"same").str16(u"other").str16(u"same").b});
  TSST table;
  table.Load(*sst);
  EXPECT_EQ(table.Get_Count(), 2);
  EXPECT_EQ(table.IndexEntry(0), table.IndexEntry(2));
  {
    auto a = table.AttachToSST(0);
    auto b = table.AttachToSST(2);
    EXPECT_EQ(table.IndexEntry(0)->Refs(), 2);
  }
  EXPECT_EQ(table.IndexEntry(0)->Refs(), 0);
  // The same text stored 16-bit is another entry.
  auto wide = Chain<TSSTRecord>(0x00FC, {SstHeader(1, 1).str16(u"same", true).b});
  table.Load(*wide);
  EXPECT_EQ(table.IndexEntry(0)->CharSize(), 2);
}

TEST(SSTTest, ManyStringsOverSeveralRecordsKeepOrderAndMerge) {
  // Strings of both widths, some with a run, over three records: the first ends exactly
  // between two strings, the second in the middle of one. Some texts repeat, near and far.
  struct TItem {
    std::u16string Text;
    bool Wide, Rich;
    bool operator<(const TItem& o) const { return std::tie(Text, Wide, Rich) < std::tie(o.Text, o.Wide, o.Rich); }
  };
  std::vector<TItem> items;
  for (int i = 0; i < 60; ++i) {
    const std::string s = i % 3 == 0 ? "r" + std::to_string(i % 7) : "u" + std::to_string(i);
    const bool wide = i % 5 == 0;
    items.push_back({std::u16string(s.begin(), s.end()) + (wide ? u"\u0100" : u""), wide, i % 11 == 0});
  }
  std::vector<std::vector<uint8_t>> parts(1, SstHeader(60, 60).b);
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& it = items[i];
    TBody one;
    one.u16(static_cast<uint32_t>(it.Text.size())).u8((it.Wide ? 1 : 0) | (it.Rich ? 8 : 0));
    if (it.Rich) one.u16(1);
    it.Wide ? one.chars16(it.Text) : one.chars8(it.Text);
    if (it.Rich) one.u16(0).u16(3);
    if (i == 25) parts.emplace_back();
    if (i == 52) {
      // "u52": the continuation comes after "u5" and restates the 8-bit width.
      parts.back().insert(parts.back().end(), one.b.begin(), one.b.begin() + 5);
      parts.push_back(TBody().u8(0).b);
      parts.back().insert(parts.back().end(), one.b.begin() + 5, one.b.end());
    } else {
      parts.back().insert(parts.back().end(), one.b.begin(), one.b.end());
    }
  }
  TSST table;
  table.PrefetchRefs(0);  // no index list yet: nothing to ask for
  table.Load(*Chain<TSSTRecord>(0x00FC, parts));
  ASSERT_EQ(table.IndexCount(), 60);
  for (int64_t i : {int64_t(-1), int64_t(0), int64_t(59), int64_t(60), int64_t(1) << 40}) {
    table.PrefetchIndex(i);
    table.PrefetchRefs(i);
  }
  std::map<TItem, TSSTEntry*> first;
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    TSSTEntry* e = table.IndexEntry(static_cast<int32_t>(i));
    EXPECT_EQ(e->Text(), items[i].Text);
    EXPECT_EQ(e->CharSize(), items[i].Wide ? 2 : 1);
    EXPECT_EQ(e->RichTextFormats().size(), items[i].Rich ? 4u : 0u);
    EXPECT_EQ(first.emplace(items[i], e).first->second, e);
  }
  EXPECT_EQ(table.Get_Count(), static_cast<int32_t>(first.size()));
}

TEST(SSTTest, AttachOutsideTheTableIsInvalid) {
  TSST table;
  EXPECT_THROW(table.AttachToSST(0), EXlrXlsAdapterException);  // no table loaded
  table.Load(*Chain<TSSTRecord>(0x00FC, {SstHeader(1, 1).str16(u"a").b}));
  for (int64_t i : {int64_t(1), int64_t(-1), int64_t(1) << 40}) {
    try {
      table.AttachToSST(i);
      ADD_FAILURE();
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
      EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid");
    }
  }
  table.ClearIndexData();
  EXPECT_THROW(table.AttachToSST(0), EXlrXlsAdapterException);
  EXPECT_EQ(table.Get_Count(), 1);
}

TEST(SSTTest, BrokenTablesFailCleanly) {
  struct Case { const char* name; std::vector<std::vector<uint8_t>> parts; };
  for (const Case& c : {
           // claims 4 billion strings in 13 bytes: no huge reservation, then the data ends
           Case{"huge count", {SstHeader(0xFFFFFFFF, 0xFFFFFFFF).u16(9).u8(0).chars8(u"ab").b}},
           Case{"missing continuation", {SstHeader(1, 1).u16(4).u8(0).chars8(u"ab").b}},
           Case{"split 16-bit character", {SstHeader(1, 1).u16(2).u8(1).u8(0x41).b, TBody().u8(1).u8(0).u16(0x42).b}},
           Case{"far-east size past the data", {SstHeader(1, 1).u16(1).u8(4).u32(0x7FFFFFFF).chars8(u"a").b}},
           Case{"header too short", {TBody().u32(1).b}},
       }) {
    SCOPED_TRACE(c.name);
    TSST table;
    try {
      table.Load(*Chain<TSSTRecord>(0x00FC, c.parts));
      ADD_FAILURE();
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_TRUE(e.ErrorCode() == TXlsErr::ErrReadingRecord || e.ErrorCode() == TXlsErr::ErrExcelInvalid);
    }
  }
}

TEST(SSTTest, AddStringAndLoadXmlMerge) {
  TSST table;
  TXlrFont bold;
  bold.FStyle.Include(TXlrFontStyle::Bold);
  TRTFRun runs[] = {TRTFRun(0, bold)};
  table.LoadXml(nullptr, TRichString(u"t"));
  auto a = table.AddString(TRichString(u"t"));
  auto b = table.AddStringRaw(u"t", TBody().u16(0).u16(1).b);  // same text with a run: another entry
  EXPECT_EQ(table.Get_Count(), 2);
  EXPECT_EQ(a.get(), table.IndexEntry(0));
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(static_cast<TSSTEntry*>(a.get())->Refs(), 1);
}

TEST(SSTTest, LabelBodies) {
  struct Case { const char* name; std::vector<uint8_t> body; std::u16string text; };
  for (const Case& c : {Case{"8 bytes, no option byte", TBody().cell(0, 0, 0).u16(0).b, u""},
                        Case{"8-bit", TBody().cell(0, 0, 0).str16(u"caf\u00E9").b, u"caf\u00E9"},
                        Case{"16-bit", TBody().cell(0, 0, 0).str16(u"\u4E2D\u6587", true).b, u"\u4E2D\u6587"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TLabelRecord(c.body).Text(), c.text);
  }
  EXPECT_THROW(TLabelRecord(TBody().cell(0, 0, 0).u16(5).u8(0).chars8(u"ab").b).Text(), EXlrXlsAdapterException);
}

TEST(SSTTest, SimpleStringNeedsFourBytesForTheFarEastSize) {
  size_t n;
  // Option byte says far-east data, but only 2 bytes follow: the size is not read.
  auto bytes = TBody().u16(0).u8(4).u16(0).b;
  EXPECT_EQ(StrOps::GetSimpleString(true, bytes, 0, n), u"");
  EXPECT_EQ(n, 3u);
  auto full = TBody().u16(2).u8(0x0C).u16(1).u32(2).chars8(u"ab").u32(0).u16(0).b;
  EXPECT_EQ(StrOps::GetSimpleString(true, full, 0, n), u"ab");
  EXPECT_EQ(n, full.size());
  EXPECT_EQ(StrOps::GetStrLen(true, full, 0), full.size());
}

}  // namespace

TEST(SSTTest, ManyStringsKeepTheirIndexesAndReferencesAsTheTableGrows) {
  // A small table, and one of megabytes of entries and texts (then kept in large blocks).
  for (const int count : {5000, 300000}) {
  SCOPED_TRACE(count);
  TSST table;
  // Even indexes are new strings; odd ones repeat one of 97.
  const std::string pad = count > 5000 ? "-some-longer-text" : "";
  auto text = [&](int i) {
    const std::string s = i % 2 == 0 ? "n" + std::to_string(i) + pad : "d" + std::to_string(i % 97);
    return std::u16string(s.begin(), s.end());
  };
  for (int i = 0; i < count; ++i) table.LoadXml(nullptr, TRichString(text(i)));
  ASSERT_EQ(table.IndexCount(), count);
  EXPECT_EQ(table.Get_Count(), count / 2 + 97);
  std::map<std::u16string, TSSTEntry*> first;
  int wrong = 0;
  for (int i = 0; i < count; ++i) {
    TSSTEntry* e = table.IndexEntry(i);
    if ((e->Text() != text(i) || first.emplace(text(i), e).first->second != e) && ++wrong < 5) ADD_FAILURE() << i;
  }
  EXPECT_EQ(wrong, 0);
  for (const int at : {4000, count - 1000}) {
    {
      auto a = table.AttachToSST(at + 1);
      auto b = table.AttachToSST(at + 1 + 2 * 97);
      auto c = table.AddString(TRichString(text(at)));
      EXPECT_EQ(table.IndexEntry(at + 1)->Refs(), 2);
      EXPECT_EQ(table.IndexEntry(at)->Refs(), 1);
    }
    EXPECT_EQ(table.IndexEntry(at + 1)->Refs(), 0);
    EXPECT_EQ(table.IndexEntry(at)->Refs(), 0);
  }
  }
}

TEST(SSTTest, WidthAndMergingAtEveryPositionOfTheText) {
  // The width and the hash are read four characters at a time: a character above 255 (or a
  // difference) anywhere, in a full group or in the tail, must count.
  for (size_t length = 1; length <= 9; ++length) {
    for (size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(testing::Message() << length << " " << at);
      TSST table;
      std::u16string narrow(length, u'a'), wide(length, u'a'), other(length, u'a'), accent(length, u'a');
      wide[at] = u'\u0100';
      other[at] = u'b';
      accent[at] = u'\u00E9';
      for (const std::u16string& t : {narrow, wide, other, accent, narrow}) table.LoadXml(nullptr, TRichString(t));
      EXPECT_EQ(table.Get_Count(), 4);
      EXPECT_EQ(table.IndexEntry(0), table.IndexEntry(4));
      EXPECT_EQ(table.IndexEntry(1)->Text(), wide);
      EXPECT_EQ(table.IndexEntry(0)->CharSize(), 1);
      EXPECT_EQ(table.IndexEntry(1)->CharSize(), 2);
      EXPECT_EQ(table.IndexEntry(2)->CharSize(), 1);
      EXPECT_EQ(table.IndexEntry(3)->CharSize(), 1);
    }
  }
}

TEST(SSTTest, StringsReadFromTheFileMergeWithTheSameTextsAddedLater) {
  // The strings of an SST record are hashed from their stored bytes, the ones added later
  // from their text: both must give one hash, for every length of tail, 8-bit and 16-bit.
  std::vector<std::u16string> texts;
  TBody body = SstHeader(18, 18);
  for (size_t length = 1; length <= 9; ++length) {
    std::u16string narrow, wide;
    for (size_t i = 0; i < length; ++i) {
      narrow += static_cast<char16_t>(u'a' + i + (i % 2 ? 0x80 : 0));  // low and high bytes
      wide += static_cast<char16_t>(0x0101 * (i + 1) + 0x7F00 * (i % 2));
    }
    body.str16(narrow).str16(wide, true);
    texts.push_back(narrow);
    texts.push_back(wide);
  }
  {
    TSST table;
    table.Load(*Chain<TSSTRecord>(0x00FC, {body.b}));
    ASSERT_EQ(table.Get_Count(), 18);
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(i);
      auto added = table.AddString(TRichString(texts[i]));
      EXPECT_EQ(added.get(), table.IndexEntry(static_cast<int32_t>(i)));
    }
    EXPECT_EQ(table.Get_Count(), 18);
  }
}

TEST(SSTTest, ReservingBelievesCountsOnlyAsFarAsThePartHoldsThem) {
  TSST table;
  // Four billion strings claimed by a part of 64 bytes: no room is made for them.
  table.ReserveXml(int64_t(4) << 30, int64_t(4) << 30, 64);
  table.LoadXml(nullptr, TRichString(u"a"));
  table.ReserveXml(-1, -1, -1);
  table.LoadXml(nullptr, TRichString(u"a"));
  EXPECT_EQ(table.IndexCount(), 2);
  EXPECT_EQ(table.Get_Count(), 1);
}

TEST(SSTTest, ItemsReadAheadKeepTheirOrderAndMerge) {
  TSST table;
  const std::u16string longText(9000, u'\u4E2D'), longOther(9000, u'x');
  // (text, read ahead): more items than are kept pending, repeats among them and with
  // items added at once.
  const std::pair<std::u16string, bool> items[] = {
      {u"xy", true},    {u"a", true},       {u"a", true},      {longText, true}, {longText, true}, {u"", true},
      {u"", true},      {u"zw", false},     {u"zw", true},     {longOther, true}, {u"a", false},   {u"tail", true},
  };
  for (const auto& [text, ahead] : items) {
    if (ahead) table.LoadXmlAhead(text);
    else table.LoadXml(nullptr, TRichString(text));
  }
  table.FinishXml();
  ASSERT_EQ(table.IndexCount(), static_cast<int32_t>(std::size(items)));
  EXPECT_EQ(table.Get_Count(), 7);
  for (size_t i = 0; i < std::size(items); ++i) EXPECT_EQ(table.IndexEntry(int32_t(i))->Text(), items[i].first) << i;
  EXPECT_EQ(table.IndexEntry(1), table.IndexEntry(2));
  EXPECT_EQ(table.IndexEntry(1), table.IndexEntry(10));
  EXPECT_EQ(table.IndexEntry(3), table.IndexEntry(4));
  EXPECT_EQ(table.IndexEntry(5), table.IndexEntry(6));
  EXPECT_EQ(table.IndexEntry(7), table.IndexEntry(8));
  EXPECT_EQ(table.IndexEntry(3)->CharSize(), 2);
}

TEST(SSTTest, RunsAndFarEastBytesReadBackExactlyAcrossManyBlocks) {
  // Thousands of BIFF8 strings over many records: plain, with runs, with far-east bytes (odd
  // counts too), with both, empty texts with runs, 8- and 16-bit. Some repeat an earlier
  // string whole; some repeat only its text with other runs or far-east bytes.
  struct TItem {
    std::u16string Text;
    uint8_t Flags;
    std::vector<uint8_t> Runs, FarEast;
  };
  auto make = [](int i) {
    TItem it;
    const std::string s = i % 13 == 0 ? "" : "s" + std::to_string(i);
    it.Text.assign(s.begin(), s.end());
    if (i % 7 == 0) it.Text += u'\u4E2D';
    it.Flags = (i % 7 == 0 ? 1 : 0) | ((i % 4 & 1) ? 8 : 0) | ((i % 4 & 2) ? 4 : 0);
    if (it.Flags & 8)
      for (int r = 0; r <= i % 3; ++r) it.Runs.insert(it.Runs.end(), {uint8_t(r), 0, uint8_t(i), uint8_t(i >> 8)});
    if (it.Flags & 4)
      for (int b = 0; b < i % 6; ++b) it.FarEast.push_back(uint8_t(i + b));
    return it;
  };
  std::vector<TItem> items;
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 49) {
      items.push_back(items[size_t(i) - (i >= 1000 ? 1000 : 1)]);  // the same string again
    } else if (i % 50 == 25) {
      TItem other = items[size_t(i) - 20];  // the same text, other runs or far-east bytes
      other.Flags |= 12;
      other.Runs.insert(other.Runs.end(), {9, 0, 9, 0});
      other.FarEast.push_back(0xEE);
      items.push_back(other);
    } else {
      items.push_back(make(i));
    }
  }
  std::vector<std::vector<uint8_t>> parts(1, SstHeader(3000, 3000).b);
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& it = items[i];
    TBody one;
    one.u16(static_cast<uint32_t>(it.Text.size())).u8(it.Flags);
    if (it.Flags & 8) one.u16(static_cast<uint32_t>(it.Runs.size() / 4));
    if (it.Flags & 4) one.u32(static_cast<uint32_t>(it.FarEast.size()));
    const size_t charsAt = one.b.size();
    (it.Flags & 1) ? one.chars16(it.Text) : one.chars8(it.Text);
    one.b.insert(one.b.end(), it.Runs.begin(), it.Runs.end());
    one.b.insert(one.b.end(), it.FarEast.begin(), it.FarEast.end());
    if (parts.back().size() > 8000) parts.emplace_back();
    if (i % 97 == 0 && it.Text.size() >= 2) {
      // Now and then a string goes on in a continuation after its first character, which
      // restates the width.
      const size_t cut = charsAt + ((it.Flags & 1) ? 2 : 1);
      parts.back().insert(parts.back().end(), one.b.begin(), one.b.begin() + static_cast<std::ptrdiff_t>(cut));
      parts.push_back(TBody().u8(it.Flags & 1).b);
      parts.back().insert(parts.back().end(), one.b.begin() + static_cast<std::ptrdiff_t>(cut), one.b.end());
    } else {
      parts.back().insert(parts.back().end(), one.b.begin(), one.b.end());
    }
  }
  {
    TSST table;
    table.Load(*Chain<TSSTRecord>(0x00FC, parts));
    ASSERT_EQ(table.IndexCount(), 3000);
    std::map<std::tuple<std::u16string, uint8_t, std::vector<uint8_t>, std::vector<uint8_t>>, TSSTEntry*> distinct;
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      const TItem& it = items[i];
      TSSTEntry* e = table.IndexEntry(static_cast<int32_t>(i));
      EXPECT_EQ(e->Text(), it.Text);
      EXPECT_EQ(e->OptionFlags(), it.Flags);
      EXPECT_TRUE(std::ranges::equal(e->RichTextFormats(), it.Runs));
      EXPECT_TRUE(std::ranges::equal(e->FarEastData(), it.FarEast));
      EXPECT_EQ(distinct.emplace(std::tuple(it.Text, it.Flags, it.Runs, it.FarEast), e).first->second, e);
    }
    EXPECT_EQ(table.Get_Count(), static_cast<int32_t>(distinct.size()));
    // Each entry's count is its own, whichever block it lies in.
    std::vector<TSlotRecordPtr> held;
    for (int64_t i = 0; i < 3000; i += 7) held.push_back(table.AttachToSST(i));
    std::map<TSSTEntry*, int32_t> expected;
    for (int64_t i = 0; i < 3000; i += 7) ++expected[table.IndexEntry(static_cast<int32_t>(i))];
    for (const auto& [e, refs] : expected) EXPECT_EQ(e->Refs(), refs);
    held.clear();
    for (const auto& [e, refs] : distinct) EXPECT_EQ(refs->Refs(), 0);
  }
}

namespace {

// The records of a table of 5,001 strings: "t0".."t3999" and again "t0".."t999" (several
// batches, over several records), then last.
std::vector<std::vector<uint8_t>> FiveThousandAnd(const TBody& last) {
  std::vector<std::vector<uint8_t>> parts(1, SstHeader(5001, 5001).b);
  for (int i = 0; i < 5000; ++i) {
    const std::string s = "t" + std::to_string(i % 4000);
    if (parts.back().size() > 8000) parts.emplace_back();
    const TBody one = TBody().u16(static_cast<uint32_t>(s.size())).u8(0).chars8(std::u16string(s.begin(), s.end()));
    parts.back().insert(parts.back().end(), one.b.begin(), one.b.end());
  }
  parts.back().insert(parts.back().end(), last.b.begin(), last.b.end());
  return parts;
}

}  // namespace

TEST(SSTTest, AFailureReadingTheStringsKeepsTheOnesBeforeIt) {
  // Thousands of strings, then one whose continuation never comes.
  const auto parts = FiveThousandAnd(TBody().u16(9).u8(0).chars8(u"abc"));
  {
    TSST table;
    EXPECT_THROW(table.Load(*Chain<TSSTRecord>(0x00FC, parts)), EXlrXlsAdapterException);
    ASSERT_EQ(table.IndexCount(), 5000);
    EXPECT_EQ(table.Get_Count(), 4000);
    EXPECT_EQ(table.IndexEntry(4999)->Text(), u"t999");
    EXPECT_EQ(table.IndexEntry(4999), table.IndexEntry(999));
  }
}

TEST(SSTTest, StringsOfEqualHashStayApartAsTheTableGrows) {
  // Texts whose hashes are equal in all 32 bits share every slot number and hash bits a
  // slot keeps; only their texts tell them apart.
  std::vector<std::pair<uint32_t, int>> hashes;
  auto text = [](int i) {
    const std::string s = "c" + std::to_string(i);
    return std::u16string(s.begin(), s.end());
  };
  for (int i = 0; i < 400000; ++i) hashes.emplace_back(TExcelString::HashText(text(i)), i);
  std::sort(hashes.begin(), hashes.end());
  std::vector<std::u16string> texts;
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i].first == hashes[i - 1].first) {
      texts.push_back(text(hashes[i - 1].second));
      texts.push_back(text(hashes[i].second));
    }
  ASSERT_GE(texts.size(), 4u);
  // Many other strings between them, so that the table grows (and slots keep fewer hash bits)
  // while they are in it; every string twice, the second time after all the others.
  for (int i = 0; i < 20000; ++i) texts.push_back(u"f" + text(i));
  TSST table;
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < texts.size(); ++i) {
      if (i % 3 == 0) table.LoadXmlAhead(texts[i]);
      else table.LoadXml(nullptr, TRichString(texts[i]));
    }
  table.FinishXml();
  const int32_t n = static_cast<int32_t>(texts.size());
  ASSERT_EQ(table.IndexCount(), 2 * n);
  EXPECT_EQ(table.Get_Count(), n);
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(table.IndexEntry(i)->Text(), texts[size_t(i)]) << i;
    ASSERT_EQ(table.IndexEntry(i), table.IndexEntry(n + i)) << i;
  }
  EXPECT_NE(table.IndexEntry(0), table.IndexEntry(1));
  EXPECT_EQ(table.IndexEntry(0)->GetHashCode(), table.IndexEntry(1)->GetHashCode());
}

TEST(SSTTest, TextsTooLongToBeStoredBesideTheOptionByte) {
  // 2^24 - 1 characters and more keep their length apart from the entry, also with runs.
  for (size_t length : {size_t(0xFFFFFE), size_t(0xFFFFFF), size_t(0x1000005)}) {
    SCOPED_TRACE(length);
    TSST table;
    std::u16string text(length, u'x');
    text.back() = u'\u0100';
    const std::vector<uint8_t> runs = TBody().u16(0).u16(1).u16(3).u16(2).b;
    table.LoadXmlAhead(text);
    table.FinishXml();
    auto rich = table.AddStringRaw(text, runs);
    table.LoadXml(nullptr, TRichString(text));
    EXPECT_EQ(table.Get_Count(), 2);
    EXPECT_EQ(table.IndexEntry(0), table.IndexEntry(1));
    EXPECT_EQ(table.IndexEntry(0)->Text(), text);
    EXPECT_EQ(table.IndexEntry(0)->CharSize(), 2);
    auto* e = static_cast<TSSTEntry*>(rich.get());
    EXPECT_EQ(e->Text(), text);
    EXPECT_TRUE(std::ranges::equal(e->RichTextFormats(), runs));
    EXPECT_TRUE(e->FarEastData().empty());
    int32_t kind = 0, error = 0;
    EXPECT_EQ(e->GetNumericValue(kind, error), 1);
  }
}
