/*
 * Builds a CryptoAPI RC4 engine from a key size, salt and verifier. Passwords are checked through
 * the verifier and key objects, and RC4 is re-keyed for each block from the block number alone.
 */
#include "xlr/crypt/StrongEncryption.h"

namespace xlr {

namespace {

int32_t KeySizeInBytesOf(int32_t keySizeInBits) {
  // Example: 128 bits gives 16 bytes and 56 gives 7, while 0 or 200 fall back to 40 and give 5.
  if (keySizeInBits < 40 || keySizeInBits > 128) keySizeInBits = 40;
  return keySizeInBits / 8;
}

}  // namespace

TStrongEncryption::TStrongEncryption(int32_t keySizeInBits, std::vector<uint8_t> salt,
                                     std::vector<uint8_t> encryptedVerifier, std::vector<uint8_t> encryptedVerifierHash)
    : FVerifier(std::make_unique<TXls2003EncryptionVerifier>(std::move(encryptedVerifier),
                                                             std::move(encryptedVerifierHash))),
      FKey(std::make_unique<TXls2003EncryptionKey>(std::move(salt), KeySizeInBytesOf(keySizeInBits))),
      FBlock(4, 0) {}

bool TStrongEncryption::CheckHash(const std::u16string& password) {
  const bool right = FVerifier->VerifyPass(password.empty() ? std::u16string(DefaultPassword) : password,
                                           TEncryptionParameters::Create(), 0, *FKey);
  // Forgets the keyed block, so the first decode keys its block afresh.
  ResetBlock();
  return right;
}

void TStrongEncryption::MakeKey(uint32_t block, std::span<const uint8_t>) {
  // The digest argument is unused. The block number goes into FBlock's 4 bytes, low byte first,
  // and FKey derives the RC4 key from it.
  for (int i = 0; i < 4; ++i) FBlock[i] = static_cast<uint8_t>(block >> (8 * i));
  FKey->CalcKey(FBlock, nullptr);
  RC4.PrepareKey(FKey->RC4Key());
}

}  // namespace xlr
