/*
 * Opens an encrypted package by reading the compound file's "EncryptionInfo" stream, telling the
 * standard binary layout from the agile XML one by its version, reading the cipher settings and
 * password verifier, checking the password, and returning a decrypting reader over
 * "EncryptedPackage". Control runs DecryptContainer, then one of the two info readers, then
 * CheckPassword, then DecryptStream. A field that lies outside the info bytes raises
 * ErrExcelInvalid; a setting not handled raises ErrNotSupportedEncryption. The returned reader
 * holds the key, the engine and, when given, the owned compound file, and reads through the same
 * TOle2File, whose selected stream is left on "EncryptedPackage".
 */
#include "xlr/crypt/EncryptedDocReader.h"

#include "xlr/core/Convert.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptionFactory.h"
#include "xlr/crypt/EncryptionKeys.h"
#include "xlr/crypt/EncryptionVerifiers.h"
#include "xlr/crypt/XlsxCryptoStreamReader.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/xml/XmlReader.h"

namespace xlr {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Each fuzz input must stay fast: spin counts the formats allow would time out.
constexpr int32_t SpinCountLimit = 10000;
#else
constexpr int32_t SpinCountLimit = EncryptedDocReader::MaxSpinCount;
#endif

constexpr std::u16string_view PasswordKeyEncryptorUri = u"http://schemas.microsoft.com/office/2006/keyEncryptor/password";

[[noreturn]] void NotSupported() { XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption); }
[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// Little-endian 32-bit value at offset at. The bounds check subtracts instead of adding, so a huge
// at cannot wrap past the end; a short buffer raises ErrExcelInvalid.
uint32_t UInt32At(const std::vector<uint8_t>& b, size_t at) {
  if (at > b.size() || b.size() - at < 4) Invalid();
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Same bounds rule as UInt32At: count bytes from at, or ErrExcelInvalid.
std::vector<uint8_t> BytesAt(const std::vector<uint8_t>& b, size_t at, size_t count) {
  if (at > b.size() || b.size() - at < count) Invalid();
  return {b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// The selected stream, read in pieces so that a length the directory claims costs
// nothing until the sectors are there.
std::vector<uint8_t> ReadWholeStream(TOle2File& ole) {
  std::vector<uint8_t> bytes;
  const int64_t length = ole.Length();
  // Example: a length of 150000 is read as 65536, 65536 and 18928 bytes.
  while (static_cast<int64_t>(bytes.size()) < length) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(length - static_cast<int64_t>(bytes.size()), 65536));
    const size_t at = bytes.size();
    bytes.resize(at + n);
    ole.Read(bytes.data() + at, n);
  }
  return bytes;
}

// Maps the header's AlgID to an AES size; any other id raises ErrFileIsNotSupported.
TEncryptionAlgorithm GetStandardEncAlg(uint32_t algId) {
  switch (algId) {
    case 0x660E: return TEncryptionAlgorithm::AES_128;
    case 0x660F: return TEncryptionAlgorithm::AES_192;
    case 0x6610: return TEncryptionAlgorithm::AES_256;
    default: XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
  }
}

std::unique_ptr<TStream> DecryptStream(TOle2File& ole, std::unique_ptr<TOle2File> owned, const TEncryptionParameters& parameters,
                                       std::unique_ptr<TEncryptionKey> key) {
  ole.SelectStream(u"EncryptedPackage");
  if (ole.Length() < 8) Invalid();
  uint8_t head[8];
  ole.Read(head, sizeof head);
  uint64_t plainSize = 0;
  // The first 8 bytes of the package stream hold the plain size, little-endian, and the encrypted
  // data follows them.
  for (int i = 7; i >= 0; --i) plainSize = plainSize << 8 | head[i];
  std::unique_ptr<TAESEngine> engine = TEncryptionUtils::CreateEngine(parameters);
  // The plain package must lie within the bytes there are to decrypt.
  const bool blocks = engine->GetMode() != TCipherMode::CFB;
  int64_t available = ole.Length() - 8;
  // In a block mode only whole 16-byte blocks count. With a stream length of 1010, available is
  // 1002 rounded down to 992, so a plain size up to 992 passes. Sizes of 2^32 or more are always
  // refused.
  if (blocks) available -= available % 16;
  if (plainSize >= (uint64_t(1) << 32) || plainSize > static_cast<uint64_t>(available)) Invalid();
  // Some writers leave the directory entry longer than the stream's sector chain; only the
  // bytes the size field needs are ever read, but those must be there, so a size field
  // reaching past the chain is refused now rather than at some later read.
  const int64_t needed = static_cast<int64_t>(blocks ? (plainSize + 15) / 16 * 16 : plainSize);
  // Reads the last byte the size field needs. Example: plain size 990 in CBC needs 992 bytes, so
  // the byte at 8 + 991 = 999 is read. A plain size of 0 reads nothing.
  if (needed > 0) {
    ole.SetPosition(8 + needed - 1);
    ole.Read(nullptr, 1);
  }
  std::shared_ptr<ICryptoTransform> decryptor;
  // A key with VariableIV gets no decryptor here; the reader is handed a null transform together
  // with the engine.
  if (!key->VariableIV) decryptor = engine->CreateDecryptor(key->Key, key->IV);
  return std::make_unique<TXlsxCryptoStreamReader>(ole, std::move(owned), std::move(key), std::move(decryptor),
                                                   std::move(engine), static_cast<int64_t>(plainSize));
}

std::unique_ptr<TStream> ReadStandardEncryptionInfo(TOle2File& ole, std::unique_ptr<TOle2File> owned, const std::vector<uint8_t>& info,
                                                    TEncryptionData& encryption) {
  // Offsets used: bytes 0–7 hold version and flags, 8 holds the header size, and the header starts
  // at 12, with AlgID at 20 and the key size in bits at 28.
  const uint32_t headerSize = UInt32At(info, 8);
  // The header holds at least flags, size extra, AlgID, AlgIDHash and key size.
  if (headerSize < 20 || headerSize > info.size() - 12) Invalid();
  const TEncryptionParameters parameters = TEncryptionParameters::CreateStandard(GetStandardEncAlg(UInt32At(info, 20)));
  const uint32_t keyBits = UInt32At(info, 28);
  // The stated key size must match the one the AlgID implies, e.g. AES_256 needs 256.
  if (keyBits != static_cast<uint32_t>(TEncryptionUtils::CalcKeySizeInBits(parameters.Algorithm))) NotSupported();

  // ReadStandardSalt and ReadStandardVerifier: the verifier lies behind a 16-byte salt.
  const size_t rest = 12 + headerSize;
  // The salt size field must be 16 and the verifier hash size field 20. With headerSize 36, rest
  // is 48: salt at 52, verifier at 68, hash size at 84, and the encrypted hash at 88–119, where
  // the 20-byte hash fills two 16-byte blocks.
  if (UInt32At(info, rest) != 16) NotSupported();
  std::vector<uint8_t> salt = BytesAt(info, rest + 4, 16);
  TStandardEncryptionVerifier verifier;
  verifier.EncryptedVerifier = BytesAt(info, rest + 20, 16);
  if (UInt32At(info, rest + 36) != 20) NotSupported();
  verifier.EncryptedVerifierHash = BytesAt(info, rest + 40, 32);

  // The key length in bytes is the checked bit count divided by 8.
  auto key = std::make_unique<TStandardEncryptionKey>(std::move(salt), static_cast<int32_t>(keyBits / 8));
  EncryptedDocReader::CheckPassword(encryption, verifier, parameters, key->KeySizeInBytes, *key);
  return DecryptStream(ole, std::move(owned), parameters, std::move(key));
}

int32_t IntAttribute(TXmlReader& xml, std::u16string_view name) { return Convert::ToInt32(xml.GetAttribute(name)); }

// Decoding goes through the installed factory, so this raises when no factory is assigned.
std::vector<uint8_t> Base64Attribute(TXmlReader& xml, std::u16string_view name) {
  std::vector<uint8_t> bytes;
  EncryptionFactory()->FromBase64String(xml.GetAttribute(name), bytes);
  return bytes;
}

// Fills parameters and key from one cipher description: 16-byte blocks; AES with 128, 192 or
// 256-bit keys; CBC or CFB chaining; SHA1, SHA-1, SHA256 or SHA512 hashing; and a non-empty salt
// whose length equals saltSize. Anything else raises ErrNotSupportedEncryption. It runs once for
// the data key and once for the password key encryptor.
void ReadCipherAttributes(TXmlReader& xml, TEncryptionParameters& parameters, TEncryptionKey& key) {
  const int32_t saltSize = IntAttribute(xml, u"saltSize");
  key.BlockSize = IntAttribute(xml, u"blockSize");
  if (key.BlockSize != 16) NotSupported();
  switch (IntAttribute(xml, u"keyBits")) {
    case 128: parameters.Algorithm = TEncryptionAlgorithm::AES_128; break;
    case 192: parameters.Algorithm = TEncryptionAlgorithm::AES_192; break;
    case 256: parameters.Algorithm = TEncryptionAlgorithm::AES_256; break;
    default: NotSupported();
  }
  key.KeySizeInBytes = TEncryptionUtils::CalcKeySizeInBits(parameters.Algorithm) / 8;
  if (xml.GetAttribute(u"cipherAlgorithm") != u"AES") NotSupported();
  const std::u16string& chaining = xml.GetAttribute(u"cipherChaining");
  if (chaining == u"ChainingModeCBC") parameters.ChainingMode = TCipherMode::CBC;
  else if (chaining == u"ChainingModeCFB") parameters.ChainingMode = TCipherMode::CFB;
  else NotSupported();
  const std::u16string& hash = xml.GetAttribute(u"hashAlgorithm");
  if (hash != u"SHA1" && hash != u"SHA-1" && hash != u"SHA256" && hash != u"SHA512") NotSupported();
  // The name is kept as given; HashSizeBits treats every name except SHA256 and SHA512 as 160
  // bits.
  key.HashAlgorithmStr = hash;
  key.Salt = Base64Attribute(xml, u"saltValue");
  if (key.Salt.empty() || key.Salt.size() != static_cast<size_t>(saltSize)) NotSupported();
}

// An encrypted value of the key encryptor: whole blocks in CBC mode, and at least as
// long as the part of it that is used.
std::vector<uint8_t> EncryptedValue(TXmlReader& xml, std::u16string_view name, const TEncryptionParameters& parameters,
                                    size_t used) {
  std::vector<uint8_t> value = Base64Attribute(xml, name);
  if (value.size() < used || (parameters.ChainingMode == TCipherMode::CBC && value.size() % 16 != 0)) NotSupported();
  return value;
}

std::unique_ptr<TStream> ReadAgileEncryptionInfo(TOle2File& ole, std::unique_ptr<TOle2File> owned, const std::vector<uint8_t>& info,
                                                 TEncryptionData& encryption) {
  // The XML descriptor starts after the 8 bytes of version and flags.
  TMemoryStream descriptor(info.data() + 8, info.size() - 8);
  TXmlReader xml(descriptor);
  xml.Read();
  xml.ReadStartElement(u"encryption");
  TEncryptionParameters dataParameters = TEncryptionParameters::Create();
  auto dataKey = std::make_unique<TAgileEncryptionKey>();
  // The data key's settings are read before the keyData start tag is consumed; they decide how the
  // package itself is decrypted.
  ReadCipherAttributes(xml, dataParameters, *dataKey);
  xml.ReadStartElement(u"keyData");
  xml.ReadStartElement(u"dataIntegrity");
  xml.ReadStartElement(u"keyEncryptors");
  // The password's key encryptor, found by its kind: another (a certificate's) may come
  // first, and its key cannot be opened with a password.
  while (xml.GetAttribute(u"uri") != PasswordKeyEncryptorUri) {
    // Each pass skips one key encryptor. An element that is not a keyEncryptor, an end tag, or the
    // end of the document before the password encryptor is found raises ErrNotSupportedEncryption.
    if (xml.Name() != u"keyEncryptor" || xml.AtEndElement()) NotSupported();
    xml.Skip();
    if (xml.Eof()) NotSupported();
  }
  xml.ReadStartElement(u"keyEncryptor");

  TEncryptionParameters passwordParameters = TEncryptionParameters::Create();
  TAgileEncryptionKey passwordKey;
  passwordKey.SpinCount = IntAttribute(xml, u"spinCount");
  // Spin counts outside 0 to SpinCountLimit are refused before any hashing, since PreCalcKey
  // hashes once per count.
  if (passwordKey.SpinCount < 0 || passwordKey.SpinCount > SpinCountLimit) NotSupported();
  ReadCipherAttributes(xml, passwordParameters, passwordKey);
  TAgileEncryptionVerifier verifier;
  // Each value must cover the part that is used: the verifier input must be as long as the salt,
  // the verifier hash as long as the password key's hash, and the key value as long as the data
  // key.
  verifier.EncryptedVerifierHashInput =
      EncryptedValue(xml, u"encryptedVerifierHashInput", passwordParameters, passwordKey.Salt.size());
  verifier.EncryptedVerifierHashValue = EncryptedValue(xml, u"encryptedVerifierHashValue", passwordParameters,
                                                       static_cast<size_t>(passwordKey.HashSizeBytes()));
  verifier.EncryptedKeyValue = EncryptedValue(xml, u"encryptedKeyValue", passwordParameters,
                                              static_cast<size_t>(dataKey->KeySizeInBytes));

  // The check uses the data key's size. Afterwards the data key takes the key and password that
  // passwordKey holds, and computes the IV of segment 0.
  EncryptedDocReader::CheckPassword(encryption, verifier, passwordParameters, dataKey->KeySizeInBytes, passwordKey);
  dataKey->Key = passwordKey.Key;
  dataKey->Password = passwordKey.Password;
  dataKey->CalcDataIV(0);
  return DecryptStream(ole, std::move(owned), dataParameters, std::move(dataKey));
}

}  // namespace

bool EncryptedDocReader::IsValidFile(TStream& stream) {
  TOle2File ole(stream, true);
  if (ole.NotOleDoc()) return false;
  return ole.SelectStream(u"EncryptionInfo", true) && ole.SelectStream(u"EncryptedPackage", true);
}

namespace {

std::unique_ptr<TStream> DecryptContainer(TOle2File& ole, std::unique_ptr<TOle2File> owned,
                                          TEncryptionData& encryption) {
  ole.SelectStream(u"EncryptionInfo");
  const std::vector<uint8_t> info = ReadWholeStream(ole);
  // Fewer than 8 bytes cannot hold the version and flags.
  if (info.size() < 8) Invalid();
  // Major and minor are two little-endian 16-bit values. Version 3.2 or 4.2 selects the standard
  // layout, and 4.4 with flags 0x40 selects the agile one; every other combination raises
  // ErrNotSupportedEncryption.
  const uint32_t major = uint32_t(info[0] | info[1] << 8), minor = uint32_t(info[2] | info[3] << 8);
  const uint32_t flags = UInt32At(info, 4);
  if ((major == 3 || major == 4) && minor == 2) {
    // External encryption only: the package is not encrypted by the file's own means.
    if (flags == 0x10) NotSupported();
    return ReadStandardEncryptionInfo(ole, std::move(owned), info, encryption);
  }
  if (major == 4 && minor == 4 && flags == 0x40)
    return ReadAgileEncryptionInfo(ole, std::move(owned), info, encryption);
  NotSupported();
}

}  // namespace

std::unique_ptr<TStream> EncryptedDocReader::Decrypt(TOle2File& ole, TEncryptionData& encryption) {
  // The caller keeps ole, so nothing owned is passed on.
  return DecryptContainer(ole, nullptr, encryption);
}

std::unique_ptr<TStream> EncryptedDocReader::Decrypt(TStream& stream, TEncryptionData& encryption) {
  auto ole = std::make_unique<TOle2File>(stream);
  // The reference is taken before the call because argument evaluation order is unspecified:
  // dereferencing ole inside the same call could happen after it has been moved into the
  // parameter.
  TOle2File& container = *ole;
  return DecryptContainer(container, std::move(ole), encryption);
}

void EncryptedDocReader::CheckPassword(TEncryptionData& encryption, TEncryptionVerifier& verifier,
                                       const TEncryptionParameters& parameters, int32_t dataKeySizeInBytes,
                                       TEncryptionKey& key) {
  // Trying DefaultPassword first opens files encrypted with it without consulting ReadPassword or
  // the handler.
  if (verifier.VerifyPass(std::u16string(DefaultPassword), parameters, dataKeySizeInBytes, key)) return;
  std::u16string password = encryption.ReadPassword;
  // The handler's answer replaces ReadPassword, so later checks on this data see it. An empty
  // answer is tried as it is.
  if (encryption.AssignedOnPassword()) {
    TOnPasswordEventArgs args(encryption.Get_Xls());
    encryption.OnPassword(args);
    encryption.ReadPassword = args.Password;
    password = args.Password;
  }
  if (!verifier.VerifyPass(password, parameters, dataKeySizeInBytes, key))
    XlsMessages::ThrowException(TXlsErr::ErrInvalidPassword);
}

}  // namespace xlr
