// XOR obfuscation of BIFF8 record bodies: a 16-byte array made from the password and
// the FILEPASS key, applied by stream position.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionData.h"

namespace xlr {

class TXorEncryption : public TEncryptionEngine {
public:
  // An empty password stands for the default one; one of more than 15 characters is
  // XlsErr 53.
  TXorEncryption(uint16_t key, uint16_t verifier, const std::u16string& password);

  bool CheckHash(const std::u16string& password) override;
  void Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count,
              size_t recordLength, std::vector<uint8_t>& output) override;

  // The password verifier stored in FILEPASS.
  static uint16_t CalcHash(std::u16string_view password);
  // The key stored in FILEPASS.
  static uint16_t CalcKey(std::u16string_view password);
  // The 16 bytes the data is XORed with.
  static std::array<uint8_t, 16> CalcKeySeq(uint16_t key, std::u16string_view password);

  const std::array<uint8_t, 16>& KeySeq() const { return FKeySeq; }

private:
  uint16_t FKey;
  uint16_t FHash;
  std::array<uint8_t, 16> FKeySeq;
};

}  // namespace xlr
