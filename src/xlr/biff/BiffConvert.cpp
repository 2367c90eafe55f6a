#include "xlr/biff/BiffConvert.h"

#include <algorithm>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrEncoding.h"

namespace xlr::biffconvert {

TTextDecoder Decoder(const TXlrEncoding* encoding) {
  if (!encoding) return {};
  return [encoding](std::span<const uint8_t> bytes) { return encoding->GetString(bytes); };
}

void PutWord(TBytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

TBytes PageBreakToBiff8(std::span<const uint8_t> body) {
  TSpanReader r(body);
  const size_t count = r.U16(0);
  r.Check(2, count * 2);
  TBytes out;
  out.reserve(2 + count * 6);
  PutWord(out, 0, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const size_t at = out.size();
    PutWord(out, at, r.U16(2 + 2 * i));
    PutWord(out, at + 2, 0);
    PutWord(out, at + 4, 255);
  }
  return out;
}

namespace {

// Tokens of the older grammars are not converted; only a lone tExp or tTbl token
// (the same five bytes from BIFF3 on) is kept, since it ties a cell to its array,
// table or shared formula.
void AppendTokens(TBytes& out, std::span<const uint8_t> tokens) {
  const bool anchor = tokens.size() == 5 && (tokens[0] == 0x01 || tokens[0] == 0x02);
  const size_t at = out.size();
  PutWord(out, at, anchor ? 5 : 0);
  if (anchor) out.insert(out.end(), tokens.begin(), tokens.end());
}

}  // namespace

TBytes Biff2FormulaToBiff8(std::span<const uint8_t> body) {
  TSpanReader r(body);
  const size_t n = r.U8(16);
  r.Check(17, n);
  TBytes out(20, 0);
  std::copy_n(body.begin(), 6, out.begin());
  std::copy_n(body.begin() + 7, 9, out.begin() + 6);  // result and flags byte
  // BIFF2 tokens differ from BIFF3 on even for tExp; none are kept.
  PutWord(out, 20, 0);
  return out;
}

TBytes Biff34FormulaToBiff8(std::span<const uint8_t> body) {
  TSpanReader r(body);
  const size_t n = r.U16(16);
  auto tokens = r.Bytes(18, n);
  TBytes out(20, 0);
  std::copy_n(body.begin(), 16, out.begin());
  AppendTokens(out, tokens);
  return out;
}

TBytes Biff5FormulaToBiff8(std::span<const uint8_t> body) {
  TSpanReader r(body);
  const size_t n = r.U16(20);
  auto tokens = r.Bytes(22, n);
  TBytes out(body.begin(), body.begin() + 20);
  AppendTokens(out, tokens);
  return out;
}

TBytes ArrayToBiff8(std::span<const uint8_t> body, size_t keep) {
  TSpanReader r(body);
  r.Check(0, keep);
  TBytes out(12, 0);
  std::copy_n(body.begin(), std::min<size_t>(keep, 12), out.begin());
  PutWord(out, 12, 0);
  return out;
}

TBytes Biff2TableToBiff8(uint16_t id, std::span<const uint8_t> body) {
  TSpanReader r(body);
  TBytes out(16, 0);
  auto head = r.Bytes(0, 7);
  std::copy(head.begin(), head.end(), out.begin());
  if (id == 0x0036) {
    if (r.U8(7) != 0) out[6] |= 0x04;
    auto refs = r.Bytes(8, 4);
    std::copy(refs.begin(), refs.end(), out.begin() + 8);
  } else {
    out[6] |= 0x08;
    auto refs = r.Bytes(8, 8);
    std::copy(refs.begin(), refs.end(), out.begin() + 8);
  }
  return out;
}

}  // namespace xlr::biffconvert
