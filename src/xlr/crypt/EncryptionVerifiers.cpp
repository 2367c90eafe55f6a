/*
 * Checks a password against the verifier values a file stores, with one class per scheme. Every
 * VerifyPass first runs FillPassword, which fills the key's UTF-16LE password and spin-loop hash.
 * It then has the key derive a block key with CalcKey and decrypts the stored values with it. RC4
 * CryptoAPI and standard verifiers compare SHA-1 of the decrypted verifier with the decrypted
 * hash. Agile verifiers compare two decrypted values and, on a match, replace the key with the
 * decrypted data key.
 */
#include "xlr/crypt/EncryptionVerifiers.h"

#include <algorithm>

#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/XlrRC4.h"

namespace xlr {

namespace {

// The verifiers' values are compared and used at their full decrypted length: Zeros
// padding would drop a value's trailing zero bytes and turn a right password away.
std::shared_ptr<ICryptoTransform> CreateValueDecryptor(const TEncryptionParameters& parameters,
                                                       const TEncryptionKey& key) {
  // A copy, so the caller's parameters keep their padding for the data itself.
  TEncryptionParameters unpadded = parameters;
  unpadded.Padding = TPaddingMode::None;
  return TEncryptionUtils::CreateEngine(unpadded)->CreateDecryptor(key.Key, key.IV);
}

// Bytes in a SHA-1 digest; the RC4 and standard hash values are compared over exactly this many.
constexpr size_t Sha1Size = 20;

}  // namespace

// ---- TEncryptionVerifier ----

void TEncryptionVerifier::FillPassword(const std::u16string& password, TEncryptionKey& key) {
  // Allowed lengths are 1 to 255 UTF-16 units, and a surrogate pair counts as two.
  if (password.empty()) XlsMessages::ThrowException(TXlsErr::ErrInvalidPassword);
  if (password.size() > 255) XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong);
  key.Password.resize(password.size() * 2);
  // Low byte first: 'A' (0x0041) becomes 41 00.
  for (size_t i = 0; i < password.size(); ++i) {
    key.Password[2 * i] = static_cast<uint8_t>(password[i]);
    key.Password[2 * i + 1] = static_cast<uint8_t>(password[i] >> 8);
  }
  // PreCalcKey hashes Password, so it can only run once the bytes are filled.
  key.PreCalcKey();
}

bool TEncryptionVerifier::VerifyPass(const std::u16string& password, const TEncryptionParameters&, int32_t,
                                     TEncryptionKey& key) {
  // This scheme has no stored verifier, so any password that FillPassword accepts passes.
  FillPassword(password, key);
  return true;
}

void TEncryptionVerifier::GetBytesFromCryptoStream(TStream& stream, int64_t count, std::vector<uint8_t>& output) {
  TMemoryStream out;
  TEncryptionUtils::CopyStream(stream, out, count);
  output = std::move(out.Data());
}

void TEncryptionVerifier::DecryptBytes(const std::vector<uint8_t>& bytes,
                                       const std::shared_ptr<ICryptoTransform>& transform, int64_t count,
                                       std::vector<uint8_t>& output) {
  TMemoryStream source(bytes);
  const std::unique_ptr<TStream> crypto = EncryptionFactory()->CreateCryptoStream(source, transform);
  // A negative count becomes 0, which CopyStream treats as no limit, so the whole decryption is
  // kept.
  GetBytesFromCryptoStream(*crypto, count < 0 ? 0 : count, output);
  // Count 0 would also copy everything; clearing here makes it mean no bytes.
  if (count == 0) output.clear();
}

// ---- TXls2003EncryptionVerifier ----

bool TXls2003EncryptionVerifier::VerifyPass(const std::u16string& password, const TEncryptionParameters&, int32_t,
                                            TEncryptionKey& key) {
  FillPassword(password, key);
  // Block number 0 as four zero bytes: the verifier is keyed like the first block.
  key.CalcKey(std::vector<uint8_t>(4, 0), nullptr);
  // Stored values of the wrong size answer false, the same as a wrong password, rather than
  // raising.
  if (EncryptedVerifier.size() != 16 || EncryptedVerifierHash.size() < Sha1Size) return false;
  auto* xlsKey = dynamic_cast<TXls2003EncryptionKey*>(&key);
  if (!xlsKey) TXlrMessages::ThrowException(TXlrErr::ErrInternal);
  TXlrRC4 rc4;
  rc4.PrepareKey(xlsKey->RC4Key());
  std::vector<uint8_t> verifier = EncryptedVerifier;
  std::vector<uint8_t> hash = EncryptedVerifierHash;
  // Both values share one RC4 state: the hash is decrypted with the keystream that follows the
  // verifier's 16 bytes, so these two calls must stay in this order.
  rc4.Encrypt(verifier.data(), 0, verifier.size());
  rc4.Encrypt(hash.data(), 0, hash.size());
  const std::vector<uint8_t> expected = key.Hash(verifier);
  // Only the first 20 decrypted hash bytes take part in the comparison.
  return expected.size() == Sha1Size && std::equal(expected.begin(), expected.end(), hash.begin());
}

// ---- TStandardEncryptionVerifier ----

bool TStandardEncryptionVerifier::VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters,
                                             int32_t, TEncryptionKey& key) {
  FillPassword(password, key);
  key.CalcKey(std::vector<uint8_t>(4, 0), nullptr);
  const std::shared_ptr<ICryptoTransform> decryptor = CreateValueDecryptor(parameters, key);
  std::vector<uint8_t> verifier, hash;
  // Count -1 keeps every decrypted byte; of the 32 hash bytes, the comparison reads only the first
  // 20.
  DecryptBytes(EncryptedVerifier, decryptor, -1, verifier);
  DecryptBytes(EncryptedVerifierHash, decryptor, -1, hash);
  if (verifier.size() != 16 || hash.size() < Sha1Size) return false;
  const std::vector<uint8_t> expected = key.Hash(verifier);
  return expected.size() == Sha1Size && std::equal(expected.begin(), expected.end(), hash.begin());
}

// ---- TAgileEncryptionVerifier ----

bool TAgileEncryptionVerifier::VerifyPass(const std::u16string& password, const TEncryptionParameters& parameters,
                                          int32_t dataKeySizeInBytes, TEncryptionKey& key) {
  FillPassword(password, key);
  // Each stored value has its own block key, so the key is recalculated before each decryption.
  key.CalcKey(VerifierHashInputBlockKey, nullptr);
  std::vector<uint8_t> input;
  // The hash input is as long as the salt; decrypted bytes beyond that are dropped before hashing.
  DecryptBytes(EncryptedVerifierHashInput, CreateValueDecryptor(parameters, key),
               static_cast<int64_t>(key.Salt.size()), input);
  input = key.Hash(input);

  key.CalcKey(VerifierHashValueBlockKey, nullptr);
  std::vector<uint8_t> value;
  // Cut to the hash length, so extra decrypted block bytes don't spoil the comparison; SHA-512
  // compares 64 bytes.
  DecryptBytes(EncryptedVerifierHashValue, CreateValueDecryptor(parameters, key), static_cast<int64_t>(input.size()),
               value);
  // On a mismatch, key.Key is left holding the derived password key.
  if (value != input) return false;

  key.CalcKey(KeyValueBlockKey, nullptr);
  std::vector<uint8_t> dataKey;
  DecryptBytes(EncryptedKeyValue, CreateValueDecryptor(parameters, key), dataKeySizeInBytes, dataKey);
  // From here on, the key carries the data key, not the password key.
  key.Key = std::move(dataKey);
  return true;
}

}  // namespace xlr
