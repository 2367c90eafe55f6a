/*
 * Computes an MD5 digest in one library call; any failure, or a digest of the wrong length, raises
 * ErrInternal.
 */
#include "xlr/crypt/Md5.h"

#include <openssl/evp.h>

#include "xlr/core/XlrMessages.h"

namespace xlr {

TMd5Digest Md5(std::span<const uint8_t> data) {
  TMd5Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != digest.size())
    TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  return digest;
}

}  // namespace xlr
