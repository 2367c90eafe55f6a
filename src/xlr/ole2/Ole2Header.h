// The header of a compound file: sector geometry, the heads of the FAT, mini FAT, DIF
// and directory chains, and the reading of whole sectors by number.
#pragma once

#include <array>
#include <cstdint>

#include "xlr/core/XlrStream.h"

namespace xlr {

// Sector numbers with a meaning of their own.
struct TOle2Sect {
  static constexpr uint32_t EndOfChain = 0xFFFFFFFE;
  static constexpr uint32_t Free = 0xFFFFFFFF;
  // Values with the top bit set have no successor.
  static constexpr bool IsSpecial(uint32_t s) { return (s & 0x80000000u) != 0; }
};

class TOle2Header {
public:
  static constexpr size_t HeaderSize = 76;   // the fixed fields before the first DIF entries
  static constexpr size_t HeaderDifCount = 109;
  static constexpr uint32_t MiniSectorCutoff = 4096;
  static constexpr std::array<uint8_t, 8> FileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  // Reads the header at the stream's position. An input that is not a compound file
  // sets NotOleDoc (and reads nothing more); a compound file whose geometry cannot be
  // read raises XlsErr 4.
  explicit TOle2Header(TStream& stream);

  bool NotOleDoc = false;
  std::array<uint8_t, HeaderSize> Data{};
  int64_t StartOfs = 0;
  uint32_t SectorSize = 512;
  int32_t uSectorShift = 9;
  uint32_t ulMiniSectorCutoff = MiniSectorCutoff;

  int32_t uMiniSectorShift() const { return U16(32); }
  uint32_t MiniSectorSize() const { return 1u << uMiniSectorShift(); }
  uint32_t csectFat() const { return U32(44); }
  uint32_t sectDirStart() const { return U32(48); }
  uint32_t sectMiniFatStart() const { return U32(60); }
  uint32_t csectMiniFat() const { return U32(64); }
  uint32_t sectDifStart() const { return U32(68); }
  uint32_t csectDif() const { return U32(72); }

  // Whole sectors the input holds after the header (a last one cut short counts).
  uint32_t FileSectors() const { return FFileSectors; }
  uint32_t EntriesPerSector() const { return SectorSize / 4; }
  int64_t SectToStPos(uint32_t sector) const {
    return StartOfs + SectorSize + static_cast<int64_t>(sector) * SectorSize;
  }
  // Reads sector s whole into dest (SectorSize bytes). A sector the input does not hold
  // is XlsErr 4; the part of a last sector that the input cuts short reads as zeros.
  void ReadSector(TStream& stream, uint32_t sector, uint8_t* dest) const;
  // Reads count sectors from first on, as they lie in the input, into dest (count x
  // SectorSize bytes) and returns how many it holds: those past the input's end are left
  // out, the part of a last one cut short reads as zeros. A first sector the input does
  // not hold is XlsErr 4.
  uint32_t ReadSectors(TStream& stream, uint32_t first, uint32_t count, uint8_t* dest) const;

private:
  uint16_t U16(size_t off) const { return static_cast<uint16_t>(Data[off] | (Data[off + 1] << 8)); }
  uint32_t U32(size_t off) const {
    return static_cast<uint32_t>(Data[off]) | (static_cast<uint32_t>(Data[off + 1]) << 8) |
           (static_cast<uint32_t>(Data[off + 2]) << 16) | (static_cast<uint32_t>(Data[off + 3]) << 24);
  }
  uint32_t FFileSectors = 0;
};

}  // namespace xlr
