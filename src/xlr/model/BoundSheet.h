// The sheet directory of a workbook: BOUNDSHEET records, their list with the tab ids,
// and the case-insensitive index from sheet name to sheet position.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

// BOUNDSHEET (0x0085): one sheet of the directory.
class TBoundSheetRecord : public TBaseRecord {
public:
  static constexpr int32_t Id = 0x0085;
  // From a BIFF8 body: offset u32 at 0, options u16 at 4, name at 6 (one-byte count).
  explicit TBoundSheetRecord(std::span<const uint8_t> body);
  TBoundSheetRecord(uint16_t optionFlags, std::u16string sheetName, int64_t offset);
  // Package form: the relationship id names the sheet's part; offset 0.
  TBoundSheetRecord(uint16_t optionFlags, std::u16string relationshipId, std::u16string sheetName);

  int32_t Get_GetId() const override { return Id; }
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int64_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  int64_t TotalSizeNoHeaders() const override { return 8 + 2 * static_cast<int64_t>(FSheetName.size()); }

  std::u16string XlsxRelationshipId;
  std::u16string FSheetName;
  // Low byte: visibility (low two bits count); high byte: sheet kind as the file states it.
  uint16_t OptionFlags = 0;

  uint8_t OptionFlags1() const { return static_cast<uint8_t>(OptionFlags & 0xFF); }
  uint8_t OptionFlags2() const { return static_cast<uint8_t>(OptionFlags >> 8); }
  // The BOF type of the substream the sheet kind declares (worksheet or dialog, macro
  // sheet, chart, VB module); -1 for a kind that names none.
  int32_t SubstreamType() const;
  void SetOffset(int64_t offset) { FOffset = offset; }
  int64_t GetOffset() const { return FOffset; }

private:
  int64_t FOffset = 0;
};

class TBoundSheetRecordList {
public:
  int32_t Add(std::unique_ptr<TBoundSheetRecord> record);
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  // Index outside the list: XlsErr 34.
  TBoundSheetRecord& Get_Item(int32_t index) const;
  TBoundSheetRecord& operator[](int32_t index) const { return Get_Item(index); }

  const std::u16string& GetSheetName(int32_t index) const { return Get_Item(index).FSheetName; }
  void SetSheetName(int32_t index, const std::u16string& name) { Get_Item(index).FSheetName = name; }
  TXlsSheetVisible GetSheetVisible(int32_t index) const;
  void SetSheetVisible(int32_t index, TXlsSheetVisible value);

private:
  std::vector<std::unique_ptr<TBoundSheetRecord>> FList;
};

// Sheet name -> 0-based sheet index, letter case ignored.
class TSheetNameList {
public:
  // XlsErr 35 when the name exists; names at or after position in list move up by one.
  void Add(const TBoundSheetRecordList& list, int32_t position, int32_t index, const std::u16string& name);
  // Tries base followed by count + 1, count + 2, ... until unused, then adds it.
  void AddUniqueName(const TBoundSheetRecordList& list, int32_t position, std::u16string& name,
                     int32_t index, const std::u16string& base);
  void FixSheetPos(const TBoundSheetRecordList& list, int32_t from, int32_t delta);
  // Nothing when the names are the same; XlsErr 35 when newName is another sheet's.
  void Rename(const std::u16string& oldName, const std::u16string& newName);
  // Index of the sheet; XlrErr 9 when there is none.
  int32_t GetSheet(const std::u16string& name) const;
  // Index of the sheet, -1 when there is none.
  int32_t Get_Item(const std::u16string& name) const;
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  void Clear() { FList.clear(); }

  // At most 31 characters; / \ ? [ ] * become "_", ":" becomes "."; empty gives one
  // blank; a trailing and then a leading "'" become "_".
  static std::u16string MakeValidSheetName(const std::u16string& name);

private:
  std::unordered_map<std::u16string, int32_t> FList;  // keyed by the folded name
};

// The directory: BOUNDSHEET records, their names and the tab ids of the TABID record.
class TBoundSheetList {
public:
  // Adds the name (XlsErr 35 for a name present, ignoring case), then the record. Sheet
  // numbers are 16-bit in the windows and references: past MaxSheetCount sheets XlsErr 51.
  void AddFromFile(std::unique_ptr<TBoundSheetRecord> record);
  static constexpr int32_t MaxSheetCount = 65535;
  // TABID body: u16 ids to its end; a 0 id empties the tab list and ends the reading.
  void AddTabIdFromFile(std::span<const uint8_t> tabIdBody);
  void AddTabIdFromFile(uint32_t tabId);
  // Empties the tab list when its length differs from the number of sheets.
  void CheckTabId();
  // The stored tab id of sheet index, or index + 1 when there is none.
  uint32_t GetTabId(int32_t index);

  int32_t Get_Count() const { return FBoundSheets.Get_Count(); }
  TBoundSheetRecordList& BoundSheets() { return FBoundSheets; }
  const TBoundSheetRecordList& BoundSheets() const { return FBoundSheets; }
  TSheetNameList& SheetNames() { return FSheetNames; }
  const TSheetNameList& SheetNames() const { return FSheetNames; }
  const std::vector<uint32_t>& TabList() const { return FTabList; }
  uint32_t MaxTabId = 0;

private:
  TSheetNameList FSheetNames;
  TBoundSheetRecordList FBoundSheets;
  std::vector<uint32_t> FTabList;
};

}  // namespace xlr
