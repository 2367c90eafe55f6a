/*
 * Tests TXlsFile's opening and basic reading: stream checks that run before format detection,
 * rejected content, and xlsx packages built in memory with XlsxBuilder. They also cover the order
 * of argument checks, NewFile, column counts, missing package parts, reuse of a TCellValue, and
 * which file name each kind of open records. ExpectXlrErr checks an error code and, optionally,
 * its message. OpenBytes opens bytes through an unnamed memory stream. WriteTemp writes a real
 * file into a folder of the current test and returns its path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
using xlr::test::ExpectXlsErr;
using xlr::test::XlsxBuilder;

namespace {

template <class F>
void ExpectXlrErr(TXlrErr code, const std::u16string& text, F&& f) {
  // Only EXlrCoreException is caught. If f returns normally, ADD_FAILURE records a failure without
  // stopping the test, and any other exception type escapes and fails it. An empty text skips the
  // message check.
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), code);
    if (!text.empty()) {
      EXPECT_EQ(e.Message(), text);
    }
  }
}

// A memory stream carries no file name, so opens through this helper leave Get_ActiveFileName
// empty, as EveryOpenNamesTheFileItRead checks.
void OpenBytes(TXlsFile& xls, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  xls.Open(s);
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  // One folder per test: ctest runs the tests side by side, and several write a file of the same name.
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "xlsfile-test" /
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  const std::filesystem::path p = dir / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p.string();
}

}  // namespace

// Order of checks: an empty stream gives ErrFileSize0, and a stream positioned at 3 of its 3 bytes
// gives ErrStreamAtEnd, before any content is read.
TEST(XlsFile, StreamChecksComeFirst) {
  TXlsFile xls;
  TMemoryStream empty;
  ExpectXlsErr(TXlsErr::ErrFileSize0, [&] { xls.Open(empty); });
  std::vector<uint8_t> some{1, 2, 3};
  TMemoryStream atEnd(some);
  atEnd.SetPosition(3);
  ExpectXlsErr(TXlsErr::ErrStreamAtEnd, [&] { xls.Open(atEnd); });
  EXPECT_EQ(xls.Get_SheetCount(), 0);  // nothing was touched
  EXPECT_EQ(xls.Get_ActiveSheet(), 0);
}

// The text bytes match no supported format. Even so, the failed open leaves a usable one-sheet
// workbook named "Sheet1", with sheet 1 active and no rows. The message is matched character for
// character, so any change to its wording breaks this test.
TEST(XlsFile, UnknownFileIsNotSupportedAndLeavesAnEmptyOneSheetWorkbook) {
  TXlsFile xls;
  const std::string text = "just some text, not a workbook";
  try {
    OpenBytes(xls, std::vector<uint8_t>(text.begin(), text.end()));
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrFileIsNotSupported);
    EXPECT_EQ(e.Message(),
              u"The file is not on any on the formats supported by Xlr (Excel 2 or newer, pxl, text or xlsx).\" ");
  }
  EXPECT_EQ(xls.Get_SheetCount(), 1);
  EXPECT_EQ(xls.GetSheetName(1), u"Sheet1");
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.Get_RowCount(), 0);
}

TEST(XlsFile, ReadsSheetsCellsAndTheActiveSheetOfAPackage) {
  XlsxBuilder b;
  // activeTab is 0-based in the package, so activeTab 1 becomes Get_ActiveSheet 2 (1-based).
  b.WorkbookHead("<bookViews><workbookView activeTab=\"1\"/></bookViews>");
  b.Sheet("Prodotti",
          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Codice</t></is></c><c r=\"C1\"><v>2.5</v></c></row>");
  b.Sheet("Listino", "<row r=\"3\"><c r=\"B3\" t=\"b\"><v>1</v></c></row>", "", "state=\"hidden\"");
  TXlsFile xls;
  OpenBytes(xls, b.Build());
  EXPECT_EQ(xls.Get_SheetCount(), 2);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  EXPECT_EQ(xls.GetSheetName(1), u"Prodotti");
  // GetSheetIndex ignores letter case ("listino" finds "Listino"). With false as its second
  // argument, a missing name gives -1; by default it throws ErrInvalidSheet with the name in the
  // message.
  EXPECT_EQ(xls.GetSheetIndex(u"listino"), 2);
  EXPECT_EQ(xls.GetSheetIndex(u"Nessuno", false), -1);
  ExpectXlrErr(TXlrErr::ErrInvalidSheet, u"Sheet does not exist: \"Nessuno\"", [&] { xls.GetSheetIndex(u"Nessuno"); });
  EXPECT_EQ(xls.GetSheetVisible(2), TXlsSheetVisible::Hidden);
  // The active sheet is still Listino, whose only row is 3, so the row count is 3 even though rows
  // 1 and 2 are empty.
  EXPECT_EQ(xls.Get_RowCount(), 3);
  EXPECT_TRUE(xls.GetCellValue(3, 2).AsBoolean());

  xls.Set_ActiveSheet(1);
  EXPECT_EQ(xls.Get_SheetName(), u"Prodotti");
  EXPECT_EQ(xls.Get_RowCount(), 1);
  // Row 1 holds A1 and C1, so the column count is 3: the last used column, not the number of
  // cells.
  EXPECT_EQ(xls.Get_ColCount(), 3);
  EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"Codice");
  EXPECT_EQ(xls.GetCellValue(1, 3).AsNumber(), 2.5);
  // xf starts at 7 to show that reading an empty cell (B1) overwrites it with -1.
  int32_t xf = 7;
  EXPECT_TRUE(xls.GetCellValue(1, 2, xf).IsEmpty());
  EXPECT_EQ(xf, -1);
  // The four-argument form takes the sheet first: sheet 2, row 3, column 1 is A3 of Listino, which
  // is empty.
  EXPECT_TRUE(xls.GetCellValue(2, 3, 1, xf).IsEmpty());
  EXPECT_TRUE(xls.GetCellValue(2, 3, 2, xf).AsBoolean());  // another sheet than the active one
  // A bad sheet number gives an XlsErr here, but Set_ActiveSheet(3) gives XlrErr ErrInvalidValue
  // with no message checked. The two families differ, so each call must be caught as its own kind.
  ExpectXlsErr(TXlsErr::ErrInvalidSheetNo, [&] { xls.GetCellValue(3, 1, 1, xf); });
  ExpectXlrErr(TXlrErr::ErrInvalidValue, u"", [&] { xls.Set_ActiveSheet(3); });
  // A sheet the workbook does not hold.
  ExpectXlsErr(TXlsErr::ErrInvalidSheetNo, [&] { xls.GetSheetVisible(0); });
  ExpectXlsErr(TXlsErr::ErrInvalidSheetNo, [&] { xls.GetSheetVisible(3); });

  // Walking a row by index gives the existing cells and their columns.
  EXPECT_EQ(xls.ColCountInRow(1), 2);
  EXPECT_EQ(xls.ColFromIndex(1, 2), 3);
  EXPECT_EQ(xls.GetCellValueIndexed(1, 2, xf).AsNumber(), 2.5);
  EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xlsx);
}

// activeTab 5 points past the two sheets, so the first sheet is selected instead of an error being
// raised.
TEST(XlsFile, ActiveTabOutOfRangeSelectsTheFirstSheet) {
  XlsxBuilder b;
  b.WorkbookHead("<bookViews><workbookView activeTab=\"5\"/></bookViews>");
  b.Sheet("A", "").Sheet("B", "");
  TXlsFile xls;
  OpenBytes(xls, b.Build());
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
}

// Before any open or NewFile, a cell read raises ErrNotConnected. After NewFile(1), the row is
// checked before the column: (1048577, 0) has both wrong but reports the row. The last cell,
// 1048576 × 16384, is accepted and reads as empty with xf -1.
TEST(XlsFile, CellArgumentChecksInOrder) {
  TXlsFile xls;
  EXPECT_EQ(xls.Get_SheetCount(), 0);
  ExpectXlrErr(TXlrErr::ErrNotConnected, u"There is no open file.", [&] { xls.GetCellValue(1, 1); });
  xls.NewFile(1);
  ExpectXlrErr(TXlrErr::ErrInvalidRow, u"Invalid row index: \"0\"", [&] { xls.GetCellValue(0, 1); });
  ExpectXlrErr(TXlrErr::ErrInvalidRow, u"", [&] { xls.GetCellValue(1048577, 0); });  // row before column
  ExpectXlrErr(TXlrErr::ErrInvalidColumn, u"Invalid column index: \"16385\"", [&] { xls.GetCellValue(1, 16385); });
  int32_t xf = 0;
  EXPECT_TRUE(xls.GetCellValue(1048576, 16384, xf).IsEmpty());
  EXPECT_EQ(xf, -1);
}

TEST(XlsFile, NewFile) {
  TXlsFile xls;
  // 0 is outside the 1 - 65531 range given in the message. A valid NewFile(3) then names the
  // sheets Sheet1..Sheet3, activates sheet 1, sets no file name and reports the v2007 format.
  ExpectXlrErr(TXlrErr::ErrInvalidValue, u"Invalid value for parameter \"SheetCount\": 0 is not on the range 1 - 65531",
               [&] { xls.NewFile(0); });
  xls.NewFile(3);
  EXPECT_EQ(xls.Get_SheetCount(), 3);
  EXPECT_EQ(xls.GetSheetName(3), u"Sheet3");
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.Get_ActiveFileName(), u"");
  EXPECT_EQ(xls.Get_ExcelFileFormat(), TExcelFileFormat::v2007);
  EXPECT_GE(xls.Get_FormatCount(), 1);
}

TEST(XlsFile, ColumnInformationWidensTheColumnCount) {
  XlsxBuilder b;
  // The cols entry spans columns 1 to 10 while data sits only in A2. Get_ColCount counts column
  // information (10), but Get_ColCountOnlyData and GetColCount(1, false) count only the one data
  // column.
  b.Sheet("S", "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>",
          "<cols><col min=\"1\" max=\"10\" width=\"12\" customWidth=\"1\"/></cols>");
  TXlsFile xls;
  OpenBytes(xls, b.Build());
  EXPECT_EQ(xls.Get_ColCount(), 10);
  EXPECT_EQ(xls.Get_ColCountOnlyData(), 1);
  EXPECT_EQ(xls.GetColCount(1, false), 1);
}

TEST(XlsFile, OpenByFileName) {
  XlsxBuilder b;
  b.Sheet("Foglio", "<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>");
  const std::string path = WriteTemp("Listino prezzi.xlsx", b.Build());
  // The constructor taking a name opens the file at once and keeps the path as Get_ActiveFileName.
  // The name contains a space.
  TXlsFile xls(Utf8ToUtf16(path));
  EXPECT_EQ(xls.Get_ActiveFileName(), Utf8ToUtf16(path));
  EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 42);

  // A file that cannot be opened fails before any reader runs, and the name is not kept.
  TXlsFile other;
  // A missing file throws EXlrException, and the object keeps no name from the attempt.
  EXPECT_THROW(other.Open(Utf8ToUtf16(path + ".missing")), EXlrException);
  EXPECT_EQ(other.Get_ActiveFileName(), u"");
  // A folder is named as one (not as a failed read).
  const std::string folder = std::filesystem::path(path).parent_path().string();
  try {
    other.Open(Utf8ToUtf16(folder));
    ADD_FAILURE() << "a folder opened";
  } catch (const EXlrException& e) {
    EXPECT_EQ(Utf16ToUtf8(e.Message()), "Cannot open file \"" + folder + "\": it is a folder");
  }
}

TEST(XlsFile, AMissingPartIsNamedWithTheFileOpened) {
  struct Case {
    const char* what;
    XlsxBuilder package;
    std::string part;
  };
  // Each package lacks one part: a second sheet's part, or the content types part. The expected
  // message gives that part's path in the package.
  const Case cases[] = {
      {"sheet part", XlsxBuilder().Sheet("A", "").SheetPart("Gone", ""), "/xl/worksheets/sheet2.xml"},
      {"content types", XlsxBuilder().Sheet("A", "").WithoutContentTypes(), "[Content_Types].xml"},
  };
  for (const Case& c : cases) {
    // Both cases write the same name in the same per-test folder, so the second write overwrites
    // the first file.
    const std::string path = WriteTemp("Listino.xlsx", c.package.Build());
    const std::u16string expected =
        u"The file \"" + Utf8ToUtf16(path) + u"\" doesn't contain the part \"" + Utf8ToUtf16(c.part) + u"\".";
    try {
      TXlsFile xls(Utf8ToUtf16(path));
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrMissingPart) << c.what;
      EXPECT_EQ(Utf16ToUtf8(e.Message()), Utf16ToUtf8(expected)) << c.what;
    }
    // Opened from a stream there is no name to give, and no stale one either.
    TXlsFile xls;
    // The same package opened from a memory stream gives the same error code; there is no name for
    // the message, and none is left over from the open by name.
    ExpectXlsErr(TXlsErr::ErrMissingPart, [&] { OpenBytes(xls, c.package.Build()); });
  }
}

TEST(XlsFile, APackageWithoutSheetsIsInvalid) {
  XlsxBuilder b;
  TXlsFile xls;
  // A builder with no Sheet call produces a package without sheets, which is rejected as
  // ErrExcelInvalid rather than opened empty.
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenBytes(xls, b.Build()); });
}

TEST(XlsFile, AReusedValueReadsEachCellAsAFreshOne) {
  XlsxBuilder b;
  // Shared string 0 is plain text; shared string 1 is a rich string with one bold run.
  b.SharedStrings("<si><t>Maker 001</t></si><si><r><rPr><b/></rPr><t>bold</t></r></si>");
  // Row 1 mixes every value kind the reader returns: shared and inline strings, numbers, a
  // boolean, an error, text and number formulas, and a styled empty cell (J1). K1 repeats shared
  // string 0 after the other kinds.
  b.Sheet("S",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>0.443</v></c><c r=\"C1\"><v>7</v></c>"
          "<c r=\"D1\" t=\"s\"><v>1</v></c><c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"e\"><v>#N/A</v></c>"
          "<c r=\"G1\" t=\"str\"><f>\"a\"</f><v>a</v></c><c r=\"H1\" t=\"inlineStr\"><is><t>x</t></is></c>"
          "<c r=\"I1\"><f>1+1</f><v>2</v></c><c r=\"J1\" s=\"0\"/><c r=\"K1\" t=\"s\"><v>0</v></c></row>");
  TXlsFile xls;
  OpenBytes(xls, b.Build());
  TCellValue reused;
  // Two rounds, and one index past the last cell, so the reused value always holds whatever the
  // previous read left. Any field that a read fails to reset then shows up as a difference from
  // the fresh value.
  for (int round = 0; round < 2; ++round) {
    for (int32_t i = 1; i <= xls.ColCountInRow(1) + 1; ++i) {
      int32_t xf1 = 0, xf2 = 0;
      const TCellValue fresh = xls.GetCellValueIndexed(1, 1, i, xf1);
      // The overload that fills a given TCellValue returns the cell's column, which must match
      // ColFromIndex for the same index.
      EXPECT_EQ(xls.GetCellValueIndexed(1, 1, i, reused, xf2), xls.ColFromIndex(1, i)) << i;
      EXPECT_EQ(reused.ValueType(), fresh.ValueType()) << i;
      EXPECT_TRUE(reused == fresh) << i;
      EXPECT_EQ(reused.FString.Value(), fresh.FString.Value()) << i;
      EXPECT_EQ(reused.FString.RTFRunCount(), fresh.FString.RTFRunCount()) << i;
      EXPECT_TRUE(reused.FFormulaResult == fresh.FFormulaResult) << i;
      EXPECT_TRUE(reused.FFormulaSpan == fresh.FFormulaSpan) << i;
      EXPECT_EQ(xf2, xf1) << i;
    }
  }
}

// Every open by name or through a TFileStream sets the file name, replacing "stale". An open
// through a memory stream sets it to "".
TEST(XlsFile, EveryOpenNamesTheFileItRead) {
  XlsxBuilder b;
  b.Sheet("Foglio", "<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>");
  const std::string path = WriteTemp("Listino.xlsx", b.Build());
  const std::u16string name = Utf8ToUtf16(path);
  const std::vector<TColumnImportType> columns{TColumnImportType::Text, TColumnImportType::Skip};
  const std::vector<std::u16string> dates{u"dd/mm/yyyy"};
  const std::vector<uint8_t> bytes = b.Build();
  // The text-import arguments are taken and change nothing for a workbook.
  const struct {
    const char* what;
    std::function<void(TXlsFile&)> open;
    std::u16string activeFileName;
  } cases[] = {
      {"name", [&](TXlsFile& x) { x.Open(name); }, name},
      {"name, text arguments", [&](TXlsFile& x) { x.Open(name, TFileFormats::Xlsx, u';', 2, 3, columns); }, name},
      {"name, all arguments",
       [&](TXlsFile& x) { x.Open(name, TFileFormats::Automatic, u',', 1, 1, columns, dates, nullptr, false); }, name},
      {"file stream",
       [&](TXlsFile& x) {
         // TFileStream is built from the path and carries that name to Open, so a stream open
         // reports the same file name as an open by name.
         TFileStream s(path);
         x.Open(s);
       },
       name},
      {"file stream, all arguments",
       [&](TXlsFile& x) {
         TFileStream s(path);
         x.Open(s, TFileFormats::Xlsx, u'\t', 1, 1, {}, dates, nullptr, true);
       },
       name},
      {"memory stream",
       [&](TXlsFile& x) {
         TMemoryStream s(bytes);
         x.Open(s, TFileFormats::Automatic, u'\t', 1, 1, columns);
       },
       u""},
  };
  for (const auto& c : cases) {
    TXlsFile xls;
    xls.Set_ActiveFileName(u"stale");
    c.open(xls);
    EXPECT_EQ(Utf16ToUtf8(xls.Get_ActiveFileName()), Utf16ToUtf8(c.activeFileName)) << c.what;
    EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 42) << c.what;
  }

  // Text import is not part of the reader, whatever arguments come with it; a failed open
  // names no file.
  TXlsFile xls;
  xls.Open(name);
  // Forcing the Text format fails with ErrFileIsNotSupported even on a valid xlsx file, and it
  // clears the name left by the earlier successful open.
  ExpectXlsErr(TXlsErr::ErrFileIsNotSupported, [&] { xls.Open(name, TFileFormats::Text, u';', 1, 1, columns); });
  EXPECT_EQ(xls.Get_ActiveFileName(), u"");
  // Reopening restores a name so the next check shows that the failed stream open also clears it.
  xls.Open(name);
  ExpectXlsErr(TXlsErr::ErrFileIsNotSupported, [&] {
    TFileStream s(path);
    xls.Open(s, TFileFormats::Text, u';', 1, 1, columns, dates, nullptr, true);
  });
  EXPECT_EQ(xls.Get_ActiveFileName(), u"");
  // A real tab-separated file opened with automatic detection is rejected the same way, since text
  // import is not part of the reader.
  const std::string text = WriteTemp("Listino.txt", {'a', '\t', 'b', '\n'});
  TFileStream s(text);
  ExpectXlsErr(TXlsErr::ErrFileIsNotSupported, [&] { xls.Open(s); });
  EXPECT_EQ(xls.Get_ActiveFileName(), u"");
}
