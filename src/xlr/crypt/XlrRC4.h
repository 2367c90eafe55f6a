// The RC4 stream cipher. Our own: OpenSSL 3 has it only in its legacy provider, which
// a machine need not load.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xlr {

class TXlrRC4 {
public:
  // Keys the cipher with the first keyLength bytes of key (keyLength 1..256).
  void PrepareKey(const uint8_t* key, size_t keyLength);
  // XORs count bytes of buffer from start with the keystream; without a buffer the
  // keystream only moves on. Encrypting and decrypting are the same.
  void Encrypt(uint8_t* buffer, size_t start, size_t count);

private:
  uint8_t Permutation[256] = {};
  uint32_t x = 0;
  uint32_t y = 0;
};

}  // namespace xlr
