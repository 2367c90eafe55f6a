/*
 * Keeps a lookup from XF content to list position in step with every insertion, deletion and
 * in-place edit, and maps BIFF8 XF indices to positions in separate cell and style lists. The
 * lookup's keys are pointers to the list's own records, hashed and compared by content. A record's
 * content must therefore not change while it is a key: InvalidateCache removes the entry, edits
 * the record, then puts it back. TBiff8XFMap::Add sends each XF to StyleXFList or CellXFList by
 * IsStyle and records where it lands. AddExt applies extension records through InvalidateCache.
 */
#include "xlr/model/XFRecordList.h"

#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/XFExtRecord.h"

namespace xlr {

void TXFRecordList::OnAdd(TXFRecord* record, int32_t index) {
  // Get_Count already includes the new record, so this is false only for an append. For [A,B] with
  // C inserted at 1, Count is 3 and B's cached position moves from 1 to 2.
  if (index < Get_Count() - 1)
    for (auto& kv : FSortedXfCache)
      if (kv.second >= index) kv.second++;
  // A later equal XF takes over the mapping.
  FSortedXfCache.erase(record);
  FSortedXfCache.emplace(record, index);
}

void TXFRecordList::OnDelete(TXFRecord* record, int32_t index) {
  auto it = FSortedXfCache.find(record);
  // The entry is dropped only when it points at the deleted position; an equal XF elsewhere keeps
  // its own mapping.
  bool mapped = it != FSortedXfCache.end() && it->second == index;
  if (mapped) FSortedXfCache.erase(it);
  for (auto& kv : FSortedXfCache)
    if (kv.second > index) kv.second--;
  if (mapped) {
    // Another XF with the same content takes its place.
    for (int32_t i = 0; i < Get_Count(); i++) {
      TXFRecord* r = FList[static_cast<size_t>(i)].get();
      if (i != index && r->Equals(*record)) {
        FSortedXfCache.emplace(r, i > index ? i - 1 : i);
        break;
      }
    }
  }
}

int32_t TXFRecordList::FindFormat(const TXFRecord& record) const {
  auto it = FSortedXfCache.find(&record);
  return it == FSortedXfCache.end() ? -1 : it->second;
}

void TXFRecordList::InvalidateCache(int32_t position, const std::function<void(TXFRecord&)>& change) {
  TXFRecord* r = Get_Item(position);
  auto it = FSortedXfCache.find(r);
  // The lookup uses the old content, so the entry must go before change runs; changing a key's
  // content in place would leave it in the wrong bucket.
  if (it != FSortedXfCache.end() && it->second == position) FSortedXfCache.erase(it);
  // CachedHashCode is cleared on both sides of the change so that r keeps no hash of its old
  // content.
  r->CachedHashCode = 0;
  change(*r);
  r->CachedHashCode = 0;
  // Any entry equal to the new content is replaced, so the edited XF becomes the one mapped for
  // that content.
  FSortedXfCache.erase(r);
  FSortedXfCache.emplace(r, position);
}

void TXFRecordList::Clear() {
  // The cache is emptied first so it never holds pointers to records that the base Clear removes.
  FSortedXfCache.clear();
  TBaseRecordList<TXFRecord>::Clear();
}

// ---------------------------------------------------------------- map

void TBiff8XFMap::Add(std::unique_ptr<TXFRecord> xf) {
  bool isStyle = xf->IsStyle();
  TXFRecordList* list = isStyle ? StyleXFList : CellXFList;
  // The list's count before Add is the position the XF gets when appended. For BIFF8 XFs style,
  // style, cell the entries are (0,style), (1,style), (0,cell).
  Biff8XF22007XF.push_back(TBiff8XFPos{list->Get_Count(), list, isStyle});
  list->Add(std::move(xf));
}

int32_t TBiff8XFMap::GetCellXF2007(int32_t n) const {
  const TBiff8XFPos* p = GetPos(n);
  // Index 0, a style XF or an unknown index all give cell position 0.
  return (!p || n == 0 || p->IsStyle) ? 0 : p->XF2007;
}

int32_t TBiff8XFMap::GetStyleXF2007(int32_t n) const {
  const TBiff8XFPos* p = GetPos(n);
  return (!p || !p->IsStyle) ? 0 : p->XF2007;
}

int32_t TBiff8XFMap::GetXF2007(int32_t n, bool& isStyle) const {
  const TBiff8XFPos* p = GetPos(n);
  isStyle = p ? p->IsStyle : false;
  return p ? p->XF2007 : 0;
}

void TBiff8XFMap::AddExt(const std::vector<std::unique_ptr<TXFExtRecord>>& exts, TFontRecordList& fonts,
                         TBorderList& borders, TPatternList& patterns) {
  for (const auto& ext : exts) {
    const TBiff8XFPos* p = ext ? GetPos(ext->Get_XF()) : nullptr;
    // Null extensions, unknown XF indices, missing lists and positions past the list end are
    // skipped rather than raising.
    if (!p || !p->XFList || p->XF2007 >= p->XFList->Get_Count()) continue;
    p->XFList->InvalidateCache(p->XF2007, [&](TXFRecord& r) { r.AddExt(*ext, fonts, borders, patterns); });
  }
}

int32_t TBiff8XFMap::Get_Count() const {
  // A null list counts as zero.
  return (StyleXFList ? StyleXFList->Get_Count() : 0) + (CellXFList ? CellXFList->Get_Count() : 0);
}

}  // namespace xlr
