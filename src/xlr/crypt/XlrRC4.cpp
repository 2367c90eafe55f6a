/*
 * Implements RC4. PrepareKey runs the key schedule and resets x and y, and Encrypt produces
 * keystream from the permutation both share.
 */
#include "xlr/crypt/XlrRC4.h"

#include <utility>

namespace xlr {

void TXlrRC4::PrepareKey(std::span<const uint8_t> key, size_t keyLength) {
  if (keyLength > key.size()) keyLength = key.size();
  for (size_t i = 0; i < 256; ++i) Permutation[i] = static_cast<uint8_t>(i);
  x = y = 0;
  // An empty key leaves the identity permutation unmixed.
  if (keyLength == 0) return;
  uint32_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = (j + Permutation[i] + key[i % keyLength]) & 0xFF;
    std::swap(Permutation[i], Permutation[j]);
  }
}

void TXlrRC4::Encrypt(uint8_t* buffer, size_t start, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    x = (x + 1) & 0xFF;
    y = (y + Permutation[x]) & 0xFF;
    std::swap(Permutation[x], Permutation[y]);
    // The permutation advances even without a buffer, which is how skipping works.
    if (buffer) buffer[start + k] ^= Permutation[(Permutation[x] + Permutation[y]) & 0xFF];
  }
}

}  // namespace xlr
