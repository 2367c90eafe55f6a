// The value of a formula cell: its text, its array span and its cached result.
// The expression itself stays opaque here.
#pragma once

#include <cstdint>
#include <string>

namespace xlr {

enum class TFormulaValueType : int32_t {
  Empty = 0,
  Number = 1,
  DateTime = 2,
  StringValue = 3,
  Boolean = 4,
  Error = 5,
  MissingArg = 6,
  CellAddress = 7,
  CellRange = 8,
  Range3D = 9,
  Average = 10,
  Lambda = 11,
};

// A cached formula result. Files only give Empty, Number, StringValue,
// Boolean or Error; a CellAddress keeps its address text in FString.
struct TSingleFormulaValue {
  TFormulaValueType FValueType = TFormulaValueType::Empty;
  double FNumber = 0;  // number, serial date, 1/0 for booleans, error code
  std::u16string FString;

  static TSingleFormulaValue Empty() { return TSingleFormulaValue(); }
  static TSingleFormulaValue Number(double v) { return {TFormulaValueType::Number, v, {}}; }
  static TSingleFormulaValue String(std::u16string s) { return {TFormulaValueType::StringValue, 0, std::move(s)}; }
  static TSingleFormulaValue Boolean(bool b) { return {TFormulaValueType::Boolean, b ? 1.0 : 0.0, {}}; }
  static TSingleFormulaValue Error(int32_t code) { return {TFormulaValueType::Error, double(code), {}}; }

  bool operator==(const TSingleFormulaValue& o) const {
    return FValueType == o.FValueType && FNumber == o.FNumber && FString == o.FString;
  }
};

// Row and column spans are stored minus one and top-left inverted, so a
// zero-filled span is 1 x 1 and top-left.
struct TFormulaSpan {
  int32_t FRowSpan = 0;
  int32_t FColSpan = 0;
  uint8_t FIsNotTopLeft = 0;

  TFormulaSpan() = default;
  TFormulaSpan(int32_t rowSpan, int32_t colSpan, bool isTopLeft)
      : FRowSpan(rowSpan - 1), FColSpan(colSpan - 1), FIsNotTopLeft(isTopLeft ? 0 : 1) {}

  int32_t RowSpan() const { return FRowSpan + 1; }
  int32_t ColSpan() const { return FColSpan + 1; }
  bool IsTopLeft() const { return FIsNotTopLeft == 0; }
  bool IsOneCell() const { return RowSpan() <= 1 && ColSpan() <= 1; }

  bool operator==(const TFormulaSpan& o) const {
    return RowSpan() == o.RowSpan() && ColSpan() == o.ColSpan() && IsTopLeft() == o.IsTopLeft();
  }
};

struct TFormula {
  TSingleFormulaValue FFormulaResult;
  std::u16string FText;
  TFormulaSpan Span;

  TFormula() = default;
  explicit TFormula(std::u16string text) : FText(std::move(text)) {}
  TFormula(std::u16string text, TSingleFormulaValue result) : FFormulaResult(std::move(result)), FText(std::move(text)) {}
  TFormula(std::u16string text, TSingleFormulaValue result, TFormulaSpan span)
      : FFormulaResult(std::move(result)), FText(std::move(text)), Span(span) {}
  static TFormula Null() { return TFormula(); }

  const std::u16string& Text() const { return FText; }
  void Set_Text(std::u16string text) { FText = std::move(text); }
  const TSingleFormulaValue& FormulaResult() const { return FFormulaResult; }

  // Text and span; the cached result is not compared.
  bool operator==(const TFormula& o) const { return Span == o.Span && FText == o.FText; }
};

}  // namespace xlr
