// XFEXT (0x087D) and XFCRC (0x087C): the Excel 2007 extensions of binary XFs
// (true colours, gradients, font schemes, larger indents) and the check that
// they still match the XF records they extend.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/core/ExcelGradient.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/XlsTypes.h"

namespace xlr {

enum class TXFExtType : int32_t {
  CellFgColor = 4,
  CellBgColor = 5,
  CellGradient = 6,
  TopBorderColor = 7,
  BottomBorderColor = 8,
  LeftBorderColor = 9,
  RightBorderColor = 10,
  DiagBorderColor = 11,
  TextColor = 13,
  FontScheme = 14,
  Indent = 15,
};

struct TXFExtProp {
  TXFExtType PropType = TXFExtType::CellFgColor;
  std::span<const uint8_t> Data;
};

// Body: 12-byte future-record header, reserved, u16 XF at 14, reserved, u16
// property count at 18, properties from 20 (u16 type, u16 size including these 4, data).
class TXFExtRecord : public TxBaseRecord {
public:
  explicit TXFExtRecord(std::vector<uint8_t> body) : TxBaseRecord(0x087D, std::move(body)) {}
  TXFExtRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}
  int32_t Get_XF() const { return GetWord(14); }
  int32_t Get_Count() const { return GetWord(18); }
  // Reads the property at position and moves past it; false for a property whose
  // size is below 4 or that runs past the body (processing stops there).
  bool GetProp(size_t& position, TXFExtProp& prop) const;
};

using TXFExtRecordList = std::vector<std::unique_ptr<TXFExtRecord>>;

class TXFCRCRecord {
public:
  explicit TXFCRCRecord(std::span<const uint8_t> body);
  // Adds the bytes of one XF body to a running CRC.
  static void UpdateCRC(std::span<const uint8_t> body, uint32_t& crc);
  // Whether XFEXT records apply: the XFCRC counts the XFs read and its CRC is the
  // running one, there are XFEXT records, and the version setting is not Excel2003.
  bool Matches(int32_t xfCountRead, uint32_t runningCrc, size_t xfExtCount, TXlsBiffVersion version) const {
    return XFCount == xfCountRead && CRC == runningCrc && xfExtCount > 0 && version != TXlsBiffVersion::Excel2003;
  }
  uint32_t CRC = 0;
  int32_t XFCount = 0;
};

struct TBiff8GradientConverter {
  // The gradient of an XFEXT gradient property, or nullptr for an unknown kind.
  static std::unique_ptr<TExcelGradient> FromBiff8(std::span<const uint8_t> data, size_t position);
};

}  // namespace xlr
