#include "xlr/core/CompactText.h"

#include <cstring>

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
  __m128i any = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    any = _mm_or_si128(any, _mm_or_si128(a, b));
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < n; ++i) out[i] = in[i];
}

}  // namespace

TCompactText& TCompactText::operator=(const TCompactText& other) {
  if (this == &other) return *this;
  const size_t bytes = other.FLength * (other.FWide ? 2 : 1);
  std::unique_ptr<uint8_t[]> data;
  if (bytes > 0) {
    data = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    std::memcpy(data.get(), other.FData.get(), bytes);
  }
  FData = std::move(data);
  FLength = other.FLength;
  FWide = other.FWide;
  return *this;
}

void TCompactText::Assign(std::u16string_view text) {
  if (text.empty()) {
    Clear();
    return;
  }
  // One byte a character is tried first, in one pass; a character above U+00FF makes the
  // text two bytes a character after all.
  auto data = std::make_unique_for_overwrite<uint8_t[]>(text.size());
  bool wide = Narrow(text.data(), text.size(), data.get()) > 0xFF;
  if (wide) {
    data = std::make_unique_for_overwrite<uint8_t[]>(text.size() * 2);
    std::memcpy(data.get(), text.data(), text.size() * 2);
  }
  FData = std::move(data);
  FLength = text.size();
  FWide = wide;
}

void TCompactText::CopyTo(std::u16string& out) const {
  out.resize(FLength);
  if (FLength == 0) return;
  if (FWide) std::memcpy(out.data(), FData.get(), FLength * 2);
  else Widen(FData.get(), FLength, out.data());
}

bool TCompactText::operator==(std::u16string_view text) const {
  if (text.size() != FLength) return false;
  if (FWide) return FLength == 0 || std::memcmp(FData.get(), text.data(), FLength * 2) == 0;
  for (size_t i = 0; i < FLength; ++i)
    if (text[i] != FData[i]) return false;
  return true;
}

}  // namespace xlr
