// Hashes of the reader: MurmurHash3 (x86, 32-bit) for dictionary keys and the fixed
// SwitchHash/SwitchString values that the .xlsx element-name switches are compiled against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace xlr {

namespace hashdetail {
// Rotates left by r. The callers shown pass only 5, 13 and 15, so the right shift by 32 - r stays
// below 32.
constexpr uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
// This is MurmurHash3's block mix: multiply, rotate by 15, multiply again.
constexpr uint32_t MixK(uint32_t k) {
  k *= 0xCC9E2D51u;
  k = Rotl(k, 15);
  k *= 0x1B873593u;
  return k;
}
// This is MurmurHash3's finaliser, which spreads each input bit over the whole result.
constexpr uint32_t FMix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}
}  // namespace hashdetail

// MurmurHash3 x86 32-bit of a byte range.
constexpr uint32_t XlrHash(const uint8_t* data, size_t length, uint32_t seed) {
  using namespace hashdetail;
  uint32_t h = seed;
  const size_t blocks = length / 4;
  for (size_t i = 0; i < blocks; ++i) {
    // Each 4-byte block is read little-endian byte by byte, so the hash does not depend on the
    // host's byte order.
    const uint32_t k = static_cast<uint32_t>(data[4 * i]) | (static_cast<uint32_t>(data[4 * i + 1]) << 8) |
                       (static_cast<uint32_t>(data[4 * i + 2]) << 16) | (static_cast<uint32_t>(data[4 * i + 3]) << 24);
    h ^= MixK(k);
    h = Rotl(h, 13);
    h = h * 5 + 0xE6546B64u;
  }
  const uint8_t* tail = data + blocks * 4;
  uint32_t k = 0;
  // The one to three leftover bytes are folded into one last key. The fallthrough adds the higher
  // bytes first, and case 1 mixes the key into h.
  switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1: k ^= tail[0]; h ^= MixK(k);
  }
  // The length is mixed in before the finaliser, so inputs that differ only by trailing zero bytes
  // still hash apart.
  h ^= static_cast<uint32_t>(length);
  return FMix(h);
}

inline uint32_t XlrHash(std::span<const uint8_t> bytes, uint32_t seed) { return XlrHash(bytes.data(), bytes.size(), seed); }

// MurmurHash3 of the UTF-16LE bytes of a text, seed 0; the empty text hashes to 0.
constexpr uint32_t XlrHash(std::u16string_view text) {
  using namespace hashdetail;
  uint32_t h = 0;
  const size_t n = text.size();
  // Each pair of UTF-16 units forms one block, with the first unit in the low half. These are the
  // same blocks as hashing the UTF-16LE bytes, without copying them.
  for (size_t i = 0; i + 1 < n; i += 2) {
    const uint32_t k = static_cast<uint32_t>(text[i]) | (static_cast<uint32_t>(text[i + 1]) << 16);
    h ^= MixK(k);
    h = Rotl(h, 13);
    h = h * 5 + 0xE6546B64u;
  }
  // An odd last unit is treated as a two-byte tail. The length mixed in is in bytes, n * 2, as the
  // byte-range hash would use.
  if (n & 1) h ^= MixK(static_cast<uint32_t>(text[n - 1]));
  h ^= static_cast<uint32_t>(n * 2);
  return FMix(h);
}

// The hash the element-name switches dispatch on (fixed values).
constexpr uint32_t SwitchHash(std::u16string_view text) { return XlrHash(text); }

// Packs up to 8 characters' low bytes into a case value; the shift wraps modulo 32.
constexpr uint32_t SwitchString(std::u16string_view text) {
  // Example: u"ab" gives (0x61 << 8) + 0x62 = 0x6162. With 8 characters, the first one's shift of
  // 56 wraps to 24, so characters 1 and 5 land on the same byte and are added together.
  const size_t n = text.size() < 8 ? text.size() : 8;
  uint64_t value = 0;
  for (size_t i = 1; i <= n; ++i) {
    const uint64_t b = static_cast<uint64_t>(text[i - 1] & 0xFF);
    value += b << (((n - i) * 8) % 32);
  }
  return static_cast<uint32_t>(value);
}

// The character of a one-character text, 0xFFFF otherwise.
constexpr char16_t SwitchChar(std::u16string_view text) { return text.size() == 1 ? text[0] : char16_t(0xFFFF); }

// Case numbers of the xlsx Boolean texts; 0 for every other text.
enum THashBoolean : int { HashBoolNone = 0, HashBoolTrue = 1, HashBoolFalse = 2, HashBoolOne = 3, HashBoolZero = 4, HashBoolOn = 5, HashBoolOff = 6 };
constexpr int HashToXlsxBoolean(std::u16string_view text) {
  // The cases are fixed hash values, so any change to XlrHash or its seed stops them matching. A
  // different text whose hash collides with one of them would be taken as that Boolean.
  switch (SwitchHash(text)) {
    case 0xE58CE4C0u: return HashBoolTrue;
    case 0x239D3C5Bu: return HashBoolFalse;
    case 0xF879CC33u: return HashBoolOne;
    case 0x16F162E0u: return HashBoolZero;
    case 0x85A7831Fu: return HashBoolOn;
    case 0x2816EF1Cu: return HashBoolOff;
    default: return HashBoolNone;
  }
}

// A value of mixed kind for GetHashObj.
using THashValue = std::variant<int32_t, bool, std::u16string, double, int64_t>;

struct HashCoder {
  // Mixes one 32-bit value with xorshifts and multiplies. Mix(0) is 0, and equal inputs always
  // give equal outputs.
  static constexpr uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
  }
  // Combines two values in order: a's mix is rotated by 5 and added to itself before b's mix is
  // XORed in. GetHash(a, b) and GetHash(b, a) therefore generally differ.
  static constexpr int32_t GetHash(int32_t a, int32_t b) {
    const uint32_t ha = Mix(static_cast<uint32_t>(a));
    return static_cast<int32_t>((hashdetail::Rotl(ha, 5) + ha) ^ Mix(static_cast<uint32_t>(b)));
  }
  static constexpr int32_t GetHash(int32_t a, int32_t b, int32_t c) { return GetHash(GetHash(a, b), c); }
  static constexpr int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d) { return GetHash(GetHash(a, b, c), d); }
  static constexpr int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    return GetHash(GetHash(a, b, c, d), e);
  }
  // Folds from the left starting at 0. An empty span gives 0, and one value v gives GetHash(0, v).
  static int32_t GetHash(std::span<const int32_t> values) {
    int32_t r = 0;
    for (int32_t v : values) r = GetHash(r, v);
    return r;
  }
  static int32_t GetHashIncremental(int32_t seed, int32_t value) {
    uint8_t b[4];
    // The four bytes are copied in host byte order, then hashed with seed as the MurmurHash seed.
    std::memcpy(b, &value, 4);
    return static_cast<int32_t>(XlrHash(b, 4, static_cast<uint32_t>(seed)));
  }
  static int32_t IncrementalHash(int32_t seed, int32_t value) { return GetHashIncremental(seed, value); }
  // Empty text returns 0 without hashing, which matches XlrHash of an empty text.
  static int32_t Hash(std::u16string_view text) { return text.empty() ? 0 : static_cast<int32_t>(XlrHash(text)); }
  static int32_t HashCaseInsensitive(std::u16string_view text);
  static int32_t Hash(bool value) { return value ? 1 : 0; }
  static int32_t Hash(int64_t value) {
    uint8_t b[8];
    std::memcpy(b, &value, 8);
    return static_cast<int32_t>(XlrHash(b, 8, 0));
  }
  // An empty span returns 0 without hashing. Other bytes use seed 0, as the int64_t overload does.
  static int32_t Hash(std::span<const uint8_t> bytes) {
    return bytes.empty() ? 0 : static_cast<int32_t>(XlrHash(bytes.data(), bytes.size(), 0));
  }
  static int32_t Hash(double value);
  static int32_t GetHashObj(std::initializer_list<THashValue> values);
};

}  // namespace xlr
