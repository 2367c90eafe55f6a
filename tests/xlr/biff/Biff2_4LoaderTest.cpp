// Raw BIFF2, BIFF3 and BIFF4 worksheets, built in a few records each.
#include <gtest/gtest.h>

#include <optional>

#include "OldBiffBuilder.h"
#include "WorkbookCells.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/biff/Xls2_4RecordLoader.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFRecord.h"
#include "xlr/model/XFRecordList.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Opens a raw worksheet into workbook as its only sheet, as the workbook object does;
// false, with the input position put back, when the input is no such worksheet.
bool LoadBiff2_4Workbook(TStream& stream, TWorkbook& workbook, TCoreExcelFile* file, const TXlrEncoding* encoding,
                         const std::u16string& fileName, bool recoveryMode, TProtection* protection) {
  // Declining happens before the workbook is touched. The header test expects the stream back at
  // position 0 afterwards, so the same input can still be offered to another reader.
  if (!TXls2_4RecordLoader::IsBiff2To4(stream)) return false;
  // NewFile is reached only once the header is accepted, so a declined input leaves the workbook
  // as the caller passed it.
  workbook.NewFile();
  TWorkbookGlobals& globals = workbook.Globals();
  // InitBiff8X is paired with DestroyBiff8X on both the normal path and the throwing path below,
  // so the extra globals state lasts for one load only.
  globals.InitBiff8X();
  try {
    // The encryption data wraps the caller's protection, which is null in every call in this file.
    // The loader then reads the records, finishes the workbook and runs its after-load step, in
    // that order.
    auto loader = TXls2_4RecordLoader::CreateForOpen(stream, globals, std::make_unique<TEncryptionData>(protection), file,
                                                     encoding, fileName, recoveryMode);
    workbook.LoadFromStream(*loader, protection);
    loader->FinishLoading(workbook);
    loader->AfterLoaded();
  } catch (...) {
    // Tearing down and rethrowing lets tests such as DamagedStreams see the loader's own error
    // code through ExpectXlsErr.
    globals.DestroyBiff8X();
    throw;
  }
  globals.DestroyBiff8X();
  return true;
}

// Loads the builder's bytes with no core file, no protection and recovery off. When forced is
// given, it stands in for whatever encoding the stream itself names.
std::unique_ptr<TWorkbook> Load(const TBiffBuilder& b, const TXlrEncoding* forced = nullptr,
                                const std::u16string& fileName = u"") {
  auto wb = std::make_unique<TWorkbook>();
  TMemoryStream stream(b.Bytes());
  if (!LoadBiff2_4Workbook(stream, *wb, nullptr, forced, fileName, false, nullptr)) {
    // A declined header records a test failure and yields null, which is why callers check the
    // result with ASSERT_TRUE before dereferencing it.
    ADD_FAILURE() << "header declined";
    return nullptr;
  }
  return wb;
}

// A worksheet file has the one sheet.
TCellValue Value(const TWorkbook& wb, int row, int col, int32_t* xf = nullptr) {
  return xlr::test::Value(wb, 0, row, col, xf);
}
std::u16string Text(const TWorkbook& wb, int row, int col) { return xlr::test::Text(wb, 0, row, col); }

// Every BIFF2 stream in these tests starts from this BOF; each test appends its records and, in
// most cases, an EOF through Eof().
TBiffBuilder Biff2() {
  TBiffBuilder b;
  b.Rec(0x0009, OldBof());
  return b;
}

}  // namespace

TEST(Biff2_4Header, OnlyWorksheetBofsOfTheseVersionsAreAccepted) {
  struct Case {
    const char* what;
    TBytes data;
    bool accepted;
    int version;
  };
  // The cases that carry this tail differ from one another only in their BOF, so the BOF alone
  // decides whether a case is accepted.
  const TBytes tail = Le16(0x000A) + Le16(0);
  // Sizes 4, 6 and 8 are accepted for BIFF2, BIFF3/4 and raw BIFF8, while 5, 16 and a size larger
  // than the bytes that follow are refused. Chart and workbook types are refused too. Raw BIFF8
  // reports its version word 0x0600 rather than a small number.
  const Case cases[] = {
      {"BIFF2 worksheet", Le16(0x0009) + Le16(4) + OldBof(0x10) + tail, true, 2},
      {"BIFF2 chart", Le16(0x0009) + Le16(4) + OldBof(0x20) + tail, false, 0},
      {"BIFF3 worksheet, 6-byte body", Le16(0x0209) + Le16(6) + OldBof(0x10) + Le16(0) + tail, true, 3},
      {"BIFF4 worksheet", Le16(0x0409) + Le16(6) + OldBof(0x10) + Le16(0) + tail, true, 4},
      {"BIFF4 workbook", Le16(0x0409) + Le16(6) + OldBof(0x0100) + Le16(0) + tail, false, 0},
      {"raw BIFF8 worksheet", Le16(0x0809) + Le16(8) + OldBof(0x10, 0x0600) + Le32(0) + tail, true, 0x0600},
      {"size 5", Le16(0x0009) + Le16(5) + OldBof(0x10) + TBytes{0} + tail, false, 0},
      {"size 16", Le16(0x0809) + Le16(16) + OldBof(0x10, 0x0600) + TBytes(12, 0) + tail, false, 0},
      {"size beyond the input", Le16(0x0809) + Le16(15) + OldBof(0x10, 0x0600), false, 0},
      {"not a BOF", Le16(0x0008) + Le16(4) + OldBof(0x10) + tail, false, 0},
      {"unknown version byte", Le16(0x0109) + Le16(4) + OldBof(0x10) + tail, false, 0},
      {"too short", Le16(0x0009) + Le16(4) + Le16(0), false, 0},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.data);
    TWorkbookGlobals globals;
    // The header is checked first with a bare loader, then again through the full load path on a
    // fresh stream, so that both verdicts agree.
    TXls2_4RecordLoader loader(stream, globals, nullptr, nullptr);
    EXPECT_EQ(loader.CheckHeader(), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(loader.BiffVersion, c.version) << c.what;
    }
    // The workbook object is left alone when the input is declined.
    TMemoryStream again(c.data);
    TWorkbook wb;
    EXPECT_EQ(LoadBiff2_4Workbook(again, wb, nullptr, nullptr, u"", false, nullptr), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(again.Position(), 0) << c.what;
    }
  }
}

TEST(Biff2_4Loader, Biff2CellsAndTheirXFNumbering) {
  TBiffBuilder b = Biff2();
  b.Rec(0x0031, Le16(200) + Le16(0x0001) + Str8("Arial"));  // bold
  b.Rec(0x0045, Le16(24));                                  // FONTCOLOR: automatic
  b.Rec(0x0031, Le16(200) + Le16(0) + Str8("Courier"));
  b.Rec(0x0055, Le16(8));                                   // another record between font and colour
  b.Rec(0x0045, Le16(10));
  b.Rec(0x001E, Str8("General")).Rec(0x001E, Str8("0.00")).Rec(0x001E, Str8("0%"));
  // This writes 71 XF records. Only the one with i equal to 1 gets a first argument of 1, and its
  // second argument, i % 3, is also 1; that record is the one checked later as entry 2.
  for (int i = 0; i < 71; ++i) b.Rec(0x0043, Xf2(static_cast<uint8_t>(i == 1), static_cast<uint8_t>(i % 3)));
  // Cell2's third argument is the cell's BIFF2 XF number. The expectations below show that each
  // number lands one place up in CellXF: XF 0 at 1, XF 1 at 2.
  b.Rec(0x0003, Cell2(0, 0, 0) + LeF64(1.5));
  b.Rec(0x0002, Cell2(1, 0, 1) + Le16(1234));
  b.Rec(0x0004, Cell2(2, 0, 2) + Str8("caf\xE9"));
  b.Rec(0x0005, Cell2(3, 0) + TBytes{1, 0});
  b.Rec(0x0005, Cell2(3, 1) + TBytes{7, 1});
  b.Rec(0x0001, Cell2(4, 0, 2));
  // The cell's XF field of 63 takes its number from the preceding record's 70 instead. By the same
  // one-place shift, 70 lands at 71.
  b.Rec(0x0044, Le16(70)).Rec(0x0003, Cell2(5, 0, 63) + LeF64(2));
  // FORMULA: the cached result, then a string result through STRING.
  b.Rec(0x0006, Cell2(6, 0) + LeF64(42) + TBytes{0, 3, 0x1E, 0x2A, 0x00});
  // The eight result bytes end in 0xFF 0xFF and hold no number, so the cell's text is expected
  // from the record that follows.
  b.Rec(0x0006, Cell2(6, 1) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + TBytes{0, 0});
  b.Rec(0x0007, Str8("text"));
  b.Rec(0x00E1, {1, 2, 3});  // not a record of these versions: dropped
  // A nested substream is stepped over whole.
  b.Rec(0x0009, OldBof(0x20)).Rec(0x0003, Cell2(9, 9) + LeF64(9)).Eof();
  // A cell after the nested substream shows that reading resumed in the outer sheet, while the
  // nested cell at 9,9 stays empty.
  b.Rec(0x0003, Cell2(7, 0) + LeF64(8));
  b.Eof();
  auto wb = Load(b);
  ASSERT_TRUE(wb);

  int32_t xf = -1;
  EXPECT_EQ(Value(*wb, 0, 0, &xf).AsNumber(), 1.5);
  EXPECT_EQ(xf, 1);  // BIFF2 XF 0 is entry 2: cell XF 1 after the plain one
  const TCellValue integer = Value(*wb, 1, 0, &xf);
  ASSERT_TRUE(integer.IsNumber());
  EXPECT_EQ(integer.AsNumber(), 1234);
  EXPECT_EQ(xf, 2);
  EXPECT_EQ(Text(*wb, 2, 0), u"caf\u00E9");
  EXPECT_TRUE(Value(*wb, 3, 0).AsBoolean());
  EXPECT_TRUE(Value(*wb, 3, 1).IsError());
  Value(*wb, 5, 0, &xf);
  EXPECT_EQ(xf, 71);  // XF bits 63 after IXFE 70: entry 72
  EXPECT_EQ(Value(*wb, 6, 0).FFormulaResult.FNumber, 42);
  EXPECT_EQ(Text(*wb, 6, 1), u"text");
  EXPECT_EQ(Value(*wb, 7, 0).AsNumber(), 8);
  EXPECT_TRUE(Value(*wb, 9, 9).IsEmpty());

  const TWorkbookGlobals& g = wb->Globals();
  // The count of 72 is the plain cell XF at index 0 plus the 71 XF records.
  ASSERT_EQ(g.CellXF().Get_Count(), 72);
  EXPECT_EQ(g.CellXF()[0]->FormatIndex(), 0);  // the plain cell XF takes no format
  // Entry 2 comes from the XF record with i equal to 1, and its format 1 is the second format
  // record, "0.00", so the first record, "General", is format 0.
  EXPECT_EQ(g.CellXF()[2]->FormatIndex(), 1);
  EXPECT_EQ(g.Formats().Format(1), u"0.00");
  EXPECT_EQ(g.Formats().Format(2), u"0%");

  const TXlrFont bold = g.Fonts().GetFont(0);
  EXPECT_EQ(bold.Name(), u"Arial");
  EXPECT_EQ(bold.Color(), TExcelColor::FromBiff8ColorIndex(64));
  EXPECT_EQ(g.Fonts().GetFont(1).Color(), TExcelColor::FromBiff8ColorIndex(8));  // the late colour is ignored
  EXPECT_EQ(wb->Sheets().Get_Count(), 1);
}

TEST(Biff2_4Loader, Biff3And4Records) {
  struct Case {
    uint16_t bofId, xfId, formulaId, formatId;
  };
  for (const Case& c : {Case{0x0209, 0x0243, 0x0206, 0x001E}, Case{0x0409, 0x0443, 0x0406, 0x041E}}) {
    TBiffBuilder b;
    b.Rec(c.bofId, OldBof() + Le16(0));
    // Only the BIFF4 format record carries two bytes before its string, so the same two formats,
    // "General" and "0.0", are written for both versions.
    const TBytes formatHead = c.formatId == 0x041E ? Le16(0) : TBytes{};
    b.Rec(c.formatId, formatHead + Str8("General")).Rec(c.formatId, formatHead + Str8("0.0"));
    // Two XFs: a style XF and a cell XF with format 1 and a pattern fill.
    const TBytes styleXf = c.xfId == 0x0243 ? TBytes{0, 0, 0x04, 0} + Le16(0xFFF0) + Le16(0) + Le32(0)
                                            : TBytes{0, 0} + Le16(0xFFF4) + TBytes{0, 0} + Le16(0) + Le32(0);
    // The two versions lay out their XF fields differently, so each case builds its own bytes for
    // the same style XF and cell XF.
    const TBytes cellXf = c.xfId == 0x0243 ? TBytes{0, 1, 0, 0} + Le16(0) + Le16(0x0001 | (24u << 6)) + Le32(0)
                                           : TBytes{0, 1} + Le16(0) + TBytes{0, 0} + Le16(0x0001 | (24u << 6)) + Le32(0);
    b.Rec(c.xfId, styleXf).Rec(c.xfId, cellXf);
    // Cell3 is the cell head of BIFF3 and later. The number 2.5 is written with XF 1 so that its
    // format can be checked at the end.
    b.Rec(0x0203, Cell3(0, 0, 1) + LeF64(2.5));
    b.Rec(0x027E, Cell3(0, 1, 1) + Le32(0x00000000 | (1u << 2) | 2u));  // integer RK 1
    // With no CODEPAGE record, byte 0x80 is read in Windows 1252, which the expectation checks as
    // the euro sign.
    b.Rec(0x0204, Cell3(1, 0) + Str8("\x80uro", 2));
    b.Rec(0x0205, Cell3(1, 1) + TBytes{0, 0});
    // A result ending in 0xFF 0xFF takes its text from the following STRING record, so the cell
    // reads "result".
    b.Rec(c.formulaId, Cell3(2, 0) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + Le16(0) + Le16(1) + TBytes{0x1E});
    b.Rec(0x0207, Str8("result", 2));
    // A first result byte of 1, with the same 0xFF 0xFF ending, gives the Boolean result checked
    // below.
    b.Rec(c.formulaId, Cell3(2, 1) + TBytes{1, 0, 1, 0, 0, 0, 0xFF, 0xFF} + Le16(0) + Le16(0));
    b.Rec(0x0208, Le16(3) + Le16(0) + Le16(2) + Le16(300) + Le16(0) + Le16(0) + Le16(0x0040) + Le16(0));
    b.Eof();
    auto wb = Load(b);
    ASSERT_TRUE(wb) << c.bofId;
    int32_t xf = -1;
    EXPECT_EQ(Value(*wb, 0, 0, &xf).AsNumber(), 2.5) << c.bofId;
    EXPECT_EQ(Value(*wb, 0, 1).AsNumber(), 1) << c.bofId;
    EXPECT_EQ(Text(*wb, 1, 0), u"\u20ACuro") << c.bofId;
    EXPECT_FALSE(Value(*wb, 1, 1).AsBoolean()) << c.bofId;
    EXPECT_EQ(Text(*wb, 2, 0), u"result") << c.bofId;
    EXPECT_EQ(Value(*wb, 2, 1).FFormulaResult.FValueType, TFormulaValueType::Boolean) << c.bofId;
    const auto& g = wb->Globals();
    ASSERT_GE(xf, 0);
    // xf is the index stored for cell 0,0, written with XF 1. Its format index resolves through
    // the format list to "0.0", the second format record.
    EXPECT_EQ(g.Formats().Format(g.CellXF()[xf]->FormatIndex()), u"0.0") << c.bofId;
  }
}

TEST(Biff2_4Loader, CodePagesAndRawBiff8Worksheets) {
  // Without CODEPAGE the text is Windows 1252; 0x8001 is 1252 too, 0x8000 Mac Roman,
  // 367 ASCII; a forced encoding outlives CODEPAGE.
  struct Case {
    std::optional<uint16_t> codePage;
    const TXlrEncoding* forced;
    std::u16string text;
  };
  const Case cases[] = {
      {std::nullopt, nullptr, u"\u20AC\u00E9"},
      {0x8001, nullptr, u"\u20AC\u00E9"},
      {0x8000, nullptr, u"\u00C4\u00C8"},
      {1251, nullptr, u"\u0402\u0439"},
      {0x8000, TXlrEncoding::GetEncoding(1251), u"\u0402\u0439"},
  };
  for (const auto& c : cases) {
    TBiffBuilder b = Biff2();
    // When there is no code page, none is written, and the failure message prints 0 in its place.
    if (c.codePage) b.Rec(0x0042, Le16(*c.codePage));
    // The same two bytes, 0x80 and 0xE9, are read under each page and must give that page's pair
    // of characters.
    b.Rec(0x0004, Cell2(0, 0) + Str8("\x80\xE9")).Eof();
    auto wb = Load(b, c.forced);
    ASSERT_TRUE(wb);
    EXPECT_EQ(Text(*wb, 0, 0), c.text) << (c.codePage ? *c.codePage : 0);
  }
  {
    TBiffBuilder b = Biff2();
    b.Rec(0x0042, Le16(367)).Rec(0x0004, Cell2(0, 0) + Str8("AB")).Eof();
    // Plain ASCII letters come through code page 367 unchanged.
    EXPECT_EQ(Text(*Load(b), 0, 0), u"AB");
  }
  {
    // A page this system cannot provide is an error that names it.
    TBiffBuilder b = Biff2();
    b.Rec(0x0042, Le16(12345)).Rec(0x0004, Cell2(0, 0) + Str8("AB")).Eof();
    try {
      // Load must throw here; reaching the next line means the unknown page was accepted.
      Load(b);
      ADD_FAILURE() << "unknown code page read";
    } catch (const EXlrException& e) {
      EXPECT_NE(e.Message().find(u"12345"), std::u16string::npos);
    }
  }
  {
    // A raw BIFF8 worksheet: its strings are BIFF8 strings.
    TBiffBuilder b;
    // Label and Number write BIFF8 records, so the Chinese text survives only if BIFF8 strings are
    // read after a BOF with version 0x0600.
    b.Rec(0x0809, OldBof(0x10, 0x0600) + Le32(0)).Label(0, 0, u"\u4F60\u597D").Number(1, 0, 3).Eof();
    auto wb = Load(b);
    ASSERT_TRUE(wb);
    EXPECT_EQ(Text(*wb, 0, 0), u"\u4F60\u597D");
    EXPECT_EQ(Value(*wb, 1, 0).AsNumber(), 3);
  }
}

TEST(Biff2_4Loader, SheetNameComesFromTheFile) {
  // Both slash kinds end a directory, and only the last extension is dropped, so "Stock.2.XLS"
  // keeps "Stock.2".
  EXPECT_EQ(TXls2_4RecordLoader::SheetNameFromFile(u"/data/old/Prices.xls"), u"Prices");
  EXPECT_EQ(TXls2_4RecordLoader::SheetNameFromFile(u"C:\\old\\Stock.2.XLS"), u"Stock.2");
  // An empty path, or a name that is nothing but an extension, falls back to "Sheet".
  EXPECT_EQ(TXls2_4RecordLoader::SheetNameFromFile(u""), u"Sheet");
  EXPECT_EQ(TXls2_4RecordLoader::SheetNameFromFile(u"/data/.xls"), u"Sheet");
  TBiffBuilder b = Biff2();
  b.Eof();
  // Load hands the path to the loader, which names the sheet from it; the default empty path gives
  // "Sheet".
  EXPECT_EQ(Load(b, nullptr, u"/tmp/Prices.xls")->Globals().GetSheetName(0), u"Prices");
  EXPECT_EQ(Load(b)->Globals().GetSheetName(0), u"Sheet");
}

TEST(Biff2_4Loader, DamagedStreams) {
  struct Case {
    const char* what;
    TBiffBuilder stream;
    TXlsErr error;
  };
  std::vector<Case> cases;
  {
    TBiffBuilder b = Biff2();
    // Raw writes a header that claims 15 bytes with fewer left behind it, which is reported as end
    // of input rather than as invalid data.
    b.Rec(0x0003, Cell2(0, 0) + LeF64(1)).Raw(Le16(0x0003) + Le16(15) + Cell2(1, 0) + Le32(0));
    cases.push_back({"record size past the end of the input", b, TXlsErr::ErrEofReached});
  }
  {
    TBiffBuilder b = Biff2();
    b.Rec(0x002F, Le16(0x1234) + Le16(0x5678)).Eof();
    cases.push_back({"FILEPASS", b, TXlsErr::ErrNotSupportedEncryption});
  }
  {
    TBiffBuilder b = Biff2();
    // The record's range claims more columns than the three attribute bytes that follow it.
    b.Rec(0x0020, Le16(0) + Le16(200) + TBytes{0, 0, 0}).Eof();
    cases.push_back({"COLUMNDEFAULT with fewer attributes than columns", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Biff2();
    // The length byte of 200 has a single character behind it.
    b.Rec(0x0004, Cell2(0, 0) + TBytes{200, 'a'}).Eof();
    cases.push_back({"label longer than its record", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Biff2();
    b.Rec(0x0006, Cell2(0, 0) + LeF64(1) + TBytes{0, 9, 1}).Eof();
    cases.push_back({"formula tokens past the record", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Biff2();
    b.Rec(0x001A, Le16(40) + Le16(3)).Eof();
    cases.push_back({"page breaks past the record", b, TXlsErr::ErrExcelInvalid});
  }
  {
    TBiffBuilder b = Biff2();
    b.Rec(0x0003, {0, 0, 0}).Eof();
    cases.push_back({"short cell", b, TXlsErr::ErrExcelInvalid});
  }
  // Each case goes through the header-accepting path and must throw exactly the error named with
  // it.
  for (auto& c : cases) ExpectXlsErr(c.error, [&] { Load(c.stream); }, c.what);

  // A stream without its EOF, or with a few stray bytes after it, still reads.
  for (const TBytes& tail : {TBytes{}, TBytes{0x0A, 0x00, 0x00}}) {
    TBiffBuilder b = Biff2();
    // The tail is either nothing (no EOF at all) or a three-byte fragment of a record header, and
    // the cell before it must still be read.
    b.Rec(0x0003, Cell2(2, 1) + LeF64(7)).Raw(tail);
    auto wb = Load(b);
    ASSERT_TRUE(wb);
    EXPECT_EQ(Value(*wb, 2, 1).AsNumber(), 7);
  }
  // A BIFF2 ROW that claims a row XF but ends before it is read without it.
  TBiffBuilder row = Biff2();
  row.Rec(0x0008, Le16(0) + Le16(0) + Le16(1) + Le16(300) + Le16(0) + TBytes{1} + Le16(0) + TBytes{0, 0, 0} + TBytes{5})
      .Rec(0x0003, Cell2(0, 0) + LeF64(1))
      .Eof();
  EXPECT_EQ(Value(*Load(row), 0, 0).AsNumber(), 1);
}

TEST(Biff2_4Loader, AOneSheetFileHasNoSheetToMoveTo) {
  TBiffBuilder b = Biff2();
  b.Eof();
  TMemoryStream stream(b.Bytes());
  TWorkbook wb;
  // The loader is built directly, without encryption data, so the substream calls can be tried on
  // a loader that has read only its header.
  auto loader = TXls2_4RecordLoader::CreateForOpen(stream, wb.Globals(), nullptr, nullptr, nullptr, u"x.xls", false);
  loader->ReadHeader();
  // A worksheet file has a single substream, so moving to or returning to one is an internal
  // error, and the type reported for substream 0 is -1.
  ExpectXlsErr(TXlsErr::ErrInternal, [&] { loader->MoveToSheet(0, wb.Globals()); });
  ExpectXlsErr(TXlsErr::ErrInternal, [&] { loader->ReturnTo(0); });
  EXPECT_EQ(loader->SubstreamTypeAt(0), -1);
}

TEST(Biff2_4Loader, TextRunsOnIntoContinueRecordsAsInBiff5) {
  // A BIFF3 or BIFF4 LABEL, or the STRING of a formula's text result, whose 8-bit text goes
  // on byte for byte in CONTINUE records (the split the BIFF5/7 loader reads too).
  for (const uint16_t bofId : {0x0209, 0x0409}) {
    TBiffBuilder b;
    b.Rec(bofId, OldBof() + Le16(0));
    // The length word 14 counts "col1 " here plus "long " and "text" in the two CONTINUE records:
    // 5 + 5 + 4.
    b.Rec(0x0204, Cell3(0, 0) + Le16(14) + TBytes{'c', 'o', 'l', '1', ' '});
    b.Rec(0x003C, TBytes{'l', 'o', 'n', 'g', ' '}).Rec(0x003C, TBytes{'t', 'e', 'x', 't'});
    b.Rec(0x0204, Cell3(1, 0) + Le16(0));  // the length word itself split
    b.Rec(0x003C, Le16(0) + TBytes{'x'});
    // This second label for cell 1,0 has one length byte here and the next one at the start of the
    // CONTINUE record, giving length 3 and "abc".
    b.Rec(0x0204, Cell3(1, 0) + TBytes{3}).Rec(0x003C, TBytes{0, 'a', 'b', 'c'});
    b.Rec(bofId == 0x0209 ? 0x0206 : 0x0406, Cell3(2, 0) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + Le16(0) + Le16(1) + TBytes{0x1E});
    // The length 6 covers "r" and 0xE9 here plus "sult" in the CONTINUE record; 0xE9 is read in
    // the default page 1252.
    b.Rec(0x0207, Le16(6) + TBytes{'r', 0xE9}).Rec(0x003C, TBytes{'s', 'u', 'l', 't'});
    // A plain cell after the continued records shows that the reader picked up again at the right
    // record.
    b.Rec(0x0203, Cell3(3, 0) + LeF64(2.5));
    b.Eof();
    auto wb = Load(b);
    ASSERT_TRUE(wb) << bofId;
    EXPECT_EQ(Text(*wb, 0, 0), u"col1 long text") << bofId;
    EXPECT_EQ(Text(*wb, 1, 0), u"abc") << bofId;  // the later cell wins
    EXPECT_EQ(Text(*wb, 2, 0), u"r\u00E9sult") << bofId;
    EXPECT_EQ(Value(*wb, 3, 0).AsNumber(), 2.5) << bofId;
    // A text longer than the record and its continuations together is damaged.
    TBiffBuilder cut;
    // A length of 20 meets only two bytes across the record and its one continuation.
    cut.Rec(bofId, OldBof() + Le16(0)).Rec(0x0204, Cell3(0, 0) + Le16(20) + TBytes{'a'}).Rec(0x003C, TBytes{'b'}).Eof();
    TMemoryStream stream(cut.Bytes());
    TWorkbook w;
    // Running out of text across continuations is reported as ErrReadingRecord, not
    // ErrExcelInvalid.
    ExpectXlsErr(TXlsErr::ErrReadingRecord, [&] { LoadBiff2_4Workbook(stream, w, nullptr, nullptr, u"", false, nullptr); });
  }
}
