// RC4 CryptoAPI decryption of BIFF8 record bodies: block keys from a SHA-1 password hash.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionKeys.h"
#include "xlr/crypt/EncryptionVerifiers.h"
#include "xlr/crypt/RC4EncryptionEngine.h"

namespace xlr {

class TStrongEncryption : public TRC4EncryptionEngine {
public:
  // A key size below 40 or above 128 bits counts as 40.
  TStrongEncryption(int32_t keySizeInBits, std::vector<uint8_t> salt, std::vector<uint8_t> encryptedVerifier,
                    std::vector<uint8_t> encryptedVerifierHash);

  // An empty password stands for the default one; more than 255 characters is XlsErr 53.
  bool CheckHash(const std::u16string& password) override;

protected:
  void MakeKey(uint32_t block, std::span<const uint8_t> digest) override;

private:
  std::unique_ptr<TXls2003EncryptionVerifier> FVerifier;
  std::unique_ptr<TXls2003EncryptionKey> FKey;
  std::vector<uint8_t> FBlock;
};

}  // namespace xlr
