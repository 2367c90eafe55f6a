// Bounds-checked little-endian reads from a byte span (record bodies, headers).
// Every read checks start + size against the span; a read past the end raises
// XlsErr 4 ("Error reading Excel records. File invalid") unless another code is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "xlr/core/XlrMessages.h"

namespace xlr {

class TSpanReader {
public:
  // The reader keeps only the pointer and size: the bytes must outlive it and every span Bytes()
  // returns.
  TSpanReader(const uint8_t* data, size_t size, TXlsErr err = TXlsErr::ErrExcelInvalid)
      : FData(data), FSize(size), FErr(err) {}
  explicit TSpanReader(std::span<const uint8_t> s, TXlsErr err = TXlsErr::ErrExcelInvalid)
      : TSpanReader(s.data(), s.size(), err) {}

  size_t Size() const { return FSize; }
  const uint8_t* Data() const { return FData; }
  // Written as count <= FSize - offset so that offset + count cannot wrap: with FSize 10, offset 8
  // and count 4, 4 > 2 fails.
  bool Has(size_t offset, size_t count) const { return offset <= FSize && count <= FSize - offset; }
  void Check(size_t offset, size_t count) const {
    if (!Has(offset, count)) XlsMessages::ThrowException(FErr);
  }

  uint8_t U8(size_t off) const { Check(off, 1); return FData[off]; }
  // Little-endian: bytes 0x34, 0x12 at off give 0x1234.
  uint16_t U16(size_t off) const { Check(off, 2); return static_cast<uint16_t>(FData[off] | (FData[off + 1] << 8)); }
  int16_t I16(size_t off) const { return static_cast<int16_t>(U16(off)); }
  uint32_t U32(size_t off) const {
    Check(off, 4);
    return static_cast<uint32_t>(FData[off]) | (static_cast<uint32_t>(FData[off + 1]) << 8) |
           (static_cast<uint32_t>(FData[off + 2]) << 16) | (static_cast<uint32_t>(FData[off + 3]) << 24);
  }
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
  // Two checked 32-bit reads, low half first; if only the second half lies past the end, the whole
  // read still fails.
  uint64_t U64(size_t off) const { return static_cast<uint64_t>(U32(off)) | (static_cast<uint64_t>(U32(off + 4)) << 32); }
  int64_t I64(size_t off) const { return static_cast<int64_t>(U64(off)); }
  // The eight bytes are copied bit for bit into the double, not converted as an integer value.
  double F64(size_t off) const { uint64_t v = U64(off); double d; std::memcpy(&d, &v, 8); return d; }
  float F32(size_t off) const { uint32_t v = U32(off); float f; std::memcpy(&f, &v, 4); return f; }
  // A view into the reader's data, not a copy; count 0 at off == Size() passes the check and gives
  // an empty span.
  std::span<const uint8_t> Bytes(size_t off, size_t count) const { Check(off, count); return {FData + off, count}; }

private:
  const uint8_t* FData;
  size_t FSize;
  TXlsErr FErr;
};

}  // namespace xlr
