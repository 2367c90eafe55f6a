#include "xlr/crypt/XlrRC4.h"

#include <utility>

#include "xlr/core/XlrMessages.h"

namespace xlr {

void TXlrRC4::PrepareKey(const uint8_t* key, size_t keyLength) {
  if (key == nullptr || keyLength == 0 || keyLength > 256) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  for (int i = 0; i < 256; ++i) Permutation[i] = static_cast<uint8_t>(i);
  x = y = 0;
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + Permutation[i] + key[i % keyLength]);
    std::swap(Permutation[i], Permutation[j]);
  }
}

void TXlrRC4::Encrypt(uint8_t* buffer, size_t start, size_t count) {
  uint8_t* s = Permutation;
  uint32_t a = x, b = y;
  for (size_t k = 0; k < count; ++k) {
    a = (a + 1) & 0xFF;
    b = (b + s[a]) & 0xFF;
    std::swap(s[a], s[b]);
    if (buffer) buffer[start + k] ^= s[(s[a] + s[b]) & 0xFF];
  }
  x = a;
  y = b;
}

}  // namespace xlr
