// xlr-dump: writes the cells of a workbook as tab-separated lines, one per cell, so
// that our reading can be compared with what other readers see in the same file.
//
//   xlr-dump [--password PASSWORD] FILE
//
// workbook <sheets> <active>; then per sheet: sheet <n> <name>, and its cells in row
// order: <A1> <n|s|b|e> <value> [F]. Only cells with a value are written.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "xlr/XlsFile.h"
#include "xlr/core/CellAddress.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/FormulaMessages.h"

using namespace xlr;

namespace {

std::string out;

void flushIfLarge() {
  if (out.size() > (1 << 20)) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

void putEscaped(std::u16string_view s) {
  for (char c : Utf16ToUtf8(s)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

void putNumber(double d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void putInt(int64_t v) { out += std::to_string(v); }

void putColumn(int32_t col) {  // 1-based
  char buf[4];
  int n = 0;
  while (col > 0) {
    buf[n++] = static_cast<char>('A' + (col - 1) % 26);
    col = (col - 1) / 26;
  }
  while (n > 0) out += buf[--n];
}

// Writes the cell line for a plain (non-formula) value; false when nothing is written.
bool putValue(int32_t row, int32_t col, TFormulaValueType type, double number, const std::u16string& text) {
  const size_t mark = out.size();
  putColumn(col);
  putInt(row);
  out += '\t';
  switch (type) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      out += "n\t";
      putNumber(number);
      break;
    case TFormulaValueType::StringValue:
      if (text.empty()) { out.resize(mark); return false; }
      out += "s\t";
      putEscaped(text);
      break;
    case TFormulaValueType::Boolean:
      out += number != 0 ? "b\tTRUE" : "b\tFALSE";
      break;
    case TFormulaValueType::Error:
      out += "e\t";
      putEscaped(TFormulaMessages::ErrString(static_cast<int64_t>(number)));
      break;
    default:
      out.resize(mark);
      return false;
  }
  return true;
}

void dumpCell(int32_t row, int32_t col, const TCellValue& v) {
  switch (v.ValueType()) {
    case TCellValueType::Empty:
      return;
    case TCellValueType::Number:
      putValue(row, col, TFormulaValueType::Number, v.AsNumber(), {});
      break;
    case TCellValueType::DateTime:
      putValue(row, col, TFormulaValueType::Number, v.AsDateTime(), {});
      break;
    case TCellValueType::StringValue:
      if (!putValue(row, col, TFormulaValueType::StringValue, 0, v.AsString().Value())) return;
      break;
    case TCellValueType::Boolean:
      putValue(row, col, TFormulaValueType::Boolean, v.AsBoolean() ? 1 : 0, {});
      break;
    case TCellValueType::Error:
      putValue(row, col, TFormulaValueType::Error, static_cast<double>(v.AsError()), {});
      break;
    case TCellValueType::Formula: {
      const TFormula f = v.AsFormula();
      const TSingleFormulaValue& r = f.FormulaResult();
      if (!putValue(row, col, r.FValueType, r.FNumber, r.FString)) return;
      out += "\tF";
      break;
    }
    default:
      return;
  }
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  bool hasPassword = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else {
      file = argv[i];
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: xlr-dump [--password PASSWORD] FILE\n");
    return 2;
  }
  try {
    TXlsFile xls;
    if (hasPassword) xls.Protection().Set_OpenPassword(Utf8ToUtf16(password));
    xls.Open(Utf8ToUtf16(file));
    const int32_t sheets = xls.Get_SheetCount();
    out += "workbook\t";
    putInt(sheets);
    out += '\t';
    putInt(xls.Get_ActiveSheet());
    out += '\n';
    for (int32_t s = 1; s <= sheets; ++s) {
      out += "sheet\t";
      putInt(s);
      out += '\t';
      putEscaped(xls.GetSheetName(s));
      out += '\n';
      xls.Set_ActiveSheet(s);
      const int32_t rows = xls.Get_RowCount();
      for (int32_t r = 1; r <= rows; ++r) {
        const int32_t n = xls.ColCountInRow(r);
        for (int32_t i = 1; i <= n; ++i) {
          int32_t xf = -1;
          dumpCell(r, xls.ColFromIndex(r, i), xls.GetCellValueIndexed(r, i, xf));
        }
        flushIfLarge();
      }
    }
  } catch (const EXlrException& e) {
    out.clear();
    out += "error\t";
    putEscaped(e.Message());
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 1;
  } catch (const std::exception& e) {
    std::string msg = std::string("error\t") + e.what() + "\n";
    std::fwrite(msg.data(), 1, msg.size(), stdout);
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
