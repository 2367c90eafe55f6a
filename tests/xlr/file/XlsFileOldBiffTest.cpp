// The workbook object opening the oldest binary files: raw BIFF2-4 worksheets and
// Excel 5.0/95 "Book" streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CorpusFile.h"
#include "xlr/XlsFile.h"
#include "xlr/biff/OldBiffBuilder.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrStream.h"
#include "xlr/model/CellValue.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Biff2Sheet builds a bare old-format record stream with no container: a BOF, a text cell "old" at
// builder position (0, 0), a number cell 2.5 at (1, 1), then EOF. The tests read these back as A1
// and B2, so builder coordinates are 0-based and GetCellValue's are 1-based.
TBytes Biff2Sheet() {
  TBiffBuilder b;
  b.Rec(0x0009, OldBof()).Rec(0x0004, Cell2(0, 0) + Str8("old")).Rec(0x0003, Cell2(1, 1) + LeF64(2.5)).Eof();
  return b.Bytes();
}

void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
  // The temporary ofstream is destroyed at the end of this statement, which flushes and closes the
  // file before any Open reads it. An existing file of the same name is truncated.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// A raw worksheet stream has no sheet directory, so the sheet takes its name from the file's stem:
// "Prices.xls" gives "Prices".
TEST(XlsFileOldBiff, RawWorksheetIsNamedAfterItsFile) {
  const auto dir = std::filesystem::path(QV_BINARY_DIR) / "old-biff";
  // Creates the folder under QV_BINARY_DIR if it is missing; if it already exists, nothing
  // happens.
  std::filesystem::create_directories(dir);
  const auto path = dir / "Prices.xls";
  WriteFile(path, Biff2Sheet());
  TXlsFile file;
  file.Open(Utf8ToUtf16(path.string()));
  ASSERT_EQ(file.Get_SheetCount(), 1);
  EXPECT_EQ(file.GetSheetName(1), u"Prices");
  int32_t xf = 0;
  EXPECT_EQ(file.GetCellValue(1, 1, xf).AsString().Value(), u"old");
  EXPECT_EQ(file.GetCellValue(2, 2, xf).AsNumber(), 2.5);

  // A stream that is no file: "Sheet".
  TMemoryStream stream(Biff2Sheet());
  TXlsFile fromStream;
  fromStream.Open(stream);
  EXPECT_EQ(fromStream.GetSheetName(1), u"Sheet");
}

// Both rounds open the same stream: a BOF, then one number cell. The only difference is an empty
// 0x0060 record between them, and that record alone decides Get_IsXltTemplate.
TEST(XlsFileOldBiff, ATemplateRecordMakesTheWorkbookATemplate) {
  for (const bool withTemplate : {false, true}) {
    TBiffBuilder b;
    b.Rec(0x0409, OldBof() + Le16(0));
    if (withTemplate) b.Rec(0x0060, {});
    b.Rec(0x0203, Cell3(0, 0) + LeF64(1)).Eof();
    TMemoryStream stream(b.Bytes());
    TXlsFile file;
    file.Open(stream);
    EXPECT_EQ(file.Get_IsXltTemplate(), withTemplate);
  }
}

// The globals substream names one sheet "Feuille" in its 0x0085 record and ends with EOF. The
// worksheet substream follows with a text cell whose bytes are single-byte text that the reader
// must turn into the expected UTF-16.
TEST(XlsFileOldBiff, Excel95BookStream) {
  TBiffBuilder b;
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0005) + Le32(0));
  b.Rec(0x0085, Le32(0) + Le16(0) + Str8("Feuille"));
  b.Eof();
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0010) + Le32(0)).Rec(0x0204, Cell3(0, 0) + Str8("\xE9t\xE9", 2)).Eof();
  Ole2Builder ole;
  // The records go into an OLE2 container as a stream named "Book", the layout the file's opening
  // comment gives for Excel 5.0/95.
  ole.AddStream(u"Book", b.Bytes());
  TMemoryStream stream(ole.Build());
  TXlsFile file;
  file.Open(stream);
  EXPECT_EQ(file.GetSheetName(1), u"Feuille");
  int32_t xf = 0;
  EXPECT_EQ(file.GetCellValue(1, 1, xf).AsString().Value(), u"\u00E9t\u00E9");
}

TEST(XlsFileOldBiff, TheCallersEncodingDecidesTheTextOfOldWorkbooks) {
  // "Прайс" in code page 1251, which code page 1252 reads as "Ïðàéñ".
  const std::string price = "\xCF\xF0\xE0\xE9\xF1";
  const std::u16string cyrillic = u"\u041F\u0440\u0430\u0439\u0441", latin = u"\u00CF\u00F0\u00E0\u00E9\u00F1";
  const TBytes codePage1252 = Le16(1252);
  // An empty codePage writes no 0x0042 record. The sheet name and the A1 text use the same price
  // bytes, so one encoding choice shows in both.
  const auto biff5 = [&](const TBytes& codePage) {
    TBiffBuilder b;
    b.Rec(0x0809, Le16(0x0500) + Le16(0x0005) + Le32(0));
    if (!codePage.empty()) b.Rec(0x0042, codePage);
    b.Rec(0x0085, Le32(0) + Le16(0) + Str8(price)).Eof();
    b.Rec(0x0809, Le16(0x0500) + Le16(0x0010) + Le32(0)).Rec(0x0204, Cell3(0, 0) + Str8(price, 2)).Eof();
    Ole2Builder ole;
    ole.AddStream(u"Book", b.Bytes());
    return ole.Build();
  };
  // This stream has no sheet directory, so a memory stream's sheet is always named "Sheet"; that
  // is why namedInFile is false for both Excel 2 cases.
  const auto biff2 = [&](const TBytes& codePage) {
    TBiffBuilder b;
    b.Rec(0x0009, OldBof());
    if (!codePage.empty()) b.Rec(0x0042, codePage);
    b.Rec(0x0004, Cell2(0, 0) + Str8(price)).Eof();
    return b.Bytes();
  };
  const struct {
    const char* what;
    TBytes bytes;
    bool namedInFile;  // the sheet's name is in the file (else "Sheet")
  } cases[] = {
      {"Excel 5 without CODEPAGE", biff5({}), true},
      {"Excel 5 with a wrong CODEPAGE", biff5(codePage1252), true},
      {"Excel 2 without CODEPAGE", biff2({}), false},
      {"Excel 2 with a wrong CODEPAGE", biff2(codePage1252), false},
  };
  const TXlrEncoding windows1251(1251);
  for (const auto& c : cases) {
    // nullptr leaves the reader to the file's CODEPAGE or its fallback, which yields the Latin
    // reading. Passing windows1251 overrides both the missing and the wrong CODEPAGE and yields
    // Cyrillic.
    for (const TXlrEncoding* encoding : {static_cast<const TXlrEncoding*>(nullptr), &windows1251}) {
      const std::u16string& expected = encoding ? cyrillic : latin;
      TMemoryStream stream(c.bytes);
      TXlsFile file;
      // The encoding is the eighth argument. The rest repeat the values the other tests pass, so
      // only the encoding changes between rounds.
      file.Open(stream, TFileFormats::Automatic, u'\t', 1, 1, {}, {}, encoding, true);
      const std::string what = std::string(c.what) + (encoding ? ", 1251 given" : "");
      EXPECT_EQ(Utf16ToUtf8(file.GetCellValue(1, 1).AsString().Value()), Utf16ToUtf8(expected)) << what;
      EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(1)), Utf16ToUtf8(c.namedInFile ? expected : u"Sheet")) << what;
    }
  }

  // By name, and with the format given.
  const auto path = std::filesystem::path(QV_BINARY_DIR) / "old-biff" / "Listino.xls";
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, biff5(codePage1252));
  TXlsFile file;
  // Opens by path with the format forced to Xls and 1251 given, which overrides the file's 1252
  // CODEPAGE for the sheet name.
  file.Open(Utf8ToUtf16(path.string()), TFileFormats::Xls, u'\t', 1, 1, {}, {}, &windows1251, true);
  EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(1)), Utf16ToUtf8(cyrillic));
  // The next open without one reads by the file's CODEPAGE again.
  file.Open(Utf8ToUtf16(path.string()));
  EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(1)), Utf16ToUtf8(latin));
}

#ifdef QV_SHARED_DIR
// Each corpus file must either open with at least one sheet or throw EXlrXlsAdapterException. Any
// other exception type escapes the try and fails the test.
TEST(XlsFileOldBiff, OddFilesOpenOrFailWithANumberedError) {
  for (const char* name : {"edge/edr_Test_git_issue_368_header.xls", "edge/poi_64130.xls"}) {
    const std::string path = qv::test::CorpusFile(name);
    TXlsFile file;
    try {
      file.Open(Utf8ToUtf16(path));
      EXPECT_GE(file.Get_SheetCount(), 1) << name;
    } catch (const EXlrXlsAdapterException&) {
      // a numbered error is fine
    }
  }
}
#endif
