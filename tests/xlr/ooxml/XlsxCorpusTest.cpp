// Every unencrypted package of the shared corpus loads into the model. With
// QV_XLSX_DUMP set, each file's cells are also written to the build folder in the cell
// dump format, for comparison with the expected dumps.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "XlsxTestLoad.h"
#include "xlr/core/Utf.h"
#include "xlr/model/FormulaMessages.h"

using namespace xlr;
using namespace xlr::test;

namespace {

struct CorpusFile {
  std::string Name;
  std::string Variant;
};

std::vector<CorpusFile> PackagesOfTheCorpus() {
  std::vector<CorpusFile> files;
  std::ifstream manifest(std::string(QV_SHARED_DIR) + "/corpus/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, repo, path, commit, variant;
    std::getline(fields, name, '\t');
    std::getline(fields, repo, '\t');
    std::getline(fields, path, '\t');
    std::getline(fields, commit, '\t');
    std::getline(fields, variant, '\t');
    for (const char* kind : {"xlsx ", "xlsm ", "xltx ", "xltm "})
      if (variant.rfind(kind, 0) == 0) files.push_back({name, variant});
  }
  return files;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Escape(const std::u16string& text) {
  std::string out;
  for (char c : Utf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Number(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// One cell in the dump format, or nothing for cells without a value.
std::string DumpValue(const TCellValue& v) {
  switch (v.ValueType()) {
    case TCellValueType::Number: return "n\t" + Number(v.AsNumber());
    case TCellValueType::StringValue: {
      const std::u16string s = v.AsString().Value();
      return s.empty() ? std::string() : "s\t" + Escape(s);
    }
    case TCellValueType::Boolean: return v.AsBoolean() ? "b\tTRUE" : "b\tFALSE";
    case TCellValueType::Error:
      return "e\t" + Utf16ToUtf8(TFormulaMessages::ErrString(static_cast<int64_t>(v.AsError())));
    case TCellValueType::Formula: {
      const std::string result = DumpValue(TCellValue(v.AsFormula().FormulaResult()));
      return result.empty() ? std::string() : result + "\tF";
    }
    default: return {};
  }
}

std::string Dump(const TestExcelFile& f) {
  std::string out;
  const int32_t sheets = f.SheetCount();
  int32_t active = f.Globals().Window1Count() > 0 ? f.Globals().GetActiveSheet(0) : 0;
  if (active < 0 || active >= sheets) active = 0;
  out += "workbook\t" + std::to_string(sheets) + "\t" + std::to_string(active + 1) + "\n";
  for (int32_t s = 0; s < sheets; ++s) {
    out += "sheet\t" + std::to_string(s + 1) + "\t" + Escape(f.Globals().GetSheetName(s)) + "\n";
    const TCellList& cells = f.Sheet(s).Cells();
    for (int32_t row = 0; row < cells.Get_Count(); ++row)
      for (const TCell& cell : cells.Cells(row)) {
        TCellValue v;
        int32_t xf;
        cells.GetValue(row, cell.Get_Col(), -1, v, xf, TWState{});
        const std::string text = DumpValue(v);
        if (text.empty()) continue;
        out += Utf16ToUtf8(TCellAddress(row + 1, cell.Get_Col() + 1).Get_CellRef()) + "\t" + text + "\n";
      }
  }
  return out;
}

}  // namespace

TEST(XlsxCorpus, EveryUnencryptedPackageLoads) {
  const std::vector<CorpusFile> files = PackagesOfTheCorpus();
  ASSERT_FALSE(files.empty());
  const bool dump = std::getenv("QV_XLSX_DUMP") != nullptr;
  const std::filesystem::path dumpDir = std::filesystem::path(QV_BINARY_DIR) / "xlsx-dumps";
  for (const CorpusFile& c : files) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TestExcelFile> f;
    try {
      f = LoadPackage(ReadFile(std::string(QV_SHARED_DIR) + "/corpus/files/" + c.Name));
    } catch (const EXlrException& e) {
      ADD_FAILURE() << c.Name << ": " << Utf16ToUtf8(e.Message());
      continue;
    }
    EXPECT_GT(f->SheetCount(), 0);
    EXPECT_EQ(f->SheetCount(), f->Globals().Get_SheetCount());
    if (dump) {
      std::filesystem::create_directories((dumpDir / c.Name).parent_path());
      std::ofstream(dumpDir / (c.Name + ".tsv"), std::ios::binary) << Dump(*f);
    }
  }
}
