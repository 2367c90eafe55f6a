/*
 * Builds formula cell records from a BIFF8 FORMULA body or from package values, and caches the
 * result as a kind, a number and a compact text. Array and table extents come from the cell's own
 * ARRAY or TABLE record, or from the anchor cell named by a tExp or tTbl token, found through the
 * ICellList. GetValue combines the formula text, the cached result and that span into a
 * TCellValue. The text comes from the installed converter when there is one.
 */
#include "xlr/model/FormulaRecord.h"

#include <memory>

#include "xlr/core/SharedSlot.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/FormulaMessages.h"

namespace xlr {

namespace {

// Set from any thread and read on every formula text: each reader holds the converter
// it calls, so that one replaced meanwhile stays whole until the call returns.
constinit TSharedSlot<TFormulaTextConverter> gConverter;

std::shared_ptr<const TFormulaTextConverter> Converter() { return gConverter.Get(); }

// An ARRAY record made for a package formula: the extent may pass column 255.
class TRangeArrayRecord : public TxBaseRecord {
public:
  // GetRange recognizes this class by its type and takes Range as it is, since a BIFF ARRAY body
  // holds each column in one byte and could not carry one past 255.
  explicit TRangeArrayRecord(const TFormulaRange& range) : TxBaseRecord(0x0221, std::vector<uint8_t>{}), Range(range) {}
  TFormulaRange Range;
};

}  // namespace

void SetFormulaTextConverter(TFormulaTextConverter converter) {
  // An empty function is stored as nullptr, so GetValue falls back to the package text.
  std::shared_ptr<const TFormulaTextConverter> next =
      converter ? std::make_shared<const TFormulaTextConverter>(std::move(converter)) : nullptr;
  gConverter.Set(std::move(next));
}

std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFromBiff8(std::span<const uint8_t> body) {
  TSpanReader r(body);
  auto f = std::make_unique<TFormulaRecord>();
  f->FRow = r.U16(0);
  f->FCol = r.U16(2);
  f->OptionFlags = r.U16(14);
  // Body layout: row at 0, column at 2, result at 6..13, option flags at 14, token length at 20
  // and tokens from 22. Biff8 keeps any extra data after the tokens, and Biff8Length marks where
  // the tokens end.
  size_t n = r.U16(20);
  r.Check(22, n);
  f->Data.Biff8.assign(body.begin() + 22, body.end());
  f->Data.Biff8Length = static_cast<int32_t>(n);
  // 0xFFFF in bytes 12..13 marks a result that is not a number, with its kind in byte 6 and its
  // value in byte 8; otherwise bytes 6..13 are the double.
  if (r.U16(12) == 0xFFFF) {
    uint8_t kind = r.U8(6), v = r.U8(8);
    switch (kind) {
      case 0:  // the text follows in a STRING record
      case 3:  // an empty cell is cached as empty text
        f->SetResult(TSingleFormulaValue::String(u""));
        break;
      case 1:
        f->SetResult(TSingleFormulaValue::Boolean(v == 1));
        break;
      case 2:
        // An error byte must be a known code: 42 becomes Error(42), while 3 leaves the result
        // Empty.
        f->SetResult(IsValidFormulaErrorValue(v) ? TSingleFormulaValue::Error(v) : TSingleFormulaValue::Empty());
        break;
      default:
        f->SetResult(TSingleFormulaValue::Empty());
    }
  } else {
    f->SetResult(TSingleFormulaValue::Number(r.F64(6)));
  }
  return f;
}

TFormulaRecord::TFormulaRecord(int32_t row, int32_t col, const TSingleFormulaValue& result, uint16_t optionFlags,
                               TFormulaTokens tokens, bool bx, const TFormulaRange* arrayRange)
    : Data(std::move(tokens)), FRow(row), FCol(col), OptionFlags(optionFlags), RecalculatedIng(0x10000), Fbx(bx) {
  SetFormulaResult(result);
  // This makes the cell its own array anchor, so GetSpan reports the range with this cell as
  // top-left.
  if (arrayRange) FArrayRecord = std::make_unique<TRangeArrayRecord>(*arrayRange);
}

TFormulaRecord::~TFormulaRecord() = default;

// Lambda becomes ErrCalc, reference kinds and Average become ErrNA, and Empty or MissingArg become
// the number 0. DateTime keeps its serial number but drops any text.
void TFormulaRecord::SetFormulaResult(const TSingleFormulaValue& value) {
  switch (value.FValueType) {
    case TFormulaValueType::Number:
      SetResult(value);
      break;
    case TFormulaValueType::Lambda:
      SetResult(TSingleFormulaValue::Error(int32_t(TXlrFormulaErrorValue::ErrCalc)));
      break;
    case TFormulaValueType::CellAddress:
    case TFormulaValueType::CellRange:
    case TFormulaValueType::Range3D:
    case TFormulaValueType::Average:
      SetResult(TSingleFormulaValue::Error(int32_t(TXlrFormulaErrorValue::ErrNA)));
      break;
    case TFormulaValueType::DateTime:
      SetResult({TFormulaValueType::DateTime, value.FNumber, {}});
      break;
    case TFormulaValueType::StringValue:
      SetFormulaValue(value.FString);
      break;
    case TFormulaValueType::Boolean:
      SetResult(TSingleFormulaValue::Boolean(value.FNumber != 0));
      break;
    case TFormulaValueType::Error:
      SetResult(TSingleFormulaValue::Error(static_cast<int32_t>(value.FNumber)));
      break;
    default:  // Empty, MissingArg
      SetResult(TSingleFormulaValue::Number(0));
  }
}

void TFormulaRecord::ResultInto(TSingleFormulaValue& value) const {
  value.FValueType = FResultType;
  value.FNumber = FResultNumber;
  FResultText.CopyTo(value.FString);
}

bool TFormulaRecord::GetRange(const TxBaseRecord* r, TFormulaRange& range) {
  if (!r) return false;
  if (auto* a = dynamic_cast<const TRangeArrayRecord*>(r)) {
    range = a->Range;
    return true;
  }
  TSpanReader b(r->Data);
  // The body is a u16 first row, a u16 last row, then one byte each for first and last column.
  // Fewer than six bytes gives false and leaves range untouched.
  if (!b.Has(0, 6)) return false;
  range.FirstRow = b.U16(0);
  range.LastRow = b.U16(2);
  range.FirstCol = b.U8(4);
  range.LastCol = b.U8(5);
  return true;
}

bool TFormulaRecord::GetTokenAnchor(int32_t& row, int32_t& col, bool& isTable) const {
  const auto& t = Data.Biff8;
  // The tokens must be exactly five bytes: 0x01 (tExp) or 0x02 (tTbl), then a little-endian u16
  // row and column. For example, 01 05 00 02 00 gives row 5, column 2, not a table.
  if (Data.Biff8Length != 5 || t.size() < 5 || (t[0] != 0x01 && t[0] != 0x02)) return false;
  isTable = t[0] == 0x02;
  row = t[1] | (t[2] << 8);
  col = t[3] | (t[4] << 8);
  return true;
}

bool TFormulaRecord::Get_IsArrayFormula() const {
  if (FArrayRecord) return true;
  int32_t r, c;
  bool isTable;
  return GetTokenAnchor(r, c, isTable) && !isTable;
}

bool TFormulaRecord::Get_IsTableFormula() const {
  int32_t r, c;
  bool isTable;
  return GetTokenAnchor(r, c, isTable) && isTable;
}

TFormulaSpan TFormulaRecord::GetSpan(const ICellList* cellList) const {
  TFormulaRange range;
  auto spanOf = [&](bool topLeft) {
    return TFormulaSpan(range.LastRow - range.FirstRow + 1, range.LastCol - range.FirstCol + 1, topLeft);
  };
  // An own ARRAY, then an own TABLE, makes this cell top-left: rows 2..4 and columns 1..2 give a 3
  // x 2 span.
  if (GetRange(FArrayRecord.get(), range) || GetRange(FTableRecord.get(), range)) return spanOf(true);
  int32_t row, col;
  bool isTable;
  if (cellList && GetTokenAnchor(row, col, isTable)) {
    const TFormulaRecord* anchor = cellList->FormulaAt(row, col);
    // A span taken from the anchor's record of the matching kind is not top-left. An anchor that
    // is this cell, or that lacks that record, leaves the default span.
    if (anchor && anchor != this && GetRange(isTable ? anchor->FTableRecord.get() : anchor->FArrayRecord.get(), range))
      return spanOf(false);
  }
  return TFormulaSpan();
}

void TFormulaRecord::GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const {
  std::u16string text;
  if (!state.IgnoreFormulaText) {
    // The converter's text is taken as given. Only package text gets the "=" added here, and a
    // BIFF formula without a converter reads as empty.
    if (const std::shared_ptr<const TFormulaTextConverter> converter = Converter()) {
      try {
        text = (*converter)(*this, cellList, state);
      } catch (const EXlrException&) {
        text = u"=#N/A";
      }
    } else if (!Data.Text.empty()) {
      text.reserve(Data.Text.str().size() + 1);
      text += u'=';
      text += Data.Text.str();
    }
  }
  // Filled in place, as TCellValue(TFormula(text, result, span)) would be: the result's
  // text goes into the value's own, whose room a caller reading cell after cell reuses.
  value.FValueType = TCellValueType::Formula;
  value.FNumber = 0;
  value.FString = TRichString(std::move(text));
  ResultInto(value.FFormulaResult);
  value.FFormulaSpan = GetSpan(cellList);
}

double TFormulaRecord::GetNumericValue(int32_t& kind, int32_t& errorCode) const {
  // errorCode stays 255 except for an error result. A string result gives 1 only when its text is
  // non-empty.
  errorCode = 255;
  switch (FResultType) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      kind = 1;
      return FResultNumber;
    case TFormulaValueType::Error:
      kind = 5;
      errorCode = static_cast<int32_t>(FResultNumber);
      return 0;
    case TFormulaValueType::Boolean:
      kind = 4;
      return FResultNumber != 0 ? 1 : 0;
    case TFormulaValueType::StringValue:
      kind = 3;
      return FResultText.empty() ? 0 : 1;
    default:
      kind = 0;
      return 0;
  }
}

}  // namespace xlr
