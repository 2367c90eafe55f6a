// COLINFO (0x007D): width, XF and options of a range of columns.
// Body: first column, last column, width (1/256 character), XF, options, reserved.
#pragma once

#include <cstdint>
#include <vector>

#include "xlr/model/BaseRecord.h"

namespace xlr {

class TBiff8XFMap;

class TColInfoRecord : public TxBaseRecord {
public:
  TColInfoRecord(int32_t id, std::vector<uint8_t> body, const TBiff8XFMap* xfMap)
      : TxBaseRecord(id, std::move(body)), XFMap(xfMap) {}
  TColInfoRecord(int32_t id, std::unique_ptr<TContinueRecord>& continuation, std::vector<uint8_t> body,
                 const TBiff8XFMap* xfMap)
      : TxBaseRecord(id, continuation, std::move(body)), XFMap(xfMap) {}

  int32_t Get_FirstColumn() const { return GetWord(0); }
  int32_t Get_LastColumn() const { return GetWord(2); }
  int32_t Get_Width() const { return GetWord(4); }
  // The cell XF position when there is a map, else as stored.
  int32_t Get_XF() const;
  int32_t Get_Options() const { return GetWord(8); }
  int32_t Get_Length() const { return 12; }

  const TBiff8XFMap* XFMap;
};

}  // namespace xlr
