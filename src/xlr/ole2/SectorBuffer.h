// The last sector read, so that the many small reads inside one sector cost one read.
#pragma once

#include <cstdint>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Header.h"

namespace xlr {

class TSectorBuffer {
public:
  TSectorBuffer(const TOle2Header& header, TStream& dataStream)
      : Data(header.SectorSize), Header(header), DataStream(dataStream) {}

  void Load(uint32_t sector) {
    if (static_cast<int64_t>(sector) == FSectorId) return;
    FSectorId = -1;
    Header.ReadSector(DataStream, sector, Data.data());
    FSectorId = sector;
  }
  const uint8_t* Bytes() const { return Data.data(); }
  int64_t SectorId() const { return FSectorId; }

private:
  std::vector<uint8_t> Data;
  int64_t FSectorId = -1;
  const TOle2Header& Header;
  TStream& DataStream;
};

}  // namespace xlr
