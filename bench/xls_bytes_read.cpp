// What reading a workbook takes from its file: opens each .xls given (on the caller's
// thread, as the reader runs by default) through a stream that counts the bytes the
// compound file reads from it, the files in turn for ROUNDS rounds. Prints, per file, its
// size, the bytes read and their ratio to the size, and the medians of the open's wall
// and CPU time (CPU of the process: the open is all it does meanwhile).
// usage: xls-bytes-read [--rounds N] FILE...
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/xlr/CountingStream.h"
#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"

using namespace xlr;
using xlr::test::TCountingStream;

namespace {

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else files.emplace_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: xls-bytes-read [--rounds N] FILE...\n");
    return 2;
  }
  std::vector<uint64_t> bytes(files.size()), sizes(files.size());
  std::vector<std::vector<double>> walls(files.size()), cpus(files.size());
  try {
    for (int round = 0; round < rounds; ++round) {
      for (size_t f = 0; f < files.size(); ++f) {
        TFileStream file(files[f]);
        TCountingStream counted(file);
        const double wall = Now(CLOCK_MONOTONIC), cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
        {
          TXlsFile xls;
          xls.Open(counted);
        }
        walls[f].push_back(Now(CLOCK_MONOTONIC) - wall);
        cpus[f].push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        bytes[f] = counted.Bytes;
        sizes[f] = static_cast<uint64_t>(file.Size());
      }
    }
  } catch (const EXlrException& e) {
    std::fprintf(stderr, "xls-bytes-read: %s\n", Utf16ToUtf8(e.Message()).c_str());
    return 1;
  }
  std::printf("%-34s %12s %12s %7s %8s %8s\n", "file", "bytes", "read", "ratio", "wall_s", "cpu_s");
  for (size_t f = 0; f < files.size(); ++f) {
    const std::string name = files[f].substr(files[f].find_last_of('/') + 1);
    std::printf("%-34s %12llu %12llu %7.2f %8.4f %8.4f\n", name.c_str(), static_cast<unsigned long long>(sizes[f]),
                static_cast<unsigned long long>(bytes[f]), static_cast<double>(bytes[f]) / static_cast<double>(sizes[f]),
                Median(walls[f]), Median(cpus[f]));
  }
  return 0;
}
