#include "xlr/crypt/CryptoStream.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/XlrMessages.h"

namespace xlr {

TCryptoStream::TCryptoStream(TStream& source, std::shared_ptr<ICryptoTransform> transform)
    : FOutMs(source), FEncryptor(std::move(transform)), FSize(source.Size()) {
  const int32_t block = FEncryptor ? FEncryptor->BlockSize() : 0;
  if (block <= 0 || static_cast<size_t>(block) * 2 > EncBuffer.size()) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  FBlockSize = static_cast<size_t>(block);
}

void TCryptoStream::SetPosition(int64_t) { throw EXlrException(u"Unsupported operation."); }

size_t TCryptoStream::Read(void* buffer, size_t count) {
  if (!buffer || count == 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  if (FPendingPos < FPending.size()) {
    done = std::min(count, FPending.size() - FPendingPos);
    std::memcpy(out, FPending.data() + FPendingPos, done);
    FPendingPos += done;
  }
  if (done < count && !FFinished) {
    // With fewer than two blocks of room the carried bytes plus what is read may not
    // make up a block: decrypt into our own buffer and hand out what was asked for.
    if (count - done >= 2 * FBlockSize) {
      done += ReadDirect(out + done, count - done);
    } else {
      FPending.resize(2 * FBlockSize);
      FPending.resize(ReadDirect(FPending.data(), FPending.size()));
      FPendingPos = std::min(count - done, FPending.size());
      std::memcpy(out + done, FPending.data(), FPendingPos);
      done += FPendingPos;
    }
  }
  FPosition += static_cast<int64_t>(done);
  return done;
}

// count is at least two blocks, so the carried bytes (less than a block) fit in front of
// what is read, and a read that is not the last one yields at least one whole block.
size_t TCryptoStream::ReadDirect(uint8_t* buffer, size_t count) {
  const size_t left = LeftInBuffer;
  const size_t want = count - left;
  size_t got = 0;
  while (got < want) {
    const size_t n = FOutMs.Read(buffer + left + got, want - got);
    if (n == 0) break;
    got += n;
  }
  std::memcpy(buffer, EncBuffer.data(), left);
  const size_t total = left + got;
  const bool final = got < want || FOutMs.Position() >= FSize;
  const size_t length = final ? total : total - total % FBlockSize;
  LeftInBuffer = total - length;
  std::memcpy(EncBuffer.data(), buffer + length, LeftInBuffer);
  size_t outputLength = 0;
  FEncryptor->Decrypt(buffer, length, outputLength, final);
  if (final) FFinished = true;
  return outputLength;
}

}  // namespace xlr
