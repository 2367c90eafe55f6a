// Body conversions shared by the BIFF2-4 and BIFF5/7 loaders: older record layouts
// rewritten into the BIFF8 (or, for XF and FONT, BIFF5) bodies the model reads. Every
// length taken from a body is checked against it (XlsErr 4 when it claims more).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xlr/model/StrOps.h"

namespace xlr {

class TXlrEncoding;

namespace biffconvert {

using TBytes = std::vector<uint8_t>;

// A decoder for 8-bit text in the given code page; none (BIFF8 text) for null.
TTextDecoder Decoder(const TXlrEncoding* encoding);

void PutWord(TBytes& b, size_t at, uint16_t v);

// Page breaks (count, then one word per break) as BIFF8 breaks: position, 0, 255.
TBytes PageBreakToBiff8(std::span<const uint8_t> body);

// BIFF2 FORMULA / BIFF3-4 FORMULA bodies in the BIFF8 layout, keeping the cached
// result and dropping the tokens of the older grammar.
TBytes Biff2FormulaToBiff8(std::span<const uint8_t> body);
TBytes Biff34FormulaToBiff8(std::span<const uint8_t> body);
// The same for BIFF5 bodies, already in the BIFF8 layout apart from their tokens.
TBytes Biff5FormulaToBiff8(std::span<const uint8_t> body);

// ARRAY bodies (range and options kept, tokens dropped) in the BIFF8 layout.
TBytes ArrayToBiff8(std::span<const uint8_t> body, size_t keep);

// BIFF2 TABLE (0x0036, 0x0037) as a 16-byte BIFF8 TABLE body.
TBytes Biff2TableToBiff8(uint16_t id, std::span<const uint8_t> body);

}  // namespace biffconvert
}  // namespace xlr
