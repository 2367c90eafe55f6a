// Runs of equal columns: a sorted, disjoint list of [FirstCol, LastCol] items
// where adjacent runs with equal properties are merged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xlr {

class TRleItem {
public:
  TRleItem(int32_t firstCol, int32_t lastCol) : FirstCol(firstCol), LastCol(lastCol) {}
  virtual ~TRleItem() = default;

  // Whether two runs carry the same properties, so that they may be merged.
  virtual bool IsEqual(const TRleItem& other) const = 0;
  virtual std::unique_ptr<TRleItem> Clone() const = 0;

  int32_t FirstCol;
  int32_t LastCol;
};

class TRleList {
public:
  explicit TRleList(int32_t maxColumns) : MaxColumns(maxColumns) {}

  void Clear() { FColumns.clear(); }
  int32_t Get_Count() const { return static_cast<int32_t>(FColumns.size()); }
  int32_t Count() const { return Get_Count(); }
  TRleItem* AtPos(int32_t i) const { return FColumns.at(static_cast<size_t>(i)).get(); }
  // The run holding col, or nullptr.
  TRleItem* AtCol(int32_t col) const {
    int32_t pos;
    return GetItem(col, pos);
  }

  // Index of a run starting at col, else the complement of the insertion index.
  int32_t ColBinarySearch(int32_t col) const;
  // The run holding col (or nullptr); pos names the run starting at or before col (-1 when none).
  TRleItem* GetItem(int32_t col, int32_t& pos) const;
  // Adds a run; for overlapping ranges the run added last wins.
  void Add(std::unique_ptr<TRleItem> item);

  int32_t MaxColumns;

private:
  void SplitColumn(TRleItem* run, int32_t& pos, int32_t firstCol, int32_t lastCol);
  std::vector<std::unique_ptr<TRleItem>> FColumns;
};

}  // namespace xlr
