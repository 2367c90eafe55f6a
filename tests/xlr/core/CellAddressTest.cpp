/*
 * Tests reading and writing of A1 and R1C1 cell references in TCellAddress, range parsing in
 * TCellAddressHelper against a small fake workbook, TXlsCellRange construction, and a few XlrUtils
 * helpers. Each test walks a table of cases. SCOPED_TRACE carries the input text in UTF-8, so a
 * failing row names itself. Errors are checked by their TXlrErr code through xlrErrOf, and some
 * are also checked by their exact message text.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "xlr/core/CellAddress.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlsCellRange.h"
#include "xlr/core/XlrUtils.h"

using namespace xlr;

namespace {

// Converts UTF-16 test text to UTF-8 so gtest can print it in traces and failure messages.
std::string u8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Runs f and returns the code of the EXlrCoreException it throws. If nothing is thrown, the test
// is marked failed and ErrInternal is returned, so the caller's comparison fails too. Exceptions
// of other types propagate out of the test.
template <typename F>
TXlrErr xlrErrOf(F&& f) {
  try {
    f();
  } catch (const EXlrCoreException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no exception";
  return TXlrErr::ErrInternal;
}

// A workbook with a few sheets and, optionally, a linked file.
class FakeWorkbook : public IReferenceWorkbook {
public:
  std::map<std::u16string, int32_t> sheets{{u"Sheet1", 1}, {u"Sheet2", 2}, {u"Sheet3", 3}, {u"My Sheet", 4}, {u"A!B", 5}};
  const FakeWorkbook* linked = nullptr;
  // The lookup is exact and case-sensitive, since std::map compares code units. The flag argument
  // is ignored, and an unknown name gives -1.
  int32_t GetSheetIndex(std::u16string_view name, bool) const override {
    auto it = sheets.find(std::u16string(name));
    return it == sheets.end() ? -1 : it->second;
  }
  // Only a file named exactly Book1.xlsx resolves, to whatever linked points at (null when unset).
  // Any other name gives null.
  const IReferenceWorkbook* GetSupportingFile(std::u16string_view file) const override {
    return file == u"Book1.xlsx" ? linked : nullptr;
  }
};

}  // namespace

TEST(CellAddress, ParsesA1References) {
  struct Case {
    const char16_t* text;
    const char16_t* sheet;
    int32_t row, col;
    bool rowAbs, colAbs;
  };
  // Column letters are base 26 with no zero digit: ZZ is 26*26+26 = 702, and XFD is 24*676+6*26+4
  // = 16384, the last column. Quoted sheet names lose their quotes, and a doubled apostrophe
  // inside becomes one.
  const Case cases[] = {
      {u"A1", u"", 1, 1, false, false},
      {u"$A$1", u"", 1, 1, true, true},
      {u"a1", u"", 1, 1, false, false},
      {u"b$3", u"", 3, 2, true, false},
      {u"XFD1048576", u"", 1048576, 16384, false, false},
      {u"Sheet1!$C$5", u"Sheet1", 5, 3, true, true},
      {u"'It''s'!A1", u"It's", 1, 1, false, false},
      {u"'A!B'!A1", u"A!B", 1, 1, false, false},  // "!" inside a quoted name
      {u"'My Sheet'!ZZ10", u"My Sheet", 10, 702, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    TCellAddress a;
    ASSERT_TRUE(a.TrySetCellRef(c.text));
    EXPECT_EQ(a.Sheet(), c.sheet);
    EXPECT_EQ(a.Row(), c.row);
    EXPECT_EQ(a.Col(), c.col);
    EXPECT_EQ(a.RowAbsolute(), c.rowAbs);
    EXPECT_EQ(a.ColAbsolute(), c.colAbs);
    EXPECT_TRUE(a.HasValue());
  }
}

TEST(CellAddress, RejectsInvalidA1References) {
  // Covers row 0, row 1048577, column XFE (one past XFD), four-letter columns, spaces on either
  // side, doubled dollars, a missing row or column, and quotes that are unclosed or not followed
  // by "!". For each text the throwing constructor must agree with TrySetCellRef.
  for (const char16_t* text : {u"", u"A0", u"XFE1", u"AAAA1", u"A1048577", u"A1B", u" A1", u"A1 ", u"1", u"A",
                               u"$$A1", u"A$$1", u"'Sheet1!A1", u"'Sheet1'A1", u"A-1"}) {
    SCOPED_TRACE(u8(text));
    TCellAddress a;
    EXPECT_FALSE(a.TrySetCellRef(text));
    EXPECT_EQ(xlrErrOf([&] { TCellAddress b(text); }), TXlrErr::ErrInvalidRef);
  }
}

TEST(CellAddress, ReadSimpleColAndRow) {
  struct ColCase {
    const char16_t* text;
    int32_t start;
    bool skipDollar;
    int32_t pos, col;
  };
  // The result is the position after the column letters, or -1 when there are no letters or they
  // pass XFD. With skipDollar a "$" before and after the letters is passed over, so "$B$3" stops
  // at 3, the row digit; without it, "$B3" is rejected. Reading may start mid-text: from position
  // 5 of "R1C1!AB12" it reads AB (column 28) and stops at 7.
  const ColCase cols[] = {
      {u"B3", 0, true, 1, 2},      {u"$B$3", 0, true, 3, 2},   {u"3", 0, true, -1, 0},
      {u"xfd7", 0, false, 3, 16384}, {u"XFE1", 0, false, -1, 0}, {u"AAAA1", 0, false, -1, 0},
      {u"$B3", 0, false, -1, 0},   {u"R1C1!AB12", 5, false, 7, 28}, {u"ZZZ", 0, false, -1, 0},
  };
  for (const auto& c : cols) {
    SCOPED_TRACE(u8(c.text));
    int32_t col;
    const int32_t pos = TCellAddress::ReadSimpleCol(c.text, c.start, c.skipDollar, col);
    EXPECT_EQ(pos, c.pos);
    if (c.pos >= 0) {
      EXPECT_EQ(col, c.col);
    }
  }
  // The loader may hand over 8-bit text.
  int32_t col;
  EXPECT_EQ(TCellAddress::ReadSimpleCol(std::string_view("AB12"), 0, true, col), 2);
  EXPECT_EQ(col, 28);

  struct RowCase {
    const char16_t* text;
    int32_t start, result, row;
  };
  // The result is the position after the row digits, which in these cases is always the end of the
  // text. Trailing letters, row 0, rows past 1048576 and an eleven-digit number all give -1.
  // Leading zeros are read through, so "A007" is row 7.
  const RowCase rows[] = {
      {u"B3", 1, 2, 3},         {u"A1048576", 1, 8, 1048576}, {u"A1048577", 1, -1, 0}, {u"A0", 1, -1, 0},
      {u"A007", 1, 4, 7},       {u"A", 1, -1, 0},             {u"A1x", 1, -1, 0},      {u"99999999999", 0, -1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(u8(r.text));
    int32_t row;
    EXPECT_EQ(TCellAddress::ReadSimpleRow(r.text, r.start, row), r.result);
    if (r.result >= 0) {
      EXPECT_EQ(row, r.row);
    }
  }
}

TEST(CellAddress, EncodeColumnAndCellRef) {
  const std::pair<int32_t, const char16_t*> cases[] = {{1, u"A"},    {26, u"Z"},    {27, u"AA"},
                                                       {702, u"ZZ"}, {703, u"AAA"}, {16384, u"XFD"}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(TCellAddress::EncodeColumn(n), letters) << n;

  // Constructor arguments run sheet, row, column, row-absolute, column-absolute. Row 5, column 3
  // with only the row fixed gives C$5, and the space in the name forces quotes.
  EXPECT_EQ(TCellAddress(u"My Sheet", 5, 3, true, false).Get_CellRef(), u"'My Sheet'!C$5");
  EXPECT_EQ(TCellAddress(7, 28, false, true).Get_CellRef(), u"$AB7");
  EXPECT_EQ(TCellAddress(u"Sheet1!$C$5").Get_CellRef(), u"Sheet1!$C$5");
  EXPECT_TRUE(TCellAddress::Empty().IsNull());
  EXPECT_FALSE(TCellAddress(1, 1).IsNull());
  // Sheet names compare case-sensitively. Equal row and column give equal hashes whether the
  // address came from text or from numbers.
  EXPECT_NE(TCellAddress(u"sheet1", 1, 1, false, false), TCellAddress(u"Sheet1", 1, 1, false, false));
  EXPECT_EQ(TCellAddress(u"B2").GetHashCode(), TCellAddress(2, 2).GetHashCode());

  EXPECT_EQ(xlrErrOf([] { TCellAddress(1048577, 1); }), TXlrErr::ErrInvalidRow);
  EXPECT_EQ(xlrErrOf([] { TCellAddress(1, 16385); }), TXlrErr::ErrInvalidColumn);
  EXPECT_EQ(xlrErrOf([] { TCellAddress(-1, 1); }), TXlrErr::ErrInvalidRow);

  // Each message quotes the offending value, and the range message also gives an example.
  const std::pair<std::function<void()>, const char16_t*> texts[] = {
      {[] { TCellAddress(1048577, 1); }, u"Invalid row index: \"1048577\""},
      {[] { TCellAddress(1, 16385); }, u"Invalid column index: \"16385\""},
      {[] { TCellAddress(u"A0"); }, u"Invalid Cell: \"A0\""},
      {[] { TXlsCellRange(u""); }, u"Invalid range: \"\". A valid range is for example A1:A2"},
  };
  for (const auto& [f, text] : texts) {
    try {
      f();
      ADD_FAILURE() << u8(text);
    } catch (const EXlrCoreException& e) {
      EXPECT_EQ(e.Message(), text);
    }
  }
}

TEST(CellAddress, QuoteSheet) {
  // Quotes are added when the name begins with a digit or could be read as an A1 or R1C1 reference
  // (A1, R1C1, R, rc, R2D2). They are also added when it is TRUE or FALSE in any case, or holds a
  // space, hyphen, apostrophe, non-ASCII letter or a bracket outside a leading [Book] prefix.
  // Apostrophes inside are doubled. XFE1 lies past the last column, so it stays unquoted.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Sheet1", u"Sheet1"},       {u"My Sheet", u"'My Sheet'"}, {u"1Q", u"'1Q'"},
      {u"A1", u"'A1'"},             {u"TRUE", u"'TRUE'"},         {u"false", u"'false'"},
      {u"O'Brien", u"'O''Brien'"},  {u"Sheet.1", u"Sheet.1"},     {u"_x\\y", u"_x\\y"},
      {u"[Book]Sheet", u"[Book]Sheet"}, {u"[Book", u"'[Book'"},   {u"[Book]1", u"'[Book]1'"},
      {u"a[b]", u"'a[b]'"},         {u"R1C1", u"'R1C1'"},         {u"rc", u"'rc'"},
      {u"R", u"'R'"},               {u"R2D2", u"'R2D2'"},         {u"Prezzi-2024", u"'Prezzi-2024'"},
      {u"Caf\u00e9", u"'Caf\u00e9'"}, {u"XFE1", u"XFE1"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(TCellAddress::QuoteSheet(name), quoted) << u8(name);
}

TEST(CellAddress, R1C1References) {
  struct Case {
    const char16_t* text;
    int32_t curRow, curCol;
    bool ok;
    int32_t row, col;
  };
  // Bracketed offsets are relative to curRow and curCol and wrap around the sheet. R[-1] from row
  // 1 gives 0, which becomes 1048576; C[2] from column 16384 gives 16386, which becomes 2. A lone
  // R or C part leaves the other coordinate at -1, meaning a whole row or column. Trailing spaces
  // are accepted here, unlike in A1 text.
  const Case cases[] = {
      {u"R2C3", 5, 5, true, 2, 3},
      {u"R[-1]C", 1, 4, true, 1048576, 4},  // wraps to the last row
      {u"RC", 7, 9, true, 7, 9},
      {u"rc[2]", 7, 16384, true, 7, 2},
      {u"R5", 1, 1, true, 5, -1},  // whole row
      {u"C[-1]", 1, 1, true, -1, 16384},
      {u"R1C1  ", 1, 1, true, 1, 1},
      {u"R1C16384", 1, 1, true, 1, 16384},
      {u"R1C16385", 1, 1, false, 0, 0},  // columns stop at XFD
      {u"R1048577C1", 1, 1, false, 0, 0},
      {u"R1C1x", 1, 1, false, 0, 0},
      {u"R[1C1", 1, 1, false, 0, 0},
      {u"", 1, 1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    TCellAddress a;
    ASSERT_EQ(a.TrySetCellRef(c.text, true, c.curRow, c.curCol), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.Row(), c.row);
    EXPECT_EQ(a.Col(), c.col);
  }
  EXPECT_EQ(TCellAddress(2, 3, true, true).CellRefR1C1(0, 0), u"R2C3");
  EXPECT_EQ(TCellAddress(1, 5).CellRefR1C1(1, 4), u"R[-1]C");
  // Reading stops with an error once it passes the longest formula.
  TCellAddress a;
  // A 9000-space tail raises ErrFormulaTooLong instead of returning false.
  EXPECT_EQ(xlrErrOf([&] { a.TrySetCellRef(u"R1C1" + std::u16string(9000, u' '), true, 1, 1); }),
            TXlrErr::ErrFormulaTooLong);
}

TEST(CellAddress, ParsesRangesAndSheets) {
  FakeWorkbook linked;
  linked.sheets = {{u"Data", 7}};
  FakeWorkbook wb;
  wb.linked = &linked;
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t top = 0, left = 0, bottom = 0, right = 0, firstSheet = 0, lastSheet = 0;
  };
  // Each case is read with 9 as the current sheet, so a reference with no sheet gives 9 for both
  // sheet bounds. Whole-column and whole-row pieces are put in order and span the full other axis:
  // B:A gives columns 1 to 2, and $3:1 gives rows 1 to 3. A pair of cells keeps its written order.
  // A file prefix is matched by its name alone, even after a folder path, and its sheet is looked
  // up in the linked workbook.
  const Case cases[] = {
      {u"A1:C10", true, 1, 1, 10, 3, 9, 9},
      {u"C10:A1", true, 10, 3, 1, 1, 9, 9},  // cell pieces keep their order
      {u"B:A", true, 1, 1, 1048576, 2, 9, 9},
      {u"$3:1", true, 1, 1, 3, 16384, 9, 9},
      {u"B2", true, 2, 2, 2, 2, 9, 9},
      {u"Sheet2!A1:B2", true, 1, 1, 2, 2, 2, 2},
      {u"'My Sheet'!D4", true, 4, 4, 4, 4, 4, 4},
      {u"'A!B'!A1", true, 1, 1, 1, 1, 5, 5},
      {u"Sheet1:Sheet3!A1", true, 1, 1, 1, 1, 1, 3},
      {u"[Book1.xlsx]Data!A1", true, 1, 1, 1, 1, 7, 7},
      {u"C:\\x\\[Book1.xlsx]Data!A1", true, 1, 1, 1, 1, 7, 7},
      {u"[Other.xlsx]Data!A1", false},
      {u"Missing!A1", false},
      {u"Sheet1!", false},
      {u"A1:B2:C3", false},
      {u"A:1", false},
      {u"'My Sheet!A1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    TCellAddressHelper::TParsedAddress r;
    ASSERT_EQ(TCellAddressHelper::TryParseAddress(&wb, c.text, 9, r), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r.Top, c.top);
    EXPECT_EQ(r.Left, c.left);
    EXPECT_EQ(r.Bottom, c.bottom);
    EXPECT_EQ(r.Right, c.right);
    EXPECT_EQ(r.FirstSheet, c.firstSheet);
    EXPECT_EQ(r.LastSheet, c.lastSheet);
  }
  TCellAddressHelper::TParsedAddress r;
  EXPECT_FALSE(TCellAddressHelper::TryParseAddress(nullptr, u"Sheet1!A1", -1, r));  // a sheet needs a workbook
  // With R1C1 on and the current cell at row 1, R[1] is row 2, so R[1]:R3 covers rows 2 to 3
  // across all 16384 columns.
  ASSERT_TRUE(TCellAddressHelper::TryParseAddress(nullptr, u"R[1]:R3", -1, r, true, 1, 1));
  EXPECT_EQ((std::array{r.Top, r.Left, r.Bottom, r.Right}), (std::array{2, 1, 3, 16384}));
  EXPECT_EQ(xlrErrOf([&] { TCellAddressHelper::ParseAddress(&wb, u"A1:B2:C3", 1); }), TXlrErr::ErrInvalidRef);
}

TEST(XlsCellRange, CellRef) {
  // Surrounding spaces are trimmed. Sheet-qualified text is an invalid reference, while empty text
  // is an invalid range.
  TXlsCellRange r(u"  A1:B2 ");
  EXPECT_EQ(r, TXlsCellRange(1, 1, 2, 2));
  EXPECT_EQ(r.RowCount(), 2);
  EXPECT_EQ(xlrErrOf([] { TXlsCellRange(u"Sheet1!A1"); }), TXlrErr::ErrInvalidRef);
  EXPECT_EQ(xlrErrOf([] { TXlsCellRange(u""); }), TXlrErr::ErrInvalidRange);
  EXPECT_TRUE(TXlsCellRange::Null().IsNull());
  // Null is not the same as a range built from four -1 values.
  EXPECT_NE(TXlsCellRange::Null(), TXlsCellRange(-1, -1, -1, -1));
  EXPECT_EQ(TXlsCellRange::FullRange(), TXlsCellRange(u"A1:XFD1048576"));
  const TXlsCellRange ranges[] = {{5, 3, 6, 6}, {2, 9, 3, 9}};
  const TCellAddress top = TXlsCellRange::CalcTopCell(ranges, true);
  EXPECT_EQ(top.Row(), 3);
  EXPECT_EQ(top.Col(), 4);
}

TEST(XlrUtils, UnQuoteCompareMemAndRounding) {
  // A doubled quote inside quotes becomes one quote, and text after the closing quote is kept, so
  // 'a''b'c gives a'bc. In 'ab'' the last two quotes are an escaped pair, so the opening quote is
  // never closed.
  EXPECT_EQ(XlrUtils::UnQuote(u"abc", u'\''), u"abc");
  EXPECT_EQ(XlrUtils::UnQuote(u"'a''b'c", u'\''), u"a'bc");
  EXPECT_EQ(XlrUtils::UnQuote(u"''", u'\''), u"");
  EXPECT_FALSE(XlrUtils::UnQuote(u"'abc", u'\'').has_value());  // never closed: no result
  EXPECT_FALSE(XlrUtils::UnQuote(u"'ab''", u'\'').has_value());

  const uint8_t a[] = {1, 2, 3, 4}, b[] = {3, 4, 5};
  EXPECT_TRUE(XlrUtils::CompareMem(std::span<const uint8_t>(), std::span<const uint8_t>()));
  EXPECT_FALSE(XlrUtils::CompareMem(a, b));
  // The two elements of a starting at index 2 are {3,4}, equal to the first two elements of b.
  // Asking for three from the same start runs past the end of a, and a negative start fails.
  EXPECT_TRUE(XlrUtils::CompareMem(a, 2, b, 2, 0));
  EXPECT_FALSE(XlrUtils::CompareMem(a, 2, b, 3, 0));  // past the end of a
  EXPECT_FALSE(XlrUtils::CompareMem(a, -1, b, 1, 0));

  // Both values round to 0.12345678 at eight decimals, so they compare equal. 1e300 comes back
  // unchanged.
  EXPECT_EQ(XlrUtils::RoundForCompare(0.123456781), XlrUtils::RoundForCompare(0.123456784));
  EXPECT_DOUBLE_EQ(XlrUtils::RoundForCompare(0.123456785), 0.12345678);  // half to even (in binary just below)
  EXPECT_EQ(XlrUtils::RoundForCompare(1e300), 1e300);
}
