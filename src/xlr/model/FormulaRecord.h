// FORMULA (0x0006): a formula cell with its cached result. The expression itself
// is kept opaque: the BIFF8 token bytes, or the formula text of a package cell.
// Turning tokens into text is left to a converter that can be installed
// (SetFormulaTextConverter); without one, BIFF formulas read with empty text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xlr/core/CompactText.h"
#include "xlr/model/CellRecord.h"
#include "xlr/model/Formula.h"

namespace xlr {

// Formula text that cells share rather than copy: every member of a package's shared
// formula, and every cell of an array, refers to the one text of its master or anchor.
class TFormulaText {
public:
  TFormulaText() = default;
  TFormulaText(std::u16string text)
      : FText(text.empty() ? nullptr : std::make_shared<const std::u16string>(std::move(text))) {}
  TFormulaText(const char16_t* text) : TFormulaText(std::u16string(text)) {}
  std::u16string_view str() const { return FText ? std::u16string_view(*FText) : std::u16string_view(); }
  operator std::u16string_view() const { return str(); }
  bool empty() const { return !FText || FText->empty(); }
  // Whether both refer to the same text (not merely equal ones).
  bool SharedWith(const TFormulaText& other) const { return FText && FText == other.FText; }

private:
  std::shared_ptr<const std::u16string> FText;
};

// The opaque expression of a formula.
struct TFormulaTokens {
  std::vector<uint8_t> Biff8;  // the tokens (n bytes) followed by their extra data
  int32_t Biff8Length = 0;     // n
  TFormulaText Text;           // package formula text, without the leading "="
  bool IsBiff8() const { return !Biff8.empty(); }
  bool IsEmpty() const { return Biff8.empty() && Text.empty(); }
};

// Array extent of an ARRAY or TABLE record (0-based, inclusive).
struct TFormulaRange {
  int32_t FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
};

class TFormulaRecord;
// Produces the text of a formula ("=" ...); may raise an EXlrException, which reads as "=#N/A".
using TFormulaTextConverter = std::function<std::u16string(const TFormulaRecord&, const ICellList*, const TWState&)>;
// Installs the converter for the whole process (nullptr removes it); safe while other
// threads read formulas: a call under way keeps the converter it started with.
void SetFormulaTextConverter(TFormulaTextConverter converter);

class TFormulaRecord : public TCellRecord {
public:
  // From a BIFF8 FORMULA body (also the BIFF4-layout FORMULA 0x0406).
  static std::unique_ptr<TFormulaRecord> CreateFromBiff8(std::span<const uint8_t> body);
  static std::unique_ptr<TFormulaRecord> CreateFromFakeBiff4(std::span<const uint8_t> body) { return CreateFromBiff8(body); }
  // From values (package cells): arrayRange, when given, makes an ARRAY record
  // anchored at this cell.
  TFormulaRecord(int32_t row, int32_t col, const TSingleFormulaValue& result, uint16_t optionFlags, TFormulaTokens tokens,
                 bool bx = false, const TFormulaRange* arrayRange = nullptr);
  TFormulaRecord() = default;
  ~TFormulaRecord() override;

  int32_t Get_GetId() const override { return 0x0006; }
  bool Get_AllowCopyOnOnlyFormula() const override { return true; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override;

  // A string result (the text a STRING record brings, or a package cell's cached text).
  void SetFormulaValue(std::u16string_view text) {
    FResultType = TFormulaValueType::StringValue;
    FResultNumber = 0;
    FResultText.Assign(text);
  }
  // The same sharing the characters of text.
  void SetFormulaValue(const TCompactText& text) {
    FResultType = TFormulaValueType::StringValue;
    FResultNumber = 0;
    FResultText = text;
  }
  // Number results are kept; other kinds are mapped to what a cell can cache.
  void SetFormulaResult(const TSingleFormulaValue& value);
  void ClearResult() { SetResult(TSingleFormulaValue::Empty()); }
  // The cached result.
  TSingleFormulaValue Result() const {
    TSingleFormulaValue value;
    ResultInto(value);
    return value;
  }
  // The same into value, whose text's capacity is reused.
  void ResultInto(TSingleFormulaValue& value) const;
  bool Get_HasStringRecord() const { return FResultType == TFormulaValueType::StringValue && !FResultText.empty(); }
  // A string result's text (empty for other kinds).
  const TCompactText& ResultText() const { return FResultText; }

  const TFormulaTokens& GetData() const { return Data; }
  // The span of the formula's array or table (1 x 1 top-left when none).
  TFormulaSpan GetSpan(const ICellList* cellList) const;
  // The anchor cell when the tokens are one tExp (array / shared formula) or tTbl reference.
  bool GetTokenAnchor(int32_t& row, int32_t& col, bool& isTable) const;
  bool Get_IsArrayFormula() const;
  bool Get_IsTableFormula() const;

  // Companion records kept opaque with the formula (ARRAY 0x0221, TABLE 0x0236, SHRFMLA 0x04BC).
  TxBaseRecord* Get_ArrayRecord() const { return FArrayRecord.get(); }
  void Set_ArrayRecord(std::unique_ptr<TxBaseRecord> r) { FArrayRecord = std::move(r); }
  TxBaseRecord* Get_TableRecord() const { return FTableRecord.get(); }
  void Set_TableRecord(std::unique_ptr<TxBaseRecord> r) { FTableRecord = std::move(r); }
  TxBaseRecord* Get_SharedFormulaRecord() const { return FSharedFormulaRecord.get(); }
  void Set_SharedFormulaRecord(std::unique_ptr<TxBaseRecord> r) { FSharedFormulaRecord = std::move(r); }
  // The extent stored in an ARRAY or TABLE body.
  static bool GetRange(const TxBaseRecord* r, TFormulaRange& range);

  bool Get_bx() const { return Fbx; }
  void Set_bx(bool v) { Fbx = v; }
  bool Get_HasSubtotal() const { return FHasSubtotal; }
  void Set_HasSubtotal(bool v) { FHasSubtotal = v; }
  bool Get_HasAggregate() const { return FHasAggregate; }
  void Set_HasAggregate(bool v) { FHasAggregate = v; }

  TFormulaTokens Data;
  int32_t FRow = 0;
  int32_t FCol = 0;
  uint16_t OptionFlags = 0;
  uint32_t RecalculatedIng = 0;

private:
  // A result kept as it is (its kind one a cell can cache).
  void SetResult(const TSingleFormulaValue& value) {
    FResultType = value.FValueType;
    FResultNumber = value.FNumber;
    FResultText.Assign(value.FString);
  }

  // The cached result: its kind, number and text (texts are most of a sheet's memory
  // where long ones are cached, so they are kept compact).
  TFormulaValueType FResultType = TFormulaValueType::Empty;
  bool Fbx = false, FHasSubtotal = false, FHasAggregate = false;  // beside the kind: no padding
  double FResultNumber = 0;
  TCompactText FResultText;
  std::unique_ptr<TxBaseRecord> FArrayRecord, FTableRecord, FSharedFormulaRecord;
};

}  // namespace xlr
