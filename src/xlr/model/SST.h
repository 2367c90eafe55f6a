// The shared string table: every distinct string of the workbook once. Equal
// strings (same option byte, text, runs and far-east bytes) share one entry.
// IndexData maps the file's string indexes to entries while a file loads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/Cell.h"
#include "xlr/model/SSTEntry.h"

namespace xlr {

class TCoreExcelFile;
class TRichString;
struct TRTFRun;

// SST (0x00FC) with its CONTINUE chain: u32 references, u32 unique strings, strings from 8.
class TSSTRecord : public TxBaseRecord {
public:
  using TxBaseRecord::TxBaseRecord;
  uint32_t Get_Count() const;
};

class TSST {
public:
  TSST();
  ~TSST();
  TSST(const TSST&) = delete;
  TSST& operator=(const TSST&) = delete;

  // Reads every string of the SST record and its continuations into the table
  // and the index list.
  void Load(const TSSTRecord& sstRecord);
  // One shared-string item of a package, in file order.
  void LoadXml(TCoreExcelFile* file, const TRichString& item);
  void LoadXml(TCoreExcelFile* file, const std::u16string& text, std::span<const TRTFRun> runs);
  // The entry of a file string index, with one more reference (a slot reference), in
  // constant time and without touching the entry. XlsErr 4 without an index list or for
  // an index outside it.
  TSlotRecordPtr AttachToSST(int64_t index);
  // The same by position: the entry's position in the table, with one more reference.
  uint32_t AttachPosition(int64_t index);
  // The entry at a position AttachPosition gave, and the release of that reference.
  TSSTEntry* EntryAt(uint32_t position) const { return EntryRef(position).Entry; }
  void ReleaseAt(uint32_t position) { --EntryRef(position).Refs; }
  // Adds a string (or finds the equal one); the result holds one reference.
  TSlotRecordPtr AddString(const TRichString& s, TCoreExcelFile* file = nullptr);
  TSlotRecordPtr AddString(TCoreExcelFile* file, const std::u16string& text, std::span<const TRTFRun> runs);
  // A string with packed BIFF8 run bytes (RSTRING).
  TSlotRecordPtr AddStringRaw(const std::u16string& text, std::vector<uint8_t> runBytes);
  void ClearIndexData() { FIndexData.reset(); }

  int32_t Get_Count() const { return static_cast<int32_t>(FEntries.size()); }
  bool HasIndexData() const { return FIndexData != nullptr; }
  int32_t IndexCount() const { return FIndexData ? static_cast<int32_t>(FIndexData->size()) : 0; }
  // The entry of a file index without taking a reference (nullptr outside).
  TSSTEntry* IndexEntry(int32_t index) const;

private:
  // Position in FEntries of the equal entry already in the table, or of the new one added.
  uint32_t Intern(std::unique_ptr<TSSTEntry> entry);
  void GrowLookup();
  void ClearEntries();
  struct TEntryRef {
    TSSTEntry* Entry = nullptr;
    int32_t Refs = 0;
  };
  TEntryRef& EntryRef(uint32_t position) const { return FRefBlocks[position / RefBlockSize][position % RefBlockSize]; }

  std::vector<std::unique_ptr<TSSTEntry>> FEntries;
  // Open addressing over FEntries by hash: each slot holds an entry's hash and its
  // position + 1 (0 for a free slot). A power of two long, at most half full.
  struct TLookupSlot {
    uint32_t Hash = 0;
    uint32_t Entry = 0;
  };
  std::vector<TLookupSlot> FLookup;
  // Each entry with its reference count, side by side in blocks that never move: giving a
  // cell its string reads and counts here only.
  static constexpr uint32_t RefBlockSize = 1024;
  std::vector<std::unique_ptr<TEntryRef[]>> FRefBlocks;
  std::unique_ptr<std::vector<uint32_t>> FIndexData;  // positions in FEntries
};

}  // namespace xlr
