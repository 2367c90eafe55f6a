/*
 * Builds and reads the shared character blocks of TCompactText. Assign narrows a UTF-16 text into
 * a fresh block in one pass, and switches to a two-byte block only when that pass saw a character
 * above U+00FF. CopyTo and operator== read the block in whichever width FWide records. Release
 * drops one holder of a block, and the last holder destroys and frees it. The SSE2 paths take
 * sixteen characters a round and leave the rest to the plain loops.
 */
#include "xlr/core/CompactText.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xlr {

namespace {

// Stores the low byte of each of n characters at out; gives the characters' bits ORed, so
// that a character above U+00FF shows.
char16_t Narrow(const char16_t* in, size_t n, uint8_t* out) {
  size_t i = 0;
  char16_t seen = 0;
#if defined(__SSE2__)
  // any collects the OR of every vector-loaded character; its eight lanes are folded into seen
  // after the loop, so the tail loop only adds its own characters.
  __m128i any = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    any = _mm_or_si128(any, _mm_or_si128(a, b));
    // Masking to the low byte first keeps _mm_packus_epi16 from saturating: U+0141 stores 0x41, as
    // the scalar cast does, while its high bits are still caught in any.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
  }
  alignas(16) char16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), any);
  for (char16_t c : lanes) seen |= c;
#endif
  for (; i < n; ++i) {
    seen |= in[i];
    out[i] = static_cast<uint8_t>(in[i]);
  }
  return seen;
}

// Widens n one-byte characters into out.
void Widen(const uint8_t* in, size_t n, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // Unpacking against zero puts each byte in the low half of a 16-bit lane, the same zero
    // extension as the scalar loop.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < n; ++i) out[i] = in[i];
}

// Whether n one-byte characters are the n characters at text.
bool EqualNarrow(const uint8_t* chars, const char16_t* text, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    // The mask is 0xFFFF only when all sixteen widened characters matched.
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(_mm_unpacklo_epi8(v, zero), a),
                                       _mm_cmpeq_epi16(_mm_unpackhi_epi8(v, zero), b));
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
  }
#endif
  for (; i < n; ++i)
    if (text[i] != chars[i]) return false;
  return true;
}

}  // namespace

void TCompactText::Release() noexcept {
  // acq_rel on the decrement orders every earlier holder's use of the block before the last holder
  // destroys it. FBlock itself is left unchanged; Clear resets it.
  if (FBlock && FBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    FBlock->~TBlock();
    ::operator delete(FBlock);
  }
}

void TCompactText::Assign(std::u16string_view text) {
  Clear();
  if (text.empty()) return;
  // One byte a character is tried first, in one pass; a character above U+00FF makes the
  // text two bytes a character after all.
  TBlock* block = new (::operator new(sizeof(TBlock) + text.size())) TBlock{1};
  // The narrow block holds exactly the one byte a character Narrow writes, so the pass can run
  // before the width is known.
  const bool wide = Narrow(text.data(), text.size(), block->Chars()) > 0xFF;
  if (wide) {
    block->~TBlock();
    ::operator delete(block);
    block = new (::operator new(sizeof(TBlock) + text.size() * 2)) TBlock{1};
    std::memcpy(block->Chars(), text.data(), text.size() * 2);
  }
  // The new block starts with one holder, this object.
  FBlock = block;
  FLength = text.size();
  FWide = wide;
}

void TCompactText::CopyTo(std::u16string& out) const {
  // For an empty text FBlock is null, hence the return before any read.
  out.resize(FLength);
  if (FLength == 0) return;
  if (FWide) std::memcpy(out.data(), FBlock->Chars(), FLength * 2);
  else Widen(FBlock->Chars(), FLength, out.data());
}

bool TCompactText::operator==(std::u16string_view text) const {
  // An empty text equals an empty view without touching FBlock, which is null then.
  if (text.size() != FLength) return false;
  if (FLength == 0) return true;
  if (FWide) return std::memcmp(FBlock->Chars(), text.data(), FLength * 2) == 0;
  return EqualNarrow(FBlock->Chars(), text.data(), FLength);
}

}  // namespace xlr
