/*
 * Derives AES and RC4 keys and IVs from a password. PreCalcKey hashes the salt and password, then
 * rehashes SpinCount times. CalcKey then hashes that result with a block key and lets the subclass
 * shape the key and IV. The three key kinds differ only in DeriveKey, DeriveIV and CalcDataIV.
 * CreateHasher takes its SHA object from the installed factory, sized by HashAlgorithmStr.
 * TEncryptionUtils holds the shared helpers for key sizes, engine setup, padding and stream
 * copying.
 */
#include "xlr/crypt/EncryptionKeys.h"

#include <algorithm>
#include <cstring>

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

// Writes v as 4 little-endian bytes, the form in which round numbers and segment numbers are
// hashed.
void PutUInt32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// ---- TEncryptionKey ----

TEncryptionKey::~TEncryptionKey() {
  // The password and everything made from it go with the key.
  for (std::vector<uint8_t>* v : {&PrecomputedKey, &Password, &Key})
    std::fill(v->begin(), v->end(), uint8_t(0));
}

// Every name except SHA256 and SHA512 counts as 160 bits.
int32_t TEncryptionKey::HashSizeBits() const {
  if (HashAlgorithmStr == u"SHA256") return 256;
  if (HashAlgorithmStr == u"SHA512") return 512;
  return 160;
}

std::unique_ptr<THashAlgorithm> TEncryptionKey::CreateHasher() const {
  return EncryptionFactory()->CreateSHA(HashSizeBits());
}

int32_t TEncryptionKey::HashSizeBytes() const { return HashSizeBits() / 8; }

std::vector<uint8_t> TEncryptionKey::Hash(std::span<const uint8_t> bytes) const {
  std::vector<uint8_t> hash;
  CreateHasher()->ComputeHash(bytes, hash);
  return hash;
}

std::vector<uint8_t> TEncryptionKey::Concat(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  std::vector<uint8_t> r;
  r.reserve(a.size() + b.size());
  r.insert(r.end(), a.begin(), a.end());
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

void TEncryptionKey::PreCalcKey() {
  const std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  std::vector<uint8_t> h;
  hasher->ComputeHash(Concat(Salt, Password), h);
  std::vector<uint8_t> block(4 + h.size());
  // Each round hashes the 4-byte round number followed by the previous hash. A SpinCount of 0 or
  // less leaves the first hash as PrecomputedKey.
  for (int32_t i = 0; i < SpinCount; ++i) {
    PutUInt32LE(block.data(), static_cast<uint32_t>(i));
    std::memcpy(block.data() + 4, h.data(), h.size());
    hasher->ComputeHash(block, h);
  }
  PrecomputedKey = std::move(h);
}

// Base keys ignore the segment; only the agile key derives a per-segment IV.
void TEncryptionKey::CalcDataIV(int64_t) {}

void TEncryptionKey::CalcKey(std::span<const uint8_t> blockKey, const std::vector<uint8_t>* ivBlockKey) {
  const std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  std::vector<uint8_t> h;
  // Needs PreCalcKey to have run first: it hashes PrecomputedKey followed by blockKey, then
  // DeriveKey and DeriveIV fill Key and IV.
  hasher->ComputeHash(Concat(PrecomputedKey, blockKey), h);
  DeriveKey(*hasher, h, Key);
  DeriveIV(*hasher, ivBlockKey, IV);
}

// ---- TXls2003EncryptionKey ----

TXls2003EncryptionKey::TXls2003EncryptionKey(std::vector<uint8_t> salt, int32_t keySizeInBytes) {
  Salt = std::move(salt);
  KeySizeInBytes = keySizeInBytes;
}

void TXls2003EncryptionKey::DeriveKey(THashAlgorithm&, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) {
  // The hash itself is the key; RC4Key cuts it down.
  key = hash;
}

void TXls2003EncryptionKey::DeriveIV(THashAlgorithm&, const std::vector<uint8_t>*, std::vector<uint8_t>& iv) {
  iv.clear();
}

std::vector<uint8_t> TXls2003EncryptionKey::RC4Key() const {
  // Takes the first KeySizeInBytes bytes of Key, with negative sizes counted as 0. A 5-byte key is
  // zero-extended to 16 bytes, i.e. 5 hash bytes followed by 11 zeros.
  const size_t n = std::min(Key.size(), static_cast<size_t>(std::max(KeySizeInBytes, 0)));
  std::vector<uint8_t> rc4(Key.begin(), Key.begin() + static_cast<std::ptrdiff_t>(n));
  if (KeySizeInBytes == 5) rc4.resize(16, 0);
  return rc4;
}

// ---- TStandardEncryptionKey ----

TStandardEncryptionKey::TStandardEncryptionKey(std::vector<uint8_t> salt, int32_t keySizeInBytes) {
  Salt = std::move(salt);
  KeySizeInBytes = keySizeInBytes;
  SpinCount = 50000;
  BlockSize = 16;
}

void TStandardEncryptionKey::DeriveKey(THashAlgorithm& hasher, const std::vector<uint8_t>& hash,
                                       std::vector<uint8_t>& key) {
  // getX hashes a 64-byte buffer of fill XORed with the hash. The key is getX(0x36) followed by
  // getX(0x5C), cut to KeySizeInBytes: with SHA-1 that gives 40 bytes, of which AES-128 keeps 16
  // and AES-256 keeps 32.
  auto getX = [&](uint8_t fill) {
    std::vector<uint8_t> buffer(64, fill);
    for (size_t i = 0; i < hash.size() && i < buffer.size(); ++i) buffer[i] ^= hash[i];
    std::vector<uint8_t> x;
    hasher.ComputeHash(buffer, x);
    return x;
  };
  std::vector<uint8_t> x = Concat(getX(0x36), getX(0x5C));
  x.resize(std::min(x.size(), static_cast<size_t>(std::max(KeySizeInBytes, 0))));
  key = std::move(x);
}

void TStandardEncryptionKey::DeriveIV(THashAlgorithm&, const std::vector<uint8_t>*, std::vector<uint8_t>& iv) {
  // Standard keys always get 16 zero bytes as IV.
  iv.assign(16, 0);
}

// ---- TAgileEncryptionKey ----

void TAgileEncryptionKey::DeriveKey(THashAlgorithm&, const std::vector<uint8_t>& hash, std::vector<uint8_t>& key) {
  // The hash is cut, or padded with 0x36, to the key size. A 20-byte SHA-1 hash for AES-256 gains
  // 12 pad bytes; a 64-byte SHA-512 hash for AES-128 keeps its first 16.
  key = TEncryptionUtils::PadArray(hash, static_cast<size_t>(std::max(KeySizeInBytes, 0)), 0x36);
}

void TAgileEncryptionKey::DeriveIV(THashAlgorithm& hasher, const std::vector<uint8_t>* blockKey,
                                   std::vector<uint8_t>& iv) {
  // Without a block key the IV is the salt, cut or padded to BlockSize. With one, it is the hash
  // of the salt followed by the block key, shaped the same way.
  if (!blockKey) {
    iv = TEncryptionUtils::PadArray(Salt, static_cast<size_t>(std::max(BlockSize, 0)), 0x36);
    return;
  }
  std::vector<uint8_t> v;
  hasher.ComputeHash(Concat(Salt, *blockKey), v);
  iv = TEncryptionUtils::PadArray(v, static_cast<size_t>(std::max(BlockSize, 0)), 0x36);
}

void TAgileEncryptionKey::CalcDataIV(int64_t segment) {
  std::vector<uint8_t> blockKey(4);
  // The segment number becomes a 4-byte little-endian block key, so segment 0 hashes four zero
  // bytes after the salt.
  PutUInt32LE(blockKey.data(), static_cast<uint32_t>(segment));
  const std::unique_ptr<THashAlgorithm> hasher = CreateHasher();
  DeriveIV(*hasher, &blockKey, IV);
}

// ---- TEncryptionUtils ----

int32_t TEncryptionUtils::CalcKeySizeInBits(TEncryptionAlgorithm algorithm) {
  switch (algorithm) {
    case TEncryptionAlgorithm::AES_128: return 128;
    case TEncryptionAlgorithm::AES_192: return 192;
    case TEncryptionAlgorithm::AES_256: return 256;
  }
  // Reached only for a value outside the three enumerators.
  XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

std::unique_ptr<TAESEngine> TEncryptionUtils::CreateEngine(const TEncryptionParameters& parameters) {
  // The engine comes from the installed factory, which raises when none is assigned.
  std::unique_ptr<TAESEngine> engine = EncryptionFactory()->CreateAESEngine();
  engine->SetKeySize(CalcKeySizeInBits(parameters.Algorithm));
  engine->SetPadding(parameters.Padding);
  engine->SetMode(parameters.ChainingMode);
  return engine;
}

std::vector<uint8_t> TEncryptionUtils::PadArray(std::span<const uint8_t> bytes, size_t length, uint8_t pad) {
  std::vector<uint8_t> r(length, pad);
  // Copies at most length bytes, so longer input is cut and shorter input is followed by pad
  // bytes.
  std::copy_n(bytes.begin(), std::min(length, bytes.size()), r.begin());
  return r;
}

void TEncryptionUtils::CopyStream(TStream& source, TStream& destination, int64_t count) {
  uint8_t piece[8192];
  int64_t copied = 0;
  for (;;) {
    size_t n = source.Read(piece, sizeof piece);
    if (n == 0) return;
    // A count of 0 or less copies until the source is empty. A positive count stops after count
    // bytes; e.g. 10000 is written as 8192, then 1808.
    if (count > 0) n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), count - copied));
    StreamWriteAll(destination, piece, n);
    copied += static_cast<int64_t>(n);
    if (count > 0 && copied >= count) return;
  }
}

}  // namespace xlr
