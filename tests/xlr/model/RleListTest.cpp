/*
 * Tests the run list of column widths. Adding runs merges equal neighbours and splits or overrides
 * overlapped ones, and COLINFO bodies are read into runs. The column count ignores a run reaching
 * the last column, and the default width comes from either a 1/256-character value or a character
 * count. Runs flattens the list for comparison, and ColInfo builds a COLINFO body.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/ColInfoRecord.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

// A run flattened to first column, last column and width, so that lists compare by value.
struct TRun { int32_t first, last, width; };

std::vector<TRun> Runs(const TColInfoList& l) {
  std::vector<TRun> r;
  for (int32_t i = 0; i < l.Get_Count(); i++) r.push_back({l.ColumnAtPos(i)->FirstCol, l.ColumnAtPos(i)->LastCol, l.ColumnAtPos(i)->Width()});
  return r;
}
bool operator==(const TRun& a, const TRun& b) { return a.first == b.first && a.last == b.last && a.width == b.width; }
void PrintTo(const TRun& r, std::ostream* os) { *os << r.first << ".." << r.last << " w" << r.width; }

TEST(RleListTest, MergeAndSplit) {
  struct Case { const char* name; std::vector<TRun> added; std::vector<TRun> expected; };
  // A later run overrides what it covers. In "covering several", 1..6 leaves 0..0 of the first run
  // and 7..7 of the third, and swallows the second. Reversed runs and runs beyond the column limit
  // are dropped, and a negative start becomes 0.
  for (const Case& c : {
           Case{"overlap: the later wins", {{0, 5, 1}, {3, 8, 2}}, {{0, 2, 1}, {3, 8, 2}}},
           Case{"adjacent equal runs merge", {{0, 2, 1}, {3, 4, 1}}, {{0, 4, 1}}},
           Case{"inside splits in three", {{0, 10, 1}, {3, 4, 2}}, {{0, 2, 1}, {3, 4, 2}, {5, 10, 1}}},
           Case{"covering several", {{0, 1, 1}, {3, 4, 2}, {6, 7, 3}, {1, 6, 4}}, {{0, 0, 1}, {1, 6, 4}, {7, 7, 3}}},
           Case{"bridging merges with the next", {{0, 2, 1}, {5, 6, 2}, {3, 4, 2}}, {{0, 2, 1}, {3, 6, 2}}},
           Case{"merges with both sides", {{0, 2, 1}, {5, 6, 1}, {3, 4, 1}}, {{0, 6, 1}}},
           Case{"same start replaces", {{2, 5, 1}, {2, 3, 2}}, {{2, 3, 2}, {4, 5, 1}}},
           Case{"equal run inside", {{0, 9, 1}, {2, 3, 1}}, {{0, 9, 1}}},
           Case{"unsorted adds", {{10, 12, 1}, {0, 1, 2}, {5, 6, 3}}, {{0, 1, 2}, {5, 6, 3}, {10, 12, 1}}},
           Case{"reversed run ignored", {{0, 2, 1}, {6, 4, 2}}, {{0, 2, 1}}},
           Case{"run past the maximum ignored", {{0, 2, 1}, {20000, 20001, 2}}, {{0, 2, 1}}},
           Case{"negative start clamped", {{-5, 2, 1}}, {{0, 2, 1}}},
       }) {
    SCOPED_TRACE(c.name);
    TColInfoList list(nullptr);
    for (const TRun& r : c.added) list.AddCol(std::make_unique<TColInfo>(r.first, r.last, r.width, 0, 0, true));
    EXPECT_EQ(Runs(list), c.expected);
  }
}

std::unique_ptr<TColInfoRecord> ColInfo(uint16_t first, uint16_t last, uint16_t width = 3000, uint16_t options = 0) {
  return std::make_unique<TColInfoRecord>(0x7D, TBody().u16(first).u16(last).u16(width).u16(15).u16(options).u16(0).b, nullptr);
}

TEST(RleListTest, ColumnCountFromColInfo) {
  struct Case { const char* name; std::vector<std::pair<uint16_t, uint16_t>> records; int32_t count; };
  // A run reaching column 255 goes to the sheet end and adds nothing to the count. The count is
  // the last column before such a run plus one, so 0..3 with 10..255 gives 4.
  for (const Case& c : {Case{"none", {}, 0}, Case{"0..255 reaches the sheet end", {{0, 255}}, 0},
                        Case{"0..254", {{0, 254}}, 255}, Case{"0..3 and 10..255", {{0, 3}, {10, 255}}, 4},
                        Case{"reversed ignored", {{5, 2}}, 0}, Case{"0..2", {{0, 2}}, 3}}) {
    SCOPED_TRACE(c.name);
    TColInfoList list(nullptr);
    for (auto [f, l] : c.records) list.AddBiff8Record(*ColInfo(f, l));
    EXPECT_EQ(list.Get_ColCount(), c.count);
  }
  TColInfoList all(nullptr);
  all.AddBiff8Record(*ColInfo(0, 255));
  EXPECT_EQ(all.ColumnAtPos(0)->LastCol, TColInfoList::MaxColumns);
}

TEST(RleListTest, CustomWidthAndDefaultWidth) {
  TColInfoList list(nullptr);
  EXPECT_EQ(list.Get_DefColWidth(), 2340);
  list.AddBiff8Record(*ColInfo(0, 0));
  EXPECT_EQ(list.ColumnAtPos(0)->Options() & 2, 0);
  list.DefColWidthChars256 = 2000;  // STANDARDWIDTH seen first: every run has a custom width
  list.AddBiff8Record(*ColInfo(2, 2));
  EXPECT_EQ(list.ColumnAtPos(1)->Options() & 2, 2);
  EXPECT_EQ(list.Get_DefColWidth(), 2000);
  // Setting the 1/256 value to -1 lets the character count decide the default width.
  list.DefColWidthChars256 = -1;
  list.DefColWidthChars = 10;
  EXPECT_EQ(list.Get_DefColWidth(), 2925);
  list.DefColWidthChars = 12;
  EXPECT_EQ(list.Get_DefColWidth(), 3468);  // (12 + 0.43) * 256 * 1.09
}

}  // namespace
