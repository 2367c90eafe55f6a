// The plain package of an encrypted one, decrypted lazily one 4,096-byte segment at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionKeys.h"

namespace xlr {

class TOle2File;

class TXlsxCryptoStreamReader final : public TStream {
public:
  static constexpr int64_t SegmentSize = 4096;

  // dataStream has "EncryptedPackage" selected and must outlive the reader unless owned
  // (ownedDataStream, the same object, or null); plainSize (rounded up to whole
  // blocks in the block modes) must lie within the bytes the stream's chain holds after its
  // 8-byte head; nothing past it is read. decryptor: one for the whole package, or
  // null when every segment has its own IV (key->VariableIV).
  TXlsxCryptoStreamReader(TOle2File& dataStream, std::unique_ptr<TOle2File> ownedDataStream,
                          std::unique_ptr<TEncryptionKey> key,
                          std::shared_ptr<ICryptoTransform> decryptor, std::unique_ptr<TAESEngine> engine,
                          int64_t plainSize);
  ~TXlsxCryptoStreamReader() override;

  size_t Read(void* buffer, size_t count) override;
  int64_t Position() const override { return FPosition; }
  // Below 0 or past the end: a plain exception with the text of XlsErr 4 / XlsErr 13.
  void SetPosition(int64_t pos) override;
  int64_t Size() const override { return FStreamLen; }
  // origin 0 from the start, 1 from the position, 2 from the end; the new position.
  int64_t Seek(int64_t offset, int origin);
  // Raises XlsErr 0.
  size_t Write(const void* buffer, size_t count) override;

  static int64_t CalcSegmentNo(int64_t position) { return position / SegmentSize; }
  void ReadSegment(int64_t segment);

private:
  int64_t FStreamLen;
  int64_t FPosition = 0;
  std::array<uint8_t, SegmentSize> CurrentSegment{};
  int64_t CurrentSegmentNo = -1;
  std::unique_ptr<TOle2File> FOwnedDataStream;
  TOle2File& DataStream;
  std::shared_ptr<ICryptoTransform> Decryptor;
  std::unique_ptr<TAESEngine> EncEngine;
  std::unique_ptr<TEncryptionKey> Key;
};

}  // namespace xlr
