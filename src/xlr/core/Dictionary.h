// The chained hash dictionary of the reader. Entries live in one array chained by index;
// enumeration follows entry-slot order (insertion order, a key added after a removal
// taking the freed slot). At least 17 buckets; growth to round(n * 1.5 + 1).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "xlr/core/Lists.h"
#include "xlr/core/StringComparer.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

[[noreturn]] void RaiseDuplicatedKey();  // "Duplicated key in uDictionary"
[[noreturn]] void RaiseKeyNotFound();    // "Key not found in uDictionary"
// Bucket count for a requested capacity: n * 1.5 + 1 rounded half to even, at least 17.
int32_t CalcPrime(int32_t n);

// Default equality of a key type: == and a deterministic hash.
template <class K>
struct TDefaultEqualityComparer {
  bool Equals(const K& a, const K& b) const { return a == b; }
  // Strings hash with HashCoder; integers and enums by their low and high 32 bits, a negative
  // value sign-extended first; types with GetHashCode use it; any other type falls back to
  // std::hash.
  int32_t GetHashCode(const K& k) const {
    if constexpr (std::is_same_v<K, std::u16string>) {
      return HashCoder::Hash(std::u16string_view(k));
    } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
      const uint64_t v = static_cast<uint64_t>(k);
      return HashCoder::GetHash(static_cast<int32_t>(v), static_cast<int32_t>(v >> 32));
    } else if constexpr (requires(const K& x) { x.GetHashCode(); }) {
      return static_cast<int32_t>(k.GetHashCode());
    } else {
      return static_cast<int32_t>(std::hash<K>()(k));
    }
  }
};

// A key hashes to a bucket whose chain runs through Entries by Next; removed slots form a free
// list threaded through the same Next field and are reused before new ones. FCount counts live
// entries and FreeCount freed slots, so FullCount is the count of slots ever used, the range
// enumeration and Clear walk.
template <class K, class V, class TComparer = TDefaultEqualityComparer<K>>
class TuDictionary {
public:
  struct TEntry {
    int32_t HashCode = -1;  // -1 marks a free slot
    int32_t Next = -1;
    K Key{};
    V Value{};
  };

  // A negative capacity raises RaiseIndexOutOfBounds; zero still gets CalcPrime's minimum bucket
  // count and as many entry slots.
  explicit TuDictionary(int32_t capacity = 0, TComparer comparer = TComparer()) : FComparer(std::move(comparer)) {
    if (capacity < 0) RaiseIndexOutOfBounds();
    SetCapacity(capacity);
  }
  virtual ~TuDictionary() = default;
  TuDictionary(const TuDictionary&) = delete;
  TuDictionary& operator=(const TuDictionary&) = delete;

  int32_t Count() const { return FCount; }
  int32_t BucketCount() const { return static_cast<int32_t>(Buckets.size()); }

  // The lookup comes first, so a duplicate throws with nothing changed.
  void Add(const K& key, V value) {
    if (FindEntry(key) >= 0) RaiseDuplicatedKey();
    InsertNew(key, std::move(value));
  }
  // Replaces key and value of an existing key (an owned old value is freed unless it is
  // the very same object), else adds.
  void AddOrSetValue(const K& key, V value) {
    const int32_t i = FindEntry(key);
    if (i < 0) {
      InsertNew(key, std::move(value));
      return;
    }
    TEntry& e = Entries[static_cast<size_t>(i)];
    if (OwnsObjects() && !SameValue(e.Value, value)) FreeValue(e.Value);
    // The key is stored again too: under a comparer that ignores case, the new spelling replaces
    // the old one.
    e.Key = key;
    e.Value = std::move(value);
  }
  void SetItem(const K& key, V value) { AddOrSetValue(key, std::move(value)); }
  // The reference points into Entries and lasts only until an insertion grows that vector;
  // pointers from Find likewise.
  const V& GetItem(const K& key) const {
    const int32_t i = FindEntry(key);
    if (i < 0) RaiseKeyNotFound();
    return Entries[static_cast<size_t>(i)].Value;
  }
  const V& operator[](const K& key) const { return GetItem(key); }
  bool TryGetValue(const K& key, V& value) const {
    const int32_t i = FindEntry(key);
    if (i < 0) return false;
    value = Entries[static_cast<size_t>(i)].Value;
    return true;
  }
  // A pointer to the stored value, nullptr when absent.
  const V* Find(const K& key) const {
    const int32_t i = FindEntry(key);
    return i < 0 ? nullptr : &Entries[static_cast<size_t>(i)].Value;
  }
  V* Find(const K& key) {
    const int32_t i = FindEntry(key);
    return i < 0 ? nullptr : &Entries[static_cast<size_t>(i)].Value;
  }
  bool ContainsKey(const K& key) const { return FindEntry(key) >= 0; }

  void Remove(const K& key) {
    if (Buckets.empty()) return;
    const int32_t hash = Hash(key);
    const size_t bucket = static_cast<size_t>(hash) % Buckets.size();
    int32_t last = -1;
    // last trails i so that a match can be unlinked from its chain.
    for (int32_t i = Buckets[bucket]; i >= 0; last = i, i = Entries[static_cast<size_t>(i)].Next) {
      TEntry& e = Entries[static_cast<size_t>(i)];
      if (e.HashCode != hash || !FComparer.Equals(e.Key, key)) continue;
      if (last < 0) Buckets[bucket] = e.Next;
      else Entries[static_cast<size_t>(last)].Next = e.Next;
      // The owned value is freed first; the slot then joins the free list through Next, and key
      // and value are reset so it holds nothing until reused.
      if (OwnsObjects()) FreeValue(e.Value);
      e.HashCode = -1;
      e.Next = FreeList;
      e.Key = K{};
      e.Value = V{};
      FreeList = i;
      ++FreeCount;
      --FCount;
      return;
    }
  }

  // Only live slots (HashCode >= 0) have values to free; afterwards the dictionary has the minimum
  // bucket count, as after construction.
  virtual void Clear() {
    if (OwnsObjects())
      for (int32_t i = 0; i < FullCount(); ++i)
        if (Entries[static_cast<size_t>(i)].HashCode >= 0) FreeValue(Entries[static_cast<size_t>(i)].Value);
    FCount = 0;
    FreeList = -1;
    FreeCount = 0;
    Buckets.clear();
    Entries.clear();
    SetCapacity(0);
  }

  // Pair enumeration in entry-slot order.
  class iterator {
  public:
    // The constructor skips to the first live slot, so begin() on a dictionary of only freed slots
    // equals end().
    iterator(const TuDictionary* d, int32_t i) : FDict(d), FIndex(i) { Skip(); }
    const TEntry& operator*() const { return FDict->Entries[static_cast<size_t>(FIndex)]; }
    const TEntry* operator->() const { return &**this; }
    iterator& operator++() {
      ++FIndex;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& o) const { return FIndex != o.FIndex; }
    bool operator==(const iterator& o) const { return FIndex == o.FIndex; }

  private:
    void Skip() {
      while (FIndex < FDict->FullCount() && FDict->Entries[static_cast<size_t>(FIndex)].HashCode < 0) ++FIndex;
    }
    const TuDictionary* FDict;
    int32_t FIndex;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, FullCount()); }

  std::vector<K> Keys() const {
    std::vector<K> out;
    for (const auto& e : *this) out.push_back(e.Key);
    return out;
  }
  std::vector<V> Values() const {
    std::vector<V> out;
    for (const auto& e : *this) out.push_back(e.Value);
    return out;
  }

protected:
  virtual bool OwnsObjects() const { return false; }
  virtual void FreeValue(V&) {}

  // Slots live or on the free list; slots from here on were never filled.
  int32_t FullCount() const { return FCount + FreeCount; }

private:
  // Freeing is skipped only when the same pointer is stored again; a non-pointer V has no identity
  // to compare, so any old value counts as different.
  static bool SameValue(const V& a, const V& b) {
    if constexpr (std::is_pointer_v<V>) return a == b;
    else return false;
  }
  // Clearing the sign bit keeps a stored hash from ever being -1, the free-slot mark, and keeps
  // bucket indexes nonnegative.
  int32_t Hash(const K& key) const { return FComparer.GetHashCode(key) & 0x7FFFFFFF; }
  int32_t FindEntry(const K& key) const {
    if (Buckets.empty()) return -1;
    const int32_t hash = Hash(key);
    // Stored hash codes are compared before Equals, so keys sharing the bucket rarely reach the
    // comparer.
    for (int32_t i = Buckets[static_cast<size_t>(hash) % Buckets.size()]; i >= 0; i = Entries[static_cast<size_t>(i)].Next) {
      const TEntry& e = Entries[static_cast<size_t>(i)];
      if (e.HashCode == hash && FComparer.Equals(e.Key, key)) return i;
    }
    return -1;
  }
  // Every bucket is reset to -1 while Entries keep their contents and only grow, so a caller with
  // live entries must relink the chains.
  void SetCapacity(int32_t n) {
    Buckets.assign(static_cast<size_t>(CalcPrime(n)), -1);
    Entries.resize(Buckets.size());
  }
  // Called only when no slot is free and FCount equals Entries.size(), so slots 0 to FCount - 1
  // are relinked into the larger bucket array, whose size is CalcPrime of the old size.
  void Grow() {
    SetCapacity(static_cast<int32_t>(Buckets.size()));
    for (int32_t i = 0; i < FCount; ++i) {
      TEntry& e = Entries[static_cast<size_t>(i)];
      if (e.HashCode < 0) continue;
      const size_t b = static_cast<size_t>(e.HashCode) % Buckets.size();
      e.Next = Buckets[b];
      Buckets[b] = i;
    }
  }
  void InsertNew(const K& key, V value) {
    const int32_t hash = Hash(key);
    int32_t index;
    // A freed slot is taken first, from the free list's head: after one key is removed and another
    // added, the new key enumerates in the removed key's place.
    if (FreeCount > 0) {
      index = FreeList;
      FreeList = Entries[static_cast<size_t>(index)].Next;
      --FreeCount;
    } else {
      // With no free slot, FCount is also the first never-used slot.
      if (FCount == static_cast<int32_t>(Entries.size())) Grow();
      index = FCount;
    }
    // The bucket is computed after any Grow, since the bucket count changes there.
    const size_t bucket = static_cast<size_t>(hash) % Buckets.size();
    TEntry& e = Entries[static_cast<size_t>(index)];
    e.HashCode = hash;
    e.Key = key;
    e.Value = std::move(value);
    // New entries go to the head of their chain.
    e.Next = Buckets[bucket];
    Buckets[bucket] = index;
    ++FCount;
  }

  // Each bucket holds its chain's first entry index or -1; Entries has as many slots as Buckets.
  std::vector<int32_t> Buckets;
  std::vector<TEntry> Entries;
  int32_t FCount = 0;
  int32_t FreeList = -1;
  int32_t FreeCount = 0;
  TComparer FComparer;
};

template <class K, class V, class TComparer = TDefaultEqualityComparer<K>>
class TFDictionary : public TuDictionary<K, V, TComparer> {
public:
  using TuDictionary<K, V, TComparer>::TuDictionary;
};

// A dictionary that owns its values (unless created with dontFree): values leaving it are freed.
template <class K, class T, class TComparer = TDefaultEqualityComparer<K>>
class TFVDictionary : public TuDictionary<K, T*, TComparer> {
  using Base = TuDictionary<K, T*, TComparer>;

public:
  explicit TFVDictionary(int32_t capacity = 0, TComparer comparer = TComparer(), bool dontFree = false)
      : Base(capacity, std::move(comparer)), FDontFree(dontFree) {}
  // Clear runs here while this class's OwnsObjects and FreeValue still dispatch; in the base
  // destructor they would not.
  ~TFVDictionary() override { this->Clear(); }

  using Base::Add;
  using Base::AddOrSetValue;
  // The pointer is released only after the base call returns, so on a duplicate key the unique_ptr
  // still owns the value and frees it.
  void Add(const K& key, std::unique_ptr<T> value) {
    Base::Add(key, value.get());
    value.release();
  }
  void AddOrSetValue(const K& key, std::unique_ptr<T> value) {
    Base::AddOrSetValue(key, value.get());
    value.release();
  }

protected:
  // With dontFree the values are only referenced: Remove, Clear and replacement leave them
  // allocated.
  bool OwnsObjects() const override { return !FDontFree; }
  void FreeValue(T*& value) override {
    delete value;
    value = nullptr;
  }

private:
  bool FDontFree;
};

// Ordinal, case-sensitive string keys.
template <class V>
class TStringHashtable : public TFDictionary<std::u16string, V, TXlrOrdinalStringComparer> {
public:
  explicit TStringHashtable(int32_t capacity = 0)
      : TFDictionary<std::u16string, V, TXlrOrdinalStringComparer>(capacity, TXlrOrdinalStringComparer(true)) {}
};
using StringStringHashtable = TStringHashtable<std::u16string>;
using StringIntHashtable = TStringHashtable<int32_t>;

// Keys that differ only in letter case are one key (sheet names).
class TCaseInsensitiveHashtableStrInt : public TFDictionary<std::u16string, int32_t, TCaseInsensitiveStringComparer> {
public:
  explicit TCaseInsensitiveHashtableStrInt(int32_t capacity = 0)
      : TFDictionary<std::u16string, int32_t, TCaseInsensitiveStringComparer>(capacity) {}
};

}  // namespace xlr
