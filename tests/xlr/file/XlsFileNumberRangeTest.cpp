// Numbers a package may hold that lie past what the reader's types hold: decimals past the
// double range, and number format ids past 32 signed bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
using xlr::test::XlsxBuilder;

namespace {

const std::string StylesHead =
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";

void Open(TXlsFile& xls, XlsxBuilder& b) {
  TMemoryStream s(b.Build());
  xls.Open(s);
}

std::string Cell(const std::string& ref, const std::string& value) {
  return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

// n groups of three zeros after thousands separators: ",000,000...".
std::string Groups(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += ",000";
  return s;
}

}  // namespace

TEST(XlsFileNumberRange, DecimalsPastTheDoubleRange) {
  constexpr double Max = std::numeric_limits<double>::max();
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1.797693134862316E+308", Max},  // the largest double as some writers print it
      {"1e309", Max},
      {"1,000 ", 1000},  // blanks do not move the groups
      {"-1e309", -Max},
      {"+1E400", Max},
      {"123456789012345678901234567890e290", Max},
      {"1e-400", 0},
      {"-1e-400", 0},
      {"0.0000000001e-320", 0},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", Max},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
      // The same past the range without an exponent, longer than any double needs.
      {"1" + std::string(400, '0'), Max},
      {"-1" + std::string(400, '0'), -Max},
      {"0." + std::string(399, '0') + "1", 0},
      {" 1" + std::string(400, '0') + ".5 ", Max},
      // Thousands separators, short or past the range.
      {"1,000,000", 1e6},
      {"1" + Groups(133), Max},
      {"-1" + Groups(133) + ".5", -Max},
  };
  // Every numeric attribute the same way: row heights, column widths, font size.
  std::string rows;
  const size_t spelledOut = std::size(cases) - 7;  // the long decimals are row heights too
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string r = std::to_string(i + 1);
    std::string height = i < 2 ? (i ? "-1e309" : "1E400") : i >= spelledOut ? cases[i].text : "";
    rows += "<row r=\"" + r + "\"" + (height.empty() ? "" : " ht=\"" + height + "\"") + ">" +
            Cell("A" + r, cases[i].text) + "</row>";
  }
  XlsxBuilder b;
  b.StyleSheet("<fonts count=\"1\"><font><sz val=\"1E400\"/><name val=\"Calibri\"/></font></fonts>");
  b.Sheet("S", rows,
          "<sheetFormatPr defaultRowHeight=\"1E400\"/><cols><col min=\"1\" max=\"3\" width=\"1E400\"/>"
          "<col min=\"4\" max=\"4\" width=\"1e-400\"/><col min=\"5\" max=\"5\" width=\"1" +
              std::string(400, '0') + "\"/><col min=\"6\" max=\"6\" width=\"0." + std::string(399, '0') +
              "1\"/></cols>");
  TXlsFile xls;
  Open(xls, b);
  EXPECT_EQ(xls.Get_ColCount(), 6);
  for (size_t i = 0; i < std::size(cases); ++i) {
    int32_t xf = 0;
    const TCellValue v = xls.GetCellValue(int32_t(i) + 1, 1, xf);
    ASSERT_TRUE(v.IsNumber()) << cases[i].text;
    EXPECT_EQ(v.AsNumber(), cases[i].value) << cases[i].text;
    EXPECT_FALSE(std::signbit(v.AsNumber()) && cases[i].value == 0) << cases[i].text;
  }
}

TEST(XlsFileNumberRange, TextsThatAreNoNumberStayRefused) {
  // Thousands separators stand between digits of the integer part only.
  for (const std::string text : {"INF", "-inf", "NaN", "0x10", "1e", "1e400x", "--1e400", "1e-5,000", "1e,000,000",
                                 "-,000"}) {
    XlsxBuilder cell, width;
    cell.Sheet("S", "<row r=\"1\">" + Cell("A1", text) + "</row>");
    width.Sheet("S", "", "<cols><col min=\"1\" max=\"1\" width=\"" + text + "\"/></cols>");
    for (XlsxBuilder* b : {&cell, &width}) {
      TXlsFile xls;
      EXPECT_THROW(Open(xls, *b), EXlrException) << text;
    }
  }
}

TEST(XlsFileNumberRange, AnErrorQuotesOnlyTheStartOfALongText) {
  // A malformed value as long as a part: the error quotes its start and an ellipsis.
  const std::string text = std::string(1000000, '1') + "x";
  const std::string quoted = std::string(40, '1') + "\u2026";
  const struct {
    const char* what;
    std::string sheetData, columns;
  } cases[] = {
      {"a number cell", "<row r=\"1\">" + Cell("A1", text) + "</row>", ""},
      {"a date cell", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>" + text + "</v></c></row>", ""},
      {"a boolean cell", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>" + text + "</v></c></row>", ""},
      {"a row number", "<row r=\"" + text + "\"/>", ""},
      {"a column width", "", "<cols><col min=\"1\" max=\"1\" width=\"" + text + "\"/></cols>"},
      {"a column number", "", "<cols><col min=\"" + text + "\" max=\"1\" width=\"9\"/></cols>"},
  };
  for (const auto& c : cases) {
    XlsxBuilder b;
    b.Sheet("S", c.sheetData, c.columns);
    TXlsFile xls;
    try {
      Open(xls, b);
      ADD_FAILURE() << c.what << ": read";
    } catch (const EXlrException& e) {
      const std::string message = Utf16ToUtf8(e.Message());
      EXPECT_LT(message.size(), 300u) << c.what;
      EXPECT_NE(message.find(quoted), std::string::npos) << c.what << ": " << message.substr(0, 300);
      EXPECT_EQ(message.find(std::string(41, '1')), std::string::npos) << c.what;
    }
  }
}

// numFmtId is an unsignedInt: ids past 2^31 - 1 name no format, as an unknown id does,
// even one a numFmt of the same id defines.
TEST(XlsFileNumberRange, NumberFormatIdsPastThirtyOneBits) {
  for (const std::string id : {"2147483648", "4294967295", "2147483647", "5000"}) {
    XlsxBuilder b;
    b.StyleSheet("<numFmts count=\"2\"><numFmt numFmtId=\"" + id +
                 "\" formatCode=\"0.000\"/><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>" + StylesHead +
                 "<cellXfs count=\"4\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"" + id +
                 "\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                 "<xf numFmtId=\"4294967295\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>");
    b.Sheet("S", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" s=\"2\"><v>2</v></c></row>");
    TXlsFile xls;
    Open(xls, b);
    const bool held = id == "2147483647" || id == "5000";
    EXPECT_EQ(xls.GetFormatString(1), held ? u"0.000" : u"") << id;
    EXPECT_EQ(xls.GetFormatString(2), u"0.0") << id;
    EXPECT_EQ(xls.GetFormatString(3), u"") << id;
    EXPECT_EQ(xls.GetCellValue(1, 1).AsNumber(), 1.5);
  }
}
