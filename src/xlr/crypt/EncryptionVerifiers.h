// Password verifiers: the encrypted values a file keeps to tell a right password from a
// wrong one before anything is decrypted with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionKeys.h"

namespace xlr {

class TEncryptionVerifier {
public:
  virtual ~TEncryptionVerifier() = default;
  // True when password is right; the key then holds what that password gives. The base
  // only fills the key's password (FillPassword) and answers true.
  virtual bool VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters,
                          int32_t dataKeySizeInBytes, TEncryptionKey& key);

  // An empty password is XlsErr 52, one of more than 255 characters XlsErr 53; else the
  // key gets its UTF-16LE bytes and runs PreCalcKey.
  static void FillPassword(const std::u16string& password, TEncryptionKey& key);
  // The first count bytes (all for a negative count) that bytes decrypt to.
  static void DecryptBytes(const std::vector<uint8_t>& bytes, const std::shared_ptr<ICryptoTransform>& transform,
                           int64_t count, std::vector<uint8_t>& output);
  static void GetBytesFromCryptoStream(TStream& stream, int64_t count, std::vector<uint8_t>& output);
};

// RC4 CryptoAPI (binary workbooks).
class TXls2003EncryptionVerifier final : public TEncryptionVerifier {
public:
  TXls2003EncryptionVerifier(std::vector<uint8_t> encryptedVerifier, std::vector<uint8_t> encryptedVerifierHash)
      : EncryptedVerifier(std::move(encryptedVerifier)), EncryptedVerifierHash(std::move(encryptedVerifierHash)) {}
  // key must be a TXls2003EncryptionKey. Right when SHA-1 of the decrypted verifier
  // equals the decrypted hash in all 20 bytes.
  bool VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters, int32_t dataKeySizeInBytes,
                  TEncryptionKey& key) override;

  std::vector<uint8_t> EncryptedVerifier;      // 16 bytes
  std::vector<uint8_t> EncryptedVerifierHash;  // 20 bytes
};

// Standard encryption of packages.
class TStandardEncryptionVerifier final : public TEncryptionVerifier {
public:
  // Right when SHA-1 of the decrypted verifier equals the first 20 decrypted hash bytes.
  bool VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters, int32_t dataKeySizeInBytes,
                  TEncryptionKey& key) override;

  std::vector<uint8_t> EncryptedVerifier;      // 16 bytes
  std::vector<uint8_t> EncryptedVerifierHash;  // 32 bytes
};

// Agile encryption; key is the password key, parameters those of its key encryptor. When
// right, key.Key becomes the data key of dataKeySizeInBytes bytes.
class TAgileEncryptionVerifier final : public TEncryptionVerifier {
public:
  bool VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters, int32_t dataKeySizeInBytes,
                  TEncryptionKey& key) override;

  std::vector<uint8_t> EncryptedVerifierHashValue;
  std::vector<uint8_t> EncryptedVerifierHashInput;
  std::vector<uint8_t> EncryptedKeyValue;

  // The block keys the format gives each encrypted value.
  static constexpr std::array<uint8_t, 8> VerifierHashInputBlockKey = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
  static constexpr std::array<uint8_t, 8> VerifierHashValueBlockKey = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
  static constexpr std::array<uint8_t, 8> KeyValueBlockKey = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
};

}  // namespace xlr
