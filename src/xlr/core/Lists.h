// Growable lists and the stack of the reader: Add returns the new index, indexes are
// 0-based and checked ("Index out of bounds"), growth 4, doubling below 1000, then +1000.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "xlr/core/XlrMessages.h"

namespace xlr {

[[noreturn]] void RaiseIndexOutOfBounds();
// 0 -> 4, below 1000 doubles, from 1000 on adds 1000; past INT32_MAX raises EXlrOverflowError.
int32_t GetNextCapacity(int64_t n);

template <class T>
class TuList {
public:
  TuList() = default;
  explicit TuList(int32_t capacity) { SetCapacity(capacity); }
  virtual ~TuList() = default;
  TuList(const TuList&) = default;
  TuList& operator=(const TuList&) = default;
  TuList(TuList&&) noexcept = default;
  TuList& operator=(TuList&&) noexcept = default;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return static_cast<int32_t>(FData.size()); }
  // Keeps at least Count slots.
  void SetCapacity(int32_t value) {
    if (value < FCount) value = FCount;
    FData.resize(static_cast<size_t>(value));
  }

  int32_t Add(T item) {
    if (FCount == Capacity()) Grow(FCount);
    FData[static_cast<size_t>(FCount)] = std::move(item);
    return FCount++;
  }

  const T& operator[](int32_t index) const { CheckIndex(index); return FData[static_cast<size_t>(index)]; }
  T& operator[](int32_t index) { CheckIndex(index); return FData[static_cast<size_t>(index)]; }
  const T& Items(int32_t index) const { return (*this)[index]; }
  void SetItem(int32_t index, T value) { (*this)[index] = std::move(value); }

  // Releases the storage: capacity 0, count 0.
  virtual void Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FCount = 0;
  }
  void TrimExcess() { FData.resize(static_cast<size_t>(FCount)); }
  // A copy of the items in use.
  std::vector<T> ToArray() const { return std::vector<T>(FData.begin(), FData.begin() + FCount); }

  void Insert(int32_t index, T item) {
    if (index < 0 || index > FCount) RaiseIndexOutOfBounds();
    if (FCount == Capacity()) Grow(FCount);
    std::move_backward(FData.begin() + index, FData.begin() + FCount, FData.begin() + FCount + 1);
    FData[static_cast<size_t>(index)] = std::move(item);
    ++FCount;
  }
  void Delete(int32_t index) {
    CheckIndex(index);
    std::move(FData.begin() + index + 1, FData.begin() + FCount, FData.begin() + index);
    --FCount;
    FData[static_cast<size_t>(FCount)] = T();
  }
  void DeleteRange(int32_t index, int32_t count) {
    if (count < 0 || index < 0 || index > FCount || count > FCount - index) RaiseIndexOutOfBounds();
    if (count == 0) return;
    std::move(FData.begin() + index + count, FData.begin() + FCount, FData.begin() + index);
    for (int32_t i = FCount - count; i < FCount; ++i) FData[static_cast<size_t>(i)] = T();
    FCount -= count;
  }
  int32_t IndexOf(const T& item) const {
    for (int32_t i = 0; i < FCount; ++i)
      if (FData[static_cast<size_t>(i)] == item) return i;
    return -1;
  }
  // Deletes the first equal item; returns its index or -1.
  int32_t Remove(const T& item) {
    const int32_t i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  void InsertRange(int32_t index, std::span<const T> items) {
    if (index < 0 || index > FCount) RaiseIndexOutOfBounds();
    const int64_t need = static_cast<int64_t>(FCount) + static_cast<int64_t>(items.size());
    if (need > Capacity()) Grow(need);
    std::move_backward(FData.begin() + index, FData.begin() + FCount, FData.begin() + need);
    std::copy(items.begin(), items.end(), FData.begin() + index);
    FCount = static_cast<int32_t>(need);
  }
  void Reverse() { std::reverse(FData.begin(), FData.begin() + FCount); }

  // Sort with a "less" predicate (default operator<); not stable.
  template <class Less = std::less<T>>
  void Sort(Less less = Less()) { std::sort(FData.begin(), FData.begin() + FCount, less); }
  template <class Less = std::less<T>>
  void StableSort(Less less = Less()) { std::stable_sort(FData.begin(), FData.begin() + FCount, less); }

  // The lowest index whose item compares equal, else the complement of the insertion point.
  // compare(a, b) returns <0, 0, >0.
  template <class Compare>
  int32_t BinarySearch(const T& item, Compare compare) const {
    int32_t lo = 0, hi = FCount - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const int c = compare(FData[static_cast<size_t>(mid)], item);
      if (c < 0) {
        lo = mid + 1;
      } else {
        if (c == 0) found = true;
        hi = mid - 1;
      }
    }
    return found ? lo : ~lo;
  }
  int32_t BinarySearch(const T& item) const {
    return BinarySearch(item, [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
  }

  // Appends n copies of value.
  void AddManyInts(const T& value, int32_t n) {
    if (n <= 0) return;
    const int64_t need = static_cast<int64_t>(FCount) + n;
    if (Capacity() < need) Grow(need);
    std::fill(FData.begin() + FCount, FData.begin() + need, value);
    FCount = static_cast<int32_t>(need);
  }
  // Appends the first n values of an array.
  void AddArrayByte(std::span<const T> values, int32_t n) {
    if (n < 0 || static_cast<size_t>(n) > values.size()) RaiseIndexOutOfBounds();
    if (n == 0) return;
    const int64_t need = static_cast<int64_t>(FCount) + n;
    if (Capacity() < need) Grow(need);
    std::copy(values.begin(), values.begin() + n, FData.begin() + FCount);
    FCount = static_cast<int32_t>(need);
  }

  const T* begin() const { return FData.data(); }
  const T* end() const { return FData.data() + FCount; }
  T* begin() { return FData.data(); }
  T* end() { return FData.data() + FCount; }

protected:
  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= FCount) RaiseIndexOutOfBounds();
  }
  void Grow(int64_t from) { FData.resize(static_cast<size_t>(GetNextCapacity(from))); }

  std::vector<T> FData;  // its length is the capacity
  int32_t FCount = 0;
};

template <class T>
class TFList : public TuList<T> {
public:
  using TuList<T>::TuList;
};
using UInt32List = TFList<uint32_t>;
using Int32List = TFList<int32_t>;

// A list of objects; when owning (FDontFree false) it frees the objects that leave it.
template <class T>
class TuObjectList {
public:
  explicit TuObjectList(int32_t capacity = 0, bool owns = true) : FDontFree(!owns) { FList.SetCapacity(capacity); }
  virtual ~TuObjectList() { FreeAll(); }
  TuObjectList(const TuObjectList&) = delete;
  TuObjectList& operator=(const TuObjectList&) = delete;

  bool OwnsObjects() const { return !FDontFree; }
  int32_t Count() const { return FList.Count(); }
  int32_t Capacity() const { return FList.Capacity(); }
  void SetCapacity(int32_t c) { FList.SetCapacity(c); }

  // Takes the object (owning list) or refers to it (non-owning list).
  int32_t Add(T* obj) { return FList.Add(obj); }
  int32_t Add(std::unique_ptr<T> obj) { return FList.Add(obj.release()); }
  void Insert(int32_t index, T* obj) { FList.Insert(index, obj); }
  void Insert(int32_t index, std::unique_ptr<T> obj) {
    FList.Insert(index, obj.get());
    obj.release();
  }

  T* operator[](int32_t index) const { return FList[index]; }
  T* Items(int32_t index) const { return FList[index]; }
  T* GetItemTyped(int32_t index) const { return FList[index]; }
  // Replaces the object at index; the old one is freed when owned and not the same object.
  void SetItem(int32_t index, T* obj) {
    T*& slot = FList[index];
    if (slot != obj && !FDontFree) delete slot;
    slot = obj;
  }
  void SetItemTyped(int32_t index, T* obj) { SetItem(index, obj); }
  // Replaces without freeing the old object.
  void SetButDontDestroy(int32_t index, T* obj) { FList[index] = obj; }

  void Delete(int32_t index) {
    T* obj = FList[index];
    FList.Delete(index);
    if (!FDontFree) delete obj;
  }
  // Removes without freeing; the caller takes the object.
  T* DeleteAndNotFree(int32_t index) {
    T* obj = FList[index];
    FList.Delete(index);
    return obj;
  }
  void RemoveRange(int32_t index, int32_t count) {
    if (count < 0 || index < 0 || index > Count() || count > Count() - index) RaiseIndexOutOfBounds();
    std::vector<T*> gone(FList.begin() + index, FList.begin() + index + count);
    FList.DeleteRange(index, count);
    if (!FDontFree)
      for (T* p : gone) delete p;
  }
  int32_t IndexOfPointer(const T* obj) const {
    for (int32_t i = 0; i < Count(); ++i)
      if (FList[i] == obj) return i;
    return -1;
  }
  void RemovePointer(const T* obj) {
    const int32_t i = IndexOfPointer(obj);
    if (i >= 0) Delete(i);
  }
  // Shrinks (freeing owned objects beyond n) or grows with empty slots.
  void SetCount(int32_t n) {
    if (n < 0) RaiseIndexOutOfBounds();
    if (n < Count()) RemoveRange(n, Count() - n);
    else FList.AddManyInts(nullptr, n - Count());
  }
  virtual void Clear() {
    FreeAll();
    FList.Clear();
  }
  void Reverse() { FList.Reverse(); }

  T* const* begin() const { return FList.begin(); }
  T* const* end() const { return FList.end(); }

protected:
  void FreeAll() {
    if (FDontFree) return;
    for (T* p : FList) delete p;
    for (T*& p : FList) p = nullptr;
  }
  TuList<T*> FList;
  bool FDontFree;
};

// An owning object list with an ordering comparer for Sort and BinarySearch.
template <class T>
class TuVList : public TuObjectList<T> {
public:
  using TComparer = std::function<int(const T&, const T&)>;
  explicit TuVList(TComparer comparer = nullptr) : TuObjectList<T>(4, true), FComparer(std::move(comparer)) {}

  void Sort() {
    auto cmp = Cmp();
    this->FList.Sort([&](const T* a, const T* b) { return cmp(*a, *b) < 0; });
  }
  int32_t BinarySearch(const T& item) const {
    auto cmp = Cmp();
    return this->FList.BinarySearch(const_cast<T*>(&item), [&](const T* a, const T* b) { return cmp(*a, *b); });
  }

protected:
  TComparer Cmp() const {
    if (FComparer) return FComparer;
    return [](const T& a, const T& b) { return a.CompareTo(b); };
  }
  TComparer FComparer;
};
template <class T>
class TFVList : public TuVList<T> {
public:
  using TuVList<T>::TuVList;
};

template <class T>
class TuStack {
public:
  int32_t Count() const { return FList.Count(); }
  int32_t Push(T item) { return FList.Add(std::move(item)); }
  // Returns the top item and clears its slot; "Index out of bounds" when empty.
  T Pop() {
    if (FList.Count() == 0) RaiseIndexOutOfBounds();
    T top = std::move(FList[FList.Count() - 1]);
    FList.Delete(FList.Count() - 1);
    return top;
  }
  const T& Peek() const {
    if (FList.Count() == 0) RaiseIndexOutOfBounds();
    return FList[FList.Count() - 1];
  }
  T& Peek() {
    if (FList.Count() == 0) RaiseIndexOutOfBounds();
    return FList[FList.Count() - 1];
  }
  void Clear() { FList.Clear(); }

private:
  TuList<T> FList;
};
template <class T>
class TFStack : public TuStack<T> {};

}  // namespace xlr
