// A cell address (A1 / R1C1, with an optional sheet) and the parsers behind it.
// Rows and columns are 1-based: row 1, column 1 is A1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xlr {

inline constexpr int32_t MaxRowCount1 = 1048576;  // rows 1..1048576
inline constexpr int32_t MaxColCount1 = 16384;    // columns 1..16384 (A..XFD)

// What reference parsing asks of a workbook: sheet lookup and linked files.
class IReferenceWorkbook {
public:
  virtual ~IReferenceWorkbook() = default;
  // 1-based index of the sheet (letter case ignored); -1 when missing.
  virtual int32_t GetSheetIndex(std::u16string_view name, bool raiseIfMissing) const = 0;
  // Another open workbook named by an external reference; none by default.
  virtual const IReferenceWorkbook* GetSupportingFile(std::u16string_view /*fileName*/) const {
    return nullptr;
  }
};

class TCellAddress {
public:
  // The null address.
  TCellAddress() = default;
  TCellAddress(int32_t row, int32_t col) : TCellAddress(std::u16string(), row, col, false, false) {}
  TCellAddress(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute)
      : TCellAddress(std::u16string(), row, col, rowAbsolute, colAbsolute) {}
  TCellAddress(std::u16string sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  // Parses A1 notation; XlrErr 26 when the text is no cell reference.
  explicit TCellAddress(std::u16string_view cellRef);

  static TCellAddress Empty() { return TCellAddress(); }
  bool IsNull() const { return !FNotNull; }
  bool HasValue() const { return FNotNull; }

  const std::u16string& Sheet() const { return FSheet; }
  void Set_Sheet(std::u16string sheet) { FSheet = std::move(sheet); }
  int32_t Row() const { return FRow; }
  void Set_Row(int32_t row);  // 0..1048576, else XlrErr 3
  int32_t Col() const { return FCol; }
  void Set_Col(int32_t col);  // 0..16384, else XlrErr 4
  bool RowAbsolute() const { return FRowAbsolute; }
  void Set_RowAbsolute(bool v) { FRowAbsolute = v; }
  bool ColAbsolute() const { return FColAbsolute; }
  void Set_ColAbsolute(bool v) { FColAbsolute = v; }

  std::u16string Get_CellRef() const;
  void Set_CellRef(std::u16string_view text);  // XlrErr 26 on failure
  // Resets to sheet "", row 1, column 1, then parses. In R1C1 mode relative
  // parts are taken from the current row and column (1-based).
  bool TrySetCellRef(std::u16string_view text);
  bool TrySetCellRef(std::u16string_view text, bool r1c1, int32_t currentRow, int32_t currentCol);
  // currentRow/currentCol are 0-based here, as the formula writer keeps them.
  std::u16string CellRefR1C1(int32_t currentRow, int32_t currentCol) const;
  std::u16string GetSheetRef() const;

  // Column letters of n (1-based): 1 "A", 27 "AA", 16384 "XFD".
  static std::u16string EncodeColumn(int32_t n);
  static std::u16string QuoteSheet(std::u16string_view name);
  static bool NameIsReserved(std::u16string_view name);
  // Splits "Sheet!Ref" into sheet and reference; false for a malformed sheet part.
  static bool TryParseSheet(std::u16string_view text, std::u16string& sheet, std::u16string_view& ref);
  // Reads a possibly quoted sheet part; position = index after it.
  static bool TryUnquote(std::u16string_view text, std::u16string& name, int32_t& position);

  // Column letters from `start`; returns the position after them or -1.
  // Lower case counts as upper case; with skipDollar every "$" is stepped over.
  // Allocation-free: the .xlsx loader calls it for every cell.
  template <typename Ch>
  static int32_t ReadSimpleCol(std::basic_string_view<Ch> text, int32_t start, bool skipDollar, int32_t& col);
  // Digits from `start` to the end; returns the text length or -1.
  template <typename Ch>
  static int32_t ReadSimpleRow(std::basic_string_view<Ch> text, int32_t start, int32_t& row);
  static int32_t ReadSimpleCol(std::u16string_view text, int32_t start, bool skipDollar, int32_t& col) {
    return ReadSimpleCol<char16_t>(text, start, skipDollar, col);
  }
  static int32_t ReadSimpleRow(std::u16string_view text, int32_t start, int32_t& row) {
    return ReadSimpleRow<char16_t>(text, start, row);
  }

  // Row, column, both absolute flags and the sheet (case-sensitive).
  bool operator==(const TCellAddress& o) const {
    return FRow == o.FRow && FCol == o.FCol && FRowAbsolute == o.FRowAbsolute &&
           FColAbsolute == o.FColAbsolute && FSheet == o.FSheet;
  }
  bool Equals(const TCellAddress& o) const { return *this == o; }
  int32_t GetHashCode() const;

private:
  bool ParseA1Address(std::u16string_view ref);

  std::u16string FSheet;
  int32_t FRow = 0;
  int32_t FCol = 0;
  bool FRowAbsolute = false;
  bool FColAbsolute = false;
  bool FNotNull = false;  // false only for the null address
};

// Parsing of references with sheets, ranges, whole rows and columns.
struct TCellAddressHelper {
  struct TParsedAddress {
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    int32_t FirstSheet = 0, LastSheet = 0;
    std::u16string ExternalFile;
    const IReferenceWorkbook* Workbook = nullptr;
  };
  // Without "!" both sheets are defaultSheet and the workbook is the given one.
  // A text naming a sheet needs a workbook. R1C1 relative parts use the
  // current row and column (1-based).
  static bool TryParseAddress(const IReferenceWorkbook* workbook, std::u16string_view text, int32_t defaultSheet,
                              TParsedAddress& result, bool r1c1 = false, int32_t currentRow = 1,
                              int32_t currentCol = 1);
  // As TryParseAddress; failure raises XlrErr 26 with the text.
  static TParsedAddress ParseAddress(const IReferenceWorkbook* workbook, std::u16string_view text,
                                     int32_t defaultSheet);
  // "[Book1.xlsx]Sheet1" -> file "Book1.xlsx", sheet "Sheet1"; text before "[" is dropped.
  static void SplitFileName(std::u16string_view text, std::u16string& fileName, std::u16string& sheet);
  // The quoted form "'...'" read with "'" doubled inside; false when unterminated.
  static bool UnQuote(std::u16string_view text, std::u16string& result);
};

// ---- inline fast paths ------------------------------------------------------

template <typename Ch>
int32_t TCellAddress::ReadSimpleCol(std::basic_string_view<Ch> text, int32_t start, bool skipDollar, int32_t& col) {
  col = 0;
  if (start < 0) return -1;
  const size_t n = text.size();
  size_t i = static_cast<size_t>(start);
  for (; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c == '$' && skipDollar) continue;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c < 'A' || c > 'Z') break;
    if (i - static_cast<size_t>(start) >= 4) return -1;
    col = col * 26 + static_cast<int32_t>(c - 'A' + 1);
  }
  if (col < 1 || col > MaxColCount1) return -1;
  return static_cast<int32_t>(i);
}

template <typename Ch>
int32_t TCellAddress::ReadSimpleRow(std::basic_string_view<Ch> text, int32_t start, int32_t& row) {
  row = 0;
  if (start < 0 || static_cast<size_t>(start) >= text.size()) return -1;
  for (size_t i = static_cast<size_t>(start); i < text.size(); ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]);
    if (c < '0' || c > '9') return -1;
    row = row * 10 + static_cast<int32_t>(c - '0');
    if (row > MaxRowCount1) return -1;
  }
  if (row < 1) return -1;
  return static_cast<int32_t>(text.size());
}

}  // namespace xlr
