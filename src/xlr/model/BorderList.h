// The shared, de-duplicated border and fill tables of a workbook; XF records
// hold indexes into them. RefCount counts the XFs that use each entry.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "xlr/model/XlrBorders.h"
#include "xlr/model/XlrFillPattern.h"

namespace xlr {

template <class T, class TCmp>
class TSharedValueList {
public:
  virtual ~TSharedValueList() = default;
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  int32_t Get_Count() const { return Count(); }
  // "Index out of bounds" outside the list.
  const T& Item(int32_t index) const;
  uint32_t RefCount(int32_t index) const { return FRefCount.at(static_cast<size_t>(index)); }

  // An equal value's index (one more reference), or a new entry.
  int32_t Add(const T& value);
  // Appends without looking for an equal value (package files give their tables as they are).
  int32_t AddForced(const T& value);
  // Changes the value of one XF's entry: a shared entry is left alone and the value added.
  int32_t AddOrReplace(int32_t index, const T& value);
  // The index of the entry that an equal value is mapped to.
  int32_t MakeUnique(int32_t index);
  void Clear() {
    FList.clear();
    FRefCount.clear();
    FSearchList.clear();
  }

protected:
  virtual void CheckValue(const T&) const {}
  virtual T Fixed(int32_t index, const T& value) const = 0;  // what AddForced stores at index
  virtual bool IsFixedIndex(int32_t index) const = 0;         // entries never replaced in place
  virtual T Copy(const T& value) const { return value; }

  std::vector<T> FList;
  std::vector<uint32_t> FRefCount;
  std::unordered_map<T, int32_t, TCmp, TCmp> FSearchList;
};

class TBorderList : public TSharedValueList<TXlrBorders, TBorderEqualityComparer> {
public:
  int32_t AddOrReplaceBorder(int32_t index, const TXlrBorders& value) { return AddOrReplace(index, value); }

protected:
  TXlrBorders Fixed(int32_t index, const TXlrBorders& value) const override {
    return index == 0 ? TXlrBorders::Create() : value;
  }
  bool IsFixedIndex(int32_t index) const override { return index == 0; }
};

class TPatternList : public TSharedValueList<TXlrFillPattern, TPatternEqualityComparer> {
public:
  int32_t AddOrReplacePattern(int32_t index, const TXlrFillPattern& value) { return AddOrReplace(index, value); }
  // Fills 0 (None) and 1 (Gray16) always exist after a load.
  void EnsureRequiredFills();

protected:
  void CheckValue(const TXlrFillPattern& value) const override;
  TXlrFillPattern Fixed(int32_t index, const TXlrFillPattern& value) const override;
  bool IsFixedIndex(int32_t index) const override { return index == 0 || index == 1; }
  TXlrFillPattern Copy(const TXlrFillPattern& value) const override { return value.Clone(); }
};

}  // namespace xlr
