// RC4 decryption of BIFF8 record bodies. The keystream starts afresh at every
// 1,024-byte block of the workbook stream, and bytes that are not encrypted (record
// headers, BOF, INTERFACEHDR) still use up keystream.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionData.h"
#include "xlr/crypt/XlrRC4.h"

namespace xlr {

class TRC4EncryptionEngine : public TEncryptionEngine {
public:
  static constexpr int64_t BlockSize = 1024;

  void Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count,
              size_t recordLength, std::vector<uint8_t>& output) override;

  // Decrypts count bytes of buffer, which lie at streamPosition onwards.
  void DecodeRaw(uint8_t* buffer, size_t count, int64_t streamPosition);

protected:
  // Re-keys RC4 for one block.
  virtual void MakeKey(uint32_t block, std::span<const uint8_t> digest) = 0;
  // Puts the keystream at streamPosition: skips forward within the block keyed last,
  // else keys streamPosition's block and skips to it.
  void SkipBytes(int64_t streamPosition);
  // Forget the block, so the next Decode keys afresh.
  void ResetBlock() { Block = -1; }

  TXlrRC4 RC4;
  std::vector<uint8_t> Digest;

private:
  int64_t Block = -1;
  int64_t LastStreamPos = 0;
};

// RC4 with MD5 keys (FILEPASS major version 1).
class TStandardEncryption : public TRC4EncryptionEngine {
public:
  using TBlock16 = std::array<uint8_t, 16>;
  TStandardEncryption(const TBlock16& salt, const TBlock16& encryptedVerifier, const TBlock16& encryptedVerifierHash);

  // An empty password stands for the default one; more than 15 characters is XlsErr 53.
  bool CheckHash(const std::u16string& password) override;

protected:
  void MakeKey(uint32_t block, std::span<const uint8_t> digest) override;

private:
  void CalcDigest(const std::u16string& password);
  bool CheckPassword(const std::u16string& password);

  TBlock16 FDocId;
  TBlock16 FSalt;
  TBlock16 FHashedSalt;
};

}  // namespace xlr
