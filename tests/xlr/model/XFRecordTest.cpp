/*
 * Tests how BIFF8 XF records turn into separate style and cell lists, and how they share fill and
 * border entries. TBiff8XFMap holds pointers to the fixture's styleXF and cellXF lists. It sends
 * each record to one of them and translates file XF numbers into positions in that list. Fills and
 * borders live in reference-counted lists, so equal values share one entry until an XFEXT change
 * forces a copy. The XFEXT properties, matched by file XF number, then change colours, indents and
 * font schemes in the records and lists already built.
 */
#include <gtest/gtest.h>

#include "BiffBodyBuilder.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BorderList.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/XFRecordList.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

// A BIFF8 XF body: style flag and parent in the word at 4, a left border, the fill code.
std::vector<uint8_t> Xf(bool style, uint16_t parent, uint16_t font = 0, uint32_t fillCode = 0, uint8_t leftStyle = 0) {
  // Bit 2 is the style flag and the parent takes the bits from 4 up. Bit 0 is always set, and
  // FillsBordersAndFonts reads it back as Locked.
  uint16_t w4 = static_cast<uint16_t>((style ? 4 : 0) | (parent << 4) | 1);
  // Font, format, the flags word, two zero words, the left border style byte at offset 10, a zero
  // byte and word, and the fill code in the top six bits of the dword at offset 14. The last word
  // holds foreground index 10 in its low seven bits and a second index above it.
  return TBody().u16(font).u16(0).u16(w4).u16(0).u16(0).u8(leftStyle).u8(0).u16(0).u32(fillCode << 26).u16(10 | (0x41 << 7)).b;
}

struct XFTest : ::testing::Test {
  TXFRecordList styleXF, cellXF;
  TBorderList borders;
  TPatternList patterns;
  // The two lists are declared first, so they are built before the map takes their addresses.
  TBiff8XFMap map{&styleXF, &cellXF};
  void Add(const std::vector<uint8_t>& body) { map.Add(TXFRecord::CreateBiff8(0xE0, &map, patterns, borders, body)); }
};

TEST_F(XFTest, MapTranslatesFileNumbers) {
  // The first 15 file XFs are styles and get style positions 0 to 14, so file XF 15 becomes cell
  // 0.
  for (int i = 0; i < 15; i++) Add(Xf(true, 0xFFF));
  Add(Xf(false, 0));      // file XF 15: cell 0
  Add(Xf(false, 0xFFF));  // file XF 16: cell 1, parent that is no style
  Add(Xf(false, 3));      // file XF 17: cell 2, parent style 3
  struct Case { int32_t n, cell, style; bool isStyle; };
  // File numbers out of range (18, -1) give 0 and no style. A cell XF asks for its style position
  // and gets 0, whatever its parent.
  for (Case c : {Case{0, 0, 0, true}, Case{3, 0, 3, true}, Case{15, 0, 0, false}, Case{16, 1, 0, false},
                 Case{17, 2, 0, false}, Case{18, 0, 0, false}, Case{-1, 0, 0, false}}) {
    EXPECT_EQ(map.GetCellXF2007(c.n), c.cell) << c.n;
    EXPECT_EQ(map.GetStyleXF2007(c.n), c.style) << c.n;
    bool isStyle;
    map.GetXF2007(c.n, isStyle);
    EXPECT_EQ(isStyle, c.isStyle) << c.n;
  }
  // 15 styles and 3 cells give 18.
  EXPECT_EQ(map.Get_Count(), 18);
  // A cell whose parent 0xFFF names no style is stored with parent 0, while styles keep 0xFFF.
  EXPECT_EQ(cellXF[1]->Parent(), 0);
  EXPECT_EQ(cellXF[2]->Parent(), 3);
  EXPECT_EQ(styleXF[0]->Parent(), 0xFFF);
}

TEST_F(XFTest, FillsBordersAndFonts) {
  // Fill codes 0, 17 and 1 give None, Gray16 and Solid. Left border styles 1 and 2 give Thin and
  // Medium.
  Add(Xf(false, 0, 4, 0, 1));
  Add(Xf(false, 0, 5, 17, 1));
  Add(Xf(false, 0, 99, 1, 2));
  EXPECT_EQ(patterns.Item(cellXF[0]->FillPattern()).Pattern, TXlrPatternStyle::None);
  EXPECT_EQ(patterns.Item(cellXF[1]->FillPattern()).Pattern, TXlrPatternStyle::Gray16);
  EXPECT_EQ(patterns.Item(cellXF[2]->FillPattern()).Pattern, TXlrPatternStyle::Solid);
  EXPECT_EQ(cellXF[0]->Borders(), cellXF[1]->Borders());  // equal borders share one entry
  EXPECT_EQ(borders.RefCount(cellXF[0]->Borders()), 2u);
  EXPECT_EQ(borders.Item(cellXF[2]->Borders()).Left.Style(), TXlrBorderStyle::Medium);

  TFontRecordList fonts;
  for (int i = 0; i < 5; i++) {
    TXlrFont f;
    f.FSize20 = i;
    fonts.Add(std::make_unique<TFontRecord>(f));
  }
  // Font index 4 is skipped, so 4 and 5 become 3 and 4. Index 99, beyond the five fonts, falls
  // back to 0.
  EXPECT_EQ(cellXF[0]->GetActualFontIndex(fonts), 3);  // index 4 names the fourth record
  EXPECT_EQ(cellXF[1]->GetActualFontIndex(fonts), 4);
  EXPECT_EQ(cellXF[2]->GetActualFontIndex(fonts), 0);

  TStyleRecordList styles;
  TFormatRecordList formats;
  TXlrFormat f = cellXF[0]->XlrFormat(styles, fonts, patterns, borders, formats);
  EXPECT_EQ(f.Font.FSize20, 3);
  EXPECT_TRUE(f.Locked);
  EXPECT_EQ(f.Borders.Left.Style(), TXlrBorderStyle::Thin);
}

TEST_F(XFTest, XFCRCMatching) {
  std::vector<std::vector<uint8_t>> bodies = {Xf(true, 0xFFF), Xf(false, 0), Xf(false, 0, 1)};
  uint32_t crc = 0;
  // UpdateCRC adds to the running value, so three bodies give a different CRC than the first one
  // alone.
  for (const auto& b : bodies) TXFCRCRecord::UpdateCRC(b, crc);
  uint32_t other = 0;
  TXFCRCRecord::UpdateCRC(bodies[0], other);
  EXPECT_NE(crc, other);
  // XFCRC body: 14 header bytes, the XF count and the CRC.
  auto xfcrc = [](uint16_t count, uint32_t c) { return TXFCRCRecord(TBody().zeros(14).u16(count).u32(c).b); };
  struct Case { const char* name; TXFCRCRecord rec; size_t exts; TXlsBiffVersion v; bool matches; };
  for (const Case& c : {Case{"match", xfcrc(3, crc), 1, TXlsBiffVersion::Excel2007, true},
                        Case{"count one less", xfcrc(2, crc), 1, TXlsBiffVersion::Excel2007, false},
                        Case{"other crc", xfcrc(3, crc ^ 1), 1, TXlsBiffVersion::Excel2007, false},
                        Case{"no XFEXT", xfcrc(3, crc), 0, TXlsBiffVersion::Excel2007, false},
                        Case{"Excel 2003 limits", xfcrc(3, crc), 1, TXlsBiffVersion::Excel2003, false}}) {
    // A match needs the right count and CRC, at least one XFEXT and the Excel 2007 version. Each
    // case breaks one of these.
    EXPECT_EQ(c.rec.Matches(3, crc, c.exts, c.v), c.matches) << c.name;
  }
  // A 16-byte body ends before its CRC.
  EXPECT_THROW(TXFCRCRecord(TBody().zeros(16).b), EXlrXlsAdapterException);
}

std::unique_ptr<TXFExtRecord> XfExt(uint16_t xf, std::vector<std::vector<uint8_t>> props) {
  TBody b;
  // XFEXT body: 12 header bytes, a zero word, the file XF number, a zero word and the property
  // count, followed by the properties.
  b.zeros(12).u16(0).u16(xf).u16(0).u16(static_cast<uint32_t>(props.size()));
  for (auto& p : props) b.b.insert(b.b.end(), p.begin(), p.end());
  return std::make_unique<TXFExtRecord>(b.b);
}
std::vector<uint8_t> Prop(uint16_t type, std::vector<uint8_t> data) {
  TBody b;
  // The size written counts the 4-byte type and size header as well as the data.
  b.u16(type).u16(static_cast<uint32_t>(data.size() + 4));
  b.b.insert(b.b.end(), data.begin(), data.end());
  return b;
}
// A colour property with type word 2 and three RGB bytes, which the test later reads as FromArgb.
std::vector<uint8_t> Rgb(uint8_t r, uint8_t g, uint8_t b) { return TBody().u16(2).u16(0).u8(r).u8(g).u8(b).u8(0).b; }

TEST_F(XFTest, XFExtGivesTrueColoursAndSchemes) {
  Add(Xf(true, 0xFFF));
  Add(Xf(false, 0, 0, 1, 1));
  // The two cell XFs are identical, so they share one border entry with a count of 2.
  Add(Xf(false, 0, 0, 1, 1));
  TFontRecordList fonts;
  fonts.Add(std::make_unique<TFontRecord>(TXlrFont()));
  int32_t shared = cellXF[0]->Borders();
  ASSERT_EQ(borders.RefCount(shared), 2u);
  TXFExtRecordList exts;
  // File XF 1 is cellXF[0], the first XF after the single style. Property 9 sets the left border
  // colour, 4 the fill foreground, 14 the font scheme (1 is Major) and 15 the indent.
  exts.push_back(XfExt(1, {Prop(9, Rgb(255, 0, 0)), Prop(4, Rgb(0, 0, 255)), Prop(14, {1}), Prop(15, {3, 0})}));
  exts.push_back(XfExt(99, {Prop(9, Rgb(1, 1, 1))}));  // no such XF: skipped
  // A property with a broken size ends that record; the properties before it apply.
  exts.push_back(XfExt(2, {Prop(15, {2, 0}), TBody().u16(9).u16(2).b, Prop(9, Rgb(9, 9, 9))}));
  map.AddExt(exts, fonts, borders, patterns);

  const TXFRecord& a = *cellXF[0];
  // Changing the shared border gives cellXF[0] its own entry and lowers the old entry's count from
  // 2 to 1.
  EXPECT_NE(a.Borders(), shared);
  EXPECT_EQ(borders.RefCount(shared), 1u);
  EXPECT_EQ(borders.Item(a.Borders()).Left.Color(), TExcelColor::FromArgb(255, 0, 0));
  EXPECT_EQ(patterns.Item(a.FillPattern()).FgColor, TExcelColor::FromArgb(0, 0, 255));
  EXPECT_EQ(a.FAlignment.Indent, 3);
  // The scheme is written to font 0, the font of that XF, inside the font list itself.
  EXPECT_EQ(fonts[0]->FScheme, TFontScheme::Major);
  EXPECT_EQ(a.FgColor.Index, 10 - 7);  // the palette colour that stood there is remembered
  const TXFRecord& b = *cellXF[1];
  EXPECT_EQ(b.FAlignment.Indent, 2);
  // Only the indent before the broken property applied, so cellXF[1] still shares the original
  // borders.
  EXPECT_EQ(b.Borders(), shared);
  EXPECT_EQ(cellXF.FindFormat(a), 0);
}

TEST(BorderListTest, RequiredFillsAndForcedEntries) {
  TPatternList patterns;
  TXlrFillPattern red = TXlrFillPattern::Create();
  red.Pattern = TXlrPatternStyle::Solid;
  red.FgColor = TExcelColor::FromArgb(255, 0, 0);
  // Positions 0 and 1 hold the required None and Gray16 fills, so the forced red appears no
  // earlier than position 2.
  patterns.AddForced(red);
  patterns.AddForced(red);
  patterns.AddForced(red);
  EXPECT_EQ(patterns.Item(0).Pattern, TXlrPatternStyle::None);
  EXPECT_EQ(patterns.Item(1).Pattern, TXlrPatternStyle::Gray16);
  EXPECT_EQ(patterns.Item(2), red);
  TPatternList empty;
  empty.EnsureRequiredFills();
  EXPECT_EQ(empty.Count(), 2);
  TXlrFillPattern gradient = TXlrFillPattern::Create();
  gradient.Pattern = TXlrPatternStyle::Gradient;
  // Gradient fills are rejected.
  EXPECT_THROW(empty.Add(gradient), EXlrXlsAdapterException);
  TBorderList borders;
  TXlrBorders thick = TXlrBorders::Create();
  thick.SetAllBorders(TXlrBorderStyle::Thick, TExcelColor::Automatic());
  borders.AddForced(thick);
  // Position 0 still holds the default borders after the forced thick entry.
  EXPECT_EQ(borders.Item(0), TXlrBorders::Create());
}

}  // namespace
