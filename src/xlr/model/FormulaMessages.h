// Formula error codes with their texts, and the token texts of formula text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xlr {

// The BIFF error byte values.
enum class TXlrFormulaErrorValue : int32_t {
  ErrNull = 0,
  ErrDiv0 = 7,
  ErrValue = 15,
  ErrRef = 23,
  ErrName = 29,
  ErrNum = 36,
  ErrNA = 42,
  ErrGettingData = 43,
  ErrCalc = 48,
  ErrSpill = 49,
  ErrField = 50,
};

// True exactly for the codes above.
bool IsValidFormulaErrorValue(int64_t code);

enum class TFormulaToken : int32_t {
  fmErrStart, fmTrue, fmFalse, fmStartFormula, fmFormulaDecimal, fmFormulaThousands, fmFunctionSep, fmUnion,
  fmIntersect, fmOpenArray, fmCloseArray, fmOpenParen, fmCloseParen, fmArrayRowSep, fmArrayColSep,
  fmAbsoluteRef, fmRangeSep, fmSingleQuote, fmExternalRef, fmWorkbookOpen, fmWorkbookClose, fmTableText,
  fmPlus, fmMinus, fmMul, fmDiv, fmPower, fmPercent, fmAnd, fmLT, fmLE, fmEQ, fmGE, fmGT, fmNE, fmR1C1_R,
  fmR1C1_C, fmR1C1RelativeRefStart, fmR1C1RelativeRefEnd,
};

struct TFormulaMessages {
  // The text of an error code; outside 0..50 "#N/A"; a non-code inside it "".
  static std::u16string ErrString(int64_t code);
  // Exact (case-sensitive) match; no match gives ErrNA, or XlrErr 105 when asked to raise.
  static TXlrFormulaErrorValue StringToErrCode(std::u16string_view text, bool raiseIfInvalid);
  // Token text (an empty one is stored as one blank) and its first character.
  static std::u16string TokenString(TFormulaToken token);
  static char16_t TokenChar(TFormulaToken token);
  // Invariant text of a number for formula text.
  static std::u16string FloatToString(double x);
};

}  // namespace xlr
