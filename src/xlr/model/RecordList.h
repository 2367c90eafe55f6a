// An owning list of records with add/delete hooks for the typed lists built on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "xlr/core/Lists.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

template <class T>
class TBaseRecordList {
public:
  using TComparer = std::function<int(const T&, const T&)>;
  // Room for four records is reserved up front. An empty list counts as sorted.
  explicit TBaseRecordList(TComparer comparer = nullptr) : FComparer(std::move(comparer)) { FList.reserve(4); }
  virtual ~TBaseRecordList() = default;
  TBaseRecordList(const TBaseRecordList&) = delete;
  TBaseRecordList& operator=(const TBaseRecordList&) = delete;

  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  int32_t Count() const { return Get_Count(); }
  // "Index out of bounds" outside 0..Count-1.
  T* Get_Item(int32_t index) const {
    if (index < 0 || index >= Get_Count()) RaiseIndexOutOfBounds();
    return FList[static_cast<size_t>(index)].get();
  }
  T* operator[](int32_t index) const { return Get_Item(index); }

  // The list owns the record from here on. Appending marks the list unsorted, and OnAdd sees the
  // record at its new index.
  int32_t Add(std::unique_ptr<T> record) {
    FList.push_back(std::move(record));
    const int32_t index = Get_Count() - 1;
    FSorted = false;
    OnAdd(FList.back().get(), index);
    return index;
  }
  // index may equal Count to append. Later records shift up before OnAdd runs, and FSorted is left
  // as it was.
  void Insert(int32_t index, std::unique_ptr<T> record) {
    if (index < 0 || index > Get_Count()) RaiseIndexOutOfBounds();
    FList.insert(FList.begin() + index, std::move(record));
    OnAdd(FList[static_cast<size_t>(index)].get(), index);
  }
  // OnDelete runs while the record is still owned and in place, so a hook can read it. The erase
  // then destroys it.
  virtual void Delete(int32_t index) {
    T* rec = Get_Item(index);
    OnDelete(rec, index);
    FList.erase(FList.begin() + index);
  }
  virtual void Clear() {
    // Hooks run from the last index down, each seeing the index the record still holds, before any
    // record is freed.
    for (int32_t i = Get_Count() - 1; i >= 0; --i) OnDelete(FList[static_cast<size_t>(i)].get(), i);
    FList.clear();
  }
  virtual void Sort() {
    if (FComparer) {
      // A given comparer wins; otherwise each record's CompareTo orders the records. std::sort is
      // not stable, so records that compare equal may swap places.
      std::sort(FList.begin(), FList.end(), [&](const auto& a, const auto& b) { return FComparer(*a, *b) < 0; });
    } else {
      std::sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; });
    }
    FSorted = true;
  }
  bool Sorted() const { return FSorted; }

  // Null slots add nothing to the size.
  virtual int64_t Get_TotalSize() const {
    int64_t s = 0;
    for (const auto& r : FList)
      if (r) s += r->TotalSize();
    return s;
  }
  virtual int64_t Get_TotalSizeNoHeaders() const {
    int64_t s = 0;
    for (const auto& r : FList)
      if (r) s += r->TotalSizeNoHeaders();
    return s;
  }

  // Iteration yields the owning pointers in list order.
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

protected:
  virtual void OnAdd(T* /*record*/, int32_t /*index*/) {}
  virtual void OnDelete(T* /*record*/, int32_t /*index*/) {}

  std::vector<std::unique_ptr<T>> FList;
  TComparer FComparer;
  bool FSorted = true;
};

// Records the loaders keep opaque.
class TMiscRecordList : public TBaseRecordList<TBaseRecord> {};

}  // namespace xlr
