/*
 * Implements the shared border and fill tables. Add reuses an equal entry found through the hash
 * map and counts one more reference. AddForced appends whatever Fixed gives for that slot.
 * AddOrReplace and MakeUnique move a single XF between entries without changing an entry that
 * other XFs still use. TPatternList adds the gradient check and its two fixed fill slots.
 */
#include "xlr/model/BorderList.h"

#include <stdexcept>

#include "xlr/core/Lists.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

template <class T, class TCmp>
const T& TSharedValueList<T, TCmp>::Item(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseIndexOutOfBounds();
  return FList[static_cast<size_t>(index)];
}

template <class T, class TCmp>
int32_t TSharedValueList<T, TCmp>::Add(const T& value) {
  CheckValue(value);
  auto it = FSearchList.find(value);
  // An equal value, by the comparer, gains a reference and no copy is stored, so two XFs with
  // identical borders share one index.
  if (it != FSearchList.end()) {
    FRefCount[static_cast<size_t>(it->second)]++;
    return it->second;
  }
  int32_t index = Count();
  FList.push_back(Copy(value));
  FRefCount.push_back(1);
  // The map key is the stored copy, so later lookups compare against what FList actually holds.
  FSearchList.emplace(FList.back(), index);
  return index;
}

template <class T, class TCmp>
int32_t TSharedValueList<T, TCmp>::AddForced(const T& value) {
  int32_t index = Count();
  FList.push_back(Copy(Fixed(index, value)));
  FRefCount.push_back(1);
  // insert_or_assign lets a forced duplicate take over the map entry, so a later Add of an equal
  // value returns the newest index.
  FSearchList.insert_or_assign(FList.back(), index);
  return index;
}

template <class T, class TCmp>
int32_t TSharedValueList<T, TCmp>::AddOrReplace(int32_t index, const T& value) {
  if (index < 0 || index >= Count()) return Add(value);
  size_t i = static_cast<size_t>(index);
  // Shared or fixed entries are never changed in place. The value is added, and this XF drops its
  // reference: index 3 with count 2 gives a new or equal entry's index and leaves 3 with count 1.
  if (FRefCount[i] > 1 || IsFixedIndex(index)) {
    int32_t n = Add(value);
    if (n != index && FRefCount[i] > 0) FRefCount[i]--;
    return n;
  }
  auto it = FSearchList.find(FList[i]);
  // The map entry is erased only if it points here; after AddForced it may point to a later
  // duplicate.
  if (it != FSearchList.end() && it->second == index) FSearchList.erase(it);
  FList[i] = Copy(value);
  FRefCount[i] = 1;
  FSearchList.emplace(FList[i], index);
  return index;
}

template <class T, class TCmp>
int32_t TSharedValueList<T, TCmp>::MakeUnique(int32_t index) {
  if (IsFixedIndex(index) || index < 0 || index >= Count()) return index;
  size_t i = static_cast<size_t>(index);
  auto it = FSearchList.find(FList[i]);
  // Nothing moves when this entry is already the mapped one or its value has no map entry.
  if (it == FSearchList.end() || it->second == index) return index;
  if (FRefCount[i] > 0) FRefCount[i]--;
  FRefCount[static_cast<size_t>(it->second)]++;
  return it->second;
}

template class TSharedValueList<TXlrBorders, TBorderEqualityComparer>;
template class TSharedValueList<TXlrFillPattern, TPatternEqualityComparer>;

void TPatternList::CheckValue(const TXlrFillPattern& value) const {
  if (value.Pattern == TXlrPatternStyle::Gradient && !value.FGradient)
    XlsMessages::ThrowException(TXlsErr::ErrNullGradient);
}

TXlrFillPattern TPatternList::Fixed(int32_t index, const TXlrFillPattern& value) const {
  // Slots 0 and 1 ignore the value given: they become None and Gray16.
  if (index > 1) return value;
  TXlrFillPattern f = TXlrFillPattern::Create();
  f.Pattern = index == 0 ? TXlrPatternStyle::None : TXlrPatternStyle::Gray16;
  return f;
}

void TPatternList::EnsureRequiredFills() {
  // On an empty list both calls run and, through Fixed, store None then Gray16; with one entry
  // only slot 1 is added.
  if (Count() == 0) AddForced(TXlrFillPattern::Create());
  if (Count() <= 1) AddForced(TXlrFillPattern::Create());
}

}  // namespace xlr
