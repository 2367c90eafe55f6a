/*
 * Reads the parts of XFEXT and XFCRC bodies and builds gradients from XFEXT gradient properties.
 * GetProp walks the property list one entry at a time through a caller-held offset. UpdateCRC
 * folds XF bodies into a running value through a table built at compile time, and TXFCRCRecord
 * keeps the count and CRC that value is compared with. FromBiff8 turns a gradient property's bytes
 * into a linear or rectangular gradient.
 */
#include "xlr/model/XFExtRecord.h"

#include <array>

#include "xlr/core/ExcelColor.h"
#include "xlr/core/SpanReader.h"

namespace xlr {

bool TXFExtRecord::GetProp(size_t& position, TXFExtProp& prop) const {
  TSpanReader r(Data);
  // Example: at position 20 with type 4 and size 12, Data is the 8 bytes from 24 and position
  // becomes 32; on false, position is left unchanged.
  if (!r.Has(position, 4)) return false;
  uint16_t type = r.U16(position), size = r.U16(position + 2);
  if (size < 4 || !r.Has(position, size)) return false;
  prop.PropType = static_cast<TXFExtType>(type);
  prop.Data = r.Bytes(position + 4, size - 4u);
  position += size;
  return true;
}

namespace {
// Constant: made before any code runs, with no guard for a fork to find held.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  // Each entry starts from its byte in the top eight bits and goes through eight shift-left steps,
  // XOR-ing the constant whenever a set bit is shifted out; only the low 16 bits are stored.
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t v = i << 24;
    for (int b = 0; b < 8; b++) {
      bool top = (v & 0x80000000u) != 0;
      v <<= 1;
      if (top) v ^= 0xAF;
    }
    t[i] = v & 0xFFFF;
  }
  return t;
}();
}  // namespace

// The XF count is read as a u16 at offset 14 and the CRC as a u32 at offset 16.
TXFCRCRecord::TXFCRCRecord(std::span<const uint8_t> body) {
  TSpanReader r(body);
  XFCount = r.U16(14);
  CRC = r.U32(16);
}

void TXFCRCRecord::UpdateCRC(std::span<const uint8_t> body, uint32_t& crc) {
  const auto& t = kCrcTable;
  // Each byte picks its table entry by XOR with the top byte of the running value, and that entry
  // is XOR-ed into the value shifted left by eight.
  for (uint8_t b : body) crc = t[((crc >> 24) ^ b) & 0xFF] ^ (crc << 8);
}

std::unique_ptr<TExcelGradient> TBiff8GradientConverter::FromBiff8(std::span<const uint8_t> data, size_t position) {
  TSpanReader r(data);
  uint16_t kind = r.U16(position);
  // Kind 0 is linear and kind 1 is rectangular; other kinds give nullptr.
  if (kind > 1) return nullptr;
  size_t count = r.U16(position + 44);
  // Stops are 22 bytes each from position + 48, so 2 stops occupy 44 bytes, from +48 to +91; Check
  // is handed that whole span before any stop is read.
  r.Check(position + 48, count * 22);
  std::vector<TGradientStop> stops;
  stops.reserve(count);
  for (size_t i = 0; i < count; i++) {
    size_t p = position + 48 + 22 * i;
    // colour type (u16 at 0), value (u32 at 2), position (double at 6), tint (double at 14)
    TExcelColor c = TExcelColor::FromBiff8(data.subspan(p), 0, 14, -1, false, 2, 2);
    stops.emplace_back(c, r.F64(p + 6));
  }
  if (kind == 0) return std::make_unique<TExcelLinearGradient>(stops, r.F64(position + 4));
  // The four doubles are read from offsets 28, 12, 36 and 20, in that order of arguments.
  return std::make_unique<TExcelRectangularGradient>(stops, r.F64(position + 28), r.F64(position + 12),
                                                     r.F64(position + 36), r.F64(position + 20));
}

}  // namespace xlr
