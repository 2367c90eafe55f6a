// Builds password-protected packages in memory for tests, after the published layout of
// standard and agile encryption, with libcrypto doing the encrypting. Every value a test
// may want to bend (verifier, keys, sizes, attributes, the head) is a field.
//
//   AgilePackage p;                 // SHA-512, AES-256, CBC, password "secret"
//   p.Password = u"pw";
//   std::vector<uint8_t> file = p.Build(plainBytes);
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "xlr/ole2/Ole2Builder.h"

namespace xlr::test {

namespace enc {

using Bytes = std::vector<uint8_t>;

// Takes the first vector by value, so the caller's copy is untouched and the joined copy is
// returned; every multi-part layout below is built by chaining these calls.
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Little-endian, low byte first: 0x8004 gives 04 80 00 00. Two calls, low word then high word,
// make the 64-bit size fields.
inline Bytes Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Two bytes per UTF-16 code unit, low first, with no terminator: u"pw" becomes 70 00 77 00.
inline Bytes Utf16Le(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return b;
}

// Both "SHA1" and "SHA-1" map to the same digest, so tests can write either spelling into a
// descriptor; any other name throws.
inline const EVP_MD* Md(const std::string& name) {
  if (name == "SHA256") return EVP_sha256();
  if (name == "SHA512") return EVP_sha512();
  if (name == "SHA1" || name == "SHA-1") return EVP_sha1();
  throw std::runtime_error("hash " + name);
}

// The buffer is sized for the largest digest, then cut to the length EVP_Digest reports (20 for
// SHA-1, 64 for SHA-512). Hash(name, {}).size() is used below as the hash size.
inline Bytes Hash(const std::string& name, const Bytes& data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned len = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &len, Md(name), nullptr);
  out.resize(len);
  return out;
}

// Cuts or extends to exactly length bytes: a 32-byte hash padded to 16 keeps its first 16 bytes,
// and a 16-byte salt padded to 20 gains four pad bytes.
inline Bytes Pad(Bytes b, size_t length, uint8_t pad) {
  b.resize(length, pad);
  return b;
}

// Zero-fills to whole blocks (not in CFB) and encrypts.
inline Bytes Aes(const Bytes& key, const std::string& mode, const Bytes& iv, Bytes data) {
  // The cipher name comes from the key length: a 24-byte key with "CBC" gives "AES-192-CBC". "CFB"
  // selects the 8-bit CFB cipher, a stream mode, so its data is not rounded.
  const std::string bits = std::to_string(key.size() * 8);
  const std::string name = "AES-" + bits + "-" + (mode == "CFB" ? "CFB8" : mode);
  const EVP_CIPHER* cipher = EVP_get_cipherbyname(name.c_str());
  if (!cipher) throw std::runtime_error(name);
  // 20 bytes become 32 in CBC or ECB. With padding off, the output is exactly this rounded input,
  // and the reader must cut the plain text at the stored size.
  if (mode != "CFB") data.resize((data.size() + 15) / 16 * 16, 0);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // ECB takes no IV, so callers pass an empty one there.
  EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), mode == "ECB" ? nullptr : iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(data.size() + 16);
  int n = 0, m = 0;
  EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

// H0 = hash(salt || UTF-16LE password), then spinCount rounds of hash(LE32(i) || previous).
// spinCount 0 returns H0 alone, which the "no spin" case relies on.
inline Bytes SpinHash(const std::string& hash, const Bytes& salt, const std::u16string& password, int spinCount) {
  Bytes h = Hash(hash, Cat(salt, Utf16Le(password)));
  for (int i = 0; i < spinCount; ++i) h = Hash(hash, Cat(Le32(uint32_t(i)), h));
  return h;
}

inline std::string Base64(const Bytes& b) {
  // Four characters per three input bytes, plus the terminator EVP_EncodeBlock writes. The string
  // is then resized to the returned count, so 16 bytes give 24 characters with no newline.
  std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), int(b.size()));
  out.resize(size_t(n));
  return out;
}

inline Bytes Counting(size_t n, uint8_t start) {
  Bytes b(n);
  // start, start+7, start+14, ... modulo 256: Counting(3, 0x10) is 10 17 1E. These are distinct,
  // repeatable, non-zero-looking values for keys, salts and verifiers.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(start + i * 7);
  return b;
}

// Wraps both streams into a compound file, the form Decrypt reads. Tests that need a bent
// directory entry call Ole2Builder themselves.
inline Bytes Container(const Bytes& info, const Bytes& package) {
  Ole2Builder ole;
  ole.AddStream(u"EncryptionInfo", info);
  ole.AddStream(u"EncryptedPackage", package);
  return ole.Build();
}

}  // namespace enc

// The defaults make a valid package. Build runs Info (the head plus the XML descriptor) and
// Package (the size field plus the encrypted segments) from the same fields, so a field changed
// before Build reaches both.
struct AgilePackage {
  std::u16string Password = u"secret";
  // keyData (the package) and the password key encryptor.
  std::string DataHash = "SHA512", KeyHash = "SHA512";
  int DataKeyBits = 256, KeyKeyBits = 256;
  std::string DataChaining = "CBC", KeyChaining = "CBC";
  int SpinCount = 1000;
  enc::Bytes DataSalt = enc::Counting(16, 0x10), KeySalt = enc::Counting(16, 0x40);
  enc::Bytes DataKey;        // empty: counting bytes of the key size
  enc::Bytes VerifierInput = enc::Counting(16, 0x70);
  // Attribute values written instead of the computed ones ("keyData.x" or "encryptedKey.x").
  std::map<std::string, std::string> Override;
  std::string DataIntegrity = "<dataIntegrity encryptedHmacKey=\"AAAA\" encryptedHmacValue=\"AAAA\"/>";
  uint16_t Major = 4, Minor = 4;
  uint32_t Flags = 0x40;
  int64_t PlainSize = -1;  // -1: the real size
  size_t DropTail = 0;     // encrypted bytes left out at the end
  // Key encryptors written before the password's (whole "keyEncryptor" elements), and
  // whether the password's is written at all.
  std::string KeyEncryptorsBefore;
  bool PasswordKeyEncryptor = true;

  // Without an explicit DataKey, the key is DataKeyBits/8 counting bytes from 0xA0, so it follows
  // the key size of a case.
  enc::Bytes Key() const { return DataKey.empty() ? enc::Counting(size_t(DataKeyBits / 8), 0xA0) : DataKey; }

  std::string Descriptor() const {
    using namespace enc;
    // h comes from the password, KeySalt and SpinCount. Each of the three encrypted values gets
    // its own key, hash(h || fixed 8-byte block), cut or padded with 0x36 to KeyKeyBits/8. All
    // three use the same IV: KeySalt made 16 bytes long.
    const Bytes h = SpinHash(KeyHash, KeySalt, Password, SpinCount);
    const size_t keyBytes = size_t(KeyKeyBits / 8);
    auto blockKey = [&](Bytes block) { return Pad(Hash(KeyHash, Cat(h, block)), keyBytes, 0x36); };
    const Bytes iv = Pad(KeySalt, 16, 0x36);
    // The verifier input and its hash are encrypted separately, so a reader can decrypt both, hash
    // the first and compare, which checks the password. The third value is the data key that
    // decrypts the segments.
    const Bytes input = Aes(blockKey({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}), KeyChaining, iv, VerifierInput);
    const Bytes value =
        Aes(blockKey({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}), KeyChaining, iv, Hash(KeyHash, VerifierInput));
    const Bytes keyValue = Aes(blockKey({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}), KeyChaining, iv, Key());
    // Writes ` name="value"`, taking the value from Override under "element.name" when present.
    // This lets a case break one attribute, e.g. keyData.blockSize = "8", while every other value
    // stays computed.
    auto att = [&](const std::string& element, const std::string& name, const std::string& computed) {
      auto it = Override.find(element + "." + name);
      return " " + name + "=\"" + (it == Override.end() ? computed : it->second) + "\"";
    };
    auto cipher = [&](const std::string& e, const Bytes& salt, int bits, const std::string& chaining,
                      const std::string& hash) {
      // The attributes keyData and encryptedKey share, in a fixed order; hashSize is the digest
      // length of the named hash.
      return att(e, "saltSize", std::to_string(salt.size())) + att(e, "blockSize", "16") +
             att(e, "keyBits", std::to_string(bits)) + att(e, "hashSize", std::to_string(Hash(hash, {}).size())) +
             att(e, "cipherAlgorithm", "AES") + att(e, "cipherChaining", "ChainingMode" + chaining) +
             att(e, "hashAlgorithm", hash) + att(e, "saltValue", Base64(salt));
    };
    // The order is keyData, DataIntegrity written as given and never computed, then keyEncryptors:
    // KeyEncryptorsBefore first, then the password encryptor only when PasswordKeyEncryptor is
    // set.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
           "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
           "<keyData" +
           cipher("keyData", DataSalt, DataKeyBits, DataChaining, DataHash) + "/>" + DataIntegrity +
           "<keyEncryptors>" + KeyEncryptorsBefore +
           (PasswordKeyEncryptor
                ? "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                  "<p:encryptedKey" +
                      att("encryptedKey", "spinCount", std::to_string(SpinCount)) +
                      cipher("encryptedKey", KeySalt, KeyKeyBits, KeyChaining, KeyHash) +
                      att("encryptedKey", "encryptedVerifierHashInput", Base64(input)) +
                      att("encryptedKey", "encryptedVerifierHashValue", Base64(value)) +
                      att("encryptedKey", "encryptedKeyValue", Base64(keyValue)) + "/></keyEncryptor>"
                : std::string()) +
           "</keyEncryptors></encryption>";
  }

  enc::Bytes Info() const {
    using namespace enc;
    // The major and minor versions as two little-endian 16-bit values, then Flags, then the
    // descriptor bytes with no length prefix or terminator.
    Bytes info = {uint8_t(Major), uint8_t(Major >> 8), uint8_t(Minor), uint8_t(Minor >> 8)};
    info = Cat(info, Le32(Flags));
    const std::string d = Descriptor();
    info.insert(info.end(), d.begin(), d.end());
    return info;
  }

  enc::Bytes Package(const enc::Bytes& plain) const {
    using namespace enc;
    // PlainSize, when set, replaces only the size field; the encryption always covers the real
    // bytes. This lets cases claim a size the data cannot back.
    const uint64_t size = PlainSize < 0 ? plain.size() : uint64_t(PlainSize);
    Bytes out = Cat(Le32(uint32_t(size)), Le32(uint32_t(size >> 32)));
    // Each 4096-byte segment is encrypted on its own, with IV = hash(DataSalt || LE32(segment
    // index)) made 16 bytes long. 10000 bytes give segments of 4096, 4096 and 1808, and in CBC the
    // last is zero-filled to 1808 (already whole blocks).
    for (size_t start = 0; start < plain.size(); start += 4096) {
      const Bytes segment(plain.begin() + std::ptrdiff_t(start),
                          plain.begin() + std::ptrdiff_t(std::min(plain.size(), start + 4096)));
      const Bytes iv = Pad(Hash(DataHash, Cat(DataSalt, Le32(uint32_t(start / 4096)))), 16, 0x36);
      out = Cat(out, Aes(Key(), DataChaining, iv, segment));
    }
    // Cutting comes after the size field is written, so the package ends up shorter than its size
    // field claims.
    out.resize(out.size() - DropTail);
    return out;
  }

  enc::Bytes Build(const enc::Bytes& plain) const { return enc::Container(Info(), Package(plain)); }
};

// A single key is derived from Password and Salt. Info holds the verifier and its SHA-1, both
// ECB-encrypted with that key, and Package holds the whole plain text ECB-encrypted. Zero in AlgId
// or KeySizeField means the computed value.
struct StandardPackage {
  std::u16string Password = u"secret";
  int KeyBits = 128;
  uint32_t AlgId = 0;  // 0: the AES AlgID of KeyBits
  uint32_t KeySizeField = 0;  // 0: KeyBits
  uint16_t Major = 3, Minor = 2;
  uint32_t Flags = 0x24;
  enc::Bytes Salt = enc::Counting(16, 0x20);
  uint32_t SaltSizeField = 16;
  enc::Bytes Verifier = enc::Counting(16, 0x55);
  uint32_t VerifierHashSize = 20;
  // Stored instead of SHA-1 of the verifier (before encryption), when not empty.
  enc::Bytes VerifierHashPlain;
  int64_t PlainSize = -1;
  enc::Bytes Tail;  // bytes after the last whole block (some encryptors leave a part of one)

  enc::Bytes DerivedKey() const {
    using namespace enc;
    // A 50000-round SHA-1 spin, then one more hash with LE32(0) appended. Two 64-byte buffers
    // filled with 0x36 and 0x5C have their first 20 bytes XORed with h and are hashed. The two
    // hashes are joined to 40 bytes and cut to 16, 24 or 32 for 128, 192 or 256 bits.
    const Bytes h = Hash("SHA1", Cat(SpinHash("SHA1", Salt, Password, 50000), Le32(0)));
    auto x = [&](uint8_t fill) {
      Bytes b(64, fill);
      for (size_t i = 0; i < h.size(); ++i) b[i] ^= h[i];
      return Hash("SHA1", b);
    };
    Bytes key = Cat(x(0x36), x(0x5C));
    key.resize(size_t(KeyBits / 8));
    return key;
  }

  enc::Bytes Info() const {
    using namespace enc;
    const Bytes key = DerivedKey();
    // The AlgID is 0x660E for 128 bits, 0x660F for 192, and 0x6610 for anything else, unless AlgId
    // is set.
    const uint32_t algId = AlgId ? AlgId : KeyBits == 128 ? 0x660E : KeyBits == 192 ? 0x660F : 0x6610;
    // Flags again, a zero, the AlgID, the fixed values 0x8004, the key size and 0x18, two zero
    // fields, then the provider name in UTF-16 with a terminating zero.
    Bytes header = Cat(Le32(Flags), Le32(0));
    header = Cat(header, Le32(algId));
    header = Cat(header, Le32(0x8004));
    header = Cat(header, Le32(KeySizeField ? KeySizeField : uint32_t(KeyBits)));
    header = Cat(header, Le32(0x18));
    header = Cat(header, Cat(Le32(0), Le32(0)));
    header = Cat(header, Utf16Le(std::u16string(u"Microsoft Enhanced RSA and AES Cryptographic Provider") + u'\0'));
    Bytes info = {uint8_t(Major), uint8_t(Major >> 8), uint8_t(Minor), uint8_t(Minor >> 8)};
    info = Cat(info, Le32(Flags));
    // The header size counts only the header bytes, so it does not reflect the salt and verifier
    // that follow.
    info = Cat(info, Le32(uint32_t(header.size())));
    info = Cat(info, header);
    // SaltSizeField is written as given even when it disagrees with Salt's length, which is how
    // the "salt size 12" case is built.
    info = Cat(info, Le32(SaltSizeField));
    info = Cat(info, Salt);
    info = Cat(info, Aes(key, "ECB", {}, Verifier));
    info = Cat(info, Le32(VerifierHashSize));
    // The 20-byte SHA-1 is zero-filled to 32 bytes before encryption, while VerifierHashSize still
    // says 20 by default.
    info = Cat(info, Aes(key, "ECB", {}, VerifierHashPlain.empty() ? Hash("SHA1", Verifier) : VerifierHashPlain));
    return info;
  }

  enc::Bytes Package(const enc::Bytes& plain) const {
    using namespace enc;
    const uint64_t size = PlainSize < 0 ? plain.size() : uint64_t(PlainSize);
    // The size field, the whole plain text ECB-encrypted and zero-filled to 16 bytes (9000 become
    // 9008), then Tail unencrypted.
    return Cat(Cat(Cat(Le32(uint32_t(size)), Le32(uint32_t(size >> 32))), Aes(DerivedKey(), "ECB", {}, plain)), Tail);
  }

  enc::Bytes Build(const enc::Bytes& plain) const { return enc::Container(Info(), Package(plain)); }
};

}  // namespace xlr::test
