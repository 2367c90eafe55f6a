// The shared string table: every distinct string of the workbook once. Equal
// strings (same option byte, text, runs and far-east bytes) share one entry.
// IndexData maps the file's string indexes to entries while a file loads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/Cell.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/SSTEntry.h"

namespace xlr {

class TCoreExcelFile;
class TRecordCursor;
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

  // Reads every string of the SST record and its continuations into the table and the
  // index list.
  void Load(const TSSTRecord& sstRecord);
  // Makes room, once, for the strings a shared-strings part announces: count items, of
  // which unique distinct, in a part of partBytes bytes. The counts are only believed as
  // far as the part's size could hold them.
  void ReserveXml(int64_t count, int64_t unique, int64_t partBytes);
  // One shared-string item of a package, in file order. The text is copied into the table
  // only when it is new.
  void LoadXml(TCoreExcelFile* file, const TRichString& item);
  void LoadXml(TCoreExcelFile* file, std::u16string_view text, std::span<const TRTFRun> runs);
  // The same for a plain item, looked up in the table a few items later (or at FinishXml),
  // so that fetching its place in the table overlaps reading the next ones. The text must
  // stay as it is until then; it is copied into the table only when it is new.
  void LoadXmlAhead(std::u16string_view text);
  // Files the items LoadXmlAhead left pending (adding any other string does too); due
  // before their texts change and before the index list is used.
  void FinishXml();
  void DropPendingXml() noexcept { FPendingCount = 0; }
  // The entry of a file string index, with one more reference (a slot reference), in
  // constant time and without touching the entry. XlsErr 4 without an index list or for
  // an index outside it.
  TSlotRecordPtr AttachToSST(int64_t index);
  // The same by position: the entry's position in the table, with one more reference.
  uint32_t AttachPosition(int64_t index);
  // AttachPosition's usual case, in line: an index that is its entry's position gets its
  // reference at once; false (nothing done) for any other.
  bool AttachIdentity(int64_t index, uint32_t& position) {
    if (index < 0 || index >= FIdentity) return false;
    position = static_cast<uint32_t>(index);
    ++Refs(position);
    return true;
  }
  // Ask the memory, ahead of AttachPosition, for what it will touch: the index list's
  // slot of a file index, and (that slot read) the entry's reference count. PrefetchRefs
  // lets indexes outside the list be.
  void PrefetchIndex(int64_t index) const {
    // A prefetch never faults, so the index is not held against the list's size: with
    // that test in front, g++ 12 dropped the prefetch as dead code.
    if (!FIndexData || index < 0) return;
    // Where the index is the entry's position, the reference count is asked for at once.
    if (index < FIdentity) __builtin_prefetch(&Refs(static_cast<uint32_t>(index)));
    else
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(FIndexData->data()) +
                                                       static_cast<uintptr_t>(index) * sizeof(uint32_t)));
  }
  void PrefetchRefs(int64_t index) const;
  // The entry at a position AttachPosition gave, and the release of that reference.
  TSSTEntry* EntryAt(uint32_t position) const { return Entry(position); }
  void ReleaseAt(uint32_t position) { --Refs(position); }
  // Adds a string (or finds the equal one); the result holds one reference.
  TSlotRecordPtr AddString(const TRichString& s, TCoreExcelFile* file = nullptr);
  TSlotRecordPtr AddString(TCoreExcelFile* file, std::u16string_view text, std::span<const TRTFRun> runs);
  // A plain string (or the equal one already there) by its position, with one reference.
  uint32_t AddPosition(std::u16string_view text);
  // A string with packed BIFF8 run bytes (RSTRING).
  TSlotRecordPtr AddStringRaw(std::u16string_view text, std::span<const uint8_t> runBytes);
  void ClearIndexData() {
    FPendingCount = 0;
    FIndexData.reset();
    FIdentity = 0;
  }

  int32_t Get_Count() const { return static_cast<int32_t>(FCount); }
  // The table goes together with every slot that refers to it (its workbook is dropped):
  // the slots need not give back their references one by one.
  void Retire() { FRetired = true; }
  bool Retired() const { return FRetired; }
  bool HasIndexData() const { return FIndexData != nullptr; }
  int32_t IndexCount() const { return FIndexData ? static_cast<int32_t>(FIndexData->size()) : 0; }
  // The entry of a file index without taking a reference (nullptr outside).
  TSSTEntry* IndexEntry(int32_t index) const;

private:
  // What identifies a string: the entry it would make. Extra is empty unless the option
  // byte has bit 3 or 2.
  struct TKey {
    std::u16string_view Text;
    std::span<const uint8_t> Extra;  // run bytes, then far-east bytes
    uint32_t RichLength = 0;
    uint8_t OptionFlags = 0;
    uint32_t Hash = 0;
  };
  // A key for a text and packed run bytes; the text is read once for its hash and width.
  static TKey MakeKey(std::u16string_view text, std::span<const uint8_t> runBytes);
  // Position of the equal entry already in the table, or of the new one made from the key.
  uint32_t Intern(const TKey& key);
  // Position of the entry equal to key, or NoEntry with slot at the free slot where it goes.
  static constexpr uint32_t NoEntry = UINT32_MAX;
  uint32_t Find(const TKey& key, size_t& slot) const;
  // Makes the entry of key at a free slot, its text copied into the arena.
  uint32_t Insert(const TKey& key, size_t slot);
  void MakeRoom() {
    if ((size_t(FCount) + 1) * 2 > FLookupSize) GrowLookup(FLookupSize == 0 ? 64 : FLookupSize * 2);
  }
  TSlotRecordPtr AddKey(const TKey& key);
  // Loading an SST record chain: its strings are read in file order a batch at a time
  // (false when the chain is read to its end), and each batch is filed together, so that
  // the look-up slots of strings a few places ahead are asked for early.
  struct TLoadBatch;
  static bool ReadSSTStrings(TRecordCursor& cursor, TLoadBatch& batch);
  void FileLoadBatch(TLoadBatch& batch);
  void GrowLookup(size_t slots);
  void ClearEntries();


  // Entries are made in blocks that never move, each with the reference counts of its
  // entries side by side: giving a cell its string reads and counts there only. Blocks
  // are cut from slabs of a few of them; a slab's pages are touched as its blocks fill.
  static constexpr uint32_t BlockEntries = TSSTEntry::BlockEntries;
  static constexpr size_t BlockBytes = TSSTEntry::BlockBytes;
  // A slab is cut from the heap, or is a large block (LargeBlock.h) once the table is large.
  struct TSlabDelete {
    constexpr TSlabDelete() noexcept : Large(false) {}
    constexpr explicit TSlabDelete(bool large) noexcept : Large(large) {}
    void operator()(unsigned char* p) const;
    bool Large;
  };
  TSSTEntry* Entry(uint32_t position) const {
    unsigned char* block = FBlocks[position / BlockEntries];
    return std::launder(reinterpret_cast<TSSTEntry*>(block + TSSTEntry::EntriesOffset)) + position % BlockEntries;
  }
  int32_t& Refs(uint32_t position) const {
    return reinterpret_cast<int32_t*>(FBlocks[position / BlockEntries])[position % BlockEntries];
  }
  void AddBlock();
  std::vector<unsigned char*> FBlocks;
  std::vector<std::unique_ptr<unsigned char, TSlabDelete>> FSlabs;
  unsigned char* FSlabNext = nullptr;  // the last slab's blocks not yet in FBlocks
  size_t FSlabBlocksLeft = 0;
  uint32_t FCount = 0;
  bool FRetired = false;

  // Texts and their run and far-east bytes, packed in large chunks freed with the table.
  class TArena {
  public:
    char16_t* Alloc(size_t count);
    void Clear();

  private:
    // A chunk is cut from the heap, or is a large block once the arena is large.
    struct TChunkDelete {
      constexpr TChunkDelete() noexcept : Large(false) {}
      constexpr explicit TChunkDelete(bool large) noexcept : Large(large) {}
      void operator()(char16_t* p) const;
      bool Large;
    };
    std::vector<std::unique_ptr<char16_t[], TChunkDelete>> FChunks;
    size_t FChunked = 0;  // characters in the chunks of the usual size made so far
    char16_t* FPos = nullptr;
    size_t FLeft = 0;
  };
  TArena FTexts;

  // Open addressing over the entries by hash, a power of two long, at most half full. A
  // slot holds 0 when free, else the entry's position + 1 in the bits of the slot
  // numbers and the rest of the entry's hash above them (the bits a slot number leaves
  // out), so that most slots of other strings are passed over without reading the entry.
  // The look-up comes from calloc.
  struct TLookupDelete {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  static std::unique_ptr<uint32_t[], TLookupDelete> NewLookup(size_t slots);
  std::unique_ptr<uint32_t[], TLookupDelete> FLookup;
  size_t FLookupSize = 0;
  std::unique_ptr<std::vector<uint32_t>> FIndexData;  // positions of the entries
  // The position of a file index (XlsErr 4 outside the list).
  uint32_t PositionOf(int64_t index) const;
  // The first FIdentity file indexes are the positions of their entries, as they are in a
  // table without duplicates: their slots need not be read.
  int64_t FIdentity = 0;
  void PushIndex(uint32_t position) {
    if (FIdentity == static_cast<int64_t>(FIndexData->size()) && position == FIdentity) ++FIdentity;
    FIndexData->push_back(position);
  }
  // The items LoadXmlAhead left, oldest first. A large table's slots come from memory, in
  // no order: with 8 items pending, items handed over ready-made (the shared-string worker's)
  // came too fast for their slots, and Find waited on nearly every one.
  static constexpr size_t PendingDepth = 16;
  TKey FPending[PendingDepth];
  size_t FPendingCount = 0;
};

}  // namespace xlr
