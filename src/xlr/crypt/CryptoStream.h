// A read-only stream that decrypts another stream through a block transform.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionFactory.h"

namespace xlr {

class TCryptoStream final : public TStream {
public:
  // source is not owned and must outlive the stream; its size is taken now.
  TCryptoStream(TStream& source, std::shared_ptr<ICryptoTransform> transform);

  // Decrypts what the source still holds, whole blocks at a time until the source ends;
  // the last call decrypts the rest with the transform's final flag. Returns the length
  // the transform reports, which in Zeros padding mode leaves out trailing zero bytes of
  // the final block (the buffer still holds them when they fit).
  size_t Read(void* buffer, size_t count) override;
  // The plain bytes handed out so far.
  int64_t Position() const override { return FPosition; }
  // Raises "Unsupported operation.".
  void SetPosition(int64_t pos) override;
  int64_t Size() const override { return FSize; }

private:
  size_t ReadDirect(uint8_t* buffer, size_t count);

  TStream& FOutMs;
  std::shared_ptr<ICryptoTransform> FEncryptor;
  int64_t FSize;
  size_t FBlockSize;
  // Encrypted bytes of an unfinished block, carried to the next call.
  std::array<uint8_t, 5120> EncBuffer{};
  size_t LeftInBuffer = 0;
  // Plain bytes decrypted for a read too small to hold a block, not yet handed out.
  std::vector<uint8_t> FPending;
  size_t FPendingPos = 0;
  bool FFinished = false;
  int64_t FPosition = 0;
};

}  // namespace xlr
