#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "XlsxTestLoad.h"
#include "XlsxTestPackage.h"
#include "xlr/core/CellAddress.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/ColInfo.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/SST.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// A compact text for a value: "n:1.5", "s:abc", "b:1", "e:7", "f:text=n:2", "" for empty.
std::string Describe(const TCellValue& v) {
  char buf[64];
  switch (v.ValueType()) {
    case TCellValueType::Number: std::snprintf(buf, sizeof buf, "n:%.17g", v.AsNumber()); return buf;
    case TCellValueType::StringValue: return "s:" + Utf16ToUtf8(v.AsString().Value());
    case TCellValueType::Boolean: return v.AsBoolean() ? "b:1" : "b:0";
    case TCellValueType::Error: return "e:" + std::to_string(static_cast<int>(v.AsError()));
    case TCellValueType::Formula: {
      const TFormula f = v.AsFormula();
      return "f:" + Utf16ToUtf8(f.Text()) + "=" + Describe(TCellValue(f.FormulaResult()));
    }
    default: return "";
  }
}

// onWorker: every part inflated on the open's worker, however small.
std::unique_ptr<TestExcelFile> LoadRows(const std::string& rows, const std::string& extra = "",
                                        const std::string& sst = "", bool onWorker = false) {
  XlsxBuilder b;
  b.Sheet("S", rows, extra);
  if (!sst.empty()) b.SharedStrings(sst);
  return LoadPackage(b.Build(), false, onWorker ? 0 : -1);
}

template <typename E, typename Code>
void ExpectCode(const std::function<void()>& f, Code code, const std::string& what) {
  try {
    f();
    ADD_FAILURE() << "no exception: " << what;
  } catch (const E& e) {
    EXPECT_EQ(e.ErrorCode(), code) << what << ": " << Utf16ToUtf8(e.Message());
  }
}


}  // namespace

TEST(XlsxSheet, CellsOfEveryType) {
  struct Case {
    std::string cell;  // the "c" element for A1
    std::string expected;
  };
  const std::string si = "<si><t>zero</t></si><si><t>one</t></si>";
  const Case cases[] = {
      {"<c r=\"A1\"><v>1.5</v></c>", "n:1.5"},
      {"<c r=\"A1\" t=\"n\"><v>-2E+3</v></c>", "n:-2000"},
      {"<c r=\"A1\" t=\"x\"><v>7</v></c>", "n:7"},  // an unknown type reads as a number
      {"<c r=\"A1\"><v>0.1</v></c>", "n:0.10000000000000001"},
      {"<c r=\"A1\"><v>123456789.123</v></c>", "n:123456789.123"},  // not an RK: stored exactly
      {"<c r=\"A1\" t=\"b\"><v>1</v></c>", "b:1"},
      {"<c r=\"A1\" t=\"b\"><v>on</v></c>", "b:1"},
      {"<c r=\"A1\" t=\"b\"><v>false</v></c>", "b:0"},
      {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", "e:7"},
      {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", "e:42"},
      {"<c r=\"A1\" t=\"d\"><v>2020-01-01T00:00:00</v></c>", "n:43831"},
      {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "s:one"},
      {"<c r=\"A1\" t=\"str\"><v>text</v></c>", "s:text"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>", "s:inline"},
      {"<c r=\"A1\" t=\"inlineStr\"></c>", "s:"},
      {"<c r=\"A1\" t=\"inlineStr\"><is>\n <t xml:space=\"preserve\"> a b </t>\n</is></c>", "s: a b "},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t></t></is></c>", "s:"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b_x0043_</t></is></c>", "s:a&bC"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>a</t><t>b</t></is></c>", "s:ab"},
      {"<c r=\"A1\" t=\"s\"><is><t>inline</t></is></c>", ""},  // an inline text only counts for its type
      {"<c r=\"A1\"><is><t>inline</t></is></c>", ""},
      {"<c r=\"A1\" s=\"0\"/>", ""},
      {"<c r=\"A1\" t=\"s\"><v></v></c>", ""},  // an empty value is a blank whatever the type
      {"<c r=\"A1\" t=\"b\"/>", ""},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", "f:=1+1=n:2"},
      {"<c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"bc\"</f><v>abc</v></c>", "f:=\"a\"&\"bc\"=s:abc"},
      {"<c r=\"A1\" t=\"b\"><f>TRUE()</f><v>1</v></c>", "f:=TRUE()=b:1"},
      {"<c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", "f:=1/0=e:7"},
      {"<c r=\"A1\"><f>A2</f><v></v></c>", "f:=A2=n:0"},
      {"<c r=\"A1\"><f>A2</f></c>", "f:=A2=n:0"},  // no cached result: a formula record holds 0
      {"<c r=\"A1\"><f></f><v>5</v></c>", "n:5"},  // no formula text: a plain value
      {"<c r=\"A1\" t=\"inlineStr\"><f>A2</f><is><t>cached</t></is></c>", "f:=A2=s:cached"},
  };
  for (const Case& c : cases) {
    auto f = LoadRows("<row r=\"1\">" + c.cell + "</row>", "", si);
    EXPECT_EQ(Describe(f->Value(0, 0, 0)), c.expected) << c.cell;
  }
}

TEST(XlsxSheet, CellsReadInOnePassReadAsNodeByNode) {
  // Plain cells are read and filed in one pass, the rest by the reader's fast path or node
  // by node; spellings on either side of that line read alike. Each row is listed as
  // "column:format:value" for every cell it holds; the value of a cell the one pass
  // leaves is what the other paths make of it.
  struct Case {
    std::string cells;
    std::string expected;
  };
  const std::string si = "<si><t>zero</t></si><si><t>one</t></si>";
  const Case cases[] = {
      // numbers: at most 18 digits up to 2^53 in one pass, the rest by the general reading
      {"<c r=\"A1\"><v>0</v></c><c r=\"B1\"><v>-0</v></c><c r=\"C1\"><v>007</v></c>",
       "0:0:n:0 1:0:n:0 2:0:n:7"},
      {"<c r=\"A1\"><v>.5</v></c><c r=\"B1\"><v>5.</v></c><c r=\"C1\"><v>-.25</v></c>",
       "0:0:n:0.5 1:0:n:5 2:0:n:-0.25"},
      {"<c r=\"A1\"><v>9007199254740992</v></c><c r=\"B1\"><v>9007199254740993</v></c>"
       "<c r=\"C1\"><v>123456789012345678</v></c><c r=\"D1\"><v>1234567890123456789</v></c>",
       "0:0:n:9007199254740992 1:0:n:9007199254740992 2:0:n:1.2345678901234568e+17 3:0:n:1.2345678901234568e+18"},
      {"<c r=\"A1\"><v>0.000000000000000001</v></c><c r=\"B1\"><v>0.1234567890123456789</v></c>",
       "0:0:n:1.0000000000000001e-18 1:0:n:0.12345678901234568"},
      {"<c r=\"A1\"><v>1e5</v></c><c r=\"B1\"><v>+5</v></c><c r=\"C1\"><v> 5 </v></c><c r=\"D1\"><v>1,500</v></c>",
       "0:0:n:100000 1:0:n:5 2:0:n:5 3:0:n:1500"},
      {"<c r=\"A1\"><v>-</v></c>", "!'-' is not a valid floating point value"},
      {"<c r=\"A1\"><v>.</v></c>", "!'.' is not a valid floating point value"},
      {"<c r=\"A1\"><v>1-</v></c>", "!'1-' is not a valid floating point value"},
      // shared strings: an index of up to nine digits in one pass
      {"<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>000000001</v></c>"
       "<c r=\"C1\" t=\"s\"><v>0000000000</v></c><c r=\"D1\" t=\"s\"><v> 1</v></c>",
       "0:0:s:one 1:0:s:one 2:0:s:zero 3:0:s:one"},
      {"<c r=\"A1\" t=\"s\"><v>2</v></c>", "!Error reading Excel records. File invalid"},
      {"<c r=\"A1\" t=\"s\"><v>-1</v></c>", "!Error reading Excel records. File invalid"},
      // attributes in any order, the first of equal ones counting; formats past 16 bits are 0
      {"<c t=\"s\" s=\"4\" r=\"B1\"><v>0</v></c><c s=\"3\" r=\"C1\" r=\"E1\" s=\"9\"><v>1</v></c>",
       "1:4:s:zero 2:3:n:1"},
      {"<c r=\"A1\" s=\"65535\"><v>1</v></c><c r=\"B1\" s=\"65536\"><v>1</v></c>"
       "<c r=\"C1\" s=\"000000007\"><v>1</v></c><c r=\"D1\" s=\"0000000007\"><v>1</v></c>",
       "0:65535:n:1 1:0:n:1 2:7:n:1 3:7:n:1"},
      {"<c r=\"A1\" t=\"n\"><v>2</v></c><c r=\"B1\" t=\"s\" s=\"2\"/><c r=\"C1\" s=\"5\" /><c r=\"D1\"></c>",
       "0:0:n:2 1:2: 2:5: 3:0:"},
      // columns of one and two letters in one pass, others (a missing r, small letters) as ever
      {"<c r=\"Z1\"><v>1</v></c><c r=\"AA1\"><v>2</v></c><c r=\"ZZ1\"><v>3</v></c><c r=\"AAA1\"><v>4</v></c>"
       "<c><v>5</v></c><c r=\"b1\"><v>6</v></c>",
       "1:0:n:6 25:0:n:1 26:0:n:2 701:0:n:3 702:0:n:4 703:0:n:5"},
      {"<c r=\"A1x\"><v>1</v></c><c r=\"B\"><v>2</v></c><c r=\"C1\" cm=\"1\"><v>3</v></c>",
       "0:0:n:1 1:0:n:2 2:0:n:3"},
      // inline strings: one plain text in one pass, any other form as before
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>abc</t></is></c><c r=\"B1\" t=\"inlineStr\" s=\"3\"><is>"
       "<t xml:space=\"preserve\"> a </t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c>"
       "<c r=\"D1\" t=\"inlineStr\"><is><t>abc</t></is></c><c r=\"E1\" t=\"inlineStr\" s=\"2\"/>",
       "0:0:s:abc 1:3:s: a  2:0:s: 3:0:s:abc 4:2:"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>x</t></r>"
       "</is></c><c r=\"C1\" t=\"inlineStr\"><v>5</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>y</t></is> </c>"
       "<c r=\"E1\" t=\"inlineStr\"><is><t xml:space=\"default\">z</t></is></c><c r=\"F1\" t=\"inlineStr\">"
       "<is><t>w</t><t>v</t></is></c><c r=\"G1\" t=\"inlineStr\"><is> <t>u</t></is></c>",
       "0:0:s:a&b 1:0:s:x 2:0:s: 3:0:s:y 4:0:s:z 5:0:s:wv 6:0:s:u"},
      // text between cells, and values the general reading decodes
      {"\n  <c r=\"A1\"><v>1</v></c>\n  <c r=\"B1\"><v>2</v></c>x<c r=\"C1\"><v>&#51;</v></c>"
       "<c r=\"D1\"><v>4</v> </c><c r=\"E1\" ><v>5</v></c><c r=\"F1\"><v>6</v></c>",
       "0:0:n:1 1:0:n:2 2:0:n:3 3:0:n:4 4:0:n:5 5:0:n:6"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      auto f = LoadRows("<row r=\"1\">" + c.cells + "</row>", "", si);
      for (int32_t col = 0; col < 800; ++col) {
        int32_t xf = -1;
        const TCellValue v = f->Value(0, 0, col, &xf);
        if (xf < 0 && v.IsEmpty()) continue;
        got += (got.empty() ? "" : " ") + std::to_string(col) + ":" + std::to_string(xf) + ":" + Describe(v);
      }
    } catch (const std::exception& e) {
      got = std::string("!") + e.what();
    }
    EXPECT_EQ(got, c.expected) << c.cells;
  }
  // Many blocks of cells of every length, each block's last cell cut by its end.
  std::string rows;
  const auto number = [](int i) { return std::to_string(i * 7919 % 100003) + (i % 3 ? "." + std::to_string(i % 97) : ""); };
  for (int r = 0; r < 300; ++r) {
    rows += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < 40; ++c) {
      const int i = r * 40 + c;
      rows += "<c r=\"" + Utf16ToUtf8(TCellAddress::EncodeColumn(c + 1)) + std::to_string(r + 1) + "\"" +
              (i % 5 ? "" : " s=\"" + std::to_string(i % 9) + "\"") +
              (i % 4 ? "><v>" + number(i) + "</v></c>" : " t=\"s\"><v>" + std::to_string(i % 2) + "</v></c>");
    }
    rows += "</row>";
  }
  auto f = LoadRows(rows, "", si);
  int wrong = 0;
  for (int r = 0; r < 300; ++r)
    for (int c = 0; c < 40; ++c) {
      const int i = r * 40 + c;
      int32_t xf = -1;
      const std::string value = Describe(f->Value(0, r, c, &xf));
      const std::string expected = i % 4 ? Describe(TCellValue(std::stod(number(i)))) : (i % 2 ? "s:one" : "s:zero");
      if ((value != expected || xf != (i % 5 ? 0 : i % 9)) && ++wrong < 5)
        ADD_FAILURE() << r << " " << c << ": " << value << " " << xf;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(XlsxSheet, RowsReadInOnePassReadAsNodeByNode) {
  // The one pass goes on from a row into the next when it is plain (r, and spans at most)
  // and starts with a plain cell; rows read alike either way. Each case lists every cell
  // ("row:column:value") and every row record ("row:height").
  struct Case {
    std::string rows;
    std::string expected;
  };
  const Case cases[] = {
      {"<row r=\"1\" spans=\"1:2\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" spans=\"1:2\"><c r=\"B2\"><v>2</v></c>"
       "</row><row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c></row><row r=\"0005\"><c r=\"C5\"/></row>",
       "0:0:n:1 1:1:n:2 3:0:s:zero 4:2: | 0:255 1:255 3:255 4:255"},
      // rows that are not plain, or start otherwise, go the general way
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c>"
       "</row><row r=\"3\"><c r=\"A3\"><f>1+1</f><v>2</v></c></row><row r=\"4\"/><row r=\"5\">"
       "<c r=\"A5\"><v>5</v></c></row> <row r=\"6\"><c r=\"A6\"><v>6</v></c></row><row r=\"7\" spans=\"1_x\">"
       "<c r=\"A7\"><v>7</v></c></row><row r=\"8\"> <c r=\"A8\"><v>8</v></c></row><row spans=\"1:1\" r=\"9\">"
       "<c r=\"A9\"><v>9</v></c></row><row><c r=\"A10\"><v>10</v></c></row>",
       "0:0:n:1 1:0:n:2 2:0:f:=1+1=n:2 4:0:n:5 5:0:n:6 6:0:n:7 7:0:n:8 8:0:n:9 9:0:n:10 | "
       "0:255 1:600 2:255 4:255 5:255 6:255 7:255 8:255 9:255"},
      // rows out of order, and the same row again
      {"<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"1\"><c r=\"B1\"><v>1</v></c></row>"
       "<row r=\"3\"><c r=\"C3\"><v>4</v></c></row>",
       "0:1:n:1 2:0:n:3 2:2:n:4 | 0:255 2:255"},
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"A1048576\"><v>2</v></c></row>",
       "0:0:n:1 1048575:0:n:2 | 0:255 1048575:255"},
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048577\"><c r=\"A2\"><v>2</v></c></row>", "!"},
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"0\"><c r=\"A2\"><v>2</v></c></row>", "!"},
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>9</v></c></row>", "!"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      auto f = LoadRows(c.rows, "<sheetFormatPr defaultRowHeight=\"12.75\"/>", "<si><t>zero</t></si>");
      const TCellList& cells = f->Sheet(0).Cells();
      std::string records;
      for (int32_t r = 0; r < cells.Get_Count(); ++r) {
        for (const TCell& cell : cells.Cells(r)) {
          const int32_t col = cell.Get_Col();
          got += std::to_string(r) + ":" + std::to_string(col) + ":" + Describe(f->Value(0, r, col)) + " ";
        }
        if (cells.HasRow(r)) records += (records.empty() ? "" : " ") + std::to_string(r) + ":" + std::to_string(cells.RowHeight(r, false));
      }
      got += "| " + records;
    } catch (const EXlrXlsAdapterException&) {
      got = "!";
    }
    EXPECT_EQ(got, c.expected) << c.rows;
  }
}

TEST(XlsxSheet, BlankCellsKeepTheirFormat) {
  auto f = LoadRows("<row r=\"1\"><c r=\"A1\" s=\"5\"/><c r=\"B1\" s=\"3\"><v></v></c></row>", "", "");
  int32_t xf = -1;
  EXPECT_TRUE(f->Value(0, 0, 0, &xf).IsEmpty());
  EXPECT_EQ(xf, 5);
  EXPECT_TRUE(f->Value(0, 0, 1, &xf).IsEmpty());
  EXPECT_EQ(xf, 3);
  f->Value(0, 0, 2, &xf);
  EXPECT_EQ(xf, -1);
  // A format number beyond 16 bits is not wrapped into another format.
  auto g = LoadRows("<row r=\"1\"><c r=\"A1\" s=\"65539\"><v>1</v></c><c r=\"B1\" s=\"-1\"/></row>");
  g->Value(0, 0, 0, &xf);
  EXPECT_EQ(xf, 0);
  g->Value(0, 0, 1, &xf);
  EXPECT_EQ(xf, 0);
}

TEST(XlsxSheet, DatesFollowTheWorkbookDateSystem) {
  for (const char* flag : {"1", "true", "on"}) {
    XlsxBuilder b;
    b.WorkbookHead(std::string("<workbookPr date1904=\"") + flag + "\"/>");
    b.Sheet("S", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2020-01-01T00:00:00</v></c></row>");
    auto f = LoadPackage(b.Build());
    EXPECT_TRUE(f->Globals().Dates1904) << flag;
    EXPECT_EQ(Describe(f->Value(0, 0, 0)), "n:42369") << flag;
  }
}

TEST(XlsxSheet, RowAndColumnPositions) {
  // A row without r follows the previous one; a cell without r follows the previous
  // cell; the digits of a cell's r are not used.
  auto f = LoadRows(
      "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c><v>2</v></c></row>"
      "<row><c r=\"A6\"><v>3</v></c></row>"
      "<row r=\"3\"><c r=\"D7\"><v>4</v></c><c r=\"$b$99\"><v>5</v></c></row>"
      "<row r=\"9\"><c r=\"1\"><v>6</v></c><c r=\"XFE9\"><v>7</v></c></row>");
  EXPECT_EQ(Describe(f->Value(0, 4, 2)), "n:1");
  EXPECT_EQ(Describe(f->Value(0, 4, 3)), "n:2");
  EXPECT_EQ(Describe(f->Value(0, 5, 0)), "n:3");
  EXPECT_EQ(Describe(f->Value(0, 2, 3)), "n:4");
  EXPECT_EQ(Describe(f->Value(0, 2, 1)), "n:5");
  // No letters, or a column past XFD: the next column.
  EXPECT_EQ(Describe(f->Value(0, 8, 0)), "n:6");
  EXPECT_EQ(Describe(f->Value(0, 8, 1)), "n:7");
}

TEST(XlsxSheet, PositionsOutsideTheSheetAreInvalid) {
  const std::string lastCol = "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>";
  std::string lastRow = "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row><row><c><v>2</v></c></row>";
  for (const std::string& rows : {std::string("<row r=\"0\"/>"), std::string("<row r=\"1048577\"/>"),
                                  std::string("<row r=\"-3\"/>"), lastCol, lastRow,
                                  std::string("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"),
                                  std::string("<row r=\"1\"><c r=\"A1\" t=\"s\"><f>A2</f><v>0</v></c></row>"),
                                  std::string("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"S!A1:B2\">1</f>"
                                              "</c></row>")})
    ExpectCode<EXlrXlsAdapterException>([&] { LoadRows(rows, "", "<si><t>a</t></si>"); }, TXlsErr::ErrExcelInvalid,
                                        rows);
  // Values that are no numbers, whatever the user's settings.
  for (const char* v : {"inf", "nan", "1,5x", "0x10"})
    EXPECT_THROW(LoadRows(std::string("<row r=\"1\"><c r=\"A1\"><v>") + v + "</v></c></row>"), EXlrException) << v;
  ExpectCode<EXlrCoreException>(
      [&] { LoadRows("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>yes</v></c></row>"); }, TXlrErr::ErrInvalidCellValue, "yes");
}

TEST(XlsxSheet, MadeUpArrayMembersAreCappedPerWorkbook) {
  // Array ranges whose cells the file leaves out get members made up; their number over
  // all sheets is capped. A member that must carry the formula text (an anchor below row
  // 65536) refers to the anchor's text, so a long text costs no more.
  auto arraySheet = [](const std::string& anchor, const std::string& ref, const std::string& text) {
    return "<row r=\"" + anchor.substr(1) + "\"><c r=\"" + anchor + "\"><f t=\"array\" ref=\"" + ref + "\">" + text +
           "</f><v>1</v></c></row>";
  };
  const std::string half = arraySheet("A1", "A1:IV512", "1");  // 131071 members
  XlsxBuilder two;
  two.Sheet("A", half).Sheet("B", half);
  auto f = LoadPackage(two.Build());
  EXPECT_TRUE(f->Value(1, 511, 255).IsFormula());
  // Past the cap a range keeps its anchor alone, whole or not made at all.
  XlsxBuilder three = two;
  // Two members are left: A1:B3 would need four of them.
  three.Sheet("C", arraySheet("A1", "A1:B3", "1") + "<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>" +
                       arraySheet("A5", "A5:A6", "2"));
  f = LoadPackage(three.Build());
  EXPECT_EQ(f->Value(2, 0, 0).AsFormula().Span.RowSpan(), 3);
  EXPECT_EQ(Describe(f->Value(2, 0, 1)), "");
  EXPECT_EQ(Describe(f->Value(2, 1, 0)), "");
  EXPECT_EQ(Describe(f->Value(2, 1, 1)), "n:7");
  EXPECT_TRUE(f->Value(2, 5, 0).IsFormula());  // the one member that still fits

  const std::string longText = std::string(6400, '1');
  auto far = LoadRows(arraySheet("A70000", "A70000:B71330", longText));
  EXPECT_EQ(far->Value(0, 71329, 1).AsFormula().Text(), u"=" + Utf8ToUtf16(longText));
  const TCellList& cells = far->Sheet(0).Cells();
  EXPECT_TRUE(cells.FormulaAt(71329, 1)->GetData().Text.SharedWith(cells.FormulaAt(69999, 0)->GetData().Text));
}

TEST(XlsxSheet, ArrayRangesSpanAnyPartOfTheSheet) {
  // An array of more cells than a whole column (as one over two whole columns), whose
  // cells the file gives as Excel writes them (the reader makes no member for those), reads.
  const std::string cells = "<row>" + [] {
    std::string c;
    for (int i = 0; i < 100; ++i) c += "<c/>";
    return c;
  }() + "</row>";
  std::string rows = "<row><c><f t=\"array\" ref=\"A1:CV10486\">1</f><v>1</v></c><c><v>2</v></c></row>";
  rows.reserve(rows.size() + cells.size() * 10486);
  for (int i = 1; i < 10486; ++i) rows += cells;
  auto f = LoadRows(rows);
  const TFormula anchor = f->Value(0, 0, 0).AsFormula();
  EXPECT_EQ(anchor.Span.RowSpan(), 10486);
  EXPECT_EQ(anchor.Span.ColSpan(), 100);
  EXPECT_EQ(Describe(f->Value(0, 0, 1)), "n:2");
  EXPECT_EQ(f->Sheet(0).Cells().Get_Count(), 10486);
  // Ranges that overlap would walk the same cells again and again: the walks of a sheet
  // stop at the cells it holds and may make, the later ranges keeping their anchors alone.
  std::string overlapping;
  for (int i = 0; i < 2000; ++i)
    overlapping += i < 70 ? "<row><c><f t=\"array\" ref=\"A1:B2000\">1</f><v>1</v></c><c/></row>" : "<row><c/><c/></row>";
  f = LoadRows(overlapping);
  EXPECT_EQ(f->Value(0, 69, 0).AsFormula().Span.RowSpan(), 2000);
}

TEST(XlsxSheet, ArraysOverWholeColumnsKeepTheirAnchorAlone) {
  // Excel writes arrays over whole columns (or the whole sheet) without their members:
  // making them all up would be millions of cells that are no data, so past the cap the
  // anchor stands alone, with its value and its range, and the cells the file does give read.
  for (const char* ref : {"A1:B1048576", "A1:XFD1048576", "A1:A1048576"}) {
    SCOPED_TRACE(ref);
    auto f = LoadRows(std::string("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"") + ref +
                      "\">C1:D1</f><v>4</v></c><c r=\"C1\"><v>4</v></c></row>"
                      "<row r=\"5\"><c r=\"B5\"><v>6</v></c></row>");
    const TFormula anchor = f->Value(0, 0, 0).AsFormula();
    EXPECT_EQ(anchor.Span.RowSpan(), 1048576);
    EXPECT_EQ(Describe(TCellValue(anchor.FormulaResult())), "n:4");
    EXPECT_EQ(Describe(f->Value(0, 1, 0)), "");
    EXPECT_EQ(Describe(f->Value(0, 0, 2)), "n:4");
    EXPECT_EQ(Describe(f->Value(0, 4, 1)), "n:6");
    EXPECT_EQ(f->Sheet(0).Cells().CellCount(), 3u);
  }
}

TEST(XlsxSheet, SharedFormulaMembersReferToTheMastersText) {
  // Members take the master's text itself, not a copy each: a long text over thousands of
  // members reads, in the memory of one text.
  const std::string text(8000, '1');
  std::string rows = "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"0\" ref=\"A1:A2\">" + text +
                     "</f></c></row><row r=\"2\">";
  for (int i = 0; i < 3000; ++i) rows += "<c><f t=\"shared\" si=\"0\"/></c>";
  auto f = LoadRows(rows + "</row>");
  EXPECT_EQ(f->Value(0, 1, 2999).AsFormula().Text(), u"=" + Utf8ToUtf16(text));
  const TCellList& cells = f->Sheet(0).Cells();
  const TFormulaText& master = cells.FormulaAt(0, 0)->GetData().Text;
  for (int col : {0, 1500, 2999}) EXPECT_TRUE(cells.FormulaAt(1, col)->GetData().Text.SharedWith(master)) << col;
}

TEST(XlsxSheet, EqualTextResultsOfCellsInARowAreKeptOnce) {
  // Text results as a filled formula gives them: equal ones one after another share their
  // characters, and every cell reads its own; a text with a character above U+00FF too.
  const std::string longText(5000, 'x');
  auto f = LoadRows("<row r=\"1\">"
                    "<c r=\"A1\" t=\"str\"><f>F()</f><v>" + longText + "</v></c>"
                    "<c r=\"B1\" t=\"str\"><f>F()</f><v>" + longText + "</v></c>"
                    "<c r=\"C1\" t=\"str\"><f>F()</f><v>" + longText + "y</v></c>"
                    "<c r=\"D1\" t=\"str\"><f>F()</f><v>\u20AC&amp;</v></c>"
                    "<c r=\"E1\" t=\"str\"><f>F()</f><v>\u20AC&amp;</v></c>"
                    "<c r=\"F1\"><v>1</v></c>"
                    "<c r=\"G1\" t=\"str\"><f>F()</f><v>\u20AC&amp;</v></c>"
                    "<c r=\"H1\" t=\"str\"><f>F()</f><v></v></c>"
                    "</row>");
  const std::string expected[] = {longText, longText, longText + "y", "\u20AC&", "\u20AC&", "", "\u20AC&", ""};
  for (int col = 0; col < 8; ++col) {
    if (col == 5) continue;
    EXPECT_EQ(Describe(f->Value(0, 0, col)), "f:=F()=s:" + expected[col]) << col;
  }
  const TCellList& cells = f->Sheet(0).Cells();
  auto text = [&](int col) -> const TCompactText& { return cells.FormulaAt(0, col)->ResultText(); };
  EXPECT_TRUE(text(1).SharedWith(text(0)));
  EXPECT_FALSE(text(2).SharedWith(text(1)));
  EXPECT_TRUE(text(4).SharedWith(text(3)));
  EXPECT_TRUE(text(4).Wide());
  EXPECT_FALSE(text(0).Wide());
  // A number cell in between does not part equal texts; an empty text is no text.
  EXPECT_TRUE(text(6).SharedWith(text(4)));
  EXPECT_TRUE(text(7).empty());
}

TEST(XlsxSheet, SharedStringsWithRuns) {
  for (bool thread : {false, true}) {
  SCOPED_TRACE(thread ? "inflated on a worker" : "read in line");
  const std::string sst =
      "<si><t>a</t></si>"
      "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>x</t></r><r><t>y</t></r></si>"
      "<si><r><t>p</t></r><r><rPr><i/></rPr><t>q</t></r><r><rPr><b/></rPr><t></t></r></si>"
      "<si><t>base</t><rPh sb=\"0\" eb=\"1\"><t>PHON</t></rPh><phoneticPr fontId=\"1\"/></si>"
      "<si/>";
  std::string cells;
  for (int i = 0; i < 5; ++i)
    cells += "<c r=\"" + std::string(1, char('A' + i)) + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
  auto f = LoadRows("<row r=\"1\">" + cells + "</row>", "", sst, thread);
  const TRichString s1 = f->Value(0, 0, 1).AsString();
  EXPECT_EQ(s1.Value(), u"xy");
  ASSERT_EQ(s1.RTFRunCount(), 1);  // the run without rPr makes no run; "y" keeps the bold
  EXPECT_EQ(s1.RTFRun(0).FirstChar, 0);
  EXPECT_TRUE(s1.RTFRun(0).Font.FStyle.Contains(TXlrFontStyle::Bold));
  EXPECT_EQ(s1.RTFRun(0).Font.FSize20, 220);
  const TRichString s2 = f->Value(0, 0, 2).AsString();
  EXPECT_EQ(s2.Value(), u"pq");
  ASSERT_EQ(s2.RTFRunCount(), 1);  // the trailing empty run is dropped
  EXPECT_EQ(s2.RTFRun(0).FirstChar, 1);
  EXPECT_TRUE(s2.RTFRun(0).Font.FStyle.Contains(TXlrFontStyle::Italic));
  EXPECT_EQ(Describe(f->Value(0, 0, 3)), "s:base");  // phonetic text adds nothing
  EXPECT_EQ(Describe(f->Value(0, 0, 4)), "s:");
  EXPECT_EQ(Describe(f->Value(0, 0, 0)), "s:a");
  }
}

TEST(XlsxSheet, SharedStringsReadInOnePassReadAsNodeByNode) {
  // After an item <si><t>text</t></si>, the items spelt alike are read in one pass, the
  // rest as before; either way they read the same. Each case lists the table's items in
  // order ("|" between), read in line and on a worker.
  struct Case {
    std::string sst;  // the whole part
    std::string expected;
  };
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string open = "<sst xmlns=\"" + main + "\">";
  const Case cases[] = {
      {open + "<si><t>a</t></si><si><t>b</t></si><si><t xml:space=\"preserve\"> c </t></si><si><t></t></si>"
              "<si><t>a</t></si></sst>",
       "a|b| c ||a"},
      {open + "<si><t>a</t></si>\n <si><t>b</t></si>x<si><t>c</t></si><si><t>d</t> </si><si> <t>e</t></si></sst>",
       "a|b|c|d|e"},
      {open + "<si><t>a</t></si><si><t>b&amp;c</t></si><si><t>d_x0041_</t></si><si><t>e\r\nf</t></si>"
              "<si><t>g</t></si></sst>",
       "a|b&c|dA|e\nf|g"},
      {open + "<si><t>a</t></si><si><t xml:space=\"default\">b</t></si><si><t/></si><si><r><t>c</t></r></si>"
              "<si><t>d</t><t>e</t></si><si><t>f</t></si></sst>",
       "a|b||c|de|f"},
      // Items of another namespace are passed over; an item with attributes ends the one pass.
      {"<m:sst xmlns=\"urn:other\" xmlns:m=\"" + main + "\"><m:si><t>a</t></m:si><si><t>b</t></si><m:si><t>c</t></m:si>"
       "<si xmlns=\"" + main + "\"><t>d</t></si><si><t>e</t></si><m:si><t>f</t></m:si></m:sst>",
       "a|c|d|f"},
      {open + "<si id=\"1\"><t>a</t></si><si><t>b</t></si><si xmlns=\"urn:other\"><t>c</t></si><si><t>d</t></si></sst>",
       "a|b|d"},
  };
  for (bool thread : {false, true}) {
    for (const Case& c : cases) {
      // A cell for each item expected, in the first row; an index past the table's end
      // would fail the file.
      const int items = static_cast<int>(std::count(c.expected.begin(), c.expected.end(), '|')) + 1;
      std::string row = "<row r=\"1\">";
      for (int i = 0; i < items; ++i) row += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
      XlsxBuilder b;
      b.Sheet("S", row + "</row>");
      b.SharedStringsXml(c.sst);
      auto f = LoadPackage(b.Build(), false, thread ? 0 : -1);
      std::string got;
      for (int i = 0; i < items; ++i) got += (i ? "|" : "") + Describe(f->Value(0, 0, i)).substr(2);
      EXPECT_EQ(got, c.expected) << (thread ? "on a worker: " : "in line: ") << c.sst;
      EXPECT_TRUE(f->Value(0, 0, items).IsEmpty());
    }
  }
}

TEST(XlsxSheet, SharedStringCountsAreOnlyHints) {
  // Counts far above what the part holds, or not numbers at all: the items read are what count.
  for (const char* counts : {"count=\"4294967295\" uniqueCount=\"99999999999\"", "count=\"x\" uniqueCount=\"-3\"",
                             "uniqueCount=\"1\""}) {
    SCOPED_TRACE(counts);
    XlsxBuilder b;
    b.Sheet("S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                 "<c r=\"C1\" t=\"s\"><v>2</v></c></row>");
    b.SharedStringsXml(std::string("<sst xmlns=\"") + b.Main() + "\" " + counts +
                       "><si><t>caf\xC3\xA9</t></si><si><t>\xE4\xB8\xAD</t></si><si><t>caf\xC3\xA9</t></si></sst>");
    auto f = LoadPackage(b.Build());
    EXPECT_EQ(Describe(f->Value(0, 0, 0)), "s:caf\xC3\xA9");
    EXPECT_EQ(Describe(f->Value(0, 0, 1)), "s:\xE4\xB8\xAD");
    EXPECT_EQ(Describe(f->Value(0, 0, 2)), "s:caf\xC3\xA9");
  }
}

TEST(XlsxSheet, ManySharedStringsAcrossDecodedBlocks) {
  // Some 250 KB of items: the table looks at plain texts where they were decoded, so every
  // block refill must come after the items read from it are filed. Every item is checked,
  // read in line and with the parts inflated on a worker (many blocks handed over).
  for (bool thread : {false, true}) {
  SCOPED_TRACE(thread ? "inflated on a worker" : "read in line");
  auto text = [](int i) { return "item " + std::to_string(i % 3000) + (i % 7 ? " caf\xC3\xA9" : " \xE4\xB8\xAD"); };
  const int rows = 9, cols = 1000;
  std::string si, sheet;
  for (int i = 0; i < rows * cols; ++i) si += "<si><t>" + text(i) + "</t></si>";
  si += "<si><r><t>rich</t></r></si>";
  for (int r = 0; r < rows; ++r) {
    sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < cols; ++c)
      sheet += "<c r=\"" + Utf16ToUtf8(TCellAddress::EncodeColumn(c + 1)) + std::to_string(r + 1) + "\" t=\"s\"><v>" +
               std::to_string(r * cols + c) + "</v></c>";
    sheet += "</row>";
  }
  sheet += "<row r=\"10\"><c r=\"A10\" t=\"s\"><v>9000</v></c></row>";
  auto f = LoadRows(sheet, "", si, thread);
  int wrong = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (Describe(f->Value(0, r, c)) != "s:" + text(r * cols + c) && ++wrong < 5)
        ADD_FAILURE() << r << " " << c << " " << Describe(f->Value(0, r, c));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Describe(f->Value(0, 9, 0)), "s:rich");
  std::set<std::string> distinct;
  for (int i = 0; i < rows * cols; ++i) distinct.insert(text(i));
  EXPECT_EQ(f->Globals().SST().Get_Count(), static_cast<int32_t>(distinct.size()) + 1);  // and the rich one
  }
}

TEST(XlsxSheet, SharedStringsPartFailsAlikeOnAWorker) {
  // A damaged part, early or after many blocks: inflated on a worker it fails with what
  // the reading in line gives, and the load ends cleanly (nothing left running).
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "<si><t>item " + std::to_string(i) + "</t></si>";
  for (const std::string& sst : {std::string("<si><t>a</t></si><si><t>b</si>"), many + "<si><t>x</t><si>",
                                 many + "<si><r><t>rich</t></r></si><si><t>&bogus;</t></si>"}) {
    std::string inLine;
    for (bool thread : {false, true}) {
      try {
        LoadRows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "", sst, thread);
        ADD_FAILURE() << "no failure";
      } catch (const EXlrException& e) {
        const std::string what = e.what();
        if (!thread) inLine = what;
        else EXPECT_EQ(what, inLine);
      }
    }
    EXPECT_FALSE(inLine.empty());
  }
}

TEST(XlsxSheet, SharedStringsTableFailingStopsTheWorker) {
  // The table side fails on a rich item (its font cannot be added) while the worker waits
  // with a full queue of the blocks after it: the worker stops and the error comes out.
  struct TNoFonts : TestExcelFile {
    int32_t AddFont(const TXlrFont&) override { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
  };
  std::string sst = "<si><t>first</t></si><si><r><rPr><b/></rPr><t>rich</t></r></si>";
  for (int i = 0; i < 20000; ++i) sst += "<si><t>item " + std::to_string(i) + "</t></si>";
  XlsxBuilder b;
  b.Sheet("S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  b.SharedStrings(sst);
  const std::vector<uint8_t> zip = b.Build();
  for (bool thread : {false, true}) {
    SCOPED_TRACE(thread ? "inflated on a worker" : "read in line");
    TNoFonts file;
    TMemoryStream stream(zip);
    bool strict = false;
    TOpenXmlReader reader(stream, strict, true, false, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"test.xlsx",
                          nullptr, true, thread ? 0 : -1);
    TXlsxRecordLoader loader(reader, &file.Globals().SST(), &file);
    bool macroEnabled = false;
    ExpectCode<EXlrXlsAdapterException>([&] { file.Workbook.LoadFromStream(loader, nullptr, macroEnabled); },
                                        TXlsErr::ErrExcelInvalid, "font refused");
  }
}

TEST(XlsxSheet, SharedArrayAndTableFormulas) {
  auto f = LoadRows(
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*2</f><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
      "<row r=\"6\"><c r=\"A6\"><f t=\"array\" ref=\"A6:B7\">{1,2;3,4}</f><v>1</v></c>"
      "<c r=\"B6\"><v>2</v></c></row>");
  EXPECT_EQ(Describe(f->Value(0, 1, 1)), "f:=A2*2=n:2");
  // The member takes the master's expression (placed relative to it) and its own result.
  const TCellValue member = f->Value(0, 2, 1);
  ASSERT_TRUE(member.IsFormula());
  EXPECT_EQ(Describe(TCellValue(member.AsFormula().FormulaResult())), "n:4");
  // The array: its anchor holds the expression and the span; the cells the file does
  // not give again refer to the anchor.
  const TFormula anchor = f->Value(0, 5, 0).AsFormula();
  EXPECT_EQ(anchor.Text(), u"={1,2;3,4}");
  EXPECT_EQ(anchor.Span.RowSpan(), 2);
  EXPECT_EQ(anchor.Span.ColSpan(), 2);
  EXPECT_TRUE(anchor.Span.IsTopLeft());
  EXPECT_EQ(Describe(f->Value(0, 5, 1)), "n:2");  // given again by the file: a plain value
  for (auto [r, c] : {std::pair{6, 0}, std::pair{6, 1}}) {
    const TCellValue m = f->Value(0, r, c);
    ASSERT_TRUE(m.IsFormula()) << r << "," << c;
    EXPECT_FALSE(m.AsFormula().Span.IsTopLeft());
    EXPECT_EQ(m.AsFormula().Span.RowSpan(), 2);
  }
}

TEST(XlsxSheet, DataTableFormula) {
  auto f = LoadRows(
      "<row r=\"1\"><c r=\"B1\"><f t=\"dataTable\" ref=\"B1:C2\" dt2D=\"1\" dtr=\"1\" r1=\"A1\" r2=\"A2\"/>"
      "<v>7</v></c></row>");
  const TCellValue v = f->Value(0, 0, 1);
  ASSERT_TRUE(v.IsFormula());
  EXPECT_EQ(Describe(TCellValue(v.AsFormula().FormulaResult())), "n:7");
  EXPECT_EQ(v.AsFormula().Span.RowSpan(), 2);
  EXPECT_EQ(v.AsFormula().Span.ColSpan(), 2);
  EXPECT_TRUE(f->Value(0, 1, 2).IsFormula());
}

TEST(XlsxSheet, ColumnWidthsAndOptions) {
  auto f = LoadRows("", "<cols><col min=\"1\" max=\"1\" width=\"9.140625\" customWidth=\"1\"/>"
                        "<col min=\"0\" max=\"3\" width=\"20\"/>"
                        "<col min=\"3\" max=\"4\" hidden=\"1\" style=\"2\" outlineLevel=\"9\"/>"
                        "<col min=\"6\" max=\"6\" customWidth=\"1\"/></cols>");
  TColInfoList& cols = f->Sheet(0).Columns();
  const TColInfo* a = cols.ColumnAtCol(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FWidth, 2340);
  EXPECT_EQ(a->FOptions & 0x2, 0x2);
  EXPECT_EQ(cols.ColumnAtCol(1), nullptr);  // min 0: ignored
  const TColInfo* c = cols.ColumnAtCol(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FirstCol, 2);
  EXPECT_EQ(c->LastCol, 3);
  EXPECT_EQ(c->XF, 2);
  EXPECT_EQ(c->FOptions, 0x0001 | (1 << 8));  // hidden; outline level masked to 3 bits
  EXPECT_EQ(c->FWidth, 2158);                 // default 8.43
  const TColInfo* g = cols.ColumnAtCol(5);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->FOptions & 0x2, 0);  // custom width needs a width
  EXPECT_EQ(cols.Get_ColCount(), 6);
}

TEST(XlsxSheet, ColumnRangesStopAtOnePerColumn) {
  // As many ranges as columns (split over two "cols") load, and a last one covering them
  // all replaces them; one range more is a bad sheet.
  std::string ranges;
  for (int i = 1; i <= 16383; ++i)
    ranges += "<col min=\"" + std::to_string(i) + "\" max=\"" + std::to_string(i) + "\" width=\"" +
              std::to_string(i % 2 + 1) + "\"/>";
  const std::string cols = "<cols>" + ranges + "</cols><cols><col min=\"1\" max=\"16384\" width=\"9\"/></cols>";
  auto f = LoadRows("", cols);
  const TColInfo* all = f->Sheet(0).Columns().ColumnAtCol(0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->LastCol, 16383);
  ExpectCode<EXlrXlsAdapterException>([&] { LoadRows("", cols + "<cols><col min=\"1\" max=\"1\"/></cols>"); },
                                      TXlsErr::ErrExcelInvalid, "16385 ranges");
}

TEST(XlsxSheet, RowRecords) {
  auto f = LoadRows("<row r=\"2\" ht=\"30.5\" customHeight=\"1\" hidden=\"1\" s=\"4\" customFormat=\"1\"/>"
                    "<row r=\"3\" ht=\"10.125\"><c r=\"A3\"><v>1</v></c></row>",
                    "<sheetFormatPr defaultRowHeight=\"12.75\"/>");
  const TCellList& cells = f->Sheet(0).Cells();
  EXPECT_EQ(cells.RowHeight(1, false), 610);
  EXPECT_EQ(cells.RowHeight(1, true), 0);
  EXPECT_FALSE(cells.IsAutoRowHeight(1));
  EXPECT_EQ(cells.RowHeight(2, false), 202);  // 202.5 twips, halves to even
  EXPECT_EQ(f->Sheet(0).Get_DefRowHeight(), 255);
  // A row's attributes read alike however many it has (past the reader's first eleven
  // they are looked for by name).
  std::string many;
  for (int i = 0; i < 12; ++i) many += " a" + std::to_string(i) + "=\"1\"";
  for (const std::string& extra : {std::string(), many}) {
    auto g = LoadRows("<row r=\"5\" spans=\"1:1\"" + extra + " ht=\"20\" hidden=\"1\" customHeight=\"1\"/>"
                      "<row" + extra + "><c r=\"A6\"><v>1</v></c></row>");
    const TCellList& rows = g->Sheet(0).Cells();
    EXPECT_EQ(rows.RowHeight(4, false), 400) << extra;
    EXPECT_EQ(rows.RowHeight(4, true), 0) << extra;
    EXPECT_FALSE(rows.IsAutoRowHeight(4)) << extra;
    EXPECT_EQ(Describe(g->Value(0, 5, 0)), "n:1") << extra;
    EXPECT_TRUE(rows.IsAutoRowHeight(5)) << extra;
  }
}

TEST(XlsxSheet, SheetKindsAndMissingParts) {
  XlsxBuilder b;
  b.Sheet("A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  b.SheetPart("NoId", "", "", "-");  // no relationship id at all
  b.SheetPart("Dialog", std::string("<dialogsheet xmlns=\"") + MainNs + "\"><sheetData/></dialogsheet>");
  b.SheetPart("Chart", std::string("<chartsheet xmlns=\"") + MainNs + "\"><sheetPr/></chartsheet>");
  b.SheetPart("Macro", "<xm:macrosheet xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"/>");
  b.SheetPart("Empty", "   ");  // a part without a root element
  b.Sheet("Last", "<row r=\"1\"><c r=\"A1\"><v>9</v></c></row>");
  auto f = LoadPackage(b.Build());
  ASSERT_EQ(f->SheetCount(), 7);
  EXPECT_EQ(f->Sheet(0).Get_SheetType(), TSheetType::Worksheet);
  EXPECT_EQ(f->Sheet(1).Get_SheetType(), TSheetType::Worksheet);
  EXPECT_EQ(f->Sheet(2).Get_SheetType(), TSheetType::Dialog);
  EXPECT_EQ(f->Sheet(3).Get_SheetType(), TSheetType::Chart);
  EXPECT_EQ(f->Sheet(4).Get_SheetType(), TSheetType::Macro);
  EXPECT_EQ(Describe(f->Value(6, 0, 0)), "n:9");  // sheet numbers never drift

  // A part the package lacks: XlsErr 88, or an empty sheet in its place when recovering.
  XlsxBuilder m;
  m.Sheet("A", "").SheetPart("Missing", "").Sheet("C", "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>");
  ExpectCode<EXlrXlsAdapterException>([&] { LoadPackage(m.Build()); }, TXlsErr::ErrMissingPart, "missing");
  auto r = LoadPackage(m.Build(), true);
  ASSERT_EQ(r->SheetCount(), 3);
  EXPECT_EQ(Describe(r->Value(2, 0, 0)), "n:3");
}

TEST(XlsxSheet, AlternateContentInsideSheetsTakesTheChoice) {
  const std::string mc = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                         " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                         "<mc:Choice Requires=\"x14\"><c r=\"B1\"><v>2</v></c></mc:Choice>"
                         "<mc:Fallback><c r=\"B1\"><v>1</v></c></mc:Fallback></mc:AlternateContent>";
  auto f = LoadRows("<row r=\"1\">" + mc + "<c><v>3</v></c></row>");
  EXPECT_EQ(Describe(f->Value(0, 0, 1)), "n:2");
  EXPECT_EQ(Describe(f->Value(0, 0, 2)), "n:3");
}

TEST(XlsxSheet, InlineStringsKeepTheirRuns) {
  auto f = LoadRows("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr><u/></rPr><t>cd</t></r>"
                    "</is></c></row>");
  const TRichString s = f->Value(0, 0, 0).AsString();
  EXPECT_EQ(s.Value(), u"abcd");
  ASSERT_EQ(s.RTFRunCount(), 1);
  EXPECT_EQ(s.RTFRun(0).FirstChar, 2);
  EXPECT_EQ(s.RTFRun(0).Font.FUnderline, TXlrUnderline::Single);
}
