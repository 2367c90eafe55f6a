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
#include "xlr/core/XlrConsts.h"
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

TBytes ColInfo(uint16_t first, uint16_t last, uint16_t width) {
  return Le16(0x007D) + Le16(12) + Le16(first) + Le16(last) + Le16(width) + Le16(0) + Le16(0) + Le16(0);
}

// The COLINFO records, then a GCW record of the given body (none when empty) and a number
// in A1, in a raw BIFF4 worksheet (0) or the sheet of a BIFF5 "Book" stream (1).
TBytes WithGcw(int kind, const TBytes& colInfos, const TBytes& gcw) {
  TBiffBuilder b;
  if (kind == 0) {
    b.Rec(0x0409, OldBof(0x10, 0)).Raw(colInfos);
  } else {
    b.Rec(0x0809, Le16(0x0500) + Le16(0x0005) + Le32(0)).Rec(0x0085, Le32(0) + Le16(0) + Str8("S")).Eof();
    b.Rec(0x0809, Le16(0x0500) + Le16(0x0010) + Le32(0)).Raw(colInfos);
  }
  if (!gcw.empty()) b.Rec(0x00AB, gcw);
  b.Rec(0x0203, Cell3(0, 0) + LeF64(1)).Eof();
  if (kind == 0) return b.Bytes();
  Ole2Builder ole;
  ole.AddStream(u"Book", b.Bytes());
  return ole.Build();
}

// A GCW body: the count word 32 and a map with the given columns marked.
TBytes Gcw(const std::vector<int>& columns) {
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

TEST(XlsFileColumnFormats, GcwClearsTheCustomWidthOfTheRunsItMarks) {
  // COLINFO A:C and D:IV of two widths: the column count is 3 (the run to the end of the
  // sheet does not count), and no GCW changes it. The map goes by the first column of each run (each has
  // the custom-width bit once loaded); runs are not split.
  const TBytes colInfos = ColInfo(0, 2, 2000) + ColInfo(3, 255, 3000);
  std::vector<int> all(256);
  for (int col = 0; col < 256; ++col) all[size_t(col)] = col;
  const struct {
    const char* what;
    TBytes gcw;
    std::string bits;  // of the runs A:C and D:IV
  } cases[] = {
      {"no GCW", {}, "11"},
      {"B to H", Gcw({1, 2, 3, 4, 5, 6, 7}), "10"},
      {"A", Gcw({0}), "01"},
      {"B, C and IV", Gcw({1, 2, 255}), "11"},
      {"every column", Gcw(all), "00"},
      // A body of another shape changes nothing: the map alone, a count other than 32, a
      // longer body.
      {"map alone", TBytes(32, 0xFF), "11"},
      {"count 31", Le16(31) + TBytes(32, 0xFF), "11"},
      {"body too long", Gcw(all) + TBytes{0}, "11"},
  };
  for (int kind : {0, 1}) {
    for (const auto& c : cases) {
      TXlsFile xls;
      OpenBytes(xls, WithGcw(kind, colInfos, c.gcw));
      const std::string what = std::string(c.what) + (kind == 0 ? ", BIFF4" : ", BIFF5");
      EXPECT_EQ(xls.Get_ColCount(), 3) << what;
      ASSERT_EQ(Columns(xls).Get_Count(), 2) << what;
      EXPECT_EQ(CustomWidthBits(xls, 2, 3), c.bits) << what;
      EXPECT_EQ(CustomWidthBits(xls, 255, 256), c.bits.substr(1) + c.bits.substr(1)) << what;
      // Only the option bit changes.
      EXPECT_EQ(Columns(xls).ColumnAtCol(3)->Width(), 3000) << what;
    }
  }
}

#ifdef QV_SHARED_DIR
TEST(XlsFileColumnFormats, GcwOfRealFiles) {
  // The bytes of both: COLINFO records for single columns up to the last column of data,
  // then one run from there to the last column (which reaches the end of the sheet once
  // loaded), then a GCW that marks every column of that run up to 255 and none before it.
  // The run's custom width is cleared, and the column count is the data's.
  const struct {
    const char* file;
    int32_t dataColumns;
    std::string bitsBefore;  // of the two columns before the run
  } cases[] = {{"biff5/phpss_maccentraleurope.biff5.xls", 16, "11"}, {"biff4/sheetjs_CRLFR9_4.XLS", 2, "00"}};
  for (const auto& c : cases) {
    const auto path = std::filesystem::path(qv::test::CorpusFile(c.file));
    TXlsFile xls(Utf8ToUtf16(path.string()));
    EXPECT_EQ(xls.Get_ColCountOnlyData(), c.dataColumns) << c.file;
    EXPECT_EQ(xls.Get_ColCount(), c.dataColumns) << c.file;
    const int32_t s = c.dataColumns;
    EXPECT_EQ(CustomWidthBits(xls, s - 2, s + 1), c.bitsBefore + "00") << c.file;
    EXPECT_EQ(CustomWidthBits(xls, 254, 257), "0000") << c.file;
    EXPECT_EQ(Columns(xls).ColumnAtCol(s)->LastCol, TXlrConsts::Get_Max_Columns() + 1) << c.file;
  }
}
#endif
