/*
 * Checks the encryption helpers one piece at a time: padding and key sizes, the RC4 keystream, how
 * a binary-workbook key is built from salt, password and block number, and which passwords the
 * verifiers accept. XlsErrorOf turns a thrown adapter exception into its error code so each
 * expectation can compare codes. With the shared corpus, ReadFilePass takes salt, verifier and
 * verifier hash from a real workbook's FILEPASS record, and those fields drive
 * TXls2003EncryptionVerifier against known passwords.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CorpusFile.h"
#include "CryptoTestUtil.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptionKeys.h"
#include "xlr/crypt/EncryptionVerifiers.h"
#include "xlr/crypt/XlrRC4.h"
#include "xlr/ole2/Ole2File.h"

using namespace xlr;
using xlr::test::Hex;
using xlr::test::ToHex;

namespace {

// Runs f and returns the code of the adapter exception it throws; exceptions of other types pass
// through to the test.
TXlsErr XlsErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrXlsAdapterException& e) {
    return e.ErrorCode();
  }
  // ErrInternal here means "nothing thrown", the same success marker the workbook tests use.
  return TXlsErr::ErrInternal;
}

#ifdef QV_SHARED_DIR
// The RC4 CryptoAPI fields of the FILEPASS record of a corpus workbook.
struct TCryptoApiFilePass {
  std::vector<uint8_t> Salt, Verifier, VerifierHash;
  int32_t KeyBits = 0;
};

TCryptoApiFilePass ReadFilePass(const std::string& corpusFile) {
  TFileStream file(qv::test::CorpusFile(corpusFile));
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  // Walks the stream one record at a time: a 4-byte head with little-endian id and length, then a
  // body of that length.
  while (ole.Position() + 4 <= ole.Length()) {
    uint8_t head[4];
    ole.Read(head, 4);
    const uint16_t id = uint16_t(head[0] | head[1] << 8), len = uint16_t(head[2] | head[3] << 8);
    std::vector<uint8_t> body(len);
    ole.Read(body.data(), len);
    // Bodies of other records are read and thrown away, which keeps the stream position on the
    // next record head.
    if (id != 0x2F) continue;
    auto u32 = [&](size_t at) { return uint32_t(body.at(at) | body.at(at + 1) << 8 | body.at(at + 2) << 16 | body.at(at + 3) << 24); };
    // h is the encryption header size, so everything after the header is found at offsets shifted
    // by h; with h = 32 the salt spans bytes 50 to 65.
    const size_t h = u32(10) & 0xFFFF;
    TCryptoApiFilePass r;
    r.KeyBits = int32_t(u32(30) & 0xFFFF);
    r.Salt.assign(body.begin() + std::ptrdiff_t(18 + h), body.begin() + std::ptrdiff_t(34 + h));
    r.Verifier.assign(body.begin() + std::ptrdiff_t(34 + h), body.begin() + std::ptrdiff_t(50 + h));
    // The 4 bytes at 50 + h are skipped, so the hash runs from 54 + h and is 20 bytes long, one
    // SHA-1; body.at and the iterator ranges take the offsets as given.
    r.VerifierHash.assign(body.begin() + std::ptrdiff_t(54 + h), body.begin() + std::ptrdiff_t(74 + h));
    return r;
  }
  // Reaching the end without a FILEPASS record marks the test failed, and the empty result then
  // fails its key-bits check.
  ADD_FAILURE() << "no FILEPASS in " << corpusFile;
  return {};
}
#endif

}  // namespace

TEST(EncryptionKeys, PadArray) {
  const std::vector<uint8_t> sha1(20, 0xAB);
  std::vector<uint8_t> expected(sha1);
  expected.insert(expected.end(), 12, 0x36);
  // 20 bytes padded to 32 gains 12 fill bytes; a shorter target cuts the input to its first 16
  // bytes, and an equal size leaves it unchanged.
  EXPECT_EQ(TEncryptionUtils::PadArray(sha1, 32, 0x36), expected);
  EXPECT_EQ(TEncryptionUtils::PadArray(sha1, 16, 0x36), std::vector<uint8_t>(16, 0xAB));
  EXPECT_EQ(TEncryptionUtils::PadArray(sha1, 20, 0x36), sha1);
}

TEST(EncryptionKeys, KeySizesOfTheAlgorithms) {
  EXPECT_EQ(TEncryptionUtils::CalcKeySizeInBits(TEncryptionAlgorithm::AES_128), 128);
  EXPECT_EQ(TEncryptionUtils::CalcKeySizeInBits(TEncryptionAlgorithm::AES_192), 192);
  EXPECT_EQ(TEncryptionUtils::CalcKeySizeInBits(TEncryptionAlgorithm::AES_256), 256);
  // An enum value outside the listed algorithms must throw rather than return a size.
  EXPECT_EQ(XlsErrorOf([] { TEncryptionUtils::CalcKeySizeInBits(TEncryptionAlgorithm(7)); }),
            TXlsErr::ErrNotSupportedEncryption);
}

TEST(EncryptionKeys, RC4AgainstRfc6229) {
  struct Case {
    const char* key;
    const char* stream;
  } cases[] = {{"0102030405", "b2396305f03dc027ccc3524a0a1118a8"},
               {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b97"}};
  for (const Case& c : cases) {
    TXlrRC4 rc4;
    rc4.PrepareKey(Hex(c.key));
    std::vector<uint8_t> data(16, 0);
    // Encrypting zeros yields the keystream itself, and two 8-byte calls must continue one stream,
    // matching the 16 bytes expected.
    rc4.Encrypt(data.data(), 0, 8);
    rc4.Encrypt(data.data(), 8, 8);
    EXPECT_EQ(ToHex(data), c.stream);
    // Advancing without a buffer uses up the same keystream.
    rc4.PrepareKey(Hex(c.key));
    // A null buffer still advances the keystream, so the next 8 bytes must equal the second half
    // of the expected stream, from hex character 16 on.
    rc4.Encrypt(nullptr, 0, 8);
    std::vector<uint8_t> tail(8, 0);
    rc4.Encrypt(tail.data(), 0, 8);
    EXPECT_EQ(ToHex(tail), std::string(c.stream).substr(16));
  }
}

TEST(EncryptionKeys, SpinCountZeroHashesSaltAndPasswordOnce) {
  TXls2003EncryptionKey key(Hex("00112233"), 16);
  TEncryptionVerifier plain;
  plain.VerifyPass(u"ab", TEncryptionParameters::Create(), 0, key);
  // The password is hashed as UTF-16LE, two bytes per character.
  EXPECT_EQ(ToHex(key.Password), "61006200");
  // With a spin count of 0 the precomputed key is one hash of salt followed by password bytes,
  // with no further rounds.
  EXPECT_EQ(key.PrecomputedKey, key.Hash(Hex("0011223361006200")));
  // Block number 1 as four little-endian bytes is appended to the precomputed key and hashed again
  // to give Key; no IV is produced.
  key.CalcKey(std::vector<uint8_t>{1, 0, 0, 0}, nullptr);
  EXPECT_EQ(key.Key, key.Hash(TEncryptionKey::Concat(key.PrecomputedKey, std::vector<uint8_t>{1, 0, 0, 0})));
  EXPECT_TRUE(key.IV.empty());
}

TEST(EncryptionKeys, PasswordsEmptyOrTooLong) {
  TXls2003EncryptionKey key({}, 16);
  TEncryptionVerifier plain;
  // An empty password is refused as invalid, not as too long.
  EXPECT_EQ(XlsErrorOf([&] { plain.VerifyPass(u"", {}, 0, key); }), TXlsErr::ErrInvalidPassword);
  EXPECT_EQ(XlsErrorOf([&] { plain.VerifyPass(std::u16string(256, u'x'), {}, 0, key); }),
            TXlsErr::ErrPasswordTooLong);
  // 255 characters is the largest length accepted; 256 throws ErrPasswordTooLong.
  EXPECT_TRUE(plain.VerifyPass(std::u16string(255, u'x'), {}, 0, key));
}

#ifdef QV_SHARED_DIR
// Real RC4 CryptoAPI workbooks: a 128-bit key, and a 40-bit key that only verifies when
// the 5 key bytes are followed by 11 zero bytes.
TEST(EncryptionKeys, Xls2003VerifierOfRealWorkbooks) {
  struct Case {
    const char* file;
    const char16_t* password;
    int32_t keyBits;
  } cases[] = {{"xls-enc/msoffcrypto_rc4cryptoapi_password.xls", u"Password1234_", 128},
               {"xls-enc/sheetjs_password_2002_40_basecrypto.xls", u"password", 40},
               {"xls-enc/phpss_pwtest3.xls", u"VelvetSweatshop", 128}};
  for (const Case& c : cases) {
    const TCryptoApiFilePass fp = ReadFilePass(c.file);
    ASSERT_EQ(fp.KeyBits, c.keyBits) << c.file;
    // KeyBits / 8 gives the key length in bytes: 16 for 128 bits and 5 for 40 bits.
    TXls2003EncryptionKey key(fp.Salt, fp.KeyBits / 8);
    TXls2003EncryptionVerifier verifier(fp.Verifier, fp.VerifierHash);
    EXPECT_TRUE(verifier.VerifyPass(c.password, TEncryptionParameters::Create(), 0, key)) << c.file;
    EXPECT_EQ(key.RC4Key().size(), 16u);
    if (c.keyBits == 40) {
      // The RC4 key is still 16 bytes: after the first 5 bytes (10 hex characters) come 22 hex
      // zeros, that is 11 zero bytes.
      EXPECT_EQ(ToHex(key.RC4Key()).substr(10), std::string(22, '0'));
    }
    EXPECT_FALSE(verifier.VerifyPass(u"wrong", TEncryptionParameters::Create(), 0, key)) << c.file;

    // The whole SHA-1 is compared: a hash cut short, or one byte off at its end, fails.
    TXls2003EncryptionVerifier shortHash(fp.Verifier, {fp.VerifierHash.begin(), fp.VerifierHash.begin() + 19});
    EXPECT_FALSE(shortHash.VerifyPass(c.password, TEncryptionParameters::Create(), 0, key));
    std::vector<uint8_t> changed = fp.VerifierHash;
    changed[19] ^= 1;
    TXls2003EncryptionVerifier lastByte(fp.Verifier, changed);
    EXPECT_FALSE(lastByte.VerifyPass(c.password, TEncryptionParameters::Create(), 0, key));
  }
}
#endif
