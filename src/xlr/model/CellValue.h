// The tagged value of one cell.
#pragma once

#include <cstdint>
#include <string>

#include "xlr/model/Formula.h"
#include "xlr/model/FormulaMessages.h"
#include "xlr/model/RichString.h"

namespace xlr {

enum class TCellValueType : int32_t {
  Empty = 0,
  Number = 1,
  DateTime = 2,  // never produced by the readers: stored dates arrive as Number
  StringValue = 3,
  Boolean = 4,
  Error = 5,
  Formula = 6,
};

// "Empty", "Number", "DateTime", "StringValue", "Boolean", "Error", "Formula".
std::u16string CellValueTypeName(TCellValueType t);

class TCellValue {
public:
  TCellValue() = default;  // Empty
  TCellValue(double v) : FValueType(TCellValueType::Number), FNumber(v) {}  // NOLINT
  TCellValue(int32_t v) : TCellValue(double(v)) {}                          // NOLINT
  TCellValue(int64_t v) : TCellValue(double(v)) {}                          // NOLINT
  TCellValue(bool v) : FValueType(TCellValueType::Boolean), FNumber(v ? 1.0 : 0.0) {}  // NOLINT
  TCellValue(std::u16string s) : FValueType(TCellValueType::StringValue), FString(std::move(s)) {}  // NOLINT
  TCellValue(const char16_t* s) : TCellValue(std::u16string(s ? s : u"")) {}                       // NOLINT
  TCellValue(TRichString s) : FValueType(TCellValueType::StringValue), FString(std::move(s)) {}     // NOLINT
  TCellValue(TXlrFormulaErrorValue e) : FValueType(TCellValueType::Error), FNumber(double(int32_t(e))) {}  // NOLINT
  TCellValue(const TFormula& f)  // NOLINT
      : FValueType(TCellValueType::Formula), FString(f.FText), FFormulaResult(f.FFormulaResult),
        FFormulaSpan(f.Span) {}
  // Empty/MissingArg -> Empty, CellAddress -> its text, other kinds map one to one.
  TCellValue(const TSingleFormulaValue& v);  // NOLINT
  static TCellValue FromDateTime(double v) {
    TCellValue c;
    c.FValueType = TCellValueType::DateTime;
    c.FNumber = v;
    return c;
  }
  // An error value from a raw code (callers check IsValidFormulaErrorValue).
  static TCellValue FromErrorCode(int32_t code) {
    TCellValue c;
    c.FValueType = TCellValueType::Error;
    c.FNumber = code;
    return c;
  }
  static TCellValue Empty() { return TCellValue(); }

  // Empty kind, payloads cleared, span 0 x 0 and not top-left.
  void ClearValue();

  TCellValueType ValueType() const { return FValueType; }
  bool IsEmpty() const { return FValueType == TCellValueType::Empty; }
  bool IsNumber() const { return FValueType == TCellValueType::Number; }
  bool IsDateTime() const { return FValueType == TCellValueType::DateTime; }
  bool IsString() const { return FValueType == TCellValueType::StringValue; }
  bool IsBoolean() const { return FValueType == TCellValueType::Boolean; }
  bool IsError() const { return FValueType == TCellValueType::Error; }
  bool IsFormula() const { return FValueType == TCellValueType::Formula; }
  bool HasValue() const { return FValueType != TCellValueType::Empty; }

  // Each accepts only its own kind; another raises EXlrCoreException
  // "The TCellValue contains a {0} and it can't be automatically converted to {1}".
  double AsNumber() const;
  double AsDateTime() const;
  TRichString AsString() const;
  bool AsBoolean() const;
  TXlrFormulaErrorValue AsError() const;
  TFormula AsFormula() const;

  explicit operator double() const { return AsNumber(); }
  explicit operator bool() const { return AsBoolean(); }
  explicit operator std::u16string() const { return AsString().Value(); }
  explicit operator TRichString() const { return AsString(); }
  // StringValue -> plain text; Formula -> its cached result.
  TSingleFormulaValue ToSingleFormulaValue() const;

  TRichString ToString() const;
  std::u16string ToSimpleString() const;

  bool operator==(const TCellValue& o) const;
  bool Equals(const TCellValue& o) const { return *this == o; }
  int32_t GetHashCode() const;

  // Payload fields: the readers fill them directly.
  TCellValueType FValueType = TCellValueType::Empty;
  double FNumber = 0;
  TRichString FString;
  TSingleFormulaValue FFormulaResult;
  TFormulaSpan FFormulaSpan;
};

[[noreturn]] void RaiseValueTypeException(const TCellValue& value, TCellValueType wanted);

}  // namespace xlr
