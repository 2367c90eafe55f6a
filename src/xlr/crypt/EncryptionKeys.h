// Password keys: a salted, iterated password hash turned into cipher keys and IVs, for
// RC4 CryptoAPI workbooks and for standard and agile encrypted packages.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionData.h"
#include "xlr/crypt/EncryptionFactory.h"

namespace xlr {


struct TEncryptionParameters {
  TEncryptionAlgorithm Algorithm = TEncryptionAlgorithm::AES_128;
  TPaddingMode Padding = TPaddingMode::Zeros;
  TCipherMode ChainingMode = TCipherMode::None;

  static TEncryptionParameters Create() { return {}; }
  static TEncryptionParameters CreateStandard(TEncryptionAlgorithm algorithm) {
    return {algorithm, TPaddingMode::Zeros, TCipherMode::ECB};
  }
};

class TEncryptionKey {
public:
  virtual ~TEncryptionKey();

  std::vector<uint8_t> PrecomputedKey;  // the password hash after the spin loop
  int32_t SpinCount = 0;
  int32_t BlockSize = 0;  // the IV length
  int32_t KeySizeInBytes = 0;
  std::vector<uint8_t> Salt;
  std::vector<uint8_t> Password;  // UTF-16LE
  // "SHA256" and "SHA512" select those; anything else SHA-1.
  std::u16string HashAlgorithmStr;
  std::vector<uint8_t> Key;
  std::vector<uint8_t> IV;
  bool VariableIV = false;  // every data segment has its own IV

  virtual void DeriveKey(THashAlgorithm& hasher, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) = 0;
  // blockKey null: no block key given.
  virtual void DeriveIV(THashAlgorithm& hasher, const std::vector<uint8_t>* blockKey, std::vector<uint8_t>& iv) = 0;
  // H = Hash(Salt + Password), then SpinCount times H = Hash(i as 4 bytes LE + H).
  virtual void PreCalcKey();
  virtual void CalcDataIV(int64_t segment);

  static std::vector<uint8_t> Concat(std::span<const uint8_t> a, std::span<const uint8_t> b);
  std::unique_ptr<THashAlgorithm> CreateHasher() const;
  int32_t HashSizeBytes() const;
  std::vector<uint8_t> Hash(std::span<const uint8_t> bytes) const;
  // Key = DeriveKey(Hash(PrecomputedKey + blockKey)); IV = DeriveIV(ivBlockKey).
  void CalcKey(std::span<const uint8_t> blockKey, const std::vector<uint8_t>* ivBlockKey);

protected:
  int32_t HashSizeBits() const;
};

// RC4 CryptoAPI (binary workbooks): no spin loop, SHA-1, Key is the hash itself.
class TXls2003EncryptionKey final : public TEncryptionKey {
public:
  TXls2003EncryptionKey(std::vector<uint8_t> salt, int32_t keySizeInBytes);
  void DeriveKey(THashAlgorithm& hasher, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) override;
  void DeriveIV(THashAlgorithm& hasher, const std::vector<uint8_t>* blockKey, std::vector<uint8_t>& iv) override;
  // The RC4 key for the block whose Key CalcKey made: its first KeySizeInBytes bytes,
  // and for a 40-bit key those 5 bytes followed by 11 zero bytes (a 128-bit RC4 key,
  // as the Base Cryptographic Provider keys it).
  std::vector<uint8_t> RC4Key() const;
};

// Standard encryption of packages: 50,000 spins, SHA-1, the X1/X2 key derivation.
class TStandardEncryptionKey final : public TEncryptionKey {
public:
  TStandardEncryptionKey(std::vector<uint8_t> salt, int32_t keySizeInBytes);
  void DeriveKey(THashAlgorithm& hasher, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) override;
  void DeriveIV(THashAlgorithm& hasher, const std::vector<uint8_t>* blockKey, std::vector<uint8_t>& iv) override;
};

// Agile encryption: sizes, salt, hash and spin count from the descriptor.
class TAgileEncryptionKey final : public TEncryptionKey {
public:
  TAgileEncryptionKey() { VariableIV = true; }
  void DeriveKey(THashAlgorithm& hasher, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) override;
  void DeriveIV(THashAlgorithm& hasher, const std::vector<uint8_t>* blockKey, std::vector<uint8_t>& iv) override;
  void CalcDataIV(int64_t segment) override;
};

struct TEncryptionUtils {
  // An AES engine with the parameters' key size, padding and chaining mode.
  static std::unique_ptr<TAESEngine> CreateEngine(const TEncryptionParameters& parameters);
  // 128, 192 or 256; XlsErr 54 for anything else.
  static int32_t CalcKeySizeInBits(TEncryptionAlgorithm algorithm);
  // bytes at length: cut, or filled up with pad.
  static std::vector<uint8_t> PadArray(std::span<const uint8_t> bytes, size_t length, uint8_t pad);
  // Copies in 8,192-byte pieces until the source ends or, with a positive count, until
  // the destination holds count bytes.
  static void CopyStream(TStream& source, TStream& destination, int64_t count);
};

}  // namespace xlr
