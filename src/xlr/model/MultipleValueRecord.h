// MULRK (0x00BD) and MULBLANK (0x00BE): several cells of one row in one record.
// The cell list drains them cell by cell (Eof / ExtractOne).
#pragma once

#include <cstdint>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/Cell.h"

namespace xlr {

class TBiff8XFMap;

class TMultipleValueRecord : public TxBaseRecord {
public:
  // xfMap may be null: XFs are then kept as stored.
  TMultipleValueRecord(int32_t id, std::vector<uint8_t> body, TBiff8XFMap* xfMap)
      : TxBaseRecord(id, std::move(body)), XFMap(xfMap) {}

  virtual bool Eof() const = 0;
  // The next cell: its column and mapped XF; true with its RK value for an RK
  // cell, false for a blank cell.
  virtual bool ExtractOne(int32_t& col, int32_t& xf, uint32_t& rk) = 0;
  // The next cell as a slot (RK inline, or the shared blank record).
  TCell ExtractOneRecord();

  int32_t CurrentCol = 0;
  TBiff8XFMap* XFMap;

protected:
  int32_t MapXF(uint16_t xf) const;
};

class TMulBlankRecord : public TMultipleValueRecord {
public:
  TMulBlankRecord(std::vector<uint8_t> body, TBiff8XFMap* xfMap)
      : TMultipleValueRecord(0x00BE, std::move(body), xfMap) {}
  bool Eof() const override;
  bool ExtractOne(int32_t& col, int32_t& xf, uint32_t& rk) override;
};

class TMulRKRecord : public TMultipleValueRecord {
public:
  static constexpr int32_t SizeOfRK = 6;
  TMulRKRecord(std::vector<uint8_t> body, TBiff8XFMap* xfMap)
      : TMultipleValueRecord(0x00BD, std::move(body), xfMap) {}
  bool Eof() const override;
  bool ExtractOne(int32_t& col, int32_t& xf, uint32_t& rk) override;
};

}  // namespace xlr
