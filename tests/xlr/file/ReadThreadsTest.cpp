// The threads a read uses: none of its own with the default options, the open's workers
// with more (ended with the open), the same cells and the same first error either way;
// workbooks opened on several threads at once, and a forked child reading after a read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "xlr/XlsFile.h"
#include "xlr/biff/BiffBuilder.h"
#include "xlr/core/ReadOptions.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrStream.h"
#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/Workbook.h"
#include "xlr/ole2/Ole2Builder.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
using namespace xlr::test;

namespace {

// ThreadSanitizer's runtime starts a thread of its own with the first thread a program
// starts, and keeps it.
#if defined(__SANITIZE_THREAD__)
constexpr int RuntimeThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int RuntimeThreads = 1;
#else
constexpr int RuntimeThreads = 0;
#endif
#else
constexpr int RuntimeThreads = 0;
#endif

int ThreadsOfTheProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A stream over bytes that notes the most threads the process had at any of its reads.
class TCountingStream final : public TStream {
public:
  explicit TCountingStream(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  size_t Read(void* buffer, size_t count) override {
    MostThreads = std::max(MostThreads, ThreadsOfTheProcess());
    return FBytes.Read(buffer, count);
  }
  int64_t Position() const override { return FBytes.Position(); }
  void SetPosition(int64_t pos) override { FBytes.SetPosition(pos); }
  int64_t Size() const override { return FBytes.Size(); }
  int MostThreads = 0;

private:
  TMemoryStream FBytes;
};

// A package whose sheet (about 300 KB deflated into a few blocks) holds numbers and
// shared strings; a sheet cell's index past the table with badIndex.
std::vector<uint8_t> Package(bool badIndex = false) {
  std::string rows, strings;
  for (int i = 0; i < 500; ++i) strings += "<si><t>text " + std::to_string(i) + "</t></si>";
  for (int r = 1; r <= 3000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + ".5</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
            std::to_string(badIndex && r == 2500 ? 500 : r % 500) + "</v></c><c r=\"C" + n + "\"><v>" +
            std::to_string(r * 7) + "</v></c></row>";
  }
  XlsxBuilder b;
  b.Sheet("Data", rows);
  b.SharedStrings(strings);
  return b.Build();
}

// A .xls of the same kind: a string table of 1,000 strings, a sheet of strings and numbers;
// the stream cut inside the last record with cut.
std::vector<uint8_t> Binary(bool cut = false) {
  TBiffBuilder b;
  // Half the strings in the SST record, half in a CONTINUE: a record holds 8,224 bytes at most.
  TBytes strings = Le32(4000) + Le32(1000), more;
  for (int i = 0; i < 1000; ++i) {
    const std::string s = "s" + std::to_string(i);
    TBytes& part = i < 500 ? strings : more;
    part = part + XlString(std::u16string(s.begin(), s.end()));
  }
  b.Bof(0x05).BoundSheet(u"Data").Rec(0x00FC, strings).Rec(0x003C, more).Eof();
  b.Bof(0x10);
  for (uint16_t row = 0; row < 2000; ++row) {
    b.Rec(0x00FD, TBiffBuilder::Cell(row, 0, 0) + Le32((row * 7u) % 1000));
    b.Number(row, 1, row + 0.25);
  }
  if (cut) b.Raw(Le16(0x0203) + Le16(14) + TBytes{1, 2, 3});
  else b.Eof();
  Ole2Builder container;
  container.AddStream(u"Workbook", b.Bytes());
  return container.Build();
}

TReadOptions Threads(int threads) {
  TReadOptions options;
  options.Threads = threads;
  // Every compressed part, however small, through the open's worker.
  options.ReadAheadMinBytes = 0;
  return options;
}

// Every cell of every sheet as text, or the error the open raised.
std::string Dump(const std::vector<uint8_t>& bytes, const TReadOptions& options, int* mostThreads = nullptr) {
  TCountingStream stream(bytes);
  TXlsFile xls;
  xls.SetReadOptions(options);
  std::string out;
  try {
    xls.Open(stream);
    for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
      const TCellList& cells = xls.Workbook().Sheets()[s - 1].Cells();
      for (int32_t r = 0; r < cells.Get_Count(); ++r)
        for (const TCell& cell : cells.Cells(r)) {
          TCellValue v;
          cells.GetSlotValue(cell, v, TWState{});
          out += std::to_string(r) + ":" + std::to_string(cell.Get_Col()) + "=" +
                 (v.ValueType() == TCellValueType::StringValue ? Utf16ToUtf8(v.AsString().Value())
                                                               : std::to_string(v.AsNumber())) +
                 "\n";
        }
    }
  } catch (const EXlrException& e) {
    out = std::string("error ") + e.what();
  }
  if (mostThreads) *mostThreads = stream.MostThreads;
  return out;
}

}  // namespace

TEST(ReadThreads, DefaultOptionsStartNoThreadAndWorkersEndWithTheOpen) {
  const int before = ThreadsOfTheProcess();
  for (const auto& bytes : {Package(), Binary()}) {
    int most = 0;
    const std::string cells = Dump(bytes, TReadOptions(), &most);
    EXPECT_EQ(cells.rfind("error", 0), std::string::npos) << cells.substr(0, 200);
    EXPECT_EQ(most, before);
    EXPECT_EQ(ThreadsOfTheProcess(), before);
  }
  // With four threads a package's parts are inflated on a worker, seen while it reads; it
  // is gone once the open is.
  int most = 0;
  Dump(Package(), Threads(4), &most);
  EXPECT_GT(most, before);
  EXPECT_LE(ThreadsOfTheProcess(), before + RuntimeThreads);
}

// The shared strings get a worker of their own from eight times the size a part is read
// ahead from, and are read in line below that. Their part is stored (never read ahead) and
// the sheet is small: the strings' worker, reading the part, is the only thread there can be.
TEST(ReadThreads, SharedStringsGetAWorkerFromEightTimesTheReadAheadSize) {
  std::string strings, rows;
  for (int i = 0; i < 20000; ++i) strings += "<si><t>text " + std::to_string(i) + "</t></si>";  // about 500 KB
  for (int r = 1; r <= 20; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r * 997) + "</v></c></row>";
  }
  XlsxBuilder b;
  b.Sheet("Data", rows);
  b.SharedStrings(strings);
  b.StoredSharedStrings();
  const std::vector<uint8_t> bytes = b.Build();
  const std::string one = Dump(bytes, Threads(1));
  EXPECT_NE(one.find("text 19940"), std::string::npos) << one.substr(0, 200);
  Dump(bytes, Threads(4));  // any thread a runtime starts with the first one is there now
  // A joined thread may still be listed for a moment: the fewest seen in a while, and each
  // case starts once the last one's threads are gone.
  int before = ThreadsOfTheProcess();
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    before = std::min(before, ThreadsOfTheProcess());
  }
  struct Case {
    int64_t readAhead;
    int workers;  // besides the caller, the most threads at any read of the file
  } cases[] = {{-1, 0}, {100000, 0}, {70000, 0}, {60000, 1}, {4000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readAhead);
    for (int i = 0; i < 1000 && ThreadsOfTheProcess() != before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TReadOptions options = Threads(4);
    options.ReadAheadMinBytes = c.readAhead;
    int most = 0;
    EXPECT_EQ(Dump(bytes, options, &most), one);
    EXPECT_EQ(most - before, c.workers);
  }
}

TEST(ReadThreads, OneThreadAndFourGiveTheSameCellsAndTheSameFirstError) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // the start of the error, or null
  } cases[] = {
      {"package", Package(), nullptr},
      {"package, an index past the table", Package(true), "error "},
      {"xls", Binary(), nullptr},
      {"xls cut short", Binary(true), "error "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string one = Dump(c.bytes, Threads(1));
    EXPECT_EQ(Dump(c.bytes, Threads(4)), one);
    EXPECT_EQ(one.rfind("error", 0) == 0, c.error != nullptr) << one.substr(0, 200);
    if (!c.error) {
      EXPECT_GT(one.size(), 10000u);
    }
  }
}

TEST(ReadThreads, EightThreadsOpenWorkbooksAtOnce) {
  const std::vector<uint8_t> package = Package(), binary = Binary();
  const std::string packageCells = Dump(package, TReadOptions()), binaryCells = Dump(binary, TReadOptions());
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // Half with one thread each, half with workers of their own.
      const TReadOptions options = t % 2 ? Threads(2) : TReadOptions();
      for (int round = 0; round < 3; ++round) {
        if (Dump(package, options) != packageCells) seen[t] += "package differs ";
        if (Dump(binary, options) != binaryCells) seen[t] += "xls differs ";
      }
    });
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < seen.size(); ++t) EXPECT_EQ(seen[t], "") << t;
  // Each sheet made got a guid of its own.
  std::vector<TSheetGuid> guids(64);
  for (TSheetGuid& g : guids) g = NewSheetGuid();
  std::sort(guids.begin(), guids.end());
  EXPECT_EQ(std::adjacent_find(guids.begin(), guids.end()), guids.end());
}

TEST(ReadThreads, AForkedChildReadsAfterARead) {
  const std::vector<uint8_t> package = Package(), binary = Binary();
  const std::string packageCells = Dump(package, Threads(4));
  ASSERT_EQ(Dump(binary, Threads(4)), Dump(binary, TReadOptions()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // a child that hangs ends rather than holding up the tests
    const bool same = Dump(package, TReadOptions()) == packageCells && Dump(package, Threads(4)) == packageCells &&
                      Dump(binary, Threads(4)) == Dump(binary, TReadOptions());
    _exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
