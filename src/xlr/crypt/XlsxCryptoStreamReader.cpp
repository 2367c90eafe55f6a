/*
 * Presents the decrypted package as a read-only stream. Read maps its position to 4,096-byte
 * segments, ReadSegment reads each segment after the 8-byte head and decrypts it in place, and
 * only the segment decoded last is kept in CurrentSegment. Segments are decrypted either by the
 * one shared decryptor or by one made for each segment from Key's segment IV.
 */
#include "xlr/crypt/XlsxCryptoStreamReader.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/XlrMessages.h"
#include "xlr/ole2/Ole2File.h"

namespace xlr {

namespace {
constexpr int64_t PackageHeadSize = 8;
}

TXlsxCryptoStreamReader::TXlsxCryptoStreamReader(TOle2File& dataStream, std::unique_ptr<TOle2File> ownedDataStream,
                                                 std::unique_ptr<TEncryptionKey> key,
                                                 std::shared_ptr<ICryptoTransform> decryptor,
                                                 std::unique_ptr<TAESEngine> engine, int64_t plainSize)
    : FStreamLen(plainSize),
      FOwnedDataStream(std::move(ownedDataStream)),
      DataStream(dataStream),
      Decryptor(std::move(decryptor)),
      EncEngine(std::move(engine)),
      Key(std::move(key)) {}

// Wipes the last decrypted plaintext from memory.
TXlsxCryptoStreamReader::~TXlsxCryptoStreamReader() { std::memset(CurrentSegment.data(), 0, CurrentSegment.size()); }

void TXlsxCryptoStreamReader::ReadSegment(int64_t segment) {
  // Rereading the cached segment costs nothing.
  if (segment == CurrentSegmentNo) return;
  // Marked invalid first, so a read or decrypt that throws leaves no stale segment number.
  CurrentSegmentNo = -1;
  const int64_t start = segment * SegmentSize + PackageHeadSize;
  DataStream.SetPosition(start);
  // Only as far as the plain size needs (in whole blocks, for the block modes): the
  // stream may hold less than its directory entry says, and nothing past that is used.
  size_t count = static_cast<size_t>(std::min<int64_t>(SegmentSize, FStreamLen - segment * SegmentSize));
  // Example: a plain size of 5,000 gives segment 1 a count of 904, rounded up to 912 outside CFB.
  if (EncEngine->GetMode() != TCipherMode::CFB) count = (count + 15) / 16 * 16;
  DataStream.Read(CurrentSegment.data(), count);
  std::shared_ptr<ICryptoTransform> decryptor = Decryptor;
  if (!decryptor) {
    // Per-segment IVs: the key computes this segment's IV and a fresh decryptor is made for it.
    Key->CalcDataIV(segment);
    decryptor = EncEngine->CreateDecryptor(Key->Key, Key->IV);
  }
  size_t outputLength = 0;
  decryptor->Decrypt(CurrentSegment.data(), count, outputLength, true);
  CurrentSegmentNo = segment;
}

size_t TXlsxCryptoStreamReader::Read(void* buffer, size_t count) {
  if (!buffer || FPosition >= FStreamLen) return 0;
  // Clamped to what is left, so the value returned is the number of bytes copied.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), FStreamLen - FPosition));
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t pos = FPosition;
  size_t done = 0;
  // Example: 10 bytes at 4,090 take 6 from segment 0 and 4 from segment 1.
  while (done < count) {
    ReadSegment(CalcSegmentNo(pos));
    const size_t offset = static_cast<size_t>(pos % SegmentSize);
    const size_t n = std::min(count - done, static_cast<size_t>(SegmentSize) - offset);
    std::memcpy(out + done, CurrentSegment.data() + offset, n);
    done += n;
    pos += static_cast<int64_t>(n);
  }
  FPosition = pos;
  return count;
}

void TXlsxCryptoStreamReader::SetPosition(int64_t pos) {
  if (pos < 0) throw EXlrException(XlsMessages::GetString(TXlsErr::ErrExcelInvalid));
  if (pos > FStreamLen)
    throw EXlrException(XlsMessages::GetString(TXlsErr::ErrEofReached, {FPosition - FStreamLen}));
  FPosition = pos;
}

int64_t TXlsxCryptoStreamReader::Seek(int64_t offset, int origin) {
  // Any origin other than 1 or 2 counts from the start.
  const int64_t base = origin == 1 ? FPosition : origin == 2 ? FStreamLen : 0;
  // Both are at most the plain size, so only a far offset can overflow.
  if (offset > FStreamLen) SetPosition(FStreamLen + 1);
  // Each guard raises the same error the plain check would, before base + offset is computed.
  if (offset < -FStreamLen) SetPosition(-1);
  SetPosition(base + offset);
  return FPosition;
}

size_t TXlsxCryptoStreamReader::Write(const void*, size_t) { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

}  // namespace xlr
