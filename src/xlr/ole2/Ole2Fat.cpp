/*
 * Reads the FAT and mini FAT of a compound file into flat entry lists, entry i naming the sector
 * after sector i. FAT sectors are named first by the header's DIF entries, then along the DIF
 * chain; the mini FAT follows its own chain through the finished FAT. While entries load, a
 * TOleCycleDetector poisons the sectors whose links cannot be trusted, and each table keeps that
 * set for the checked TOle2Chain walks.
 */
#include "xlr/ole2/Ole2Fat.h"

#include <algorithm>

#include "xlr/core/XlrMessages.h"
#include "xlr/ole2/Ole2Chain.h"

namespace xlr {

namespace {

[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---- TOleCycleDetector ----

TOleCycleDetector::TOleCycleDetector(size_t count, const TOle2Header* header) : Sectors(count, false) {
  if (!header) return;
  Mark(header->sectDirStart());
  // The format's reserved markers all have the top bit set, so as signed values they are not above
  // zero and are skipped.
  if (static_cast<int32_t>(header->sectDifStart()) > 0) Mark(header->sectDifStart());
  if (static_cast<int32_t>(header->sectMiniFatStart()) > 0) Mark(header->sectMiniFatStart());
}

void TOleCycleDetector::Mark(uint32_t sector) {
  if (sector < Sectors.size()) Sectors[sector] = true;
}

void TOleCycleDetector::Check(uint32_t next, uint64_t currentPlusOne) {
  if (TOle2Sect::IsSpecial(next)) return;
  // Entry i arrives as i + 1: entry 5 gives 6, so current is 5.
  const uint32_t current = static_cast<uint32_t>(currentPlusOne - 1);
  auto poison = [this](uint32_t s) {
    if (!PoisonedNodes) PoisonedNodes = std::make_unique<TPoisonedNodes>();
    PoisonedNodes->insert(s);
  };
  if (next == current) poison(next);
  // The first link into a sector marks it. A second link, or a target past the detector's range,
  // poisons the sector that links there: if sectors 3 and 7 both lead to 9, the one checked second
  // is poisoned.
  if (next < Sectors.size() && !Sectors[next]) {
    Sectors[next] = true;
  } else {
    poison(current);
  }
}

std::unique_ptr<TPoisonedNodes> TOleCycleDetector::GetPoisoned() {
  if (PoisonedNodes && PoisonedNodes->empty()) PoisonedNodes.reset();
  return std::move(PoisonedNodes);
}

// ---- TOle2FAT ----

TOle2FAT::TOle2FAT(const TOle2Header& header, TStream& stream) : Header(header) {
  const uint32_t fileSectors = header.FileSectors();
  // Counts from the header are only believed as far as the file can hold them.
  if (header.csectFat() > fileSectors || header.csectDif() > fileSectors) ThrowInvalid();
  const size_t perSector = header.EntriesPerSector();
  // FAT sectors past the ones that describe the file's own sectors describe nothing.
  MaxEntries = (static_cast<size_t>(fileSectors) + perSector - 1) / perSector * perSector;
  const size_t declared = static_cast<size_t>(header.csectFat()) * perSector;
  const size_t expected = std::min(declared, MaxEntries);
  TOleCycleDetector detector(expected + TOle2Header::HeaderDifCount + 16, &header);
  FEntries.reserve(expected);

  std::vector<uint8_t> sector(header.SectorSize);
  std::array<uint8_t, TOle2Header::HeaderDifCount * 4> headDif{};
  stream.SetPosition(header.StartOfs + TOle2Header::HeaderSize);
  StreamReadAll(stream, headDif.data(), headDif.size());
  // Header slots use their full length, while a DIF sector keeps its last four bytes for the next
  // DIF sector's number, which is read below.
  LoadDifSector(headDif.data(), headDif.size(), stream, detector, sector);

  std::vector<uint8_t> dif(header.SectorSize);
  // A DIF sector met again would load its FAT sectors again, after the FAT's own.
  std::vector<bool> seen(header.csectDif() ? fileSectors : 0, false);
  uint32_t s = header.sectDifStart();
  for (uint32_t i = 0; i < header.csectDif(); ++i) {
    // A DIF chain that ends, leaves the file or comes back to a sector before csectDif sectors are
    // read is refused.
    if (s == TOle2Sect::EndOfChain || s >= fileSectors || seen[s]) ThrowInvalid();
    seen[s] = true;
    header.ReadSector(stream, s, dif.data());
    LoadDifSector(dif.data(), header.SectorSize - 4, stream, detector, sector);
    s = U32At(dif.data() + header.SectorSize - 4);
  }
  FPoisoned = detector.GetPoisoned();
}

void TOle2FAT::LoadDifSector(const uint8_t* bytes, size_t limit, TStream& stream, TOleCycleDetector& detector,
                             std::vector<uint8_t>& sector) {
  const size_t perSector = Header.EntriesPerSector();
  for (size_t off = 0; off + 4 <= limit; off += 4) {
    // Entries past MaxEntries are never kept, however many FAT sectors the DIF lists.
    if (FEntries.size() >= MaxEntries) return;
    const uint32_t s = U32At(bytes + off);
    // Ends only the current DIF sector; the constructor still goes on to the next one.
    if (s == TOle2Sect::EndOfChain) return;
    if (s == TOle2Sect::Free) {
      // A hole keeps the numbering of the FAT sectors after it.
      FEntries.insert(FEntries.end(), perSector, TOle2Sect::Free);
      continue;
    }
    Header.ReadSector(stream, s, sector.data());
    LoadFatSector(sector.data(), detector);
  }
}

void TOle2FAT::LoadFatSector(const uint8_t* bytes, TOleCycleDetector& detector) {
  const size_t perSector = Header.EntriesPerSector();
  const size_t first = FEntries.size();
  // All entries of the sector are appended before checking, so entry i is checked as the link out
  // of sector i.
  for (size_t k = 0; k < perSector; ++k) FEntries.push_back(U32At(bytes + 4 * k));
  for (size_t i = first; i < FEntries.size(); ++i) detector.Check(FEntries[i], uint64_t(i) + 1);
}

// ---- TOle2MiniFAT ----

TOle2MiniFAT::TOle2MiniFAT(const TOle2Header& header, const TOle2FAT& fat, TStream& stream) {
  const uint32_t count = header.csectMiniFat();
  // With no mini FAT the table stays empty, and any mini stream read then fails its Count check.
  if (count == 0) return;
  if (count > header.FileSectors()) ThrowInvalid();
  const size_t perSector = header.EntriesPerSector();
  const size_t m = static_cast<size_t>(count) * perSector;
  TOleCycleDetector detector(m + 16, nullptr);
  FEntries.reserve(m);
  std::vector<uint8_t> sector(header.SectorSize);
  TOle2Chain chain(fat, header.sectMiniFatStart(), true);
  for (uint32_t i = 0; i < count; ++i) {
    // Some writers count a mini FAT they never wrote (the chain is empty): what the
    // chain holds is the mini FAT, and a read that needs more fails then.
    if (!chain.Has(i)) break;
    header.ReadSector(stream, chain.Sector(i), sector.data());
    for (size_t k = 0; k < perSector; ++k) {
      FEntries.push_back(U32At(sector.data() + 4 * k));
      // After the push, size is the new entry's index plus one, as Check expects.
      detector.Check(FEntries.back(), FEntries.size());
    }
  }
  FPoisoned = detector.GetPoisoned();
}

}  // namespace xlr
