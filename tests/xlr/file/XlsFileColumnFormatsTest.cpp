// Column formatting of the older binary files through the workbook object: BIFF2 column
// defaults (COLUMNDEFAULT) and the standard-width map (GCW) of BIFF4 and BIFF5/7.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusFile.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/XlsFile.h"
#include "xlr/biff/OldBiffBuilder.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using namespace xlr::test;

namespace {

void OpenBytes(TXlsFile& xls, const TBytes& bytes) {
  TMemoryStream stream(bytes);
  xls.Open(stream);
}

// A BIFF2 sheet with three XF records (format 0, 1 and 2, which become cell XFs 1, 2 and 3
// of the model), the given COLUMNDEFAULT body, a text in A1 and a number in C2 with XF 0.
TBytes Biff2WithColumnDefault(const TBytes& columnDefault) {
  TBiffBuilder b;
  b.Rec(0x0009, OldBof());
  for (uint8_t format : {0, 1, 2}) b.Rec(0x0043, Xf2(0, format));
  b.Rec(0x0020, columnDefault);
  b.Rec(0x0004, Cell2(0, 0) + Str8("a")).Rec(0x0003, Cell2(1, 2) + LeF64(2)).Eof();
  return b.Bytes();
}

const TColInfoList& Columns(const TXlsFile& xls) { return xls.Workbook().Sheets()[0].Columns(); }

// The custom-width bit (bit 1) of each of the columns, '-' for a column without information.
std::string CustomWidthBits(const TXlsFile& xls, int32_t first, int32_t last) {
  std::string bits;
  for (int32_t col = first; col <= last; ++col) {
    const TColInfo* info = Columns(xls).ColumnAtCol(col);
    bits += !info ? '-' : (info->Options() & 2) ? '1' : '0';
  }
  return bits;
}

// COLINFO 0..7 and 248..255, then a GCW record of the given body, in a raw BIFF4 worksheet
// (0) or the sheet of a BIFF5 "Book" stream (1).
TBytes WithGcw(int kind, const TBytes& gcw) {
  const TBytes colInfos = [] {
    TBytes r;
    for (uint16_t first : {0, 248})
      r = r + Le16(0x007D) + Le16(12) + Le16(first) + Le16(first + 7) + Le16(3000) + Le16(0) + Le16(0) + Le16(0);
    return r;
  }();
  TBiffBuilder b;
  if (kind == 0) {
    b.Rec(0x0409, OldBof(0x10, 0)).Raw(colInfos).Rec(0x00AB, gcw).Rec(0x0203, Cell3(0, 0) + LeF64(1)).Eof();
    return b.Bytes();
  }
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0005) + Le32(0)).Rec(0x0085, Le32(0) + Le16(0) + Str8("S")).Eof();
  b.Rec(0x0809, Le16(0x0500) + Le16(0x0010) + Le32(0)).Raw(colInfos).Rec(0x00AB, gcw).Eof();
  Ole2Builder ole;
  ole.AddStream(u"Book", b.Bytes());
  return ole.Build();
}

// A GCW body: the count word 32 and a map with the given columns marked.
TBytes Gcw(std::initializer_list<int> columns) {
  TBytes map(32, 0);
  for (int col : columns) map[size_t(col / 8)] = static_cast<uint8_t>(map[size_t(col / 8)] | (1 << (col % 8)));
  return Le16(32) + map;
}

}  // namespace

TEST(XlsFileColumnFormats, Biff2ColumnDefaultsFormatTheirColumns) {
  // Columns C..E: XF 1, none, XF 2.
  TXlsFile xls;
  OpenBytes(xls, Biff2WithColumnDefault(Le16(2) + Le16(5) + TBytes{1, 0, 0, 0, 0, 0, 2, 0, 0}));
  // Formatted columns count: the cells reach column C, the formats column E.
  EXPECT_EQ(xls.Get_ColCount(), 5);
  EXPECT_EQ(xls.Get_ColCountOnlyData(), 3);
  EXPECT_EQ(xls.Get_ColFormatCount(), 5);
  const TColInfo* c = Columns(xls).ColumnAtCol(2);
  const TColInfo* e = Columns(xls).ColumnAtCol(4);
  ASSERT_TRUE(c && e);
  EXPECT_EQ(Columns(xls).ColumnAtCol(3), nullptr);  // XF 0: no format
  EXPECT_EQ(c->XF, 2);
  EXPECT_EQ(e->XF, 3);
  EXPECT_EQ(c->Width(), Columns(xls).Get_DefColWidth());
  // The XFs are the ones the file's XF records 1 and 2 made (number formats 1 and 2).
  EXPECT_EQ(xls.GetFormatString(c->XF), u"0");
  EXPECT_EQ(xls.GetFormatString(e->XF), u"0.00");
  // A column format is no cell: an empty cell of the column has none, and a cell keeps its
  // own XF.
  EXPECT_EQ(xls.GetCellFormat(1, 4), -1);
  EXPECT_EQ(xls.GetCellFormat(1, 3), -1);
  EXPECT_EQ(xls.GetCellFormat(2, 3), 1);
}

TEST(XlsFileColumnFormats, Biff2ColumnDefaultEdges) {
  const struct {
    const char* name;
    TBytes body;
    int32_t colCount;  // -1: the open fails with XlsErr 4
  } cases[] = {
      {"no columns", Le16(4) + Le16(4), 1},
      {"last before first", Le16(5) + Le16(2) + TBytes(9, 1), 1},
      {"all without format", Le16(0) + Le16(3) + TBytes{0x40, 0, 0, 0xC0, 0, 0, 0, 0, 0}, 1},
      {"attributes missing", Le16(2) + Le16(5) + TBytes{1, 0, 0}, -1},
      // Columns past the last one of the sheet carry nothing. (A run that reaches the last
      // column does not count, so the one before it decides.)
      {"beyond the sheet", Le16(16382) + Le16(16386) + TBytes{1, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0}, 16383},
  };
  for (const auto& c : cases) {
    TXlsFile xls;
    if (c.colCount < 0) {
      ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenBytes(xls, Biff2WithColumnDefault(c.body)); });
      continue;
    }
    OpenBytes(xls, Biff2WithColumnDefault(c.body));
    EXPECT_EQ(xls.GetColCount(1, true), std::max(c.colCount, 3)) << c.name;
  }
}

TEST(XlsFileColumnFormats, GcwClearsTheCustomWidthOfTheColumnsItMarks) {
  for (int kind : {0, 1}) {
    // Every COLINFO has the custom-width bit once loaded; the map marks columns 1, 2 and
    // 255 (the map's last bit), and 100, which has no column information.
    TXlsFile xls;
    OpenBytes(xls, WithGcw(kind, Gcw({1, 2, 100, 255})));
    EXPECT_EQ(CustomWidthBits(xls, 0, 7), "10011111") << kind;
    EXPECT_EQ(CustomWidthBits(xls, 248, 255), "11111110") << kind;
    EXPECT_EQ(Columns(xls).ColumnAtCol(100), nullptr) << kind;
    // Only the option bit changes.
    EXPECT_EQ(Columns(xls).ColumnAtCol(1)->Width(), 3000);
    // A body of another shape changes nothing: the map alone, a count other than 32, a
    // longer body.
    TBytes map(32, 0xFF);
    for (const TBytes& body : {map, Le16(31) + map, Gcw({1}) + TBytes{0}, TBytes{}}) {
      TXlsFile other;
      OpenBytes(other, WithGcw(kind, body));
      EXPECT_EQ(CustomWidthBits(other, 0, 7), "11111111") << kind << " size " << body.size();
    }
  }
}

#ifdef QV_SHARED_DIR
TEST(XlsFileColumnFormats, GcwOfRealFiles) {
  // The bytes of both: COLINFO records for single columns up to the second, then one run
  // from there to the last column (which reaches the end of the sheet once loaded), then a
  // GCW that marks every column of that run up to 255 and none before it.
  const struct {
    const char* file;
    int32_t runStart;
  } cases[] = {{"biff5/phpss_maccentraleurope.biff5.xls", 16}, {"biff4/sheetjs_CRLFR9_4.XLS", 2}};
  for (const auto& c : cases) {
    const auto path = std::filesystem::path(qv::test::CorpusFile(c.file));
    TXlsFile xls(Utf8ToUtf16(path.string()));
    const int32_t s = c.runStart;
    EXPECT_EQ(CustomWidthBits(xls, s - 2, s + 1), c.runStart == 2 ? "0000" : "1100") << c.file;
    // The map ends at column 255: the run goes on past it with the bit.
    EXPECT_EQ(CustomWidthBits(xls, 254, 257), "0011") << c.file;
  }
}
#endif
