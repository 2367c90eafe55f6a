// A few lines to build BIFF record bodies and CONTINUE chains in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xlr/model/BaseRecord.h"

namespace xlr::test {

struct TBody {
  std::vector<uint8_t> b;
  TBody& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
  TBody& u16(uint32_t v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
  TBody& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
  TBody& f64(double d) { uint64_t x; std::memcpy(&x, &d, 8); u32(static_cast<uint32_t>(x)); return u32(static_cast<uint32_t>(x >> 32)); }
  TBody& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
  // Characters as 8-bit or 16-bit, no header.
  TBody& chars8(const std::u16string& s) { for (char16_t c : s) u8(c); return *this; }
  TBody& chars16(const std::u16string& s) { for (char16_t c : s) u16(c); return *this; }
  // A BIFF8 string with a 2-byte length and no runs.
  TBody& str16(const std::u16string& s, bool wide = false) {
    u16(static_cast<uint32_t>(s.size())).u8(wide ? 1 : 0);
    return wide ? chars16(s) : chars8(s);
  }
  // The 6 bytes every cell body starts with.
  TBody& cell(uint32_t row, uint32_t col, uint32_t xf) { return u16(row).u16(col).u16(xf); }
  operator std::vector<uint8_t>() const { return b; }
};

// A record whose body continues in CONTINUE records.
template <class T, class... Extra>
std::unique_ptr<T> Chain(int32_t id, std::vector<std::vector<uint8_t>> parts, Extra&&... extra) {
  std::unique_ptr<TContinueRecord> head;
  for (size_t i = parts.size(); i-- > 1;) {
    auto c = std::make_unique<TContinueRecord>(0x003C, parts[i]);
    if (head) c->AddContinue(std::move(head));
    head = std::move(c);
  }
  return std::make_unique<T>(id, head, parts[0], std::forward<Extra>(extra)...);
}

}  // namespace xlr::test
