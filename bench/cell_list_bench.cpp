// Cell list benchmark: fills a sheet with 2 million numeric cells (100,000 rows of 20
// columns) in row order, as the loaders do, then reads every cell back. Prints the
// time, the slot storage and the process's peak memory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "xlr/model/CellList.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/RKValue.h"

namespace {
long PeakKiB() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000, cols = 20;
  const bool numbers = argc > 2 && std::string(argv[2]) == "number";
  long before = PeakKiB();
  xlr::TCellList cells(nullptr, nullptr, nullptr, false);
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      double v = r * 0.25 + c;
      uint32_t rk;
      if (!numbers && xlr::EncodeRK(v, rk)) cells.AddRK(r, c, 15, rk);
      else cells.AddNumber(r, c, 15, v + 1e-9);
    }
  double addMs = Since(t0);
  t0 = std::chrono::steady_clock::now();
  double sum = 0;
  xlr::TCellValue v;
  int32_t xf;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      cells.GetValue(r, c, -1, v, xf, xlr::TWState{});
      sum += v.AsNumber();
    }
  double readMs = Since(t0);
  long cellsCount = long(rows) * cols;
  std::printf("%ld %s cells: add %.1f ms, read %.1f ms (sum %.0f)\n", cellsCount, numbers ? "NUMBER" : "RK", addMs,
              readMs, sum);
  std::printf("slot storage %.1f MB (%.2f bytes/cell), records in pool %zu, peak memory +%.1f MB\n",
              cells.AllocatedSlots() * 8.0 / 1048576, cells.AllocatedSlots() * 8.0 / cellsCount, cells.Pool().Get_Count(),
              (PeakKiB() - before) / 1024.0);
  return 0;
}
