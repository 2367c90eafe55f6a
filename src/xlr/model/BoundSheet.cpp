/*
 * Reads BOUNDSHEET bodies and TABID ids, and keeps three views of the sheet directory in step: the
 * records by position, a name index keyed by a case-folded name, and the tab-id list. AddFromFile
 * registers the name before storing the record, so a duplicate name throws before the record list
 * grows. Every lookup, rename and duplicate check folds names through FoldName, so they agree on
 * letter case. Tab ids are dropped whenever their count differs from the sheet count, and GetTabId
 * then numbers sheets by position.
 */
#include "xlr/model/BoundSheet.h"

#include <algorithm>
#include <string>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStrings.h"
#include "xlr/model/BOFRecord.h"

namespace xlr {

namespace {

// Case-insensitive keys: every character upper-cased with the invariant rules, through the
// same locale as the reader's other comparisons (a surrogate stays as it is).
std::u16string FoldName(const std::u16string& name) {
  std::u16string key(name);
  for (auto& c : key) {
    // ASCII is folded directly: 'a'..'z' move down 32 to 'A'..'Z'.
    if (c < 0x80) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    } else if (c < 0xD800 || c > 0xDFFF) {
      const char32_t up = Char_ToUpperInvariant(c);
      // An upper-case result beyond 0xFFFF would need two code units, so the character stays
      // unchanged then; surrogate halves are never touched.
      if (up <= 0xFFFF) c = static_cast<char16_t>(up);
    }
  }
  return key;
}

// BIFF8 string with a one-byte count: count, option byte, 8- or 16-bit characters.
std::u16string ReadShortString(const TSpanReader& r, size_t pos) {
  const size_t count = r.U8(pos);
  // A body that ends after the count byte gives an empty name.
  if (!r.Has(pos + 1, 1)) return {};
  const uint8_t options = r.U8(pos + 1);
  size_t p = pos + 2;
  // The run-count and far-east size fields sit between the option byte and the characters. For
  // example, options 0x09 put the 16-bit characters at pos + 4.
  if (options & 0x08) p += 2;  // run count
  if (options & 0x04) p += 4;  // far-east byte count
  std::u16string text;
  text.reserve(count);
  // Bit 0 selects 16-bit characters: "Sheet1" takes 12 bytes this way, 6 bytes compressed.
  if (options & 0x01) {
    for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(r.U16(p + 2 * i)));
  } else {
    for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(r.U8(p + i)));
  }
  return text;
}

}  // namespace

// ---- TBoundSheetRecord

TBoundSheetRecord::TBoundSheetRecord(std::span<const uint8_t> body) {
  TSpanReader r(body);
  FOffset = r.U32(0);
  OptionFlags = r.U16(4);
  FSheetName = ReadShortString(r, 6);
}

TBoundSheetRecord::TBoundSheetRecord(uint16_t optionFlags, std::u16string sheetName, int64_t offset)
    : FSheetName(std::move(sheetName)), OptionFlags(optionFlags), FOffset(offset) {}

TBoundSheetRecord::TBoundSheetRecord(uint16_t optionFlags, std::u16string relationshipId, std::u16string sheetName)
    : XlsxRelationshipId(std::move(relationshipId)), FSheetName(std::move(sheetName)), OptionFlags(optionFlags) {}

int32_t TBoundSheetRecord::SubstreamType() const {
  switch (OptionFlags2()) {
    case 0: return TBOFRecord::TypeWorksheet;
    case 1: return TBOFRecord::TypeMacro;
    case 2: return TBOFRecord::TypeChart;
    case 6: return TBOFRecord::TypeVBModule;
    default: return -1;
  }
}

std::unique_ptr<TBaseRecord> TBoundSheetRecord::DoCopyTo(const TSheetInfo*) const {
  // The package constructor leaves the offset at 0, so the offset is copied afterwards.
  auto copy = std::make_unique<TBoundSheetRecord>(OptionFlags, XlsxRelationshipId, FSheetName);
  copy->FOffset = FOffset;
  return copy;
}

// ---- TBoundSheetRecordList

int32_t TBoundSheetRecordList::Add(std::unique_ptr<TBoundSheetRecord> record) {
  FList.push_back(std::move(record));
  return static_cast<int32_t>(FList.size()) - 1;
}

TBoundSheetRecord& TBoundSheetRecordList::Get_Item(int32_t index) const {
  // The error arguments are the index and the valid range 0..Count-1.
  if (index < 0 || index >= Get_Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {int64_t(index), int64_t(0), int64_t(Get_Count() - 1)});
  return *FList[static_cast<size_t>(index)];
}

TXlsSheetVisible TBoundSheetRecordList::GetSheetVisible(int32_t index) const {
  // Only the low two bits count: 1 is hidden, 2 very hidden, and 0 or 3 visible.
  switch (Get_Item(index).OptionFlags1() & 3) {
    case 1: return TXlsSheetVisible::Hidden;
    case 2: return TXlsSheetVisible::VeryHidden;
    default: return TXlsSheetVisible::Visible;
  }
}

void TBoundSheetRecordList::SetSheetVisible(int32_t index, TXlsSheetVisible value) {
  auto& rec = Get_Item(index);
  uint16_t bits = 0;
  if (value == TXlsSheetVisible::Hidden) bits = 1;
  else if (value == TXlsSheetVisible::VeryHidden) bits = 2;
  // Every other option bit is kept, including the sheet-kind byte.
  rec.OptionFlags = static_cast<uint16_t>((rec.OptionFlags & ~uint16_t(3)) | bits);
}

// ---- TSheetNameList

void TSheetNameList::Add(const TBoundSheetRecordList& list, int32_t position, int32_t index, const std::u16string& name) {
  auto key = FoldName(name);
  // The duplicate check comes before any shifting, so a failed add leaves the stored positions
  // unchanged.
  if (FList.count(key)) XlsMessages::ThrowException(TXlsErr::ErrDuplicatedSheetName, {name});
  // Raises the index of each name whose record sits at position or later. AddFromFile passes the
  // current count, so nothing moves there.
  FixSheetPos(list, position, 1);
  FList.emplace(std::move(key), index);
}

void TSheetNameList::AddUniqueName(const TBoundSheetRecordList& list, int32_t position, std::u16string& name,
                                   int32_t index, const std::u16string& base) {
  // Numbering starts at count + 1: with 3 names and base "Sheet", "Sheet4" is tried first, then
  // "Sheet5".
  for (int64_t i = Get_Count() + 1;; ++i) {
    std::u16string candidate = base;
    for (char c : std::to_string(i)) candidate.push_back(static_cast<char16_t>(c));
    if (!FList.count(FoldName(candidate))) {
      name = candidate;
      Add(list, position, index, name);
      return;
    }
  }
}

void TSheetNameList::FixSheetPos(const TBoundSheetRecordList& list, int32_t from, int32_t delta) {
  // Walks the records from 'from' onward, not the map; a record whose name has no entry is
  // skipped.
  for (int32_t i = std::max(from, 0); i < list.Get_Count(); ++i) {
    auto it = FList.find(FoldName(list.GetSheetName(i)));
    if (it != FList.end()) it->second += delta;
  }
}

void TSheetNameList::Rename(const std::u16string& oldName, const std::u16string& newName) {
  if (oldName == newName) return;
  auto oldKey = FoldName(oldName);
  auto newKey = FoldName(newName);
  auto it = FList.find(oldKey);
  auto existing = FList.find(newKey);
  // A clash is raised only when newName maps to a different sheet. A case-only rename ("data" to
  // "Data") finds the same entry, so it is erased and stored again.
  if (existing != FList.end() && (it == FList.end() || existing->second != it->second))
    XlsMessages::ThrowException(TXlsErr::ErrDuplicatedSheetName, {newName});
  // Once no clash is found, an unknown old name changes nothing.
  if (it == FList.end()) return;
  const int32_t index = it->second;
  FList.erase(it);
  FList[newKey] = index;
}

int32_t TSheetNameList::GetSheet(const std::u16string& name) const {
  const int32_t i = Get_Item(name);
  if (i < 0) TXlrMessages::ThrowException(TXlrErr::ErrInvalidSheet, {name});
  return i;
}

int32_t TSheetNameList::Get_Item(const std::u16string& name) const {
  auto it = FList.find(FoldName(name));
  return it == FList.end() ? -1 : it->second;
}

std::u16string TSheetNameList::MakeValidSheetName(const std::u16string& name) {
  // Truncation comes first: a 40-character name keeps 31 characters, and only those are then
  // checked for replacements.
  std::u16string result = name.substr(0, 31);
  for (auto& c : result) {
    switch (c) {
      case u'/': case u'\\': case u'?': case u'[': case u']': case u'*': c = u'_'; break;
      case u':': c = u'.'; break;
      default: break;
    }
  }
  if (result.empty()) return u" ";
  // A name that is just "'" becomes "_" by the trailing rule, so the leading rule then sees "_".
  if (result.back() == u'\'') result.back() = u'_';
  if (result.front() == u'\'') result.front() = u'_';
  return result;
}

// ---- TBoundSheetList

void TBoundSheetList::AddFromFile(std::unique_ptr<TBoundSheetRecord> record) {
  // The limit is checked before the name is registered, so an overflowing sheet leaves the name
  // index untouched.
  if (FBoundSheets.Get_Count() >= MaxSheetCount) XlsMessages::ThrowException(TXlsErr::ErrTooManySheets);
  FSheetNames.Add(FBoundSheets, FBoundSheets.Get_Count(), FBoundSheets.Get_Count(), record->FSheetName);
  FBoundSheets.Add(std::move(record));
}

void TBoundSheetList::AddTabIdFromFile(std::span<const uint8_t> tabIdBody) {
  MaxTabId = 0;
  // Whole ids only: an odd trailing byte is no id.
  for (size_t p = 0; p + 2 <= tabIdBody.size(); p += 2) {
    // Each id is a little-endian u16: bytes 03 00 give 3.
    const uint32_t id = static_cast<uint32_t>(tabIdBody[p] | (tabIdBody[p + 1] << 8));
    // A 0 id discards every id read so far, along with the rest of the body.
    if (id == 0) {
      FTabList.clear();
      MaxTabId = 0;
      return;
    }
    AddTabIdFromFile(id);
  }
}

void TBoundSheetList::AddTabIdFromFile(uint32_t tabId) {
  FTabList.push_back(tabId);
  if (tabId > MaxTabId) MaxTabId = tabId;
}

void TBoundSheetList::CheckTabId() {
  // A mismatch empties the list, so GetTabId falls back to numbering by position.
  if (static_cast<int32_t>(FTabList.size()) != FBoundSheets.Get_Count()) FTabList.clear();
}

uint32_t TBoundSheetList::GetTabId(int32_t index) {
  CheckTabId();
  if (index >= 0 && static_cast<size_t>(index) < FTabList.size()) return FTabList[static_cast<size_t>(index)];
  // Without stored ids, index 2 gives tab id 3.
  return static_cast<uint32_t>(index + 1);
}

}  // namespace xlr
