/*
 * Tests TFormulaRecord. It covers decoding BIFF8 FORMULA bodies and their cached results, taking
 * string results from a following STRING record, and producing formula text through the global
 * converter set by SetFormulaTextConverter. It also covers mapping results set by code and giving
 * array formulas their span through the cell list. The converter is process-wide state, so each
 * test here that sets one puts nullptr back before it ends. Two tests replace the converter while
 * another thread or a forked child reads formulas.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BiffBodyBuilder.h"
#include "xlr/ForkWhileUsed.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/StringRecord.h"

using namespace xlr;
using xlr::test::TBody;

namespace {

// A BIFF8 FORMULA body: cached result bytes, then the tokens.
std::vector<uint8_t> FormulaBody(TBody result, std::vector<uint8_t> tokens = {0x1E, 0x01, 0x00}) {
  // Layout: row 2, column 3 and XF 0, then the eight result bytes, a zero word and a zero dword,
  // then the token length and the tokens. The token length word starts at byte 20.
  TBody b;
  b.cell(2, 3, 0);
  b.b.insert(b.b.end(), result.b.begin(), result.b.end());
  b.u16(0).u32(0).u16(static_cast<uint32_t>(tokens.size()));
  b.b.insert(b.b.end(), tokens.begin(), tokens.end());
  return b;
}
// An eight-byte non-number result: kind in byte 0, value in byte 2, and 0xFFFF in the last two
// bytes, which is what tells it apart from a double in these cases.
TBody Special(uint8_t kind, uint8_t value) { return TBody().u8(kind).u8(0).u8(value).u8(0).u8(0).u8(0).u16(0xFFFF); }

TEST(FormulaRecordTest, CachedResults) {
  struct Case { const char* name; TBody result; TSingleFormulaValue expected; };
  // String kinds 0 and 3 give an empty string until a STRING record supplies the text. Boolean
  // value 2 reads as false. An unknown error code or an unknown kind gives Empty.
  for (const Case& c : {Case{"number", TBody().f64(2.5), TSingleFormulaValue::Number(2.5)},
                        Case{"string", Special(0, 0), TSingleFormulaValue::String(u"")},
                        Case{"empty cell", Special(3, 0), TSingleFormulaValue::String(u"")},
                        Case{"true", Special(1, 1), TSingleFormulaValue::Boolean(true)},
                        Case{"byte 2 is false", Special(1, 2), TSingleFormulaValue::Boolean(false)},
                        Case{"#DIV/0!", Special(2, 7), TSingleFormulaValue::Error(7)},
                        Case{"unknown error", Special(2, 0x21), TSingleFormulaValue::Empty()},
                        Case{"unknown kind", Special(9, 0), TSingleFormulaValue::Empty()}}) {
    SCOPED_TRACE(c.name);
    auto f = TFormulaRecord::CreateFromBiff8(FormulaBody(c.result));
    EXPECT_EQ(f->Result(), c.expected);
    EXPECT_EQ(f->FRow, 2);
    EXPECT_EQ(f->FCol, 3);
  }
}

TEST(FormulaRecordTest, StringRecordGivesTheStringResult) {
  auto f = TFormulaRecord::CreateFromBiff8(FormulaBody(Special(0, 0)));
  // A STRING record whose text continues, switching to 16-bit characters.
  auto s = test::Chain<TStringRecord>(0x0207, {TBody().u16(5).u8(0).chars8(u"ab").b, TBody().u8(1).chars16(u"c\u0100d").b});
  // Five characters in all: two 8-bit ones in the first piece, then three 16-bit ones after the
  // continuation's flag byte 1.
  EXPECT_EQ(s->Value(), u"abc\u0100d");
  // The record keeps the text as its result, and GetValue then hands it out inside the Formula
  // value.
  f->SetFormulaValue(s->Value());
  TCellValue v;
  f->GetValue(nullptr, TWState{}, v);
  ASSERT_TRUE(v.IsFormula());
  EXPECT_EQ(v.AsFormula().FormulaResult(), TSingleFormulaValue::String(u"abc\u0100d"));
  EXPECT_TRUE(f->Get_HasStringRecord());
  EXPECT_EQ(TStringRecord::CreateFromText(u"x\u20ACy")->Value(), u"x\u20ACy");
}

TEST(FormulaRecordTest, TextAndIgnoreFormulaText) {
  // The stored text has no '=', and GetValue adds one.
  TFormulaRecord f(0, 0, TSingleFormulaValue::Number(3), 0, TFormulaTokens{{}, 0, u"SUM(A1:A2)"});
  TCellValue v;
  f.GetValue(nullptr, TWState{}, v);
  EXPECT_EQ(v.AsFormula().Text(), u"=SUM(A1:A2)");
  // The second TWState field suppresses the text, while the cached result still comes through.
  f.GetValue(nullptr, TWState{0, true}, v);
  EXPECT_EQ(v.AsFormula().Text(), u"");
  EXPECT_EQ(v.AsFormula().FormulaResult(), TSingleFormulaValue::Number(3));

  // A converter that throws ErrBadFormula makes GetValue fall back to the text "=#N/A" instead of
  // passing the exception on.
  SetFormulaTextConverter([](const TFormulaRecord&, const ICellList*, const TWState&) -> std::u16string {
    XlsMessages::ThrowException(TXlsErr::ErrBadFormula);
  });
  f.GetValue(nullptr, TWState{}, v);
  EXPECT_EQ(v.AsFormula().Text(), u"=#N/A");
  // Restores the default conversion, so later tests see the stored text again.
  SetFormulaTextConverter(nullptr);
}

// The converter replaced on one thread while another reads formula texts: the reader
// keeps the converter it called until the call returns.
TEST(FormulaRecordTest, ConverterReplacedWhileAnotherThreadReadsFormulas) {
  const TFormulaRecord f(0, 0, TSingleFormulaValue::Number(3), 0, TFormulaTokens{{}, 0, u"A1"});
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    TCellValue v;
    while (!done) {
      f.GetValue(nullptr, TWState{}, v);
      const std::u16string text = v.AsFormula().Text();
      // Only the default "=A1" or a full 101-character text from some converter is allowed;
      // anything else counts as wrong.
      if (text != u"=A1" && text.size() != 101) ++wrong;
    }
  });
  // 3000 replacements give the reader many chances to overlap a replacement.
  for (int i = 0; i < 3000; ++i) {
    // Each converter holds heap memory of its own, freed when it is replaced.
    const std::u16string text = u"=" + std::u16string(100, char16_t(u'a' + i % 26));
    SetFormulaTextConverter([text](const TFormulaRecord&, const ICellList*, const TWState&) { return text; });
  }
  // Back to the default before the reader stops, so its last reads see "=A1".
  SetFormulaTextConverter(nullptr);
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(FormulaRecordTest, SetFormulaResultMapsKinds) {
  TFormulaRecord f;
  struct Case { TSingleFormulaValue in, out; };
  for (const Case& c : {Case{TSingleFormulaValue::Number(4), TSingleFormulaValue::Number(4)},
                        Case{TSingleFormulaValue::Empty(), TSingleFormulaValue::Number(0)},
                        Case{{TFormulaValueType::MissingArg, 0, {}}, TSingleFormulaValue::Number(0)},
                        Case{{TFormulaValueType::Lambda, 0, {}}, TSingleFormulaValue::Error(48)},
                        Case{{TFormulaValueType::CellRange, 0, {}}, TSingleFormulaValue::Error(42)},
                        Case{TSingleFormulaValue::String(u"s"), TSingleFormulaValue::String(u"s")},
                        Case{TSingleFormulaValue::Boolean(true), TSingleFormulaValue::Boolean(true)}}) {
    // Results are mapped, not copied. Empty and MissingArg become Number 0, Lambda becomes error
    // 48 (#CALC!) and CellRange becomes error 42 (#N/A). Numbers, strings and Booleans pass
    // through.
    f.SetFormulaResult(c.in);
    EXPECT_EQ(f.Result(), c.out);
  }
}

TEST(FormulaRecordTest, ArraySpanFromTheAnchor) {
  TCellList cells(nullptr, nullptr, nullptr, false);
  // tExp pointing at B2 (row 1, col 1): anchor and a member of a 2 x 3 array.
  std::vector<uint8_t> exp = {0x01, 0x01, 0x00, 0x01, 0x00};
  auto anchor = TFormulaRecord::CreateFromBiff8(FormulaBody(TBody().f64(1), exp));
  // ARRAY body: rows 1 to 2 and columns 1 to 3, so the range is 2 rows by 3 columns, anchored at
  // the tExp target B2.
  anchor->Set_ArrayRecord(std::make_unique<TxBaseRecord>(0x0221, TBody().u16(1).u16(2).u8(1).u8(3).zeros(8).b));
  cells.AddRecord(std::move(anchor), 1, 1, 0);
  // The member at (2, 2) carries the same tExp and gets its span from the anchor, but it is not
  // top-left. The plain formula at (5, 5) is 1 x 1.
  cells.AddRecord(TFormulaRecord::CreateFromBiff8(FormulaBody(TBody().f64(2), exp)), 2, 2, 0);
  cells.AddRecord(TFormulaRecord::CreateFromBiff8(FormulaBody(TBody().f64(3))), 5, 5, 0);
  struct Case { int32_t row, col, rows, cols; bool topLeft; };
  for (Case c : {Case{1, 1, 2, 3, true}, Case{2, 2, 2, 3, false}, Case{5, 5, 1, 1, true}}) {
    TCellValue v;
    int32_t xf;
    cells.GetValue(c.row, c.col, -1, v, xf, TWState{});
    TFormulaSpan s = v.AsFormula().Span;
    EXPECT_EQ(s.RowSpan(), c.rows);
    EXPECT_EQ(s.ColSpan(), c.cols);
    EXPECT_EQ(s.IsTopLeft(), c.topLeft);
  }
}

TEST(FormulaRecordTest, ShortBodiesAreInvalid) {
  EXPECT_THROW(TFormulaRecord::CreateFromBiff8(TBody().cell(0, 0, 0).f64(1).b), EXlrXlsAdapterException);
  auto body = FormulaBody(TBody().f64(1));
  // Offset 20 is the low byte of the token length word: 6 cell bytes, 8 result bytes, then 2 and 4
  // zero bytes. Setting it claims 50 token bytes when only 3 follow.
  body[20] = 50;  // token length past the end
  EXPECT_THROW(TFormulaRecord::CreateFromBiff8(body), EXlrXlsAdapterException);
}

}  // namespace

// A child forked while another thread replaces the converter still reads formula texts.
TEST(FormulaRecordTest, ForkedChildReadsFormulasWhileTheConverterIsReplaced) {
  // Skips on platforms where a forked child can hang in malloc, since the child here is forked
  // while another thread uses the heap.
  SKIP_WHERE_FORKED_CHILDREN_HANG_IN_MALLOC();
  const TFormulaRecord f(0, 0, TSingleFormulaValue::Number(3), 0, TFormulaTokens{{}, 0, u"A1"});
  // Each call of the first callable installs a converter returning "=B2" and reads formulas. The
  // second callable runs in the forked child and passes only if the child reads "=B2" too.
  const int failed = xlr::test::ForkWhileUsed(
      [&] {
        SetFormulaTextConverter([](const TFormulaRecord&, const ICellList*, const TWState&) { return u"=B2"; });
        TCellValue v;
        for (int i = 0; i < 10; ++i) f.GetValue(nullptr, TWState{}, v);
      },
      [&] {
        TCellValue v;
        f.GetValue(nullptr, TWState{}, v);
        return v.AsFormula().Text() == u"=B2";
      });
  SetFormulaTextConverter(nullptr);
  EXPECT_EQ(failed, 0);
}
