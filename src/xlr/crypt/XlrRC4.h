// The RC4 stream cipher (our own: OpenSSL 3 keeps RC4 only in its legacy provider).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace xlr {

class TXlrRC4 {
public:
  // Keys the cipher with the first keyLength bytes of key (all of them when longer).
  void PrepareKey(std::span<const uint8_t> key, size_t keyLength);
  void PrepareKey(std::span<const uint8_t> key) { PrepareKey(key, key.size()); }
  // XORs count bytes of buffer from start with the next keystream bytes; without a
  // buffer the keystream only moves on by count bytes. Encrypting is decrypting.
  void Encrypt(uint8_t* buffer, size_t start, size_t count);

private:
  std::array<uint8_t, 256> Permutation{};
  uint32_t x = 0;
  uint32_t y = 0;
};

}  // namespace xlr
