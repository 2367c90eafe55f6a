// The root of the binary record loaders, as far as the model needs it: reading one more
// raw record when a value runs past the CONTINUE records already gathered.
#pragma once

#include <memory>

#include "xlr/model/BaseRecord.h"

namespace xlr {

class TCoreBaseRecordLoader {
public:
  virtual ~TCoreBaseRecordLoader() = default;
  // Reads the current record with its continuation chain as an opaque record.
  virtual std::unique_ptr<TxBaseRecord> LoadxBaseRecord() = 0;
};

}  // namespace xlr
