// The shared string table: every distinct string of the workbook once. Equal
// strings (same option byte, text, runs and far-east bytes) share one entry.
// IndexData maps the file's string indexes to entries while a file loads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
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
  // The entry of a file string index, with one more reference (a slot reference).
  // XlsErr 4 without an index list or for an index outside it.
  TSlotRecordPtr AttachToSST(int64_t index);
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
  struct THash {
    size_t operator()(const TSSTEntry* e) const { return e->GetHashCode(); }
  };
  struct TEq {
    bool operator()(const TSSTEntry* a, const TSSTEntry* b) const { return a->Equals(*b); }
  };
  // The equal entry already in the table, or the new one added.
  TSSTEntry* Intern(std::unique_ptr<TSSTEntry> entry);

  std::vector<std::unique_ptr<TSSTEntry>> FEntries;
  std::unordered_set<TSSTEntry*, THash, TEq> FLookup;
  std::unique_ptr<std::vector<TSSTEntry*>> FIndexData;
};

}  // namespace xlr
