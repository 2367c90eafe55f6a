/*
 * Implements the encryption factory on OpenSSL 3: SHA-1/256/512 hashers, AES decryptors in ECB,
 * CBC and 8-bit CFB, and base64 decoding. The factory fetches all algorithm objects once into a
 * shared TAlgorithms. Every hasher, engine and decryptor holds a shared pointer to that set, so
 * the fetched objects live as long as anything that uses them. An engine maps its key size and
 * mode to one of the nine ciphers and makes a decryptor that keeps its own copies of the key and
 * IV. Library failures become crypto errors through RaiseLibraryError, which also empties the
 * library's error queue.
 */
#include "xlr/crypt/OpenSslEncryptionFactory.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// Raises the library's last error; when it left none, the given reason stands in for it.
[[noreturn]] void RaiseLibraryError(int reason = ERR_R_PASSED_INVALID_ARGUMENT) {
  // The newest queued error is taken; when the queue is empty, a code is built from the EVP
  // library and the given reason.
  unsigned long code = ERR_peek_last_error();
  if (code == 0) code = ERR_PACK(ERR_LIB_EVP, 0, reason);
  // Emptied so a stale entry is not reported by a later, unrelated failure.
  ERR_clear_error();
  RaiseCryptoError(static_cast<uint32_t>(code));
}

void Check(int ok) {
  // Success is 1 alone, so both 0 and negative results raise.
  if (ok != 1) RaiseLibraryError();
}

// Contexts owned from the moment they are made: a constructor that throws frees them too.
struct TContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TMdContext = std::unique_ptr<EVP_MD_CTX, TContextFree>;
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TContextFree>;

}  // namespace

struct TOpenSslEncryptionFactory::TAlgorithms {
  EVP_MD* Sha1 = nullptr;
  EVP_MD* Sha256 = nullptr;
  EVP_MD* Sha512 = nullptr;
  // By key size (128, 192, 256) and mode (ECB, CBC, CFB with 8-bit feedback).
  EVP_CIPHER* Aes[3][3] = {};
  ~TAlgorithms() {
    EVP_MD_free(Sha1);
    EVP_MD_free(Sha256);
    EVP_MD_free(Sha512);
    // Entries whose fetch failed stay null, and the library's free functions accept null.
    for (auto& row : Aes)
      for (EVP_CIPHER* c : row) EVP_CIPHER_free(c);
  }
};

namespace {

using TAlgorithmsPtr = std::shared_ptr<const TOpenSslEncryptionFactory::TAlgorithms>;

class TOpenSslSHA final : public THashAlgorithm {
public:
  TOpenSslSHA(TAlgorithmsPtr algorithms, const EVP_MD* md, int32_t bits)
      : FAlgorithms(std::move(algorithms)), FMd(md), FHashSize(bits), FCtx(EVP_MD_CTX_new()) {
    // A null FMd means that fetch failed in Algorithms().
    if (!FMd || !FCtx) RaiseLibraryError(ERR_R_UNSUPPORTED);
  }
  TOpenSslSHA(const TOpenSslSHA&) = delete;
  TOpenSslSHA& operator=(const TOpenSslSHA&) = delete;

  int32_t HashSize() const override { return FHashSize; }
  void ComputeHash(std::span<const uint8_t> bytes, std::vector<uint8_t>& hash) override {
    // Room for the full digest first (256 bits gives 32 bytes), then cut to what the library
    // wrote.
    hash.resize(static_cast<size_t>(FHashSize / 8));
    unsigned int len = 0;
    // Each call starts the context afresh, so one hasher serves every round of a spin loop.
    Check(EVP_DigestInit_ex2(FCtx.get(), FMd, nullptr));
    Check(EVP_DigestUpdate(FCtx.get(), bytes.data(), bytes.size()));
    Check(EVP_DigestFinal_ex(FCtx.get(), hash.data(), &len));
    hash.resize(len);
  }

private:
  TAlgorithmsPtr FAlgorithms;  // FMd is theirs
  const EVP_MD* FMd;
  int32_t FHashSize;
  TMdContext FCtx;
};

class TOpenSslAESDecryptor final : public ICryptoTransform {
public:
  TOpenSslAESDecryptor(TAlgorithmsPtr algorithms, const EVP_CIPHER* cipher, TPaddingMode padding,
                       std::span<const uint8_t> key, std::span<const uint8_t> iv)
      : FAlgorithms(std::move(algorithms)), FCipher(cipher), FPadding(padding), FKey(key.begin(), key.end()), FIV(iv.begin(), iv.end()),
        FCtx(EVP_CIPHER_CTX_new()) {
    if (!FCtx) RaiseLibraryError(ERR_R_MALLOC_FAILURE);
    // The library reads exactly the cipher's key and IV lengths: anything else is refused
    // here, before a byte is read past what was given.
    if (FKey.size() != static_cast<size_t>(EVP_CIPHER_get_key_length(FCipher)))
      RaiseLibraryError(EVP_R_INVALID_KEY_LENGTH);
    const int ivLength = EVP_CIPHER_get_iv_length(FCipher);
    if (ivLength > 0 && FIV.size() != static_cast<size_t>(ivLength)) RaiseLibraryError(EVP_R_INVALID_IV_LENGTH);
    // ECB takes no IV, so whatever was passed is dropped and never reaches the library.
    if (ivLength == 0) FIV.clear();
  }
  ~TOpenSslAESDecryptor() override {
    // Wipes the copied key before the vector releases its memory.
    std::memset(FKey.data(), 0, FKey.size());
  }
  TOpenSslAESDecryptor(const TOpenSslAESDecryptor&) = delete;
  TOpenSslAESDecryptor& operator=(const TOpenSslAESDecryptor&) = delete;

  int32_t BlockSize() const override { return 16; }

  void Decrypt(uint8_t* buffer, size_t length, size_t& outputLength, bool final) override {
    outputLength = 0;
    // Block modes take whole blocks only, so that every call decrypts exactly its bytes.
    const size_t cipherBlock = static_cast<size_t>(EVP_CIPHER_get_block_size(FCipher));
    // CFB8 reports a block size of 1 and takes any length; for ECB and CBC, a length of 20 fails
    // while 32 passes.
    if (cipherBlock > 1 && length % cipherBlock != 0) {
      // Cleared first, so the next call starts a fresh context instead of continuing this one.
      FStarted = false;
      RaiseLibraryError(EVP_R_DATA_NOT_MULTIPLE_OF_BLOCK_LENGTH);
    }
    if (!FStarted) {
      // Key and IV are loaded again on the first call after each final, so every stream starts
      // from the original IV.
      Check(EVP_DecryptInit_ex2(FCtx.get(), FCipher, FKey.data(), FIV.empty() ? nullptr : FIV.data(), nullptr));
      // Library padding stays off; the only trimming is the Zeros loop below.
      Check(EVP_CIPHER_CTX_set_padding(FCtx.get(), 0));
      FStarted = true;
    }
    size_t done = 0;
    while (done < length) {
      // The library counts in int.
      const int piece = static_cast<int>(std::min<size_t>(length - done, 1 << 30));
      int n = 0;
      Check(EVP_DecryptUpdate(FCtx.get(), buffer + done, &n, buffer + done, piece));
      done += static_cast<size_t>(piece);
      outputLength += static_cast<size_t>(n);
    }
    if (final) {
      FStarted = false;
      int n = 0;
      // Without padding this adds nothing, and fails on an unfinished block.
      Check(EVP_DecryptFinal_ex(FCtx.get(), buffer + outputLength, &n));
      outputLength += static_cast<size_t>(n);
      // Trailing zero bytes are cut whatever their origin: a result ending 41 00 00 keeps just the
      // 41.
      if (FPadding == TPaddingMode::Zeros)
        while (outputLength > 0 && buffer[outputLength - 1] == 0) --outputLength;
    }
  }

private:
  TAlgorithmsPtr FAlgorithms;  // FCipher is theirs
  const EVP_CIPHER* FCipher;
  TPaddingMode FPadding;
  std::vector<uint8_t> FKey;
  std::vector<uint8_t> FIV;
  TCipherContext FCtx;
  bool FStarted = false;
};

class TOpenSslAESEngine final : public TAESEngine {
public:
  explicit TOpenSslAESEngine(TAlgorithmsPtr algorithms) : FAlgorithms(std::move(algorithms)) {}
  std::shared_ptr<ICryptoTransform> CreateDecryptor(std::span<const uint8_t> key,
                                                    std::span<const uint8_t> iv) override {
    // FKeySize, FMode and FPadding come from the engine's base; a 192-bit CBC engine takes
    // Aes[1][1].
    int sizeIndex = -1;
    switch (FKeySize) {
      case 128: sizeIndex = 0; break;
      case 192: sizeIndex = 1; break;
      case 256: sizeIndex = 2; break;
      // Any other size or mode raises ErrInternal, not a library error.
      default: TXlrMessages::ThrowException(TXlrErr::ErrInternal);
    }
    int modeIndex = -1;
    switch (FMode) {
      case TCipherMode::ECB: modeIndex = 0; break;
      case TCipherMode::CBC: modeIndex = 1; break;
      case TCipherMode::CFB: modeIndex = 2; break;
      default: TXlrMessages::ThrowException(TXlrErr::ErrInternal);
    }
    const EVP_CIPHER* cipher = FAlgorithms->Aes[sizeIndex][modeIndex];
    // A null entry is an algorithm the library could not provide at fetch time.
    if (!cipher) RaiseLibraryError(ERR_R_UNSUPPORTED);
    // The decryptor gets its own share of the algorithms, so its cipher outlives this engine.
    return std::make_shared<TOpenSslAESDecryptor>(FAlgorithms, cipher, FPadding, key, iv);
  }

private:
  // Not the factory: an agile package asks for a decryptor per segment, long after the
  // factory that made the engine may have been replaced and freed.
  TAlgorithmsPtr FAlgorithms;
};

}  // namespace

TOpenSslEncryptionFactory::TOpenSslEncryptionFactory() = default;
TOpenSslEncryptionFactory::~TOpenSslEncryptionFactory() = default;

std::shared_ptr<const TOpenSslEncryptionFactory::TAlgorithms> TOpenSslEncryptionFactory::Algorithms() {
  // Fetching an algorithm is costly; the spin loops and per-segment decryptors reuse them.
  std::call_once(FFetched, [this] {
    auto a = std::make_shared<TAlgorithms>();
    a->Sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    a->Sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    a->Sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    static const char* const names[3][3] = {{"AES-128-ECB", "AES-128-CBC", "AES-128-CFB8"},
                                            {"AES-192-ECB", "AES-192-CBC", "AES-192-CFB8"},
                                            {"AES-256-ECB", "AES-256-CBC", "AES-256-CFB8"}};
    for (int s = 0; s < 3; ++s)
      for (int m = 0; m < 3; ++m) a->Aes[s][m] = EVP_CIPHER_fetch(nullptr, names[s][m], nullptr);
    // Failed fetches leave null entries and queued errors; clearing them keeps RaiseLibraryError
    // from reporting them later.
    ERR_clear_error();
    FAlgorithms = std::move(a);
  });
  return FAlgorithms;
}

std::unique_ptr<TAESEngine> TOpenSslEncryptionFactory::CreateAESEngine() {
  return std::make_unique<TOpenSslAESEngine>(Algorithms());
}

std::unique_ptr<THashAlgorithm> TOpenSslEncryptionFactory::CreateSHA(int32_t hashSizeInBits) {
  // Taken before the switch, so the hasher's shared pointer and its FMd come from the same set.
  TAlgorithmsPtr a = Algorithms();
  switch (hashSizeInBits) {
    // The bit count given here is also the HashSize the hasher reports.
    case 160: return std::make_unique<TOpenSslSHA>(a, a->Sha1, 160);
    case 256: return std::make_unique<TOpenSslSHA>(a, a->Sha256, 256);
    case 512: return std::make_unique<TOpenSslSHA>(a, a->Sha512, 512);
    default: TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  }
}

void TOpenSslEncryptionFactory::FromBase64String(std::u16string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Empty text gives empty bytes without touching the library.
  if (text.empty()) return;
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t c : text) {
    // The alphabet is ASCII; anything else is not base64.
    if (c > 0x7F) RaiseLibraryError(EVP_R_BAD_DECRYPT);
    ascii += static_cast<char>(c);
  }
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
  if (!ctx) RaiseLibraryError(ERR_R_MALLOC_FAILURE);
  EVP_DecodeInit(ctx.get());
  // Three bytes per four characters, plus room for a trailing partial group: 10 characters give 9
  // bytes.
  bytes.resize(ascii.size() / 4 * 3 + 3);
  int total = 0;
  size_t done = 0;
  while (done < ascii.size()) {
    // Pieces of at most 2^28 characters keep the int counts in range.
    const int piece = static_cast<int>(std::min<size_t>(ascii.size() - done, 1 << 28));
    int n = 0;
    // A negative result means the input is not valid base64.
    if (EVP_DecodeUpdate(ctx.get(), bytes.data() + total, &n, reinterpret_cast<const unsigned char*>(ascii.data() + done),
                         piece) < 0)
      RaiseLibraryError(EVP_R_BAD_DECRYPT);
    total += n;
    done += static_cast<size_t>(piece);
  }
  int n = 0;
  // DecodeFinal writes any bytes still held from an unfinished group.
  if (EVP_DecodeFinal(ctx.get(), bytes.data() + total, &n) != 1) RaiseLibraryError(EVP_R_BAD_DECRYPT);
  // Cut down to the bytes actually decoded.
  bytes.resize(static_cast<size_t>(total + n));
}

}  // namespace xlr
