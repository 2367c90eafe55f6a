// The workbook object's read operations beyond cells: windows, template flag, fonts and
// styles, sheet ids, column formatting, package settings, and what each needs opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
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
#include "xlr/ooxml/OpenXmlReader.h"
#include "xlr/ooxml/XlsxRecordLoader.h"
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

// The message of the reader's exception f raises; empty for none.
std::u16string RaisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return e.Message();
  }
  return {};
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

// Style XF 0 has Arial; "Normal" names style XF 1 (Times New Roman); "Mine" names XF 0;
// cell XF 0 has Times New Roman.
XlsxBuilder TwoStyles() {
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
  return b;
}

TEST(XlsFileReadInterface, DefaultFontsAndStylesByName) {
  TXlsFile xls;
  OpenPackage(xls, TwoStyles());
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

TEST(XlsFileReadInterface, StylesByPositionAndTheDefaultFormat) {
  TXlsFile xls;
  OpenPackage(xls, TwoStyles());
  ASSERT_EQ(xls.Get_StyleCount(), 2);
  EXPECT_EQ(xls.GetStyleName(0), u"Normal");
  EXPECT_EQ(xls.GetStyleName(1), u"Mine");
  EXPECT_EQ(xls.GetStyle(0).Font.Name(), u"Times New Roman");
  EXPECT_EQ(xls.GetStyle(1).Font.Name(), u"Arial");
  EXPECT_TRUE(xls.GetStyle(1).IsStyle);
  // Past the list, either way: the style that does not exist, by its number.
  for (const int32_t index : {2, -1, 1 << 30}) {
    const std::u16string expected = u"Style \"" + Utf8ToUtf16(std::to_string(index)) + u"\" doesn't exist.";
    for (const auto& call : std::initializer_list<std::function<void()>>{[&] { (void)xls.GetStyleName(index); },
                                                                         [&] { (void)xls.GetStyle(index); }}) {
      EXPECT_EQ(Raised(call), int(TXlrErr::ErrStyleDoesntExists)) << index;
      EXPECT_EQ(Utf16ToUtf8(RaisedText(call)), Utf16ToUtf8(expected));
    }
  }
  // The default format is cell XF 0's.
  EXPECT_EQ(xls.Get_DefaultFormatId(), 0);
  const TXlrFormat format = xls.Get_GetDefaultFormat();
  EXPECT_EQ(format.Font.Name(), u"Times New Roman");
  EXPECT_FALSE(format.IsStyle);
  EXPECT_EQ(format.Font.Name(), xls.GetFormat(0).Font.Name());
  EXPECT_EQ(format.Font.Size20(), xls.GetFormat(0).Font.Size20());
  // A binary workbook counts its STYLE records.
  TBiffBuilder b;
  b.Bof(0x05).Window1(0);
  b.Rec(0x0293, Le16(0x8000) + TBytes{0, 0xFF});                                  // built-in Normal on XF 0
  b.Rec(0x0293, Le16(0x0000) + Le16(4) + TBytes{0} + TBytes{'M', 'i', 'n', 'e'});  // user style on XF 0
  b.BoundSheet(u"A").Eof().Bof(0x10).Eof();
  OpenBiff8(xls, b.Bytes());
  EXPECT_EQ(xls.Get_StyleCount(), 2);
  EXPECT_EQ(xls.GetStyleName(1), u"Mine");
  EXPECT_EQ(Raised([&] { (void)xls.GetStyleName(2); }), int(TXlrErr::ErrStyleDoesntExists));
}

TEST(XlsFileReadInterface, SheetNumbersInMessagesAreTheCallers) {
  // Three sheets, the second of which cannot be read (a STRING record without its formula).
  TBiffBuilder broken;
  broken.Bof(0x05).Window1(0).BoundSheet(u"A").BoundSheet(u"B").BoundSheet(u"C").Eof();
  broken.Bof(0x10).Eof();
  broken.Bof(0x10).Rec(0x0207, Le16(1) + TBytes{0, 'x'}).Eof();
  broken.Bof(0x10).Eof();
  TXlsFile failed;
  EXPECT_EQ(Raised([&] { OpenBiff8(failed, broken.Bytes()); }), 1000 + int(TXlsErr::ErrExcelInvalid));

  TXlsFile three;
  OpenBiff8(three, ThreeSheetsTwoWindows());
  int32_t xf = 0;
  const struct {
    const char* what;
    std::function<void()> call;
    std::u16string text;
  } cases[] = {
      {"GetSheetVisible past the last", [&] { (void)three.GetSheetVisible(5); },
       u"Sheet number \"5\" is invalid. Must be between 1 and 3"},
      {"GetSheetVisible 0", [&] { (void)three.GetSheetVisible(0); },
       u"Sheet number \"0\" is invalid. Must be between 1 and 3"},
      {"GetCellValue of a sheet", [&] { (void)three.GetCellValue(4, 1, 1, xf); },
       u"Sheet number \"4\" is invalid. Must be between 1 and 3"},
      {"GetCellFormat of a sheet", [&] { (void)three.GetCellFormat(0, 1, 1); },
       u"Sheet number \"0\" is invalid. Must be between 1 and 3"},
      // The failed open read the sheet directory but left no active sheet.
      {"Get_SheetName after a failed open", [&] { (void)failed.Get_SheetName(); },
       u"Sheet number \"0\" is invalid. Must be between 1 and 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Raised(c.call), 1000 + int(TXlsErr::ErrInvalidSheetNo)) << c.what;
    EXPECT_EQ(Utf16ToUtf8(RaisedText(c.call)), Utf16ToUtf8(c.text)) << c.what;
  }
  EXPECT_EQ(failed.Get_ActiveSheet(), 0);
  EXPECT_EQ(three.GetSheetVisible(3), TXlsSheetVisible::Visible);
}

TEST(XlsFileReadInterface, RowAndColumnChecks) {
  // Cells allow 1..1,048,576 and 1..16,384; page breaks also 0. The row is checked first.
  const int32_t rows = 1048576, cols = 16384;
  constexpr int Row = int(TXlrErr::ErrInvalidRow), Col = int(TXlrErr::ErrInvalidColumn);
  const struct {
    int32_t row, col;
    int cell, pageBreak;
  } cases[] = {
      {1, 1, -1, -1},        {rows, cols, -1, -1},   {0, 1, Row, -1},         {1, 0, Col, -1},
      {0, 0, Row, -1},       {-1, 1, Row, Row},      {1, -1, Col, Col},       {rows + 1, 1, Row, Row},
      {1, cols + 1, Col, Col}, {rows + 1, cols + 1, Row, Row}, {0, cols + 1, Row, Col},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Raised([&] { TXlsFile::CheckRowAndCol(c.row, c.col); }), c.cell) << c.row << ":" << c.col;
    EXPECT_EQ(Raised([&] { TXlsFile::CheckRowAndColBreak(c.row, c.col); }), c.pageBreak) << c.row << ":" << c.col;
  }
  EXPECT_EQ(Utf16ToUtf8(RaisedText([] { TXlsFile::CheckRowAndColBreak(0, -3); })), "Invalid column index: \"-3\"");
}

TEST(XlsFileReadInterface, PackageLoaderFromTheProgramsFactory) {
  XlsxBuilder b;
  b.Sheet("S", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>");
  TMemoryStream file(b.Build());
  bool strict = false;
  TOpenXmlReader reader(file, strict, true, false, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"", nullptr, true);
  TXlsFile xls;
  const std::unique_ptr<TXlsxRecordLoader> loader = xls.CreateXlsxRecordLoader(reader);
  ASSERT_TRUE(loader);
  EXPECT_EQ(&loader->DataStream, &reader);
  EXPECT_EQ(loader->xls, &xls);
  // No table of its own: it fills the workbook's.
  EXPECT_EQ(loader->SST, nullptr);
  // The package path loads through it.
  OpenPackage(xls, b);
  EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 7);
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
