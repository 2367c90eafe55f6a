// Excel 5.0/95 workbooks: "Book" streams built record by record in a compound file.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "OldBiffBuilder.h"
#include "WorkbookCells.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/biff/Xls95RecordLoader.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormatRecordList.h"
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFRecord.h"
#include "xlr/model/XFRecordList.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// Wraps the records as the "Book" stream of a compound file and loads them. inspect runs after
// loading but before DestroyBiff8X, so it can still read the loader's caches.
std::unique_ptr<TWorkbook> Load(const TBiffBuilder& b, const TXlrEncoding* forced = nullptr,
                                const std::function<void(TXls95RecordLoader&)>& inspect = {}) {
  Ole2Builder ole;
  ole.AddStream(u"Book", b.Bytes());
  TMemoryStream file(ole.Build());
  TOle2File container(file);
  container.SelectStream(u"Book");
  auto wb = std::make_unique<TWorkbook>();
  TWorkbookGlobals& g = wb->Globals();
  g.InitBiff8X();
  TXls95RecordLoader loader(container, g, TXlsBiffVersion::Excel2007, nullptr, nullptr, forced);
  wb->LoadFromStream(loader, nullptr);
  loader.FinishLoading(*wb);
  loader.AfterLoaded();
  if (inspect) inspect(loader);
  g.DestroyBiff8X();
  return wb;
}

// BIFF5 FONT: height, options, colour, weight, escapement, underline, family, charset.
TBytes Font5(const std::string& name, uint8_t charSet = 0) {
  // charSet goes in the third of the four single bytes; a value of 128 there sends a font's text
  // through code page 932 in CellTextTakesTheCodePageOfItsFont.
  return Le16(200) + Le16(0) + Le16(0x7FFF) + Le16(400) + Le16(0) + TBytes{0, 0, charSet, 0} + Str8(name);
}
// BIFF5 XF: font, format, type and parent (0xFFF4: style), alignment, then no fill or borders.
TBytes Xf5(uint16_t font, uint16_t format, bool style) {
  return Le16(font) + Le16(format) + Le16(style ? 0xFFF4 : 0) + TBytes{0x20, 0} + TBytes(8, 0);
}
// Globals use substream type 0x0005, and worksheets 0x10, in these tests; version can be raised to
// 0x0600 to give a BIFF8 globals BOF.
TBytes Bof5(uint16_t type, uint16_t version = 0x0500) { return Le16(version) + Le16(type) + Le16(0x0DBB) + Le16(0x07CC); }

// Globals with a CODEPAGE (when given), fonts 0 (charset 0) and 1 (charset 128), XFs:
// 0 style, 1 cell in font 0, 2 cell in font 1; then the sheet directory.
TBiffBuilder Globals(std::optional<uint16_t> codePage, const TBytes& sheetName, uint16_t bofVersion = 0x0500) {
  TBiffBuilder b;
  b.Rec(0x0809, Bof5(0x0005, bofVersion));
  // With no codePage, no CODEPAGE record is written and the default page applies.
  if (codePage) b.Rec(0x0042, Le16(*codePage));
  b.Rec(0x0031, Font5("Arial")).Rec(0x0031, Font5("MS Gothic", 128));
  // Format 164 is the one XF 1 takes, so labels written in XF 1 carry a custom number format.
  b.Rec(0x041E, Le16(164) + Str8("0.0\xB0"));
  b.Rec(0x00E0, Xf5(0, 0, true)).Rec(0x00E0, Xf5(0, 164, false)).Rec(0x00E0, Xf5(1, 0, false));
  // The directory entry's stream offset is 0. sheetName is passed as raw bytes so that each test
  // can choose its own 8-bit name.
  b.Rec(0x0085, Le32(0) + Le16(0) + sheetName);
  b.Eof();
  return b;
}

}  // namespace

TEST(Biff5Loader, WorkbookCodePages) {
  // The sheet name and a label in XF 1 (a font without a character set of its own).
  struct Case {
    const char* what;
    std::optional<uint16_t> codePage;
    const TXlrEncoding* forced;
    std::u16string text;
  };
  const Case cases[] = {
      {"no CODEPAGE: 1252", std::nullopt, nullptr, u"Caf\u00E9\u20AC"},
      {"0x8001: 1252", 0x8001, nullptr, u"Caf\u00E9\u20AC"},
      {"0x8000: Mac Roman", 0x8000, nullptr, u"Caf\u00C8\u00C4"},
      {"1251", 1251, nullptr, u"Caf\u0439\u0402"},
      // Gnumeric's Excel 5/95 export: UTF-16 named, 8-bit strings written.
      {"1200: 8-bit strings all the same, read in 1252", 1200, nullptr, u"Caf\u00E9\u20AC"},
      {"forced 1251 outlives CODEPAGE", 0x8000, TXlrEncoding::GetEncoding(1251), u"Caf\u0439\u0402"},
  };
  for (const auto& c : cases) {
    // The sheet name and the label hold the same bytes, "Caf" then 0xE9 and 0x80, so both must
    // decode to the case's text under one encoding.
    TBiffBuilder b = Globals(c.codePage, Str8("Caf\xE9\x80"));
    b.Rec(0x0809, Bof5(0x10)).Rec(0x0204, Cell3(0, 0, 1) + Str8("Caf\xE9\x80", 2)).Eof();
    auto wb = Load(b, c.forced);
    EXPECT_EQ(wb->Globals().GetSheetName(0), c.text) << c.what;
    EXPECT_EQ(Text(*wb, 0, 0, 0), c.text) << c.what;
  }
  {
    TBiffBuilder b = Globals(367, Str8("Data"));
    b.Rec(0x0809, Bof5(0x10)).Rec(0x0204, Cell3(0, 0, 1) + Str8("AB", 2)).Eof();
    // Under code page 367, plain ASCII letters pass unchanged.
    EXPECT_EQ(Text(*Load(b), 0, 0, 0), u"AB");
  }
  {
    TBiffBuilder b = Globals(12345, Str8("Data"));
    try {
      // Load must throw; reaching the next line means code page 12345 was accepted.
      Load(b);
      ADD_FAILURE() << "a code page the system lacks";
    } catch (const EXlrException& e) {
      EXPECT_NE(e.Message().find(u"12345"), std::u16string::npos);
    }
  }
}

TEST(Biff5Loader, Biff8GlobalsBofLeavesBiff8StringsUnlessTheEncodingIsForced) {
  TBiffBuilder b;
  // A globals BOF with version 0x0600 plus CODEPAGE 1200; BoundSheet and Label write BIFF8
  // strings, and those are read as BIFF8 strings.
  b.Rec(0x0809, Bof5(0x0005, 0x0600)).Rec(0x0042, Le16(1200)).BoundSheet(u"\u00DCbersicht").Eof();
  b.Rec(0x0809, Bof5(0x10)).Label(0, 0, u"\u4F60", 1).Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb->Globals().GetSheetName(0), u"\u00DCbersicht");
  EXPECT_EQ(Text(*wb, 0, 0, 0), u"\u4F60");

  // These are the same 0x0600 globals, but with 8-bit strings. Forcing 1251 makes them read as
  // 8-bit text in that page, so byte 0xC0 must come out as U+0410.
  TBiffBuilder forced = Globals(std::nullopt, Str8("\xC0"), 0x0600);
  forced.Rec(0x0809, Bof5(0x10)).Rec(0x0204, Cell3(0, 0, 1) + Str8("\xC0", 2)).Eof();
  auto wf = Load(forced, TXlrEncoding::GetEncoding(1251));
  EXPECT_EQ(wf->Globals().GetSheetName(0), u"\u0410");
  EXPECT_EQ(Text(*wf, 0, 0, 0), u"\u0410");
}

TEST(Biff5Loader, CellTextTakesTheCodePageOfItsFont) {
  TBiffBuilder ok = Globals(std::nullopt, Str8("Data"));
  ok.Rec(0x0809, Bof5(0x10));
  ok.Rec(0x0204, Cell3(0, 0, 2) + Str8("\x82\xA0", 2));  // font charset 128: code page 932
  ok.Rec(0x0204, Cell3(1, 0, 2) + Str8("\x82\xA2", 2));
  ok.Rec(0x0204, Cell3(2, 0, 1) + Str8("\xE9", 2));      // the workbook's page
  ok.Rec(0x0204, Cell3(3, 0, 200) + Str8("\xE9", 2));    // an XF outside the map: the workbook's page
  ok.Rec(0x0204, Cell3(4, 0, 2) + Str8("\x82\xA4", 2));
  // RSTRING in 932: runs after double-byte characters land on the right characters.
  ok.Rec(0x00D6, Cell3(5, 0, 2) + Str8("\x82\xA0\x82\xA2" "AB", 2) + TBytes{2, 2, 1, 4, 0});
  ok.Eof();
  int32_t lastCharSet = 0;
  const TXlrEncoding* lastEncoding = nullptr;
  // The callback reads the font code-page cache once loading has ended, before the loader's
  // globals state is destroyed.
  auto wb = Load(ok, nullptr, [&](TXls95RecordLoader& l) {
    lastCharSet = l.FontCodepageCache.LastCharSet;
    lastEncoding = l.FontCodepageCache.LastEncoding;
  });
  EXPECT_EQ(Text(*wb, 0, 0, 0), u"\u3042");
  EXPECT_EQ(Text(*wb, 0, 1, 0), u"\u3044");
  EXPECT_EQ(Text(*wb, 0, 2, 0), u"\u00E9");
  EXPECT_EQ(Text(*wb, 0, 3, 0), u"\u00E9");
  EXPECT_EQ(Text(*wb, 0, 4, 0), u"\u3046");
  EXPECT_EQ(Text(*wb, 0, 5, 0), u"\u3042\u3044AB");
  // The encoding of character set 128 stays in the cache across the labels in XF 1.
  EXPECT_EQ(lastCharSet, 128);
  ASSERT_NE(lastEncoding, nullptr);
  EXPECT_EQ(lastEncoding->CodePage(), 932);
}

TEST(Biff5Loader, RichStringRunsMoveToTheirCharacters) {
  struct Case {
    int codePage;
    std::string bytes;
    TBytes runs;  // byte position, font
    std::u16string text;
    std::vector<uint16_t> charPositions;
  };
  // In 932, byte positions 2 and 4 follow one and then two double-byte characters, so they become
  // 1 and 2. In 936, bytes 1 and 3 follow "A" and then one double-byte character, so they also
  // become 1 and 2.
  const Case cases[] = {
      {932, "\x82\xA0\x82\xA2" "AB", {2, 1, 4, 2}, u"\u3042\u3044AB", {1, 2}},
      {936, "A\xC4\xE3" "B", {1, 5, 3, 6}, u"A\u4F60B", {1, 2}},
      {1252, "Hello", {0, 1, 3, 2}, u"Hello", {0, 3}},
      {1252, "Hi", {9, 1}, u"Hi", {2}},  // past the text: its end
  };
  for (const auto& c : cases) {
    // The record holds the cell head, a string with a two-byte length, a run-count byte, then
    // pairs of byte position and font.
    const TBytes body = Cell3(0, 0) + Str8(c.bytes, 2) + TBytes{static_cast<uint8_t>(c.runs.size() / 2)} + c.runs;
    // The result is read as a BIFF8 record: the character count at offset 6, the option flags at
    // 8, the text from 9, then the run count and four-byte runs of character position and font.
    const auto out = TXls95RecordLoader::GetBiff8RString(body, TXlrEncoding::GetEncoding(c.codePage));
    TSpanReader r(out);
    ASSERT_EQ(r.U16(6), c.text.size()) << c.codePage;
    const bool wide = r.U8(8) & 1;
    // Bit 0 of the flags set means two bytes per character, which moves where the runs begin.
    const size_t runsAt = 9 + c.text.size() * (wide ? 2 : 1);
    ASSERT_EQ(r.U16(runsAt), c.charPositions.size());
    for (size_t i = 0; i < c.charPositions.size(); ++i) {
      EXPECT_EQ(r.U16(runsAt + 2 + 4 * i), c.charPositions[i]) << c.codePage << " run " << i;
      EXPECT_EQ(r.U16(runsAt + 4 + 4 * i), c.runs[2 * i + 1]) << c.codePage << " run " << i;
    }
  }
  // A run count or text longer than the record: XlsErr 4.
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [] {
    // A run count of 3 is followed by only two bytes of runs.
    TXls95RecordLoader::GetBiff8RString(Cell3(0, 0) + Str8("AB", 2) + TBytes{3, 0, 1}, TXlrEncoding::GetEncoding(1252));
  });
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [] {
    // A length of 40 is followed by a single character.
    TXls95RecordLoader::GetBiff8RString(Cell3(0, 0) + Le16(40) + TBytes{'A', 0}, TXlrEncoding::GetEncoding(1252));
  });
}

TEST(Biff5Loader, NamesAreReadWithEveryLengthChecked) {
  auto text = [](std::span<const uint8_t> b) { return TXlrEncoding::GetEncoding(1252)->GetString(b); };
  // The fixed head is 14 bytes. The name length 5 sits at byte 3, so the name fills bytes 14 to
  // 18, the tokens 19 to 21, the menu byte 22 and the status 23 to 24.
  const TBytes head = Le16(0x0020) + TBytes{'K', 5} + Le16(3) + Le16(0) + Le16(2) + TBytes{1, 0, 0, 2};
  const TBytes body = head + TBytes{'T', 'o', 't', 'a', 'l'} + TBytes{0x1E, 0x05, 0x00} + TBytes{'M'} + TBytes{'S', 't'};
  const TBiff5Name name = TXls95RecordLoader::CreateNameRecord(body, text);
  EXPECT_EQ(name.Name, u"Total");
  EXPECT_EQ(name.Key, u'K');
  EXPECT_EQ(name.SheetIndex, 1);
  EXPECT_EQ(name.Tokens.size(), 3u);
  EXPECT_EQ(name.Menu, u"M");
  EXPECT_EQ(name.Status, u"St");
  // Each length that claims more than the record holds is XlsErr 4.
  for (size_t cut : {size_t(3), size_t(15), size_t(20), size_t(22)}) {
    // A cut of 3 ends inside the head, 15 inside the name, 20 inside the tokens, and 22 just
    // before the menu text; each must be refused.
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] {
      TXls95RecordLoader::CreateNameRecord(std::span<const uint8_t>(body).first(cut), text);
    });
  }
}

TEST(Biff5Loader, DamagedWorkbooks) {
  struct Case {
    const char* what;
    TBytes sheetRecords;
    TXlsErr error;
  };
  // These raw records declare their own sizes, so the counts and lengths inside them can claim
  // more than the record holds.
  const Case cases[] = {
      {"FILEPASS", Le16(0x002F) + Le16(4) + Le32(0), TXlsErr::ErrNotSupportedEncryption},
      {"page breaks past the record", Le16(0x001B) + Le16(4) + Le16(5) + Le16(3), TXlsErr::ErrExcelInvalid},
      {"label past the record", Le16(0x0204) + Le16(9) + Cell3(0, 0) + Le16(50) + TBytes{'a'}, TXlsErr::ErrExcelInvalid},
      {"formula tokens past the record",
       Le16(0x0006) + Le16(23) + Cell3(0, 0) + LeF64(1) + Le16(0) + Le32(0) + Le16(9) + TBytes{1}, TXlsErr::ErrExcelInvalid},
  };
  for (const auto& c : cases) {
    TBiffBuilder b = Globals(std::nullopt, Str8("Data"));
    b.Rec(0x0809, Bof5(0x10)).Raw(c.sheetRecords).Eof();
    ExpectXlsErr(c.error, [&] { Load(b); }, c.what);
  }
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [] {
    TBiffBuilder b;
    // The NAME's length byte of 30 has only one character after the fixed fields.
    b.Rec(0x0809, Bof5(0x0005)).Rec(0x0018, Le16(0) + TBytes{0, 30} + Le16(0) + Le16(0) + Le16(0) + TBytes{0, 0, 0, 0} + TBytes{'a'}).Eof();
    Load(b);
  }, "NAME longer than its record");
}

TEST(Biff5Loader, CellsFormulasAndSheets) {
  TBiffBuilder b;
  b.Rec(0x0809, Bof5(0x0005));
  b.Rec(0x00E0, Xf5(0, 0, true)).Rec(0x00E0, Xf5(0, 0, false));
  // The second entry's flag word is 1, which the test expects to read back as a hidden sheet.
  b.Rec(0x0085, Le32(0) + Le16(0) + Str8("One")).Rec(0x0085, Le32(0) + Le16(0x0001) + Str8("Two"));
  b.Eof();
  b.Rec(0x0809, Bof5(0x10));
  b.Rec(0x0203, Cell3(0, 0, 1) + LeF64(2.5));
  b.Rec(0x027E, Cell3(0, 1) + Le32((7u << 2) | 2u));
  b.Rec(0x0205, Cell3(0, 2) + TBytes{1, 0});
  // Values 3 and 4 land in columns 0 and 1 of row 1, and the test checks 4 in column 1.
  b.Rec(0x00BD, Le16(1) + Le16(0) + Le16(1) + Le32((3u << 2) | 2u) + Le16(1) + Le32((4u << 2) | 2u) + Le16(1));
  // Formula with a string result; tokens of the BIFF5 grammar are dropped.
  b.Rec(0x0006, Cell3(2, 0) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + Le16(0) + Le32(0) + Le16(3) + TBytes{0x1E, 1, 0});
  b.Rec(0x0207, Str8("r\xE9sult", 2));
  b.Rec(0x0006, Cell3(2, 1) + LeF64(9) + Le16(0) + Le32(0) + Le16(0));
  b.Rec(0x00E1, {1, 2});  // an id outside the table
  // An embedded chart: its substream is stepped over, the sheet goes on after it.
  b.Rec(0x005D, TBytes(36, 0)).Rec(0x0809, Bof5(0x20)).Rec(0x0203, Cell3(9, 9) + LeF64(99)).Eof();
  b.Rec(0x0203, Cell3(3, 0) + LeF64(8));
  b.Eof();
  // A second worksheet substream becomes sheet 1, holding -1 at cell 4,4.
  b.Rec(0x0809, Bof5(0x10)).Rec(0x0203, Cell3(4, 4) + LeF64(-1)).Eof();
  auto wb = Load(b);
  ASSERT_EQ(wb->Sheets().Get_Count(), 2);
  EXPECT_EQ(wb->Globals().GetSheetName(1), u"Two");
  EXPECT_EQ(wb->Globals().GetSheetVisible(1), TXlsSheetVisible::Hidden);
  EXPECT_EQ(Value(*wb, 0, 0, 0).AsNumber(), 2.5);
  EXPECT_EQ(Value(*wb, 0, 0, 1).AsNumber(), 7);
  EXPECT_TRUE(Value(*wb, 0, 0, 2).AsBoolean());
  EXPECT_EQ(Value(*wb, 0, 1, 1).AsNumber(), 4);
  EXPECT_EQ(Text(*wb, 0, 2, 0), u"r\u00E9sult");
  EXPECT_EQ(Value(*wb, 0, 2, 1).FFormulaResult.FNumber, 9);
  EXPECT_EQ(Value(*wb, 0, 3, 0).AsNumber(), 8);
  EXPECT_TRUE(Value(*wb, 0, 9, 9).IsEmpty());
  EXPECT_EQ(Value(*wb, 1, 4, 4).AsNumber(), -1);
}

TEST(Biff5Loader, TextRunsOnIntoContinueRecords) {
  // Gnumeric splits long LABEL and STRING records byte for byte into CONTINUE records.
  TBiffBuilder b = Globals(1200, Str8("col1"));
  b.Rec(0x0809, Bof5(0x10));
  // The length word 14 is 5 + 5 + 4: "col1 " here, then "long " and "text" in the two CONTINUE
  // records.
  b.Rec(0x0204, Cell3(0, 0, 1) + Le16(14) + TBytes{'c', 'o', 'l', '1', ' '});
  b.Rec(0x003C, TBytes{'l', 'o', 'n', 'g', ' '}).Rec(0x003C, TBytes{'t', 'e', 'x', 't'});
  b.Rec(0x0204, Cell3(1, 0, 1) + Le16(0));  // the length word itself in the next record
  b.Rec(0x003C, Le16(0) + TBytes{'x'});
  // The length's second byte opens the next CONTINUE record, so this label has length 3 and
  // replaces the earlier cell 1,0.
  b.Rec(0x0204, Cell3(1, 0, 1) + TBytes{3});
  b.Rec(0x003C, TBytes{0, 'a', 'b', 'c'});
  b.Rec(0x0006, Cell3(2, 0) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + Le16(0) + Le32(0) + Le16(3) + TBytes{0x1E, 1, 0});
  // The length 6 is the two bytes here plus "sult" in the CONTINUE record.
  b.Rec(0x0207, Le16(6) + TBytes{'r', 0xE9}).Rec(0x003C, TBytes{'s', 'u', 'l', 't'});
  // An ordinary label right after shows that every continuation was consumed.
  b.Rec(0x0204, Cell3(3, 0, 1) + Str8("short", 2));
  b.Eof();
  auto wb = Load(b);
  EXPECT_EQ(wb->Globals().GetSheetName(0), u"col1");
  EXPECT_EQ(Text(*wb, 0, 0, 0), u"col1 long text");
  EXPECT_EQ(Text(*wb, 0, 1, 0), u"abc");  // the later cell wins
  EXPECT_EQ(Text(*wb, 0, 2, 0), u"r\u00E9sult");
  EXPECT_EQ(Text(*wb, 0, 3, 0), u"short");
  // A text longer than the record and its continuations together is damaged.
  TBiffBuilder cut = Globals(std::nullopt, Str8("Data"));
  cut.Rec(0x0809, Bof5(0x10)).Rec(0x0204, Cell3(0, 0, 1) + Le16(20) + TBytes{'a'}).Rec(0x003C, TBytes{'b'}).Eof();
  // Text running out across continuations is ErrReadingRecord here too, as in the BIFF3/4 loader.
  ExpectXlsErr(TXlsErr::ErrReadingRecord, [&] { Load(cut); });
}

TEST(Biff5Loader, SheetsAreTheSubstreamsTheirOffsetsName) {
  // The directory names the second substream first; a third substream no entry names.
  const auto globals = [](uint32_t first, uint32_t second) {
    TBiffBuilder g;
    g.Rec(0x0809, Bof5(0x0005));
    g.Rec(0x0085, Le32(first) + Le16(0) + Str8("One")).Rec(0x0085, Le32(second) + Le16(0) + Str8("Two"));
    return g.Eof();
  };
  TBiffBuilder a, b, unlisted;
  a.Rec(0x0809, Bof5(0x10)).Rec(0x0203, Cell3(0, 0) + LeF64(1)).Eof();
  unlisted.Rec(0x0809, Bof5(0x10)).Rec(0x0203, Cell3(0, 0) + LeF64(3)).Eof();
  b.Rec(0x0809, Bof5(0x10)).Rec(0x0203, Cell3(0, 0) + LeF64(2)).Eof();
  // globals(1, 1) is built only to measure its length, which does not change with the offsets
  // because each is a fixed 32-bit field; the worksheets start right after it.
  const uint32_t start = globals(1, 1).Position();
  // atB steps over both a and the unlisted substream, so it points at b.
  const uint32_t atA = start, atB = atA + a.Position() + unlisted.Position();
  // The entry "One" points at b (value 2) and "Two" at a (value 1), the reverse of stream order.
  TBiffBuilder book = globals(atB, atA);
  book.Raw(a.Bytes()).Raw(unlisted.Bytes()).Raw(b.Bytes());
  auto wb = Load(book);
  ASSERT_EQ(wb->Sheets().Get_Count(), 2);
  EXPECT_EQ(wb->Globals().GetSheetName(0), u"One");
  // Sheets follow the directory, not the stream order, and the unlisted substream holding 3 never
  // becomes a sheet.
  EXPECT_EQ(Value(*wb, 0, 0, 0).AsNumber(), 2);
  EXPECT_EQ(Value(*wb, 1, 0, 0).AsNumber(), 1);
}
