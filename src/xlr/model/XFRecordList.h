// A workbook's cell XFs or style XFs, with a cache from XF content to position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "xlr/model/RecordList.h"
#include "xlr/model/XFRecord.h"

namespace xlr {

class TStyleRecordList;

class TXFRecordList : public TBaseRecordList<TXFRecord> {
public:
  // The position of an XF with equal content, or -1.
  int32_t FindFormat(const TXFRecord& record) const;
  // Every change of a stored XF's content goes through here, so the cache stays right.
  void InvalidateCache(int32_t position, const std::function<void(TXFRecord&)>& change);
  void Clear() override;

  // When the cell list is empty, one cell XF from the standard format (font 0
  // becomes Calibri 11; a "Normal" style is made when there is none).
  static void EnsureMinimumCellXFs(TWorkbookGlobals& globals);
  // When the style list is empty, one style XF; "Normal" is bound to style XF 0
  // when no style has that name.
  static void EnsureMinimumStyles(TWorkbookGlobals& globals);

protected:
  void OnAdd(TXFRecord* record, int32_t index) override;
  void OnDelete(TXFRecord* record, int32_t index) override;

private:
  struct THash {
    size_t operator()(const TXFRecord* r) const { return static_cast<size_t>(static_cast<uint32_t>(r->GetHashCode())); }
  };
  struct TEq {
    bool operator()(const TXFRecord* a, const TXFRecord* b) const { return a->Equals(*b); }
  };
  std::unordered_map<const TXFRecord*, int32_t, THash, TEq> FSortedXfCache;
};

}  // namespace xlr
