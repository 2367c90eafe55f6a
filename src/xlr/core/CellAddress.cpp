/*
 * Parses and prints cell references in A1 and R1C1 notation, with optional sheet names, external
 * file names and ranges. TCellAddress splits off the sheet with TryParseSheet, then reads the cell
 * with ParseA1Address or parseR1C1; printing goes back through QuoteSheet, EncodeColumn and
 * r1c1Part. TCellAddressHelper::TryParseAddress resolves the sheet part against an
 * IReferenceWorkbook, recognises whole-row and whole-column ranges, and parses both corners with
 * TCellAddress. Relative R1C1 parts are read against a 1-based current position but printed
 * against a 0-based one.
 */
#include "xlr/core/CellAddress.h"

#include <algorithm>
#include <cstdint>

#include "xlr/core/ValueHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrUtils.h"

namespace xlr {

namespace {

// Longest reference text the R1C1 reader steps through before it raises ErrFormulaTooLong.
constexpr size_t MaxReferenceTextLen = 8192;

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// Negating the minimum int64 as -(v+1)+1 in unsigned form avoids overflow; digits are prepended
// lowest first, so -12 builds "2", "12", then "-12".
std::u16string toText(int64_t v) {
  std::u16string s;
  const bool neg = v < 0;
  uint64_t u = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
  do {
    s.insert(s.begin(), char16_t(u'0' + u % 10));
    u /= 10;
  } while (u);
  if (neg) s.insert(s.begin(), u'-');
  return s;
}

// One part of an R1C1 reference: "R" / "C" followed by digits, "[offset]" or nothing.
struct R1C1Part {
  // present stays false when the letter did not appear; absolute means digits followed it; bare
  // means neither digits nor brackets did, with value 0 standing for the current position.
  bool present = false;
  bool absolute = false;
  bool bare = false;  // the letter alone
  int64_t value = 0;  // absolute number or relative offset
};

class R1C1Reader {
public:
  explicit R1C1Reader(std::u16string_view t) : text(t) {}

  char16_t peek() const { return pos < text.size() ? text[pos] : u'\0'; }
  bool atEnd() const { return pos >= text.size(); }
  void advance() {
    ++pos;
    if (pos > MaxReferenceTextLen) TXlrMessages::ThrowException(TXlrErr::ErrFormulaTooLong, {std::u16string(text)});
  }

  // Reads the part for `letter` (R or C); false on a malformed part.
  bool readPart(char16_t letter, int64_t limit, R1C1Part& part) {
    part = R1C1Part();
    if (upper(peek()) != letter) return true;  // missing part
    part.present = true;
    advance();
    if (isDigit(peek())) {
      part.absolute = true;
      return readNumber(limit, part.value);
    }
    // "R[-3]" gives relative -3; the sign is applied after the limit check, so both directions
    // share one bound, while "R[]" and "R[2" fail.
    if (peek() == u'[') {
      advance();
      bool neg = false;
      if (peek() == u'-') {
        neg = true;
        advance();
      }
      if (!isDigit(peek())) return false;
      if (!readNumber(limit, part.value)) return false;
      if (peek() != u']') return false;
      advance();
      if (neg) part.value = -part.value;
      return true;
    }
    part.bare = true;
    return true;
  }

  size_t pos = 0;

private:
  bool readNumber(int64_t limit, int64_t& v) {
    v = 0;
    while (isDigit(peek())) {
      v = v * 10 + (peek() - u'0');
      // Checked after each digit; an int64 holds one more digit past any int32 limit, so this
      // fires before the value can overflow.
      if (v > limit) return false;
      advance();
    }
    return true;
  }

  std::u16string_view text;
};

// Relative values wrap around the sheet.
int32_t wrap(int64_t v, int64_t size) {
  // Maps any value to 1..size: with size 1048576, row 1 and offset -1 give 0 and then 1048576,
  // while row 1048576 and offset +1 give 1048577 % size = 1.
  v %= size;
  if (v <= 0) v += size;
  return int32_t(v);
}

// Parses an R1C1 reference. row/col are -1 for a missing part.
bool parseR1C1(std::u16string_view text, bool allowTrailing, int32_t currentRow, int32_t currentCol, int32_t& row,
               int32_t& col, bool& rowAbs, bool& colAbs) {
  R1C1Reader rd(text);
  R1C1Part rp, cp;
  // R must come before C: "C3R2" reads no R part, then C3, and the leftover "R2" fails the
  // trailing check.
  if (!rd.readPart(u'R', MaxRowCount1, rp)) return false;
  if (!rd.readPart(u'C', MaxColCount1, cp)) return false;
  if (!rp.present && !cp.present) return false;
  if (!allowTrailing) {
    while (!rd.atEnd()) {
      if (rd.peek() != u' ') return false;
      rd.advance();
    }
  }
  rowAbs = rp.absolute;
  colAbs = cp.absolute;
  if (!rp.present) row = -1;
  else if (rp.absolute) {
    // "R0" is refused; absolute numbers start at 1.
    if (rp.value < 1) return false;
    row = int32_t(rp.value);
  } else row = wrap(int64_t(currentRow) + rp.value, MaxRowCount1);
  if (!cp.present) col = -1;
  else if (cp.absolute) {
    if (cp.value < 1) return false;
    col = int32_t(cp.value);
  } else col = wrap(int64_t(currentCol) + cp.value, MaxColCount1);
  return true;
}

// "R", "R5", "R[-1]" ... for CellRefR1C1: absolute parts are their number,
// relative ones the offset from the 0-based current position.
std::u16string r1c1Part(char16_t letter, int32_t value, bool absolute, int32_t current) {
  std::u16string s(1, letter);
  if (absolute) return s + toText(value);
  // current is 0-based, so one is added before taking the offset: row 5 written from current 3
  // (row 4) gives "R[1]", and from current 4 the offset is 0 and only the letter is written.
  const int64_t offset = int64_t(value) - current - 1;
  if (offset == 0) return s;
  return s + u"[" + toText(offset) + u"]";
}

// "$A" / "C" (column-only) or "$3" / "12" (row-only) pieces of whole ranges.
bool columnOnly(std::u16string_view p, int32_t& col) {
  size_t i = (!p.empty() && p[0] == u'$') ? 1 : 0;
  if (i >= p.size()) return false;
  for (size_t k = i; k < p.size(); ++k)
    if (!isAsciiLetter(p[k])) return false;
  // Every character after the optional "$" must be a letter and ReadSimpleCol must consume them
  // all: "$XFD" gives 16384, while "XFE" and "A1" fail.
  return TCellAddress::ReadSimpleCol(p, int32_t(i), false, col) == int32_t(p.size());
}
bool rowOnly(std::u16string_view p, int32_t& row) {
  size_t i = (!p.empty() && p[0] == u'$') ? 1 : 0;
  // Needs digits from after the optional "$" to the end, within 1..1048576: "$3" gives 3, "0" and
  // "3A" fail.
  return TCellAddress::ReadSimpleRow(p, int32_t(i), row) >= 0;
}

}  // namespace

// ---- TCellAddress -----------------------------------------------------------

TCellAddress::TCellAddress(std::u16string sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute)
    : FSheet(std::move(sheet)), FRowAbsolute(rowAbsolute), FColAbsolute(colAbsolute), FNotNull(true) {
  Set_Row(row);
  Set_Col(col);
}

TCellAddress::TCellAddress(std::u16string_view cellRef) { Set_CellRef(cellRef); }

void TCellAddress::Set_Row(int32_t row) {
  if (row < 0 || row > MaxRowCount1) TXlrMessages::ThrowException(TXlrErr::ErrInvalidRow, {int64_t(row)});
  FRow = row;
}

void TCellAddress::Set_Col(int32_t col) {
  if (col < 0 || col > MaxColCount1) TXlrMessages::ThrowException(TXlrErr::ErrInvalidColumn, {int64_t(col)});
  FCol = col;
}

std::u16string TCellAddress::GetSheetRef() const {
  if (FSheet.empty()) return std::u16string();
  return QuoteSheet(FSheet) + u"!";
}

std::u16string TCellAddress::Get_CellRef() const {
  std::u16string s = GetSheetRef();
  // Each "$" precedes the part it fixes: sheet "My Sheet", absolute column 28 and row 3 give "'My
  // Sheet'!$AB3".
  if (FColAbsolute) s += u'$';
  s += EncodeColumn(FCol);
  if (FRowAbsolute) s += u'$';
  s += toText(FRow);
  return s;
}

void TCellAddress::Set_CellRef(std::u16string_view text) {
  if (!TrySetCellRef(text)) TXlrMessages::ThrowException(TXlrErr::ErrInvalidRef, {std::u16string(text)});
}

bool TCellAddress::TrySetCellRef(std::u16string_view text) { return TrySetCellRef(text, false, 1, 1); }

bool TCellAddress::TrySetCellRef(std::u16string_view text, bool r1c1, int32_t currentRow, int32_t currentCol) {
  // The flags are reset here because ParseA1Address only ever sets them to true.
  FSheet.clear();
  FRow = 1;
  FCol = 1;
  FRowAbsolute = false;
  FColAbsolute = false;
  FNotNull = true;
  std::u16string sheet;
  std::u16string_view ref;
  if (!TryParseSheet(text, sheet, ref)) return false;
  FSheet = std::move(sheet);
  if (!r1c1) return ParseA1Address(ref);
  int32_t row, col;
  bool rowAbs, colAbs;
  if (!parseR1C1(ref, false, currentRow, currentCol, row, col, rowAbs, colAbs)) return false;
  FRow = row;  // -1 marks a whole column / whole row
  FCol = col;
  FRowAbsolute = rowAbs;
  FColAbsolute = colAbs;
  return true;
}

// Expects an optional "$", column letters, an optional "$", then digits to the end: "$B$2" and
// "b2" pass; "A", "A1 " and "1A" fail.
bool TCellAddress::ParseA1Address(std::u16string_view ref) {
  int32_t i = 0;
  if (!ref.empty() && ref[0] == u'$') {
    FColAbsolute = true;
    i = 1;
  }
  int32_t col;
  int32_t p = ReadSimpleCol(ref, i, false, col);
  if (p < 0) return false;
  Set_Col(col);
  if (size_t(p) < ref.size() && ref[size_t(p)] == u'$') {
    FRowAbsolute = true;
    ++p;
  }
  int32_t row;
  if (ReadSimpleRow(ref, p, row) < 0) return false;
  Set_Row(row);
  return true;
}

std::u16string TCellAddress::CellRefR1C1(int32_t currentRow, int32_t currentCol) const {
  return GetSheetRef() + r1c1Part(u'R', FRow, FRowAbsolute, currentRow) +
         r1c1Part(u'C', FCol, FColAbsolute, currentCol);
}

std::u16string TCellAddress::EncodeColumn(int32_t n) {
  // One letter up to Z; above that the letters are bijective base 26, taken low to high and
  // reversed: 28 gives 27 % 26 = 1 "B", then 27 / 26 = 1 gives "A", so "AB".
  if (n <= 26) return std::u16string(1, char16_t(64 + n));
  char16_t buf[8];
  int len = 0;
  while (n > 0 && len < 8) {
    buf[len++] = char16_t(u'A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  std::u16string s;
  for (int k = len - 1; k >= 0; --k) s += buf[k];
  return s;
}

bool TCellAddress::NameIsReserved(std::u16string_view name) {
  if (name.empty()) return false;
  TCellAddress a;
  if (a.ParseA1Address(name)) return true;
  {
    R1C1Reader rd(name);
    R1C1Part rp, cp;
    // Names as long as a formula are no references; avoid the length error.
    if (name.size() < MaxReferenceTextLen && rd.readPart(u'R', INT32_MAX, rp) &&
        rd.readPart(u'C', INT32_MAX, cp) && (rp.present || cp.present)) {
      const bool bare = (!rp.present || rp.bare) && (!cp.present || cp.bare);
      if (bare) return true;
      if (rp.present && rp.absolute && rp.value >= 1 && rp.value <= MaxRowCount1) return true;
      if (!rp.present && cp.absolute && cp.value >= 1 && cp.value <= MaxRowCount1) return true;
    }
  }
  if (name == u"R" || name == u"r" || name == u"C" || name == u"c") return true;
  auto equalsIgnoreCase = [&](std::u16string_view w) {
    if (name.size() != w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (upper(name[i]) != upper(w[i])) return false;
    return true;
  };
  // TRUE and FALSE in any letter case read as logical constants.
  return equalsIgnoreCase(u"TRUE") || equalsIgnoreCase(u"FALSE");
}

std::u16string TCellAddress::QuoteSheet(std::u16string_view name) {
  bool needsQuotes = false;
  bool bracketOpen = false;
  // Stays bare only if every character is a letter, "_" or "\", or a digit, "?" or "." that is
  // neither first nor right after "]", or a bracket pair opened at the start: "Data_1" and
  // "[Book]Data" stay bare, "1Q" and "My Sheet" are quoted.
  for (size_t i = 0; i < name.size() && !needsQuotes; ++i) {
    const char16_t c = name[i];
    if (isAsciiLetter(c) || c == u'_' || c == u'\\') continue;
    if (isDigit(c) || c == u'?' || c == u'.') {
      if (i == 0) needsQuotes = true;
      if (i > 0 && name[i - 1] == u']') needsQuotes = true;
      continue;
    }
    if (c == u'[' && i == 0) {
      bracketOpen = true;
      continue;
    }
    if (c == u']' && bracketOpen) {
      bracketOpen = false;
      continue;
    }
    needsQuotes = true;
  }
  if (bracketOpen) needsQuotes = true;
  // Names that would read as references or constants, such as "A1" or "TRUE", are quoted too.
  if (!needsQuotes && NameIsReserved(name)) needsQuotes = true;
  if (!needsQuotes) return std::u16string(name);
  std::u16string s = u"'";
  for (char16_t c : name) {
    // Inner apostrophes are doubled: "Bob's" becomes "'Bob''s'".
    if (c == u'\'') s += u'\'';
    s += c;
  }
  s += u'\'';
  return s;
}

bool TCellAddress::TryUnquote(std::u16string_view text, std::u16string& name, int32_t& position) {
  name.clear();
  position = 0;
  if (text.empty()) return false;
  if (text[0] != u'\'') {
    // Unquoted, the name runs to the last "!" and position points at it; with no "!", or only one
    // at index 0, the whole text is the name and position is its length.
    size_t bang = text.rfind(u'!');
    if (bang == std::u16string_view::npos || bang == 0) bang = text.size();
    name.assign(text.substr(0, bang));
    position = int32_t(bang);
    return true;
  }
  if (text.size() < 2) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != u'\'') {
      name += text[i];
      continue;
    }
    // A doubled quote is one literal apostrophe and a single one ends the name: "'Bob''s'!A1"
    // gives "Bob's" with position 8, the "!".
    if (i + 1 < text.size() && text[i + 1] == u'\'') {
      name += u'\'';
      ++i;
      continue;
    }
    position = int32_t(i + 1);
    return true;
  }
  return false;  // no closing quote
}

bool TCellAddress::TryParseSheet(std::u16string_view text, std::u16string& sheet, std::u16string_view& ref) {
  sheet.clear();
  ref = text;
  if (!text.empty() && text[0] == u'\'') {
    // A quoted name may itself hold "!": find its closing quote first.
    if (text.find(u'!') == std::u16string_view::npos) return true;  // no sheet; the reference will not parse
    int32_t pos;
    if (!TryUnquote(text, sheet, pos)) return false;
    // The closing quote must be followed directly by "!": "'a'b!A1" fails.
    if (size_t(pos) >= text.size() || text[size_t(pos)] != u'!') return false;
    ref = text.substr(size_t(pos) + 1);
    return true;
  }
  const size_t bang = text.find(u'!');
  if (bang == std::u16string_view::npos) return true;
  sheet.assign(text.substr(0, bang));
  ref = text.substr(bang + 1);
  return true;
}

int32_t TCellAddress::GetHashCode() const {
  uint32_t h = 0;
  h = valuehash::Mix(h, uint32_t(FRow));
  h = valuehash::Mix(h, uint32_t(FCol));
  // Covers the same fields as operator== (not the null flag), so equal addresses hash alike; the
  // two flags are packed as bits 1 and 2.
  h = valuehash::Mix(h, (FRowAbsolute ? 1u : 0u) | (FColAbsolute ? 2u : 0u));
  h = valuehash::Mix(h, valuehash::Text(FSheet));
  return valuehash::Finish(h);
}

// ---- TCellAddressHelper -----------------------------------------------------

void TCellAddressHelper::SplitFileName(std::u16string_view text, std::u16string& fileName, std::u16string& sheet) {
  fileName.clear();
  // Only the first "[" and the first "]" after it count; without both, the whole text is the sheet
  // and the file name is empty.
  const size_t open = text.find(u'[');
  const size_t close = open == std::u16string_view::npos ? open : text.find(u']', open + 1);
  if (open == std::u16string_view::npos || close == std::u16string_view::npos) {
    sheet.assign(text);
    return;
  }
  fileName.assign(text.substr(open + 1, close - open - 1));
  sheet.assign(text.substr(close + 1));
}

bool TCellAddressHelper::UnQuote(std::u16string_view text, std::u16string& result) {
  auto r = XlrUtils::UnQuote(text, u'\'');
  if (!r) return false;
  result = std::move(*r);
  return true;
}

bool TCellAddressHelper::TryParseAddress(const IReferenceWorkbook* workbook, std::u16string_view text,
                                         int32_t defaultSheet, TParsedAddress& result, bool r1c1,
                                         int32_t currentRow, int32_t currentCol) {
  result = TParsedAddress();
  std::u16string_view rest = text;
  if (text.find(u'!') == std::u16string_view::npos) {
    result.FirstSheet = defaultSheet;
    result.LastSheet = defaultSheet;
    result.Workbook = workbook;
  } else {
    if (!workbook) return false;
    std::u16string sheetPart;
    int32_t pos;
    if (!TCellAddress::TryUnquote(text, sheetPart, pos)) return false;
    if (size_t(pos) + 1 >= text.size() || text[size_t(pos)] != u'!') return false;
    std::u16string file, sheets;
    SplitFileName(sheetPart, file, sheets);
    const IReferenceWorkbook* target = workbook;
    if (!file.empty()) {
      target = workbook->GetSupportingFile(file);
      if (!target) return false;
    }
    std::u16string_view sv = sheets;
    // "Sheet1:Sheet3" spans two sheets; a single name gives both ends the same index, and a second
    // ":" fails.
    const size_t colon = sv.find(u':');
    std::u16string_view first = sv.substr(0, colon);
    std::u16string_view last = colon == std::u16string_view::npos ? first : sv.substr(colon + 1);
    if (last.find(u':') != std::u16string_view::npos) return false;
    result.FirstSheet = target->GetSheetIndex(first, false);
    if (result.FirstSheet <= 0) return false;
    result.LastSheet = target->GetSheetIndex(last, false);
    if (result.LastSheet <= 0) return false;
    result.ExternalFile = file;
    result.Workbook = target;
    rest = text.substr(size_t(pos) + 1);
  }

  // Split at the first ":"; without one both corners are the same text, so "B2" is the range
  // B2:B2.
  const size_t colon = rest.find(u':');
  std::u16string_view p1 = rest.substr(0, colon);
  std::u16string_view p2 = colon == std::u16string_view::npos ? p1 : rest.substr(colon + 1);
  if (colon != std::u16string_view::npos && p2.find(u':') != std::u16string_view::npos) return false;

  // Only A1 text with a colon can be a whole-column or whole-row range; the ends are ordered, so
  // "C:A" gives columns 1..3 and "5:3" rows 3..5, each spanning the full other axis.
  if (!r1c1 && colon != std::u16string_view::npos) {
    int32_t a, b;
    if (columnOnly(p1, a) && columnOnly(p2, b)) {
      result.Left = std::min(a, b);
      result.Right = std::max(a, b);
      result.Top = 1;
      result.Bottom = MaxRowCount1;
      return true;
    }
    if (rowOnly(p1, a) && rowOnly(p2, b)) {
      result.Top = std::min(a, b);
      result.Bottom = std::max(a, b);
      result.Left = 1;
      result.Right = MaxColCount1;
      return true;
    }
  }

  TCellAddress c1, c2;
  // After a quoted sheet the rest may hold another "!", as in "'a'!A1!B2"; such text is refused
  // here.
  if (p1.find(u'!') != std::u16string_view::npos || p2.find(u'!') != std::u16string_view::npos) return false;
  if (!c1.TrySetCellRef(p1, r1c1, currentRow, currentCol)) return false;
  if (!c2.TrySetCellRef(p2, r1c1, currentRow, currentCol)) return false;
  // Corners are kept as written, not swapped: "B2:A1" gives Top 2, Left 2, Bottom 1, Right 1.
  int32_t top = c1.Row(), left = c1.Col(), bottom = c2.Row(), right = c2.Col();
  if (r1c1) {
    // In R1C1 a missing part comes back as -1: "C2:C4" spans all rows, and "R" alone with current
    // row 4 is row 4 across every column; a part missing on one corner only fails.
    if (left < 0 && right < 0) {
      left = 1;
      right = MaxColCount1;
    }
    if (top < 0 && bottom < 0) {
      top = 1;
      bottom = MaxRowCount1;
    }
    if (top < 0 || left < 0 || bottom < 0 || right < 0) return false;
  }
  result.Top = top;
  result.Left = left;
  result.Bottom = bottom;
  result.Right = right;
  return true;
}

TCellAddressHelper::TParsedAddress TCellAddressHelper::ParseAddress(const IReferenceWorkbook* workbook,
                                                                    std::u16string_view text,
                                                                    int32_t defaultSheet) {
  TParsedAddress r;
  if (!TryParseAddress(workbook, text, defaultSheet, r))
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidRef, {std::u16string(text)});
  return r;
}

}  // namespace xlr
