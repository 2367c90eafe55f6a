// Builds compound files in memory for tests, after the published layout: a header, the
// FAT (with DIF sectors beyond 109 FAT sectors), the directory, the mini FAT and mini
// stream for small streams, then the regular streams. After Build the layout is known,
// so that a test can corrupt any field of the result.
//
//   Ole2Builder b;                         // 512-byte sectors; Ole2Builder(12) for 4096
//   b.AddStream(u"Workbook", bytes);
//   std::vector<uint8_t> file = b.Build();
//   b.SetFat(file, b.DirSectors()[0], 0); // then break something
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace xlr::test {

// Collects directory entries, then Build lays out one whole compound file and records where each
// part went. The layout hooks and Set* writers read those records, so they are only valid after
// Build.
class Ole2Builder {
public:
  // Special sector numbers that the FAT, DIF and header use in place of a real sector index.
  static constexpr uint32_t EndOfChain = 0xFFFFFFFE;
  static constexpr uint32_t FreeSect = 0xFFFFFFFF;
  static constexpr uint32_t FatSect = 0xFFFFFFFD;
  static constexpr uint32_t DifSect = 0xFFFFFFFC;
  static constexpr uint32_t NoStream = 0xFFFFFFFF;

  // Offsets of directory entry fields.
  static constexpr size_t DirLeft = 68, DirRight = 72, DirChild = 76, DirStart = 116, DirSize = 120;
  // Offsets of header fields.
  static constexpr size_t HdrSectorShift = 30, HdrMiniShift = 32, HdrCsectFat = 44, HdrDirStart = 48,
                          HdrMiniCutoff = 56, HdrMiniFatStart = 60, HdrCsectMiniFat = 64, HdrDifStart = 68,
                          HdrCsectDif = 72, HdrDif = 76;

  // Entry 0 is always the root storage (type 5) with no parent. For example, shift 9 gives
  // 512-byte sectors.
  explicit Ole2Builder(int sectorShift = 9) : Shift(sectorShift), SectorSize(1u << sectorShift) {
    Entries.push_back({u"Root Entry", 5, {}, -1, false});
  }

  // A storage below parent (0 = the root); returns its SID.
  int AddStorage(const std::u16string& name, int parent = 0) {
    // The index into Entries is also the entry's SID, because Build writes the entries in this
    // order.
    Entries.push_back({name, 1, {}, parent, false});
    return int(Entries.size()) - 1;
  }
  // A stream below parent; small ones go to the mini stream unless forceRegular.
  int AddStream(const std::u16string& name, std::vector<uint8_t> bytes, int parent = 0, bool forceRegular = false) {
    Entries.push_back({name, 2, std::move(bytes), parent, forceRegular});
    return int(Entries.size()) - 1;
  }
  // Stores the bytes of the text unchanged; it never forces regular sectors.
  int AddStream(const std::u16string& name, const std::string& text, int parent = 0) {
    return AddStream(name, std::vector<uint8_t>(text.begin(), text.end()), parent);
  }

  // Written into the header and also used by IsRegular to choose where each stream goes. Changing
  // it moves streams between the mini stream and regular sectors.
  uint32_t MiniCutoff = 4096;
  // Extra FAT sectors beyond the ones needed (all entries free): to reach DIF sectors
  // without a huge file.
  uint32_t ExtraFatSectors = 0;

  std::vector<uint8_t> Build() {
    // The number of 4-byte FAT entries per sector: 128 for 512-byte sectors.
    const uint32_t perSector = SectorSize / 4;
    // Mini stream.
    std::vector<uint8_t> mini;
    std::vector<uint32_t> miniFat;
    for (auto& e : Entries) {
      // Every Start is reset so that a second Build begins fresh. Storages and empty streams keep
      // EndOfChain.
      e.Start = EndOfChain;
      if (e.Type != 2 || e.Bytes.empty() || IsRegular(e)) continue;
      const uint32_t first = uint32_t(mini.size() / 64);
      // Mini sectors are 64 bytes. For example, 300 bytes take 5 mini sectors, and the mini stream
      // is padded with zeros to 320 bytes.
      const uint32_t count = uint32_t((e.Bytes.size() + 63) / 64);
      mini.insert(mini.end(), e.Bytes.begin(), e.Bytes.end());
      mini.resize(size_t(first + count) * 64, 0);
      // Each small stream gets consecutive mini sectors chained in order.
      for (uint32_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? first + i + 1 : EndOfChain);
      e.Start = first;
    }
    // Directory entries are 128 bytes, so one 512-byte sector holds 4 of them.
    const uint32_t dirSectors = Ceil(uint64_t(Entries.size()) * 128, SectorSize);
    const uint32_t miniFatSectors = Ceil(uint64_t(miniFat.size()) * 4, SectorSize);
    const uint32_t miniSectors = Ceil(mini.size(), SectorSize);
    uint64_t streamSectors = 0;
    for (auto& e : Entries)
      if (e.Type == 2 && IsRegular(e)) streamSectors += Ceil(e.Bytes.size(), SectorSize);
    const uint64_t other = dirSectors + miniFatSectors + miniSectors + streamSectors;
    uint32_t fat = 1, dif = 0;
    // Finds the smallest FAT count that can also cover the FAT and DIF sectors themselves. Each
    // DIF sector lists perSector-1 FAT sectors, because its last slot links to the next DIF
    // sector. For example, with other=300 and 128 entries per sector, fat=2 covers 256 < 302
    // sectors, while fat=3 covers 384 >= 303.
    for (;;) {
      dif = fat > 109 ? Ceil(fat - 109, perSector - 1) : 0;
      if (uint64_t(fat) * perSector >= other + fat + dif) break;
      ++fat;
    }
    // Extra FAT sectors stay all free, and the DIF count is recomputed for the larger total.
    fat += ExtraFatSectors;
    dif = fat > 109 ? Ceil(fat - 109, perSector - 1) : 0;
    const uint32_t total = uint32_t(fat + dif + other);

    std::vector<uint32_t> fatEntries(size_t(fat) * perSector, FreeSect);
    uint32_t next = 0;
    FatSectors.clear();
    DifSectors.clear();
    // Sector order: FAT sectors from sector 0, then DIF sectors, then the chains of the directory,
    // mini FAT, mini stream and regular streams.
    for (uint32_t i = 0; i < fat; ++i) { FatSectors.push_back(next); fatEntries[next++] = FatSect; }
    for (uint32_t i = 0; i < dif; ++i) { DifSectors.push_back(next); fatEntries[next++] = DifSect; }
    // Gives the next count sectors one consecutive chain. A count of zero uses no sectors and
    // returns EndOfChain.
    auto chain = [&](uint32_t count) {
      const uint32_t first = next;
      for (uint32_t i = 0; i < count; ++i, ++next) fatEntries[next] = i + 1 < count ? next + 1 : EndOfChain;
      return count ? first : EndOfChain;
    };
    const uint32_t dirStart = chain(dirSectors);
    DirSectorList.clear();
    for (uint32_t i = 0; i < dirSectors; ++i) DirSectorList.push_back(dirStart + i);
    const uint32_t miniFatStart = chain(miniFatSectors);
    MiniFatStart = miniFatStart;
    // The root's start is the first sector of the mini stream.
    Entries[0].Start = chain(miniSectors);
    for (auto& e : Entries)
      if (e.Type == 2 && IsRegular(e)) e.Start = chain(Ceil(e.Bytes.size(), SectorSize));

    // One extra sector for the header, which SectorOffset places before sector 0.
    std::vector<uint8_t> out(size_t(total + 1) * SectorSize, 0);
    // Header.
    static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), sig, 8);
    Put16(out, 24, 0x3E);
    Put16(out, 26, Shift == 12 ? 4 : 3);
    Put16(out, 28, 0xFFFE);
    Put16(out, HdrSectorShift, uint16_t(Shift));
    Put16(out, HdrMiniShift, 6);
    Put32(out, 40, Shift == 12 ? dirSectors : 0);
    Put32(out, HdrCsectFat, fat);
    Put32(out, HdrDirStart, dirStart);
    Put32(out, HdrMiniCutoff, MiniCutoff);
    Put32(out, HdrMiniFatStart, miniFatStart);
    Put32(out, HdrCsectMiniFat, miniFatSectors);
    Put32(out, HdrDifStart, dif ? DifSectors[0] : EndOfChain);
    Put32(out, HdrCsectDif, dif);
    // The header holds the first 109 FAT sector numbers; unused slots are free.
    for (uint32_t i = 0; i < 109; ++i) Put32(out, HdrDif + 4 * i, i < fat ? FatSectors[i] : FreeSect);
    // DIF sectors.
    for (uint32_t d = 0; d < dif; ++d) {
      const size_t base = SectorOffset(DifSectors[d]);
      for (uint32_t k = 0; k < perSector - 1; ++k) {
        // For example, with 128 entries per sector, DIF sector 1 starts at FAT sector index 236.
        const uint32_t idx = 109 + d * (perSector - 1) + k;
        Put32(out, base + 4 * k, idx < fat ? FatSectors[idx] : FreeSect);
      }
      // The last slot links to the next DIF sector, or ends the chain.
      Put32(out, base + SectorSize - 4, d + 1 < dif ? DifSectors[d + 1] : EndOfChain);
    }
    // FAT.
    for (size_t i = 0; i < fatEntries.size(); ++i)
      Put32(out, SectorOffset(FatSectors[i / perSector]) + 4 * (i % perSector), fatEntries[i]);
    // Directory: each storage's children as a chain of right siblings.
    std::vector<int> lastChild(Entries.size(), -1);
    // Children are linked only through right siblings, in insertion order. Left links are always
    // NoStream, so the tree is a plain list.
    std::vector<int32_t> child(Entries.size(), -1), right(Entries.size(), -1);
    for (size_t i = 1; i < Entries.size(); ++i) {
      const int p = Entries[i].Parent;
      if (lastChild[size_t(p)] < 0) child[size_t(p)] = int32_t(i);
      else right[size_t(lastChild[size_t(p)])] = int32_t(i);
      lastChild[size_t(p)] = int(i);
    }
    for (size_t i = 0; i < Entries.size(); ++i) {
      const size_t base = DirEntryOffset(int(i));
      const auto& e = Entries[i];
      for (size_t c = 0; c < e.Name.size() && c < 31; ++c) Put16(out, base + 2 * c, e.Name[c]);
      // The name is cut to 31 characters, and its byte length counts the terminator: Workbook
      // gives 18.
      Put16(out, base + 64, uint16_t((std::min<size_t>(e.Name.size(), 31) + 1) * 2));
      out[base + 66] = e.Type;
      out[base + 67] = 1;
      Put32(out, base + DirLeft, NoStream);
      Put32(out, base + DirRight, uint32_t(right[i]));
      Put32(out, base + DirChild, uint32_t(child[i]));
      Put32(out, base + DirStart, e.Start);
      // The root's size is the length of the mini stream, padding included.
      Put32(out, base + DirSize, i == 0 ? uint32_t(mini.size()) : uint32_t(e.Bytes.size()));
    }
    // Unused slots in the last directory sector get NoStream links, and the zero fill makes their
    // type 0.
    for (size_t i = Entries.size(); i < size_t(dirSectors) * (SectorSize / 128); ++i) {
      const size_t base = DirEntryOffset(int(i));
      Put32(out, base + DirLeft, NoStream);
      Put32(out, base + DirRight, NoStream);
      Put32(out, base + DirChild, NoStream);
    }
    // Mini FAT, mini stream, streams.
    for (size_t i = 0; i < size_t(miniFatSectors) * perSector; ++i)
      Put32(out, SectorOffset(miniFatStart + uint32_t(i / perSector)) + 4 * (i % perSector),
            i < miniFat.size() ? miniFat[i] : FreeSect);
    if (!mini.empty()) std::memcpy(out.data() + SectorOffset(Entries[0].Start), mini.data(), mini.size());
    for (auto& e : Entries)
      if (e.Type == 2 && IsRegular(e)) std::memcpy(out.data() + SectorOffset(e.Start), e.Bytes.data(), e.Bytes.size());
    return out;
  }

  // ---- the layout of the last Build, and hooks to corrupt it ----
  size_t SectorOffset(uint32_t s) const { return size_t(s + 1) * SectorSize; }
  // Uses the directory sectors of the last Build. at() throws for a SID past them.
  size_t DirEntryOffset(int sid) const {
    const uint32_t per = SectorSize / 128;
    return SectorOffset(DirSectorList.at(size_t(sid) / per)) + (size_t(sid) % per) * 128;
  }
  // Finds which FAT sector lists the given sector, then the entry's place within it.
  size_t FatEntryOffset(uint32_t sector) const {
    const uint32_t per = SectorSize / 4;
    return SectorOffset(FatSectors.at(sector / per)) + 4 * (sector % per);
  }
  const std::vector<uint32_t>& FatSectorList() const { return FatSectors; }
  const std::vector<uint32_t>& DifSectorList() const { return DifSectors; }
  const std::vector<uint32_t>& DirSectors() const { return DirSectorList; }
  // First sector (or mini sector) of an entry.
  uint32_t StartOf(int sid) const { return Entries.at(size_t(sid)).Start; }

  void SetFat(std::vector<uint8_t>& file, uint32_t sector, uint32_t value) const {
    Put32(file, FatEntryOffset(sector), value);
  }
  // The mini FAT entry of a mini sector (its sectors follow each other in the file).
  void SetMiniFat(std::vector<uint8_t>& file, uint32_t miniSector, uint32_t value) const {
    const uint32_t per = SectorSize / 4;
    Put32(file, SectorOffset(MiniFatStart + miniSector / per) + 4 * (miniSector % per), value);
  }
  // The type byte of an entry (0 unallocated, 1 storage, 2 stream, 5 root).
  void SetDirType(std::vector<uint8_t>& file, int sid, uint8_t type) const { file.at(DirEntryOffset(sid) + 66) = type; }
  void SetDir(std::vector<uint8_t>& file, int sid, size_t field, uint32_t value) const {
    Put32(file, DirEntryOffset(sid) + field, value);
  }
  static void SetHeader(std::vector<uint8_t>& file, size_t field, uint32_t value) { Put32(file, field, value); }
  static void SetHeader16(std::vector<uint8_t>& file, size_t field, uint16_t value) { Put16(file, field, value); }

  // The at() call throws before anything is written, so an offset past the end changes no byte.
  // Values are written little-endian.
  static void Put16(std::vector<uint8_t>& b, size_t off, uint16_t v) {
    b.at(off + 1);
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
  }
  static void Put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    // The last byte is bounds-checked first, so a write is either whole or does not happen at all.
    b.at(off + 3);
    for (int i = 0; i < 4; ++i) b[off + size_t(i)] = uint8_t(v >> (8 * i));
  }

private:
  struct Entry {
    std::u16string Name;
    uint8_t Type;  // 1 storage, 2 stream, 5 root
    std::vector<uint8_t> Bytes;
    int Parent;
    bool ForceRegular;
    uint32_t Start = EndOfChain;
  };
  // With the default cutoff, 4095 bytes go to the mini stream and 4096 to regular sectors. A
  // cutoff of 0 sends every stream to regular sectors.
  bool IsRegular(const Entry& e) const { return e.ForceRegular || e.Bytes.size() >= MiniCutoff; }
  // Rounds up in 64 bits, then truncates to 32 bits.
  static uint32_t Ceil(uint64_t n, uint64_t d) { return uint32_t((n + d - 1) / d); }

  int Shift;
  uint32_t SectorSize;
  std::vector<Entry> Entries;
  // Refilled by each Build; the layout hooks read them.
  std::vector<uint32_t> FatSectors, DifSectors, DirSectorList;
  // Stays EndOfChain when there is no mini FAT, because chain(0) returns that value.
  uint32_t MiniFatStart = EndOfChain;
};

}  // namespace xlr::test
