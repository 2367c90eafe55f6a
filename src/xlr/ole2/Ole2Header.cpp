#include "xlr/ole2/Ole2Header.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/XlrMessages.h"

namespace xlr {

TOle2Header::TOle2Header(TStream& stream) {
  StartOfs = stream.Position();
  const int64_t size = stream.Size();
  if (size - StartOfs < static_cast<int64_t>(HeaderSize)) {
    NotOleDoc = true;
    return;
  }
  StreamReadAll(stream, Data.data(), HeaderSize);
  if (!std::equal(FileSignature.begin(), FileSignature.end(), Data.begin())) {
    NotOleDoc = true;
    return;
  }
  uSectorShift = U16(30);
  // Compound files use 512- or 4096-byte sectors and 64-byte mini sectors; any other
  // geometry would place every sector wrongly.
  if ((uSectorShift != 9 && uSectorShift != 12) || uMiniSectorShift() != 6)
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  SectorSize = 1u << uSectorShift;
  ulMiniSectorCutoff = U32(56);
  // The format fixes the cutoff. With another one there is no knowing which table a writer
  // put a stream in: taking 4096 would read some streams from the wrong sectors, silently.
  if (ulMiniSectorCutoff != MiniSectorCutoff) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // The header occupies the whole first sector; without it there is no DIF to read.
  const int64_t afterHeader = size - StartOfs - static_cast<int64_t>(SectorSize);
  if (size - StartOfs < 512) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int64_t sectors = afterHeader <= 0 ? 0 : (afterHeader + SectorSize - 1) / SectorSize;
  FFileSectors = static_cast<uint32_t>(std::min<int64_t>(sectors, TOle2Sect::EndOfChain));
}

void TOle2Header::ReadSector(TStream& stream, uint32_t sector, uint8_t* dest) const {
  ReadSectors(stream, sector, 1, dest);
}

uint32_t TOle2Header::ReadSectors(TStream& stream, uint32_t first, uint32_t count, uint8_t* dest) const {
  if (first >= FFileSectors) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  count = std::min(count, FFileSectors - first);
  const size_t want = static_cast<size_t>(count) * SectorSize;
  const int64_t pos = SectToStPos(first);
  if (stream.Position() != pos) stream.SetPosition(pos);
  size_t got = 0;
  while (got < want) {
    const size_t n = stream.Read(dest + got, want - got);
    if (n == 0) break;
    got += n;
  }
  if (got == 0) throw EXlrReadError(TXlrMessages::GetString(TXlrErr::ErrEofReached, {int64_t(SectorSize)}));
  const uint32_t held = static_cast<uint32_t>((got + SectorSize - 1) / SectorSize);
  // Never leave bytes of an earlier read behind a short one.
  std::memset(dest + got, 0, static_cast<size_t>(held) * SectorSize - got);
  return held;
}

}  // namespace xlr
