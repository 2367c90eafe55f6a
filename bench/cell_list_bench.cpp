// Cell list benchmark: fills a sheet with 2 million numeric cells (100,000 rows of 20
// columns), as the loaders do, then reads every cell back. Prints the time, the slot
// storage, the slots copied while filing and the process's peak memory.
//   cell-list-bench [ROWS] [rk|number] [row|column|reverse|random] [COLS]
// The order: row by row (the usual), column by column (a row gets one cell at a time, in
// turn with every other row), row by row with each row's columns from the last to the
// first, or shuffled.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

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
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const bool numbers = argc > 2 && std::string(argv[2]) == "number";
  const std::string order = argc > 3 ? argv[3] : "row";
  const int cols = argc > 4 ? std::atoi(argv[4]) : 20;
  // The cells in filing order, as row * cols + column.
  std::vector<int64_t> cellOrder(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  std::iota(cellOrder.begin(), cellOrder.end(), int64_t(0));
  if (order == "column") {
    size_t i = 0;
    for (int c = 0; c < cols; c++)
      for (int r = 0; r < rows; r++) cellOrder[i++] = int64_t(r) * cols + c;
  } else if (order == "reverse") {
    for (int r = 0; r < rows; r++)
      std::reverse(cellOrder.begin() + int64_t(r) * cols, cellOrder.begin() + int64_t(r + 1) * cols);
  } else if (order == "random") {
    std::shuffle(cellOrder.begin(), cellOrder.end(), std::mt19937_64(20261213));
  }
  long before = PeakKiB();
  xlr::TCellList cells(nullptr, nullptr, nullptr, false);
  auto t0 = std::chrono::steady_clock::now();
  for (int64_t at : cellOrder) {
    const int r = static_cast<int>(at / cols), c = static_cast<int>(at % cols);
    double v = r * 0.25 + c;
    uint32_t rk;
    if (!numbers && xlr::EncodeRK(v, rk)) cells.AddRK(r, c, 15, rk);
    else cells.AddNumber(r, c, 15, v + 1e-9);
  }
  cells.SortLateRows();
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
  std::printf("%ld %s cells (%d x %d, %s order): add %.1f ms, read %.1f ms (sum %.0f)\n", cellsCount,
              numbers ? "NUMBER" : "RK", rows, cols, order.c_str(), addMs, readMs, sum);
  std::printf("slot storage %.1f MB (%.2f bytes/cell), slots copied %.2f per cell, records in pool %zu, peak memory "
              "+%.1f MB\n",
              cells.AllocatedSlots() * 8.0 / 1048576, cells.AllocatedSlots() * 8.0 / cellsCount,
              double(cells.SlotsCopied()) / double(cellsCount), cells.Pool().Get_Count(), (PeakKiB() - before) / 1024.0);
  return 0;
}
