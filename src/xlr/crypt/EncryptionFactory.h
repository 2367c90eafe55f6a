// The crypto provider: hashing, AES decryption and base64 reached through one installed
// factory, so that the key and package code never names a library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "xlr/core/XlrStream.h"

namespace xlr {

enum class TCipherMode : int { None = 0, CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
enum class TPaddingMode : int { None = 1, Zeros = 3 };

class THashAlgorithm {
public:
  virtual ~THashAlgorithm() = default;
  virtual int32_t HashSize() const = 0;  // in bits
  // hash gets the digest of bytes (its storage is reused).
  virtual void ComputeHash(std::span<const uint8_t> bytes, std::vector<uint8_t>& hash) = 0;
};

// A block transform keyed once; calls chain on each other until a final call, after
// which the next call starts again from the key and IV it was created with.
class ICryptoTransform {
public:
  virtual ~ICryptoTransform() = default;
  virtual int32_t BlockSize() const = 0;
  // Decrypts length bytes in place. outputLength is length, less the trailing zero bytes
  // of a final call in Zeros padding mode (the buffer keeps them). In ECB and CBC mode a
  // length that is not a whole number of blocks fails.
  virtual void Decrypt(uint8_t* buffer, size_t length, size_t& outputLength, bool final) = 0;
};

class TAESEngine {
public:
  virtual ~TAESEngine() = default;
  void SetKeySize(int32_t bits) { FKeySize = bits; }
  void SetMode(TCipherMode mode) { FMode = mode; }
  void SetPadding(TPaddingMode padding) { FPadding = padding; }
  int32_t GetKeySize() const { return FKeySize; }
  TCipherMode GetMode() const { return FMode; }
  TPaddingMode GetPadding() const { return FPadding; }
  // The key must have KeySize / 8 bytes; CBC and CFB take a 16-byte IV, ECB none.
  virtual std::shared_ptr<ICryptoTransform> CreateDecryptor(std::span<const uint8_t> key,
                                                            std::span<const uint8_t> iv) = 0;

protected:
  int32_t FKeySize = 128;
  TCipherMode FMode = TCipherMode::CBC;
  TPaddingMode FPadding = TPaddingMode::Zeros;
};

// What the readers need of a crypto library. HMAC, random bytes, encryption and signing
// serve only writers and are not here. What a factory makes keeps alive whatever of the
// factory it uses: a package reader asks its engine for decryptors long after the factory
// that made it may have been replaced and freed.
class TEncryptionFactory {
public:
  virtual ~TEncryptionFactory() = default;
  // A read-mode stream that decrypts source (not owned) through transform.
  virtual std::unique_ptr<TStream> CreateCryptoStream(TStream& source, std::shared_ptr<ICryptoTransform> transform);
  virtual std::unique_ptr<TAESEngine> CreateAESEngine() = 0;
  // 160, 256 or 512 bits (SHA-1, SHA-256, SHA-512); others are XlrErr 0.
  virtual std::unique_ptr<THashAlgorithm> CreateSHA(int32_t hashSizeInBits) = 0;
  // Standard base64 (RFC 4648); an empty text gives no bytes.
  virtual void FromBase64String(std::u16string_view text, std::vector<uint8_t>& bytes) = 0;

  // Frees the installed factory and installs this one (owned from now on).
  static void AssignFactory(std::unique_ptr<TEncryptionFactory> factory);
  // Frees the installed factory and leaves none.
  static void ReleaseFactory();
};

// The installed factory, shared: it stays whole for as long as the caller holds it, even
// when another thread replaces or releases it meanwhile. The library's own is installed on
// first use; after ReleaseFactory this raises "No encryption factory is assigned. ...".
std::shared_ptr<TEncryptionFactory> EncryptionFactory();
void InitXlrCrypto();
void ShutdownXlrCrypto();

// "Error in CryptoAPI: $" with the library's error code as 8 hexadecimal digits.
[[noreturn]] void RaiseCryptoError(uint32_t code);

}  // namespace xlr
