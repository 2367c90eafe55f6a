/*
 * Decrypts BIFF8 record bodies with RC4 that is re-keyed every 1,024 stream bytes. Decode copies a
 * record and hands one range to DecodeRaw, which uses SkipBytes to place the keystream and
 * MakeKey, overridden per scheme, to key each block it crosses. Block and LastStreamPos carry the
 * keystream's place between calls, so reads in stream order only skip forward. TStandardEncryption
 * derives its digest from the password by MD5, and its CheckHash keys block 0 to test the stored
 * verifier, then forgets the block.
 */
#include "xlr/crypt/RC4EncryptionEngine.h"

#include <algorithm>

#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/Md5.h"

namespace xlr {

void TRC4EncryptionEngine::Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count,
                                  size_t, std::vector<uint8_t>& output) {
  // The range must lie inside data; the check subtracts rather than adds, so start + count cannot
  // overflow.
  if (start > data.size() || count > data.size() - start) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  output.assign(data.begin(), data.end());
  if (count == 0) return;
  // The whole record is copied and only count bytes from start are decrypted in place.
  // streamPosition is the position of data[0], so the range begins at streamPosition + start.
  // recordLength is not used.
  DecodeRaw(output.data() + start, count, streamPosition + static_cast<int64_t>(start));
}

void TRC4EncryptionEngine::SkipBytes(int64_t streamPosition) {
  // Example: after decoding up to 1500 (block 1), a read at 1510 only discards 10 keystream bytes,
  // while a read at 3000 keys block 2 and discards 3000 % 1024 = 952 bytes.
  const int64_t b = streamPosition / BlockSize;
  // Another block, or a step back within this one, needs the block's keystream afresh.
  if (b == Block && streamPosition >= LastStreamPos) {
    RC4.Encrypt(nullptr, 0, static_cast<size_t>(streamPosition - LastStreamPos));
    return;
  }
  Block = b;
  MakeKey(static_cast<uint32_t>(b), Digest);
  RC4.Encrypt(nullptr, 0, static_cast<size_t>(streamPosition % BlockSize));
}

void TRC4EncryptionEngine::DecodeRaw(uint8_t* buffer, size_t count, int64_t streamPosition) {
  // Negative positions are rejected, and so are block numbers that leave no room below UINT32_MAX,
  // since MakeKey takes the block as 32 bits.
  if (streamPosition < 0 || static_cast<uint64_t>(streamPosition) / BlockSize > UINT32_MAX - 1)
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  SkipBytes(streamPosition);
  size_t offset = 0;
  int64_t pos = streamPosition;
  size_t left = count;
  // Each pass finishes the current block and keys the next. Example: 100 bytes at 1000 decrypt 24
  // bytes with block 0's key, then key block 1 and decrypt the last 76.
  while ((pos + static_cast<int64_t>(left)) / BlockSize != Block) {
    const size_t n = static_cast<size_t>(BlockSize - pos % BlockSize);
    RC4.Encrypt(buffer, offset, n);
    offset += n;
    pos += static_cast<int64_t>(n);
    left -= n;
    ++Block;
    MakeKey(static_cast<uint32_t>(Block), Digest);
  }
  RC4.Encrypt(buffer, offset, left);
  // Recorded so that the next SkipBytes can go on from here.
  LastStreamPos = streamPosition + static_cast<int64_t>(count);
}

TStandardEncryption::TStandardEncryption(const TBlock16& salt, const TBlock16& encryptedVerifier,
                                         const TBlock16& encryptedVerifierHash)
    : FDocId(salt), FSalt(encryptedVerifier), FHashedSalt(encryptedVerifierHash) {}

bool TStandardEncryption::CheckHash(const std::u16string& password) {
  return CheckPassword(password.empty() ? std::u16string(DefaultPassword) : password);
}

void TStandardEncryption::CalcDigest(const std::u16string& password) {
  if (password.size() > 15) XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong);
  // MD5 is taken over the password as little-endian UTF-16 bytes.
  std::vector<uint8_t> utf16;
  for (char16_t c : password) {
    utf16.push_back(static_cast<uint8_t>(c));
    utf16.push_back(static_cast<uint8_t>(c >> 8));
  }
  const TMd5Digest h0 = Md5(utf16);
  std::vector<uint8_t> buffer;
  buffer.reserve(16 * 21);
  // Sixteen copies of the hash's first 5 bytes, each followed by the 16-byte FDocId, make 336
  // bytes for the second MD5.
  for (int i = 0; i < 16; ++i) {
    buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
    buffer.insert(buffer.end(), FDocId.begin(), FDocId.end());
  }
  const TMd5Digest digest = Md5(buffer);
  Digest.assign(digest.begin(), digest.end());
}

void TStandardEncryption::MakeKey(uint32_t block, std::span<const uint8_t> digest) {
  if (digest.size() < 5) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  uint8_t material[9];
  // The key material is the first 5 digest bytes, then the block number low byte first: 9 bytes
  // hashed to the 16-byte RC4 key.
  std::copy_n(digest.begin(), 5, material);
  for (int i = 0; i < 4; ++i) material[5 + i] = static_cast<uint8_t>(block >> (8 * i));
  const TMd5Digest key = Md5(material);
  RC4.PrepareKey(key);
}

bool TStandardEncryption::CheckPassword(const std::u16string& password) {
  CalcDigest(password);
  MakeKey(0, Digest);
  TBlock16 verifier = FSalt;
  TBlock16 verifierHash = FHashedSalt;
  // The hash block takes the block-0 keystream bytes that follow the verifier's 16.
  RC4.Encrypt(verifier.data(), 0, verifier.size());
  RC4.Encrypt(verifierHash.data(), 0, verifierHash.size());
  // The keystream has moved on, so the next decode must key its block afresh.
  ResetBlock();
  return Md5(verifier) == verifierHash;
}

}  // namespace xlr
