// Little-endian access to byte arrays. Every read and write checks that all its bytes
// lie inside the array (EXlrRangeError otherwise).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace bitdetail {
// The count test is written as a subtraction so that index plus count cannot overflow; index equal
// to size passes only with count 0. For example, size 4, index 2, count 4 throws.
inline void Check(size_t size, int64_t index, size_t count) {
  if (index < 0 || static_cast<uint64_t>(index) > size || count > size - static_cast<size_t>(index)) throw EXlrRangeError();
}
template <class T>
T Get(std::span<const uint8_t> data, int64_t index) {
  Check(data.size(), index, sizeof(T));
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    // The shift is done in an unsigned type of at least 32 bits, so a byte shifted by 24 cannot
    // land in the sign bit of a promoted int.
    v = static_cast<T>(static_cast<U>(v) | (static_cast<U>(data[static_cast<size_t>(index) + i]) << (8 * i)));
  }
  return v;
}
template <class T>
void Set(std::span<uint8_t> data, int64_t index, T value) {
  Check(data.size(), index, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i)
    data[static_cast<size_t>(index) + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
}  // namespace bitdetail

struct BitConverter {
  static uint16_t ToUInt16(std::span<const uint8_t> a, int64_t i) { return bitdetail::Get<uint16_t>(a, i); }
  // The two bytes are reinterpreted as two's complement: FF FF gives -1.
  static int16_t ToInt16(std::span<const uint8_t> a, int64_t i) { return static_cast<int16_t>(ToUInt16(a, i)); }
  static uint32_t ToUInt32(std::span<const uint8_t> a, int64_t i) { return bitdetail::Get<uint32_t>(a, i); }
  static int32_t ToInt32(std::span<const uint8_t> a, int64_t i) { return static_cast<int32_t>(ToUInt32(a, i)); }
  static int64_t ToInt64(std::span<const uint8_t> a, int64_t i) { return static_cast<int64_t>(bitdetail::Get<uint64_t>(a, i)); }
  // The bit pattern is copied with memcpy, so no pointer is cast between types.
  static float ToSingle(std::span<const uint8_t> a, int64_t i) {
    const uint32_t u = ToUInt32(a, i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  static double ToDouble(std::span<const uint8_t> a, int64_t i) {
    const uint64_t u = static_cast<uint64_t>(ToInt64(a, i));
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // The GetBytes overloads write the little-endian bytes that the To functions read back.
  static std::vector<uint8_t> GetBytes(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
  static std::vector<uint8_t> GetBytes(int16_t v) { return GetBytes(static_cast<uint16_t>(v)); }
  static std::vector<uint8_t> GetBytes(uint32_t v) {
    std::vector<uint8_t> b(4);
    bitdetail::Set<uint32_t>(b, 0, v);
    return b;
  }
  static std::vector<uint8_t> GetBytes(int32_t v) { return GetBytes(static_cast<uint32_t>(v)); }
  static std::vector<uint8_t> GetBytes(int64_t v) {
    std::vector<uint8_t> b(8);
    bitdetail::Set<uint64_t>(b, 0, static_cast<uint64_t>(v));
    return b;
  }
  static std::vector<uint8_t> GetBytes(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    // The double's bits go out through the 64-bit overload.
    return GetBytes(static_cast<int64_t>(u));
  }
};

struct BitOps {
  static uint16_t GetWord(std::span<const uint8_t> data, int64_t index) { return bitdetail::Get<uint16_t>(data, index); }
  static int32_t GetInt32(std::span<const uint8_t> data, int64_t index) {
    return static_cast<int32_t>(bitdetail::Get<uint32_t>(data, index));
  }
  // The unsigned 32-bit value is widened, so FF FF FF FF gives 4294967295 rather than -1.
  static int64_t GetCardinal(std::span<const uint8_t> data, int64_t index) { return bitdetail::Get<uint32_t>(data, index); }
  static void SetWord(std::span<uint8_t> data, int64_t index, uint16_t value) { bitdetail::Set<uint16_t>(data, index, value); }
  // Writes the low 32 bits.
  static void SetCardinal(std::span<uint8_t> data, int64_t index, int64_t value) {
    bitdetail::Set<uint32_t>(data, index, static_cast<uint32_t>(value));
  }
  static void IncCardinal(std::span<uint8_t> data, int64_t index, int64_t delta) {
    // The sum is stored in its low 32 bits only: 0xFFFFFFFF plus 1 stores 0.
    SetCardinal(data, index, GetCardinal(data, index) + delta);
  }
  // value + delta, lowered to max when above it, then raised to min when below it.
  static int64_t GetIncMaxMin(int64_t value, int64_t delta, int64_t max, int64_t min) {
    // GetIncMaxMin(5, 10, 12, 0) gives 12. Since min is applied last, it wins when min is above
    // max.
    int64_t r = value + delta;
    if (r > max) r = max;
    if (r < min) r = min;
    return r;
  }
  static int32_t BoolToBit(bool flag, int bit) { return flag ? (1 << bit) : 0; }
  static int32_t GetBool(std::span<const bool> flags) {
    int32_t r = 0;
    // Flag i sets bit i, and flags past the 32nd are ignored; {true, false, true} gives 5.
    for (size_t i = 0; i < flags.size() && i < 32; ++i)
      if (flags[i]) r |= static_cast<int32_t>(1u << i);
    return r;
  }
  static bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // memcmp is skipped on empty spans, whose data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }
  // a equals the bytes of data starting at offset.
  static bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> data, int64_t offset) {
    // This is the same bounds test as Check, but out of range yields false instead of a throw.
    if (offset < 0 || static_cast<uint64_t>(offset) > data.size() || a.size() > data.size() - static_cast<size_t>(offset))
      return false;
    return a.empty() || std::memcmp(a.data(), data.data() + offset, a.size()) == 0;
  }
  // -1, 0, 1: the shorter array first, then bytes as unsigned values.
  static int CompareMemOrdinal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // Length decides before content, so {9} sorts before {0, 0}.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
};

inline bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) { return BitOps::CompareMem(a, b); }
// Copies count bytes from src[srcOffset..] to dest[destOffset..]; EXlrRangeError when out of range.
inline void ValueArray_Copy(std::span<const uint8_t> src, int64_t srcOffset, std::span<uint8_t> dest, int64_t destOffset,
                            int64_t count) {
  // A negative count is rejected before the cast to size_t would turn it huge.
  if (count < 0) throw EXlrRangeError();
  bitdetail::Check(src.size(), srcOffset, static_cast<size_t>(count));
  bitdetail::Check(dest.size(), destOffset, static_cast<size_t>(count));
  // memmove copies correctly when the two ranges overlap in the same buffer.
  if (count > 0) std::memmove(dest.data() + destOffset, src.data() + srcOffset, static_cast<size_t>(count));
}
inline std::vector<uint8_t> MakeDynArray(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + count);
}
template <class T>
int CompareToValues(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace xlr
