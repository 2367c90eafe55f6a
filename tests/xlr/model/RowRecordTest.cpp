/*
 * Tests ROW records read from BIFF8 bodies and built from values, covering height, XF, thick top,
 * outline level and flags. It also tests IsModified, which compares a row with a given height and
 * hidden state.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/RowRecord.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

// Builds a 16-byte body: words 0, 0 and 1, the height, two zero words, the options byte, a byte 1
// and the XF word. A body of 8 bytes is rejected.
std::vector<uint8_t> RowBody(uint16_t height, uint8_t options, uint16_t xfWord) {
  return TBody().u16(0).u16(0).u16(1).u16(height).u16(0).u16(0).u8(options).u8(1).u16(xfWord).b;
}

TEST(RowRecordTest, Biff8Bodies) {
  struct Case { uint16_t height; uint8_t options; uint16_t xfWord; int32_t expHeight, expXF; bool thickTop; };
  for (Case c : {Case{0x8000, 0x00, 0, 285, 0, false},    // automatic default height
                 Case{0x8000, 0x40, 0, 0, 0, false},      // custom: the low bits count
                 Case{0x3FFF, 0x40, 0, 8190, 0, false},   // capped
                 Case{300, 0x80, 0x1000 | 17, 300, 17, true},  // formatted row keeps its XF
                 Case{300, 0x00, 17, 300, 0, false}}) {  // unformatted: no XF
    TRowRecord r(RowBody(c.height, c.options, c.xfWord), nullptr);
    EXPECT_EQ(r.Get_Height(), c.expHeight) << c.height;
    EXPECT_EQ(r.Get_XF(), c.expXF);
    EXPECT_EQ(r.Get_ThickTop(), c.thickTop);
  }
  EXPECT_THROW(TRowRecord(TBody().u16(0).u16(0).u16(1).u16(255).b, nullptr), EXlrXlsAdapterException);
}

TEST(RowRecordTest, FromValuesAndIsModified) {
  // XF 70000 is out of range and drops to 0, height 9000 is capped at 8190, and outline level 9
  // comes back as 1. A height of -5 is raised to 0.
  TRowRecord r(TRowValues{.XF = 70000, .OutlineLevel = 9, .Collapsed = true, .Hidden = true, .CustomHeight = true,
                          .Height = 9000, .Formatted = true});
  EXPECT_EQ(r.Get_XF(), 0);  // XF out of range
  EXPECT_EQ(r.Get_Height(), 8190);
  EXPECT_EQ(r.GetRowOutlineLevel(), 1);
  EXPECT_TRUE(r.IsCollapsed() && r.IsHidden() && !r.IsAutoHeight());
  EXPECT_EQ(r.GetOptions(), 0x100 | 0x10 | 0x20 | 0x40 | 0x80 | 1);
  TRowRecord neg(TRowValues{.XF = 3, .Height = -5, .Formatted = true});
  EXPECT_EQ(neg.Get_Height(), 0);
  EXPECT_EQ(neg.Get_XF(), 3);

  TRowRecord def(255, true);
  EXPECT_FALSE(def.IsModified(255, false));
  EXPECT_TRUE(def.IsModified(300, false));
  EXPECT_TRUE(def.IsModified(255, true));
  def.Hide(true);
  EXPECT_FALSE(def.IsModified(255, true));
  EXPECT_TRUE(TRowRecord(255, false).IsModified(255, false));  // custom height
}

}  // namespace
