// The workbook's font table in file order. Font numbers skip 4: the record at
// position p has index p below 4 and p + 1 from 4 on.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "xlr/model/FontRecord.h"
#include "xlr/model/RecordList.h"

namespace xlr {

class TFontRecordList : public TBaseRecordList<TFontRecord> {
public:
  // Never fails: index 4 and positions outside the list give record 0; an empty
  // list gives the default font.
  TXlrFont GetFont(int32_t index) const;
  // The list must not be empty.
  TFontRecord* GetFontRecord(int32_t index) const;
  // The index of an equal reusable font, or of the font appended.
  int32_t AddFont(const TXlrFont& font);
  void InvalidateCache() { FCachedFonts.reset(); }
  // Gives the record at a position the values of a font (appends when the list is shorter).
  void ReplaceFont(int32_t position, const TXlrFont& font);
  // Position of a font index (4 and out-of-range give 0).
  int32_t PositionOf(int32_t index) const;
  static int32_t IndexOfPosition(int32_t position) { return position > 3 ? position + 1 : position; }

protected:
  void OnAdd(TFontRecord* record, int32_t index) override;
  void OnDelete(TFontRecord* record, int32_t index) override;

private:
  // A font is looked up as it is, without a record made of it first: a record hashes as
  // the font it holds.
  struct THash {
    using is_transparent = void;
    size_t operator()(const TFontRecord* r) const { return static_cast<size_t>(static_cast<uint32_t>(r->GetHashCode())); }
    size_t operator()(const TXlrFont& f) const { return static_cast<size_t>(static_cast<uint32_t>(f.GetHashCode())); }
  };
  struct TEq {
    using is_transparent = void;
    bool operator()(const TFontRecord* a, const TFontRecord* b) const { return a->SameFont(*b); }
    bool operator()(const TXlrFont& a, const TFontRecord* b) const { return b->SameFont(a); }
    bool operator()(const TFontRecord* a, const TXlrFont& b) const { return a->SameFont(b); }
  };
  using TCache = std::unordered_map<const TFontRecord*, int32_t, THash, TEq>;
  void CacheFonts();
  std::unique_ptr<TCache> FCachedFonts;
};

}  // namespace xlr
