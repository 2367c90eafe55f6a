/*
 * Builds small xlsx packages in memory with XlsxBuilder, loads them with LoadPackage, and checks
 * what the workbook and styles parts become in TWorkbookGlobals. The workbook tests cover sheet
 * order and visibility, workbookView elements turned into window records, workbookPr flags,
 * content types, and packages that mix strict and transitional vocabularies. The styles tests
 * cover font numbering and properties, the 16-bit limits on style lists, XFs with their formats
 * and named styles, and the indexed palette. Errors are checked by catching the exception type and
 * its ErrorCode, with ADD_FAILURE when nothing is thrown.
 */
#include <gtest/gtest.h>

#include <functional>

#include "XlsxTestLoad.h"
#include "XlsxTestPackage.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/StyleRecordList.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/XFRecord.h"
#include "xlr/model/XFRecordList.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Loads a package with one empty sheet whose styles part holds the given children, so each styles
// test describes only the elements it is about.
std::unique_ptr<TestExcelFile> LoadStyles(const std::string& styleSheetChildren) {
  XlsxBuilder b;
  b.Sheet("S", "").StyleSheet(styleSheetChildren);
  return LoadPackage(b.Build());
}

// Loads a package with exactly three sheets, A, B and C, so that sheet indexes 0 to 2 are valid
// and 3 is past the end, as the activeTab cases assume.
std::unique_ptr<TestExcelFile> LoadWorkbookHead(const std::string& head) {
  XlsxBuilder b;
  b.WorkbookHead(head).Sheet("A", "").Sheet("B", "").Sheet("C", "");
  return LoadPackage(b.Build());
}

}  // namespace

TEST(XlsxWorkbook, SheetsInOrderWithTheirVisibility) {
  XlsxBuilder b;
  // Sheet B has no state attribute and D says visible explicitly: both must come out Visible.
  b.Sheet("A", "", "", "state=\"hidden\"").Sheet("B", "").Sheet("C", "", "", "state=\"veryHidden\"");
  b.Sheet("D", "", "", "state=\"visible\"");
  auto f = LoadPackage(b.Build());
  const TWorkbookGlobals& g = f->Globals();
  ASSERT_EQ(g.Get_SheetCount(), 4);
  const char16_t* names[] = {u"A", u"B", u"C", u"D"};
  const TXlsSheetVisible visible[] = {TXlsSheetVisible::Hidden, TXlsSheetVisible::Visible,
                                      TXlsSheetVisible::VeryHidden, TXlsSheetVisible::Visible};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g.GetSheetName(i), names[i]);
    EXPECT_EQ(g.GetSheetVisible(i), visible[i]) << i;
    // Relationship ids are expected to be rId1 to rId4 in sheet order, so the ids count from 1:
    // index i gives "rId" + (i + 1).
    EXPECT_EQ(g.SheetRelationshipId(i), u"rId" + Utf8ToUtf16(std::to_string(i + 1)));
  }
  EXPECT_EQ(f->SheetCount(), 4);
}

TEST(XlsxWorkbook, WorkbookViewsBecomeWindows) {
  struct Case {
    std::string view;
    int activeSheet, firstVisible, tabRatio, options, x, width;
  };
  // With no attributes the window gets tab ratio 600, width 1 and options 0x38. In the third case
  // the two hidden bars clear 0x08 and 0x20 and "minimized" sets 0x02, giving 0x12; "false" counts
  // as a boolean. veryHidden adds 0x04 to give 0x3C. Values out of range clamp rather than wrap:
  // xWindow 99999 becomes 32767, windowWidth 70000 becomes 65535, and activeTab -1, 65537 (which
  // 16 bits would wrap to 1) and 3 all fall back to 0.
  const Case cases[] = {
      {"<workbookView/>", 0, 0, 600, 0x38, 0, 1},
      {"<workbookView activeTab=\"2\" firstSheet=\"1\" tabRatio=\"750\" xWindow=\"-120\" windowWidth=\"28800\"/>", 2, 1,
       750, 0x38, -120, 28800},
      {"<workbookView showHorizontalScroll=\"0\" showSheetTabs=\"false\" minimized=\"1\"/>", 0, 0, 600, 0x12, 0, 1},
      {"<workbookView visibility=\"hidden\" autoFilterDateGrouping=\"0\"/>", 0, 0, 600, 0x79, 0, 1},
      {"<workbookView visibility=\"veryHidden\"/>", 0, 0, 600, 0x3C, 0, 1},
      // Out of range: never wrapped into another sheet or size.
      {"<workbookView activeTab=\"-1\" xWindow=\"99999\" windowWidth=\"70000\"/>", 0, 0, 600, 0x38, 32767, 65535},
      {"<workbookView activeTab=\"65537\"/>", 0, 0, 600, 0x38, 0, 1},
      {"<workbookView activeTab=\"3\"/>", 0, 0, 600, 0x38, 0, 1},  // past the three sheets
  };
  for (const Case& c : cases) {
    // A second view with activeTab 1 follows each case, so every load has two windows, and
    // checking window 1 shows a bad first view leaves the next one alone.
    auto f = LoadWorkbookHead("<bookViews>" + c.view + "<workbookView activeTab=\"1\"/></bookViews>");
    const TWorkbookGlobals& g = f->Globals();
    ASSERT_EQ(g.Window1Count(), 2) << c.view;
    const TWindow1Record& w = g.GetWindow1(0);
    EXPECT_EQ(w.Get_ActiveSheet(), c.activeSheet) << c.view;
    EXPECT_EQ(w.Get_FirstSheetVisible(), c.firstVisible) << c.view;
    EXPECT_EQ(w.Get_TabRatio(), c.tabRatio) << c.view;
    EXPECT_EQ(w.Get_Options(), c.options) << c.view;
    EXPECT_EQ(w.Get_xWin(), c.x) << c.view;
    EXPECT_EQ(w.Get_dxWin(), c.width) << c.view;
    EXPECT_EQ(g.GetWindow1(1).Get_ActiveSheet(), 1);
  }
  // No views: one default window.
  EXPECT_EQ(LoadWorkbookHead("")->Globals().Window1Count(), 1);
  // Every window gives every sheet an entry: more than any workbook opens is a bad file.
  std::string views;
  // Builds exactly MaxWindow1Count views; the expected count of 64 ties that constant to 64.
  for (int i = 0; i < TWorkbookGlobals::MaxWindow1Count; ++i) views += "<workbookView/>";
  EXPECT_EQ(LoadWorkbookHead("<bookViews>" + views + "</bookViews>")->Globals().Window1Count(), 64);
  // One view past the limit must throw EXlrXlsAdapterException with ErrExcelInvalid. Any other
  // exception type escapes the catch and fails the test.
  try {
    LoadWorkbookHead("<bookViews>" + views + "<workbookView/></bookViews>");
    ADD_FAILURE() << "65 windows";
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
}

TEST(XlsxWorkbook, WorkbookProperties) {
  // showObjects="placeholders" maps to HideObj 1, and backupFile="1" sets Backup.
  auto f = LoadWorkbookHead("<workbookPr date1904=\"0\" backupFile=\"1\" showObjects=\"placeholders\"/>");
  EXPECT_FALSE(f->Globals().Dates1904);
  EXPECT_TRUE(f->Globals().Backup);
  EXPECT_EQ(f->Globals().HideObj, 1);
  // "yes" is not accepted as a boolean attribute, even though "false" and "on" are accepted
  // elsewhere. The failure comes as a core exception with ErrInvalidCellValue, not as an adapter
  // exception.
  try {
    LoadWorkbookHead("<workbookPr date1904=\"yes\"/>");
    ADD_FAILURE();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidCellValue);
  }
  // Alternate content in the workbook part: outside sheets no Choice applies.
  auto m = LoadWorkbookHead(
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x15\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
      "<x15ac:absPath xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\" url=\"C:\\\"/>"
      "</mc:Choice></mc:AlternateContent><workbookPr date1904=\"1\"/>");
  // The skipped Choice must not stop parsing: workbookPr after it still sets Dates1904, and all
  // three sheets are still found.
  EXPECT_TRUE(m->Globals().Dates1904);
  EXPECT_EQ(m->Globals().Get_SheetCount(), 3);
}

TEST(XlsxWorkbook, TemplatesAndMacroWorkbooksByContentType) {
  XlsxBuilder b;
  // Only the workbook part's content type marks this package as a macro-enabled template;
  // FIsXltTemplate must follow from it.
  b.Sheet("S", "").WorkbookContentType("application/vnd.ms-excel.template.macroEnabled.main+xml");
  auto f = LoadPackage(b.Build());
  EXPECT_TRUE(f->Globals().FIsXltTemplate);
}

// Some writers give a strict package transitional relationships (or the reverse): the
// parts' names and the relationship types then come from different vocabularies.
TEST(XlsxWorkbook, RelationshipsAndPartsInDifferentVocabularies) {
  // All four pairings of strict and transitional vocabularies for relationships and part names are
  // tried, each under its own trace label.
  for (const bool strictRelationships : {false, true}) {
    for (const bool strictParts : {false, true}) {
      SCOPED_TRACE(std::string("strict relationships ") + (strictRelationships ? "yes" : "no") + ", strict parts " +
                   (strictParts ? "yes" : "no"));
      XlsxBuilder b;
      b.Vocabularies(strictRelationships, strictParts);
      // Sheet B holds a shared-string cell at A1 (string 0) and a number at B1. Value takes sheet,
      // row and column from 0, so B1 is Value(1, 0, 1).
      b.Sheet("A", "").Sheet("B", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c></row>", "",
                           "state=\"hidden\"");
      b.SharedStrings("<si><t>shared</t></si>");
      // The font name "Mixed" proves the styles part was found through the mixed relationships.
      b.StyleSheet("<fonts><font><sz val=\"9\"/><name val=\"Mixed\"/></font></fonts><cellXfs><xf/></cellXfs>");
      auto f = LoadPackage(b.Build());
      const TWorkbookGlobals& g = f->Globals();
      ASSERT_EQ(g.Get_SheetCount(), 2);
      EXPECT_EQ(g.GetSheetName(1), u"B");
      EXPECT_EQ(g.GetSheetVisible(1), TXlsSheetVisible::Hidden);
      const TCellValue a1 = f->Value(1, 0, 0);
      ASSERT_EQ(a1.ValueType(), TCellValueType::StringValue);
      EXPECT_EQ(a1.AsString().Value(), u"shared");
      EXPECT_EQ(f->Value(1, 0, 1).AsNumber(), 2.5);
      EXPECT_EQ(g.Fonts().GetFont(0).FName, u"Mixed");
    }
  }
}

TEST(XlsxStyles, FontsAndTheirNumbering) {
  std::string fonts = "<fonts>";
  // Eight fonts named F0 to F7 with sizes 10 to 17, so a font's name tells which xlsx index it
  // came from.
  for (int i = 0; i < 8; ++i) fonts += "<font><sz val=\"" + std::to_string(10 + i) + "\"/><name val=\"F" +
                                        std::to_string(i) + "\"/></font>";
  fonts += "</fonts>";
  auto f = LoadStyles(fonts + "<cellXfs><xf fontId=\"3\"/><xf fontId=\"4\"/><xf fontId=\"7\"/></cellXfs>");
  TWorkbookGlobals& g = f->Globals();
  // .xlsx font 4 is FONT 5: index 4 does not exist in the binary numbering.
  const int expected[] = {3, 5, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.CellXF()[i]->FontIndex(), expected[i]) << i;
    // The nested conditional gives the xlsx id behind each XF (3, 4, 7), so the name checks that
    // the remapped index reaches the same font.
    EXPECT_EQ(g.Fonts().GetFont(expected[i]).FName, u"F" + Utf8ToUtf16(std::to_string(i == 0 ? 3 : i == 1 ? 4 : 7)));
  }
  // A number past any font is kept as it is (no overflow); the XF then has no such font.
  auto far = LoadStyles(fonts + "<cellXfs><xf fontId=\"2147483647\"/></cellXfs>");
  EXPECT_EQ(far->Globals().CellXF()[0]->FontIndex(), 2147483647);
}

TEST(XlsxStyles, FontProperties) {
  struct Case {
    std::string children;
    std::function<bool(const TXlrFont&)> check;
  };
  // Each case is one font's children paired with a check on the font that was read. A missing val
  // means on, "0" means off and "on" is accepted.
  const Case cases[] = {
      {"<b/>", [](const TXlrFont& f) { return f.FStyle.Contains(TXlrFontStyle::Bold); }},
      {"<b val=\"0\"/>", [](const TXlrFont& f) { return !f.FStyle.Contains(TXlrFontStyle::Bold); }},
      {"<i val=\"on\"/><strike/>",
       [](const TXlrFont& f) {
         return f.FStyle.Contains(TXlrFontStyle::Italic) && f.FStyle.Contains(TXlrFontStyle::StrikeOut);
       }},
      {"<u/>", [](const TXlrFont& f) { return f.FUnderline == TXlrUnderline::Single; }},
      {"<u val=\"doubleAccounting\"/>", [](const TXlrFont& f) { return f.FUnderline == TXlrUnderline::DoubleAccounting; }},
      {"<u val=\"none\"/>", [](const TXlrFont& f) { return f.FUnderline == TXlrUnderline::None; }},
      {"<vertAlign val=\"superscript\"/>", [](const TXlrFont& f) { return f.FStyle.Contains(TXlrFontStyle::Superscript); }},
      {"<sz val=\"11\"/>", [](const TXlrFont& f) { return f.FSize20 == 220; }},
      {"<sz val=\"10.5\"/>", [](const TXlrFont& f) { return f.FSize20 == 210; }},
      {"<sz val=\"10.125\"/>", [](const TXlrFont& f) { return f.FSize20 == 202; }},  // halves to even
      {"<sz val=\"10.375\"/>", [](const TXlrFont& f) { return f.FSize20 == 208; }},
      {"<family val=\"2\"/><charset val=\"238\"/><scheme val=\"minor\"/>",
       [](const TXlrFont& f) { return f.FFamily == 2 && f.FCharSet == 238 && f.FScheme == TFontScheme::Minor; }},
      {"<name val=\"Calibri\"/>", [](const TXlrFont& f) { return f.FName == u"Calibri"; }},
      {"<rFont val=\"Cambria\"/>", [](const TXlrFont& f) { return f.FName == u"Cambria"; }},
      // Names near the properties' are none of them.
      {"<B/><sz2 val=\"30\"/><Name val=\"X\"/><colour rgb=\"FF00FF00\"/><sz val=\"9\"/>",
       [](const TXlrFont& f) {
         return !f.FStyle.Contains(TXlrFontStyle::Bold) && f.FSize20 == 180 && f.FName != u"X" &&
                f.FColor.ColorType() != TColorType::RGB;
       }},
      {"<color theme=\"4\" tint=\"-0.25\"/>",
       [](const TXlrFont& f) {
         return f.FColor.ColorType() == TColorType::Theme && f.FColor.Theme() == TThemeColor::Accent1 &&
                f.FColor.Tint() == -0.25;
       }},
      {"<color theme=\"12\" rgb=\"FF0000FF\"/>",
       [](const TXlrFont& f) { return f.FColor.ColorType() == TColorType::RGB && f.FColor.RGB() == 0xFF0000FFu; }},
      {"<color indexed=\"10\"/>",
       [](const TXlrFont& f) { return f.FColor.ColorType() == TColorType::Indexed && f.FColor.Index() == 3; }},
      {"<color indexed=\"2\"/>",
       [](const TXlrFont& f) { return f.FColor.ColorType() == TColorType::Indexed && f.FColor.RawIndex() == -5; }},
      {"<color indexed=\"64\"/>",
       [](const TXlrFont& f) {
         return f.FColor.IsAutomatic() && f.FColor.AutomaticType() == TAutomaticColor::DefaultForeground;
       }},
      {"<color auto=\"1\" rgb=\"FF00FF00\"/>",
       [](const TXlrFont& f) { return f.FColor.IsAutomatic() && f.FColor.AutomaticType() == TAutomaticColor::Font; }},
  };
  for (const Case& c : cases) {
    // With a cell XF of its own the workbook keeps font 0 as read.
    auto f = LoadStyles("<fonts><font>" + c.children + "</font></fonts><cellXfs><xf/></cellXfs>");
    EXPECT_TRUE(c.check(f->Globals().Fonts().GetFont(0))) << c.children;
  }
}

// Each list is filled to 65536 entries and then given one more. cellXfs and cellStyleXfs are
// refused with ErrTooManyXFDefs, the other lists with ErrTooManyEntries.
TEST(XlsxStyles, ListsStopAtSixteenBitIndexes) {
  // Cells and XFs index styles by 16 bits: 65536 entries load, one more is refused (the
  // cell formats with their own message), whichever way the entries are split.
  struct Case {
    std::string list, entry;
    TXlsErr code;
  };
  const Case cases[] = {
      {"cellXfs", "<xf/>", TXlsErr::ErrTooManyXFDefs},     {"cellStyleXfs", "<xf/>", TXlsErr::ErrTooManyXFDefs},
      {"fonts", "<font/>", TXlsErr::ErrTooManyEntries},    {"fills", "<fill/>", TXlsErr::ErrTooManyEntries},
      {"borders", "<border/>", TXlsErr::ErrTooManyEntries},
      {"cellStyles", "<cellStyle name=\"s#\"/>", TXlsErr::ErrTooManyEntries},
      {"numFmts", "<numFmt numFmtId=\"200\" formatCode=\"0\"/>", TXlsErr::ErrTooManyEntries},
  };
  for (const Case& c : cases) {
    // from and count number the entries across blocks, so cellStyle names stay distinct from one
    // block to the next.
    auto block = [&](int from, int count) {  // "#" in an entry becomes its number
      std::string text = "<" + c.list + ">";
      for (int i = from; i < from + count; ++i) {
        std::string entry = c.entry;
        if (const size_t hash = entry.find('#'); hash != std::string::npos) entry.replace(hash, 1, std::to_string(i));
        text += entry;
      }
      return text + "</" + c.list + ">";
    };
    // Two separate list elements of 32768 entries each make 65536 entries: counts must add up
    // across repeated elements of the same list.
    const std::string full = block(0, 32768) + block(32768, 32768);
    if (c.list == "cellXfs") {
      EXPECT_EQ(LoadStyles(full)->Globals().CellXF().Get_Count(), 65536);
    }
    try {
      // A third element with one entry makes 65537, which must throw with the list's own code.
      LoadStyles(full + block(65536, 1));
      ADD_FAILURE() << c.list;
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.list;
    }
  }
}

TEST(XlsxStyles, XFsNumberFormatsAndStyles) {
  // The cell XF links to style XF 0 and uses custom format 164. It sets applyFont="1", alignment
  // and protection, so each can be checked on the loaded record.
  auto f = LoadStyles(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>"
      "<fonts><font/></fonts>"
      "<cellStyleXfs><xf numFmtId=\"0\" fontId=\"0\" applyFont=\"0\"/></cellStyleXfs>"
      "<cellXfs><xf/><xf numFmtId=\"164\" applyFont=\"1\" xfId=\"0\"><alignment horizontal=\"center\" "
      "vertical=\"top\" wrapText=\"1\" indent=\"2\" textRotation=\"90\"/><protection locked=\"0\"/></xf></cellXfs>"
      "<cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
  TWorkbookGlobals& g = f->Globals();
  EXPECT_EQ(g.Formats().Format(164), u"0.000");
  const TXFRecord& plain = *g.CellXF()[0];
  EXPECT_TRUE(plain.LinkedStyle().FLinkedFont);  // no apply attribute: linked to the style
  const TXFRecord& xf = *g.CellXF()[1];
  // applyFont="1" in the cell XF unlinks the font from the style, unlike the plain XF above.
  EXPECT_FALSE(xf.LinkedStyle().FLinkedFont);
  EXPECT_EQ(xf.FormatIndex(), 164);
  EXPECT_EQ(xf.FAlignment.HAlignment, THXlrAlignment::center);
  EXPECT_EQ(xf.FAlignment.VAlignment, TVXlrAlignment::top);
  EXPECT_TRUE(xf.FAlignment.WrapText);
  EXPECT_EQ(xf.FAlignment.Indent, 2);
  EXPECT_EQ(xf.FAlignment.Rotation, 90);
  EXPECT_FALSE(xf.FProtection.Locked);
  const TXFRecord& style = *g.StyleXF()[0];
  EXPECT_TRUE(style.IsStyle());
  EXPECT_FALSE(style.LinkedStyle().FLinkedFont);  // a style XF takes applyFont as written
  EXPECT_EQ(g.Styles().GetStyle(u"Normal"), 0);
  // A format without an id is invalid.
  try {
    LoadStyles("<numFmts><numFmt formatCode=\"0\"/></numFmts>");
    ADD_FAILURE();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidFormatId);
  }
}

TEST(XlsxStyles, IndexedColorsReplaceThePalette) {
  std::string colors = "<colors><indexedColors>";
  // Child i has red i, green i+1, blue i+2 and alpha 00, so every entry can be told apart and the
  // alpha rewrite shows.
  for (int i = 0; i < 64; ++i) {
    char rgb[16];
    std::snprintf(rgb, sizeof rgb, "00%02X%02X%02X", i, i + 1, i + 2);
    colors += std::string("<rgbColor rgb=\"") + rgb + "\"/>";
  }
  // mruColors follows the indexed list, so loading must also get past it.
  colors += "</indexedColors><mruColors><color rgb=\"FF123456\"/></mruColors></colors>";
  auto f = LoadStyles(colors);
  const TPaletteRecord* palette = f->Globals().Palette();
  ASSERT_NE(palette, nullptr);
  // Children 8..63 are palette entries 0..55; alpha forced to FF.
  EXPECT_EQ(palette->GetRgbColor(0).ToArgb(), 0xFF08090Au);
  EXPECT_EQ(palette->GetRgbColor(55).ToArgb(), 0xFF3F4041u);
}
