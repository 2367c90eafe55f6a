/*
 * Keeps a vector of non-overlapping column runs ordered by FirstCol and looks them up by binary
 * search on FirstCol. Add clamps a new run to the sheet, then either extends an equal neighbour or
 * splits the run it lands in and inserts itself. Finally it removes the runs it now covers, and
 * merges with or trims the run right after it. The list owns its items; Add or Clear can destroy
 * an item that an earlier GetItem or AtCol returned.
 */
#include "xlr/model/RleList.h"

#include <algorithm>

namespace xlr {

int32_t TRleList::ColBinarySearch(int32_t col) const {
  int32_t lo = 0, hi = Get_Count() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int32_t c = FColumns[static_cast<size_t>(mid)]->FirstCol;
    if (c == col) return mid;
    if (c < col) lo = mid + 1; else hi = mid - 1;
  }
  // For runs starting at 0, 10 and 20, col 15 ends with lo = 2 and returns ~2 = -3; a miss is
  // always negative.
  return ~lo;
}

TRleItem* TRleList::GetItem(int32_t col, int32_t& pos) const {
  pos = 0;
  if (col < 0 || col > MaxColumns) return nullptr;
  pos = ColBinarySearch(col);
  // A miss becomes the index of the last run starting before col: ~(-3) - 1 = 1, the run at 10.
  if (pos < 0) pos = ~pos - 1;
  // A col before the first run, or an empty list, leaves pos at -1.
  if (pos < 0) return nullptr;
  TRleItem* r = FColumns[static_cast<size_t>(pos)].get();
  return r->LastCol >= col ? r : nullptr;
}

void TRleList::SplitColumn(TRleItem* run, int32_t& pos, int32_t firstCol, int32_t lastCol) {
  // Run [5,20] split by [8,12] becomes [5,7], and a clone [13,20] goes after it. pos stays
  // unchanged, so the new run is inserted between them.
  if (run->FirstCol < firstCol) {
    if (run->LastCol > lastCol) {
      auto tail = run->Clone();
      tail->FirstCol = lastCol + 1;
      FColumns.insert(FColumns.begin() + pos + 1, std::move(tail));
    }
    run->LastCol = firstCol - 1;
  } else {
    // Here the run starts inside the new range: either its tail survives from lastCol + 1 or the
    // whole run is erased. pos is lowered so the insert at pos + 1 lands where the run was.
    if (run->LastCol > lastCol) run->FirstCol = lastCol + 1;
    else FColumns.erase(FColumns.begin() + pos);
    pos--;
  }
}

void TRleList::Add(std::unique_ptr<TRleItem> item) {
  if (item->FirstCol < 0) item->FirstCol = 0;
  if (item->LastCol > MaxColumns) item->LastCol = MaxColumns;
  // A run outside the sheet or reversed would break the order of the list.
  if (item->FirstCol > MaxColumns || item->LastCol < item->FirstCol) return;

  int32_t pos;
  TRleItem* target = GetItem(item->FirstCol, pos);
  auto at = [this](int32_t i) { return FColumns[static_cast<size_t>(i)].get(); };
  // GetItem returns nullptr for a run ending just before the new one. An equal run of that kind
  // becomes the target, so it is extended rather than followed by a separate run.
  if (pos >= 0 && pos < Get_Count() && at(pos)->LastCol == item->FirstCol - 1 && item->IsEqual(*at(pos)))
    target = at(pos);
  // When a run starts exactly at FirstCol, the previous run may be the adjacent equal one, and
  // merging into it takes precedence.
  if (pos > 0 && at(pos - 1)->LastCol == item->FirstCol - 1 && item->IsEqual(*at(pos - 1))) {
    pos--;
    target = at(pos);
  }

  int32_t targetPos;
  if (target && item->IsEqual(*target)) {
    target->LastCol = std::max(target->LastCol, item->LastCol);
    targetPos = pos;
  } else {
    if (target) SplitColumn(target, pos, item->FirstCol, item->LastCol);
    // With no run before it (pos -1), the new run goes to index 0.
    targetPos = pos + 1;
    target = item.get();
    FColumns.insert(FColumns.begin() + targetPos, std::move(item));
  }

  // Runs behind the target: swallow those it covers, then merge or trim the next.
  // (All at once: one by one, a run over thousands of columns would move the list each time.)
  const size_t i = static_cast<size_t>(targetPos) + 1;
  // For target [5,30] followed by [10,12] and [25,40], [10,12] is erased. Then [25,40] becomes
  // [31,40], or if it is equal the target grows to [5,40].
  size_t covered = i;
  while (covered < FColumns.size() && FColumns[covered]->LastCol <= target->LastCol) ++covered;
  FColumns.erase(FColumns.begin() + static_cast<ptrdiff_t>(i), FColumns.begin() + static_cast<ptrdiff_t>(covered));
  if (i < FColumns.size()) {
    TRleItem* next = FColumns[i].get();
    // A gap after the target needs no further change.
    if (next->FirstCol > target->LastCol + 1) return;
    if (next->IsEqual(*target)) {
      target->LastCol = next->LastCol;
      FColumns.erase(FColumns.begin() + static_cast<ptrdiff_t>(i));
    } else {
      next->FirstCol = target->LastCol + 1;
    }
  }
}

}  // namespace xlr
