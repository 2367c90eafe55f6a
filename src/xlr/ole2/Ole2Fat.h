// The sector allocation tables of a compound file (FAT and mini FAT), built whole when
// the file opens, with the detector that marks sectors whose chains cannot be trusted.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Header.h"

namespace xlr {

using TPoisonedNodes = std::unordered_set<uint32_t>;

// A sector may follow at most one sector, and the first sector of a chain follows none:
// a sector that leads to one already reached (or to itself, or out of range) is poisoned,
// and a checked chain walk fails there. The heads of stream chains are not known here, so
// a loop back to one is found by the walk itself (TOle2Chain).
class TOleCycleDetector {
public:
  // With a header, the heads of the directory, DIF and mini FAT chains count as reached.
  TOleCycleDetector(size_t count, const TOle2Header* header);
  // For the entry that leads from sector current to sector next (currentPlusOne = current + 1).
  void Check(uint32_t next, uint64_t currentPlusOne);
  // The poisoned set, or none when it is empty.
  std::unique_ptr<TPoisonedNodes> GetPoisoned();

private:
  void Mark(uint32_t sector);
  std::vector<bool> Sectors;
  std::unique_ptr<TPoisonedNodes> PoisonedNodes;
};

// Shared by both tables: entries, the poisoned set and the steps of the chain walks.
class TOle2AllocTable {
public:
  uint32_t Count() const { return static_cast<uint32_t>(FEntries.size()); }
  uint32_t operator[](uint32_t s) const { return FEntries[s]; }
  // The entry of s for a walk along a chain, counted in StepsFollowed: false when s has no
  // entry, or (checked) is poisoned.
  bool Follow(uint32_t s, bool checked, uint32_t& next) const {
    if (s >= FEntries.size() || (checked && FPoisoned && FPoisoned->count(s))) return false;
    ++FStepsFollowed;
    next = FEntries[s];
    return true;
  }
  // Entries followed by chain walks so far: the work of reading, whatever the reads.
  uint64_t StepsFollowed() const { return FStepsFollowed; }

protected:
  std::vector<uint32_t> FEntries;
  std::unique_ptr<TPoisonedNodes> FPoisoned;
  mutable uint64_t FStepsFollowed = 0;
};

class TOle2FAT : public TOle2AllocTable {
public:
  // Reads the FAT through the header's DIF entries and the DIF chain.
  TOle2FAT(const TOle2Header& header, TStream& stream);

private:
  void LoadDifSector(const uint8_t* bytes, size_t limit, TStream& stream, TOleCycleDetector& detector,
                     std::vector<uint8_t>& sector);
  void LoadFatSector(const uint8_t* bytes, TOleCycleDetector& detector);
  const TOle2Header& Header;
  size_t MaxEntries = 0;
};

class TOle2MiniFAT : public TOle2AllocTable {
public:
  TOle2MiniFAT(const TOle2Header& header, const TOle2FAT& fat, TStream& stream);
};

}  // namespace xlr
