/*
 * Keeps StylesByName, a map keyed by the upper-cased name, and the Normal pointer in step with the
 * list through OnAdd and OnDelete. Name lookups go through the map, and XF lookups scan the list.
 * SetStyle sorts the list and binary-searches it with the same case-ignoring comparison as
 * CompareTo, then either rebinds the match or inserts a new record at the position where the
 * search stopped.
 */
#include "xlr/model/StyleRecordList.h"

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStrings.h"

namespace xlr {

TStyleRecordList::TStyleRecordList()
    : TBaseRecordList<TStyleRecord>([](const TStyleRecord& a, const TStyleRecord& b) { return a.CompareTo(b); }) {}

std::u16string TStyleRecordList::Key(const std::u16string& name) { return String_ToUpperInvariant(name); }

void TStyleRecordList::OnAdd(TStyleRecord* record, int32_t) {
  // A later record with the same key takes the map slot from the earlier one.
  StylesByName[Key(record->FName)] = record;
  if (record->XF == 0) Normal = record;
}

void TStyleRecordList::OnDelete(TStyleRecord* record, int32_t) {
  auto it = StylesByName.find(Key(record->FName));
  // The map entry is erased only when it points to this record, so deleting a duplicate does not
  // remove its twin from the map.
  if (it != StylesByName.end() && it->second == record) StylesByName.erase(it);
  if (record->XF == 0 || Normal == record) Normal = nullptr;
}

void TStyleRecordList::Clear() {
  TBaseRecordList<TStyleRecord>::Clear();
  StylesByName.clear();
  Normal = nullptr;
}

bool TStyleRecordList::Find(const std::u16string& name, TStyleRecord*& record) const {
  auto it = StylesByName.find(Key(name));
  record = it == StylesByName.end() ? nullptr : it->second;
  return record != nullptr;
}

int32_t TStyleRecordList::GetStyle(const std::u16string& name) const {
  // An invalid name returns -1 rather than throwing.
  std::u16string n = TStyleRecord::ValidateName(name, false);
  TStyleRecord* r;
  if (n.empty() || !Find(n, r)) return -1;
  return r->XF;
}

int32_t TStyleRecordList::GetStyle(int32_t index) const {
  if (index < 0 || index >= Get_Count()) TXlrMessages::ThrowException(TXlrErr::ErrStyleDoesntExists, {int64_t(index)});
  return FList[static_cast<size_t>(index)]->XF;
}

std::u16string TStyleRecordList::GetStyleName(int32_t index) const {
  if (index < 0 || index >= Get_Count()) TXlrMessages::ThrowException(TXlrErr::ErrStyleDoesntExists, {int64_t(index)});
  return FList[static_cast<size_t>(index)]->FName;
}

std::u16string TStyleRecordList::GetStyleNameFromXF(int32_t xf) const {
  if (xf == 0) return Normal ? Normal->FName : u"";
  // The scan runs from the end, so the last record on that XF wins.
  for (int32_t i = Get_Count() - 1; i >= 0; i--)
    if (FList[static_cast<size_t>(i)]->XF == xf) return FList[static_cast<size_t>(i)]->FName;
  return u"";
}

void TStyleRecordList::SetStyle(const std::u16string& name, int32_t xf) {
  std::u16string n = TStyleRecord::ValidateName(name, true);
  // The binary search below needs the list sorted.
  if (!Sorted()) Sort();
  // Binary search on the names (invariant, ignoring case).
  int32_t lo = 0, hi = Get_Count() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    TStyleRecord* r = FList[static_cast<size_t>(mid)].get();
    int c = String_Compare(r->FName, n, StringComparison::InvariantCultureIgnoreCase);
    if (c == 0) {
      // A record moved off XF 0 stops being Normal, and one moved onto XF 0 becomes it. The stored
      // properties are dropped and IgnoreIt is cleared, so the record is no longer ignored.
      if (r->XF == 0 && Normal == r && xf != 0) Normal = nullptr;
      r->XF = xf;
      if (xf == 0) Normal = r;
      r->XFProps.clear();
      r->IgnoreIt = false;
      return;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  int32_t level;
  // No match: a name that resolves to a global built-in id makes a built-in record; any other name
  // makes a user record. lo is the insertion point that keeps the list sorted.
  int32_t id = TBuiltInStyles::GetIdAndLevel(n, level);
  auto rec = TBuiltInStyles::IsBuiltInGlobal(id) ? TStyleRecord::CreateBuiltIn(id, xf, level)
                                                 : TStyleRecord::CreateUserDefined(n, xf, false);
  Insert(lo, std::move(rec));
}

void TStyleRecordList::AddStyleEx(const TStyleExRecord& styleEx) {
  TStyleRecord* r;
  if (Find(styleEx.Name(), r)) r->AddStyleEx(styleEx);
}

void TStyleRecordList::AddBiff8Outlines(int32_t styleXFCount) {
  for (int32_t i = 1; i <= 14; i++) {
    if (i >= styleXFCount) break;  // no such style XF in this file
    // Odd XFs get id 1 and even XFs id 2, with the level rising every two XFs: XF 1 gives (1,0),
    // XF 2 gives (2,0), XF 3 gives (1,1), and XF 14 gives (2,6).
    int32_t id = (i % 2 == 1) ? 1 : 2;
    int32_t level = (i - 1) / 2;
    if (GetStyle(TBuiltInStyles::GetName(id, level)) >= 0) continue;
    auto r = TStyleRecord::CreateBuiltIn(id, i, level);
    // The added records are marked IgnoreIt.
    r->IgnoreIt = true;
    Add(std::move(r));
  }
}

}  // namespace xlr
