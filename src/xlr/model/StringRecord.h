// STRING (0x0207): the string result of the formula before it; one BIFF8 string
// with a 2-byte length at offset 0, possibly continued.
#pragma once

#include <string>

#include "xlr/model/BaseRecord.h"

namespace xlr {

class TStringRecord : public TxBaseRecord {
public:
  using TxBaseRecord::TxBaseRecord;
  // A STRING body built from a text (16-bit characters only when needed); older
  // loaders hand their strings over in this form.
  static std::unique_ptr<TStringRecord> CreateFromText(const std::u16string& text);

  std::u16string Value() const;
};

}  // namespace xlr
