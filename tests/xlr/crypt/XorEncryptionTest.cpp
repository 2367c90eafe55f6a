#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/crypt/FilePassRecord.h"
#include "xlr/crypt/XorEncryption.h"

using namespace xlr;
using xlr::test::ExpectXlsErr;
using xlr::test::Hex;

namespace {

using TBytes = std::vector<uint8_t>;

uint8_t Rotr2(uint8_t v) { return static_cast<uint8_t>((v >> 2) | (v << 6)); }

}  // namespace

// Published vectors, and the key/verifier pairs of real files with known passwords.
TEST(XorEncryption, HashAndKeyOfKnownPasswords) {
  struct Case {
    std::u16string password;
    uint16_t key;
    uint16_t hash;
  } cases[] = {
      {u"VelvetSweatshop", 0xB359, 0x9A0A},
      {u"abc", 0x514A, 0xCC1A},
      {u"password", 0x147A, 0x83AF},
      {u"123456789012345", 0x8265, 0x9EB1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password.begin(), c.password.end()));
    EXPECT_EQ(TXorEncryption::CalcKey(c.password), c.key);
    EXPECT_EQ(TXorEncryption::CalcHash(c.password), c.hash);
    TXorEncryption engine(c.key, c.hash, c.password);
    EXPECT_TRUE(engine.CheckHash(c.password));
    std::u16string wrong = c.password;
    wrong[0] ^= 1;
    EXPECT_FALSE(engine.CheckHash(wrong));
  }
  EXPECT_EQ(TXorEncryption::CalcHash(u"abcdefghij"), 0xFEF1);
  EXPECT_EQ(TXorEncryption::CalcKey(u""), 0xFFFF);
}

TEST(XorEncryption, EmptyPasswordIsTheDefaultOne) {
  TXorEncryption empty(0xB359, 0x9A0A, u"");
  TXorEncryption given(0xB359, 0x9A0A, std::u16string(DefaultPassword));
  EXPECT_TRUE(empty.CheckHash(u""));
  EXPECT_TRUE(empty.CheckHash(std::u16string(DefaultPassword)));
  EXPECT_EQ(empty.KeySeq(), given.KeySeq());
  // Another file's pair is not opened by the default password.
  EXPECT_FALSE(TXorEncryption(0x514A, 0xCC1A, u"").CheckHash(u""));
}

TEST(XorEncryption, KeySeqTakesPadBytesAfterThePassword) {
  const uint8_t pad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
  // Key 0 leaves the bytes as they are but for the rotation.
  const auto fifteen = TXorEncryption::CalcKeySeq(0, u"123456789012345");
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(Rotr2(fifteen[i]), "123456789012345"[i]) << i;
  EXPECT_EQ(Rotr2(fifteen[15]), pad[0]);
  const auto one = TXorEncryption::CalcKeySeq(0, u"Z");
  EXPECT_EQ(Rotr2(one[0]), 'Z');
  for (size_t i = 1; i < 16; ++i) EXPECT_EQ(Rotr2(one[i]), pad[i - 1]) << i;
  // The key goes low byte on even, high byte on odd positions; characters above 0x7F
  // give their low byte.
  const auto keyed = TXorEncryption::CalcKeySeq(0x1234, u"\u0141");
  EXPECT_EQ(Rotr2(keyed[0]), 0x41 ^ 0x34);
  EXPECT_EQ(Rotr2(keyed[1]), pad[0] ^ 0x12);
}

TEST(XorEncryption, PasswordOfSixteenCharactersIsTooLong) {
  const std::u16string sixteen = u"1234567890123456";
  ExpectXlsErr(TXlsErr::ErrPasswordTooLong, [&] { TXorEncryption(0, 0, sixteen); }, "constructor");
  ExpectXlsErr(TXlsErr::ErrPasswordTooLong, [&] { TXorEncryption::CalcHash(sixteen); }, "CalcHash");
  ExpectXlsErr(TXlsErr::ErrPasswordTooLong, [&] { TXorEncryption::CalcKey(sixteen); }, "CalcKey");
  TXorEncryption engine(0x8265, 0x9EB1, u"123456789012345");
  ExpectXlsErr(TXlsErr::ErrPasswordTooLong, [&] { engine.CheckHash(sixteen); }, "CheckHash");
  // Through FILEPASS, as a load meets it.
  TFilePassRecord filePass(0x2F, Hex("00006582b19e"));
  ExpectXlsErr(TXlsErr::ErrPasswordTooLong, [&] { filePass.CreateEncryptionEngine(sixteen); }, "FILEPASS");
}

// Record bodies of a real file obfuscated with "abc", at their stream positions.
TEST(XorEncryption, DecodesRealRecordsByStreamPosition) {
  TFilePassRecord filePass(0x2F, Hex("00004a511acc"));
  auto engine = filePass.CreateEncryptionEngine(u"abc");
  ASSERT_TRUE(engine->CheckHash(u"abc"));
  struct Case {
    int64_t bodyPos;
    const char* encrypted;
    const char* plain;
  } cases[] = {
      {34, "ccd7", "b004"},                                               // CODEPAGE 1200
      {1036, "6c04000025775599fe7876fbf671", "00000600536865657431"},  // BOUNDSHEET "Sheet1", offset not compared
      {1492, "9475da579957da7465a87a2f3b90", "000000000f00000000000000f03f"},  // NUMBER A1 = 1
      {1510, "fa5778573b7465a87a2f25779591", "010000000f000000000000000040"},  // NUMBER A2 = 2
  };
  for (const auto& c : cases) {
    const TBytes body = Hex(c.encrypted);
    TBytes out;
    engine->Decode(body, 0, c.bodyPos, body.size(), body.size(), out);
    ASSERT_EQ(out.size(), body.size());
    const TBytes plain = Hex(c.plain);
    EXPECT_EQ(TBytes(out.end() - plain.size(), out.end()), plain) << c.bodyPos;
  }
  // Same body, same length, positions 48 apart: the same bytes.
  const TBytes xf = Hex("9475da57c6a8d87465367a2f257795999435c253");
  TBytes a, b;
  engine->Decode(xf, 0, 302, xf.size(), xf.size(), a);
  engine->Decode(xf, 0, 350, xf.size(), xf.size(), b);
  EXPECT_EQ(a, b);
  // A part of the body: the rest of the output stays zero; a range past the body is refused.
  TBytes part;
  engine->Decode(Hex("ccd7"), 1, 34, 1, 2, part);
  EXPECT_EQ(part, (TBytes{0x00, 0x04}));
  EXPECT_THROW(engine->Decode(Hex("ccd7"), 1, 34, 2, 2, part), EXlrXlsAdapterException);
}
