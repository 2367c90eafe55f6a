// The installed crypto provider, on OpenSSL's libcrypto.
#pragma once

#include <memory>
#include <mutex>

#include "xlr/crypt/EncryptionFactory.h"

namespace xlr {

class TOpenSslEncryptionFactory final : public TEncryptionFactory {
public:
  TOpenSslEncryptionFactory();
  ~TOpenSslEncryptionFactory() override;
  std::unique_ptr<TAESEngine> CreateAESEngine() override;
  std::unique_ptr<THashAlgorithm> CreateSHA(int32_t hashSizeInBits) override;
  void FromBase64String(std::u16string_view text, std::vector<uint8_t>& bytes) override;

  // The library's algorithm objects, fetched once on first use. Whatever the factory makes
  // shares them, so that engines, decryptors and hashers outlive a factory replaced meanwhile.
  struct TAlgorithms;
  std::shared_ptr<const TAlgorithms> Algorithms();

private:
  std::once_flag FFetched;
  std::shared_ptr<const TAlgorithms> FAlgorithms;
};

}  // namespace xlr
