// The workbook object's read operations beyond cells: windows, template flag, fonts and
// styles, sheet ids, column formatting, package settings, and what each needs opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CorpusFile.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/XlsFile.h"
#include "xlr/biff/BiffBuilder.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/model/BuiltInStyles.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// The numbered code of what f raises: XlrErr codes as they are, XlsErr codes + 1000; -1
// for none.
int Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrXlsAdapterException& e) {
    return 1000 + int(e.ErrorCode());
  } catch (const EXlrCoreException& e) {
    return int(e.ErrorCode());
  }
  return -1;
}

constexpr int NotConnected = int(TXlrErr::ErrNotConnected);
constexpr int InvalidValue = int(TXlrErr::ErrInvalidValue);

void OpenBiff8(TXlsFile& xls, const TBytes& stream) {
  Ole2Builder ole;
  ole.AddStream(u"Workbook", stream);
  TMemoryStream file(ole.Build());
  xls.Open(file);
}

void OpenPackage(TXlsFile& xls, const XlsxBuilder& b) {
  TMemoryStream file(b.Build());
  xls.Open(file);
}

// Three sheets and two workbook windows: window 1 shows sheet 2, window 2 sheet 3.
TBytes ThreeSheetsTwoWindows(const TBytes& sheetRecords = {}, bool isTemplate = false) {
  TBiffBuilder b;
  b.Bof(0x05).Window1(1).Window1(2);
  if (isTemplate) b.Rec(0x0060, {});
  b.BoundSheet(u"A").BoundSheet(u"B").BoundSheet(u"C").Eof();
  b.Bof(0x10).Number(0, 0, 1).Raw(sheetRecords).Eof();
  b.Bof(0x10).Eof();
  b.Bof(0x10).Eof();
  return b.Bytes();
}

TBytes ColInfo(uint16_t first, uint16_t last, uint16_t options = 0) {
  return Le16(0x007D) + Le16(12) + Le16(first) + Le16(last) + Le16(2340) + Le16(0) + Le16(options) + Le16(0);
}

}  // namespace

TEST(XlsFileReadInterface, WhatEachOperationNeedsOpened) {
  // Before any open: the operations on the active sheet or the globals raise XlrErr 2; the
  // others answer from the empty object.
  TXlsFile xls;
  const TSheetGuid id{};
  const struct {
    const char* name;
    std::function<void()> call;
    int expected;
  } cases[] = {
      {"Get_ActiveSheetForActiveWindow", [&] { (void)xls.Get_ActiveSheetForActiveWindow(); }, NotConnected},
      {"Set_ActiveSheetForActiveWindow", [&] { xls.Set_ActiveSheetForActiveWindow(1); }, NotConnected},
      {"Get_ColFormatCount", [&] { (void)xls.Get_ColFormatCount(); }, NotConnected},
      {"GetSheetIndexFromID", [&] { (void)xls.GetSheetIndexFromID(id); }, NotConnected},
      {"GetSheetVisible", [&] { (void)xls.GetSheetVisible(1); }, NotConnected},
      {"Get_GetDefaultFontNormalStyle", [&] { (void)xls.Get_GetDefaultFontNormalStyle(); }, NotConnected},
      {"Get_IsXltTemplate", [&] { (void)xls.Get_IsXltTemplate(); }, NotConnected},
      {"Set_IsXltTemplate", [&] { xls.Set_IsXltTemplate(true); }, NotConnected},
      {"PartialSheetCount", [&] { EXPECT_EQ(xls.PartialSheetCount(), 0); }, -1},
      {"GetStyle(name)", [&] { EXPECT_TRUE(xls.GetStyle(u"Good").IsStyle); }, -1},
      {"Get_FontCount", [&] { EXPECT_EQ(xls.Get_FontCount(), 0); }, -1},
      {"Get_SheetCountVisible", [&] { EXPECT_EQ(xls.Get_SheetCountVisible(), 0); }, -1},
      {"settings", [&] { xls.Set_XlsxExtraCompatibility(true); }, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Raised(c.call), c.expected) << c.name;
}

TEST(XlsFileReadInterface, PackageSettingsAreThreePlainFlags) {
  TXlsFile xls;
  const struct {
    const char* name;
    std::function<bool()> get;
    std::function<void(bool)> set;
  } flags[] = {
      {"XlsxExtraCompatibility", [&] { return xls.Get_XlsxExtraCompatibility(); },
       [&](bool v) { xls.Set_XlsxExtraCompatibility(v); }},
      {"XlsxCompatibilityConvertIndexedColorsToRGB", [&] { return xls.Get_XlsxCompatibilityConvertIndexedColorsToRGB(); },
       [&](bool v) { xls.Set_XlsxCompatibilityConvertIndexedColorsToRGB(v); }},
      {"StrictOpenXml", [&] { return xls.Get_StrictOpenXml(); }, [&](bool v) { xls.Set_StrictOpenXml(v); }},
  };
  for (size_t i = 0; i < std::size(flags); ++i) {
    EXPECT_FALSE(flags[i].get()) << flags[i].name;
    flags[i].set(true);
    EXPECT_TRUE(flags[i].get()) << flags[i].name;
    // Each is a field of its own.
    for (size_t j = i + 1; j < std::size(flags); ++j) EXPECT_FALSE(flags[j].get()) << flags[j].name;
  }
  // Opening a package says whether it uses the strict namespaces.
  XlsxBuilder strict;
  strict.Strict().Sheet("S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  OpenPackage(xls, strict);
  EXPECT_TRUE(xls.Get_StrictOpenXml());
  XlsxBuilder transitional;
  transitional.Sheet("S", "");
  OpenPackage(xls, transitional);
  EXPECT_FALSE(xls.Get_StrictOpenXml());
}

TEST(XlsFileReadInterface, ActiveSheetOfTheActiveWindow) {
  TXlsFile xls;
  OpenBiff8(xls, ThreeSheetsTwoWindows());
  EXPECT_EQ(xls.Get_WindowCount(), 2);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 2);
  xls.Set_ActiveWindow(2);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 3);
  // Setting it changes that window only: the object's active sheet and window 1 stay.
  xls.Set_ActiveSheetForActiveWindow(1);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 1);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  xls.Set_ActiveWindow(1);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 2);
  // A sheet outside 1..3, and windows the workbook does not have (however far off), are
  // XlrErr 5; the windows keep their sheets.
  EXPECT_EQ(Raised([&] { xls.Set_ActiveSheetForActiveWindow(0); }), InvalidValue);
  EXPECT_EQ(Raised([&] { xls.Set_ActiveSheetForActiveWindow(4); }), InvalidValue);
  for (const int32_t window : {3, 0, 1 << 30}) {
    xls.Set_ActiveWindow(window);
    EXPECT_EQ(Raised([&] { (void)xls.Get_ActiveSheetForActiveWindow(); }), InvalidValue) << window;
    EXPECT_EQ(Raised([&] { xls.Set_ActiveSheetForActiveWindow(1); }), InvalidValue) << window;
  }
  xls.Set_ActiveWindow(1);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 2);
  xls.Set_ActiveWindow(2);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 1);
}

TEST(XlsFileReadInterface, TemplateFlag) {
  for (const bool isTemplate : {false, true}) {
    TXlsFile xls;
    OpenBiff8(xls, ThreeSheetsTwoWindows({}, isTemplate));
    EXPECT_EQ(xls.Get_IsXltTemplate(), isTemplate);
    xls.Set_IsXltTemplate(!isTemplate);
    EXPECT_EQ(xls.Get_IsXltTemplate(), !isTemplate);
    EXPECT_EQ(xls.Workbook().Get_IsXltTemplate(), !isTemplate);
  }
}

TEST(XlsFileReadInterface, SheetIndexFromIdAndLoadedSheets) {
  TXlsFile xls;
  OpenBiff8(xls, ThreeSheetsTwoWindows());
  EXPECT_EQ(xls.PartialSheetCount(), 3);
  for (int32_t sheet = 1; sheet <= 3; ++sheet)
    EXPECT_EQ(xls.GetSheetIndexFromID(xls.Workbook().Sheets()[sheet - 1].SheetID()), sheet);
  TSheetGuid other = xls.Workbook().Sheets()[0].SheetID();
  other[15] ^= 0xFF;
  EXPECT_EQ(xls.GetSheetIndexFromID(other), 0);
  xls.NewFile(5);
  EXPECT_EQ(xls.PartialSheetCount(), 5);
}

TEST(XlsFileReadInterface, ColumnFormatCount) {
  // The last column of the column information + 1, whatever the cells hold; a sheet
  // without any counts its last column as 0.
  const struct {
    TBytes records;
    int32_t expected;
  } cases[] = {
      {{}, 1},
      {ColInfo(0, 3), 4},
      {ColInfo(0, 3) + ColInfo(7, 9), 10},
      {ColInfo(7, 9) + ColInfo(0, 3), 10},
  };
  for (const auto& c : cases) {
    TXlsFile xls;
    OpenBiff8(xls, ThreeSheetsTwoWindows(c.records));
    xls.Set_ActiveSheet(1);
    EXPECT_EQ(xls.Get_ColFormatCount(), c.expected);
    EXPECT_EQ(xls.Get_ColCountOnlyData(), 1);
  }
}

TEST(XlsFileReadInterface, DefaultFontsAndStylesByName) {
  // Style XF 0 has Arial; "Normal" names style XF 1 (Times New Roman); "Mine" names XF 0.
  XlsxBuilder b;
  b.StyleSheet(
      "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
      "<font><sz val=\"14\"/><name val=\"Times New Roman\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\"/></cellStyleXfs>"
      "<cellXfs count=\"1\"><xf xfId=\"1\" fontId=\"1\"/></cellXfs>"
      "<cellStyles count=\"2\"><cellStyle name=\"Normal\" xfId=\"1\" builtinId=\"0\"/>"
      "<cellStyle name=\"Mine\" xfId=\"0\"/></cellStyles>");
  b.Sheet("S", "");
  TXlsFile xls;
  OpenPackage(xls, b);
  EXPECT_EQ(xls.Get_GetDefaultFont().Name(), u"Times New Roman");
  EXPECT_EQ(xls.Get_GetDefaultFontNormalStyle().Name(), u"Arial");

  // A style of the workbook, found by name whatever the letter case.
  const TXlrFormat mine = xls.GetStyle(u"mine");
  EXPECT_TRUE(mine.IsStyle);
  EXPECT_EQ(mine.Font.Name(), u"Arial");
  EXPECT_EQ(mine.ParentStyle, u"");
  EXPECT_EQ(xls.GetStyle(u"Normal").Font.Name(), u"Times New Roman");
  // One the workbook lacks: the built-in style of that name.
  int32_t level = -1;
  const int32_t goodId = TBuiltInStyles::GetIdAndLevel(u"Good", level);
  const TXlrFormat good = xls.GetStyle(u"Good");
  const TXlrFormat builtIn = TBuiltInStyles::GetDefaultStyle(goodId, level);
  EXPECT_TRUE(good.IsStyle);
  EXPECT_EQ(good.Font.Name(), builtIn.Font.Name());
  EXPECT_EQ(good.Font.Color(), builtIn.Font.Color());
  EXPECT_EQ(good.FillPattern.FgColor, builtIn.FillPattern.FgColor);
  EXPECT_FALSE(xls.GetStyle(u"RowLevel_2").IsNull());
  EXPECT_TRUE(xls.GetStyle(u"No such style").IsNull());
  // As a cell format: no longer a style, its parent the name asked for.
  for (const char16_t* name : {u"mine", u"Good"}) {
    const TXlrFormat cell = xls.GetStyle(name, true);
    EXPECT_FALSE(cell.IsStyle);
    EXPECT_EQ(cell.ParentStyle, name);
    EXPECT_EQ(cell.Font.Name(), xls.GetStyle(name).Font.Name());
  }
}

#ifdef QV_SHARED_DIR
// Values confirmed by xlrd 1.2 (formatting_info=True; its font list adds a dummy font 4,
// so it counts one font more than the file's FONT records) and the corpus dumps. Number
// formats: the text xlrd gives, except for the built-in ids whose text is the reader's own:
// 0 is empty (General, which xlrd writes out), 14 and 22 follow the regional settings
// (xlrd: m/d/yy and m/d/yy h:mm).
TEST(XlsFileReadInterface, CorpusWorkbookCountsFormatsAndSheetsByName) {
  struct TFormatAt {
    int32_t sheet, row, col;
    std::u16string format;
  };
  const struct {
    const char* file;
    int32_t visible;
    int32_t fonts;
    std::vector<int32_t> rows;
    std::u16string byName;  // letter case as a user may type it
    int32_t byNameIndex;
    std::vector<TFormatAt> formats;
  } cases[] = {
      // Its fourth sheet, a visible chart sheet, is in the expected dump's sheet count and
      // in the file's sheet directory (visibility bytes 0, 1, 2, 0); xlrd lists it nowhere.
      {"calamine_any_sheets.xls", 2, 24, {5, 0, 0, 0}, u"veryhidden", 3, {{1, 1, 1, u""}}},
      {"sheetjs_formula_stress_test.xls",
       10,
       25,
       {45, 28, 50, 62, 17, 12, 26, 70, 144, 49},
       u"FINANCE",
       4,
       {{1, 1, 1, u""},
        {2, 2, 2, TXlrNumberFormat::Get_RegionalDateString()},
        {2, 4, 2, u"h:mm AM/PM"},
        {2, 5, 3, u"h:mm:ss AM/PM"},
        {2, 6, 2, TXlrNumberFormat::Get_RegionalDateTimeString()},
        {4, 4, 4, u"0.00%"},
        {4, 8, 2, u"0%"},
        {4, 10, 2, u"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
        {4, 11, 5, u"d-mmm-yy"}}},
  };
  for (const auto& c : cases) {
    const auto path = std::filesystem::path(qv::test::CorpusFile(std::string("biff8/") + c.file));
    TXlsFile xls(Utf8ToUtf16(path.string()));
    EXPECT_EQ(xls.Get_SheetCountVisible(), c.visible) << c.file;
    EXPECT_EQ(xls.Get_FontCount(), c.fonts) << c.file;
    ASSERT_EQ(xls.Get_SheetCount(), int32_t(c.rows.size())) << c.file;
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
      EXPECT_EQ(xls.GetRowCount(sheet), c.rows[size_t(sheet - 1)]) << c.file << " sheet " << sheet;
    for (const TFormatAt& f : c.formats) {
      const int32_t xf = xls.GetCellFormat(f.sheet, f.row, f.col);
      EXPECT_EQ(xls.GetFormatString(xf), f.format) << c.file << " " << f.sheet << ":" << f.row << ":" << f.col;
      const TXlrFormat format = xls.GetFormat(xf);
      EXPECT_EQ(format.Format, f.format);
      EXPECT_FALSE(format.IsStyle);
    }
    xls.Set_ActiveSheetByName(c.byName);
    EXPECT_EQ(xls.Get_ActiveSheet(), c.byNameIndex) << c.file;
    EXPECT_EQ(xls.Get_ActiveSheetByName(), xls.GetSheetName(c.byNameIndex));
    EXPECT_EQ(Raised([&] { xls.Set_ActiveSheetByName(u"No such sheet"); }), int(TXlrErr::ErrInvalidSheet));
  }
}
#endif
