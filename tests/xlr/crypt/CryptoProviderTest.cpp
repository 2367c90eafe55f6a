#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <thread>

#include "CryptoTestUtil.h"
#include "xlr/ForkWhileUsed.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/CryptoStream.h"
#include "xlr/crypt/EncryptionFactory.h"
#include "xlr/crypt/OpenSslEncryptionFactory.h"

using namespace xlr;
using xlr::test::TextBytes;
using xlr::test::Hex;
using xlr::test::ToHex;

namespace {

std::shared_ptr<ICryptoTransform> Decryptor(int bits, TCipherMode mode, const std::vector<uint8_t>& key,
                                            const std::vector<uint8_t>& iv,
                                            TPaddingMode padding = TPaddingMode::None) {
  auto engine = EncryptionFactory()->CreateAESEngine();
  engine->SetKeySize(bits);
  engine->SetMode(mode);
  engine->SetPadding(padding);
  return engine->CreateDecryptor(key, iv);
}

std::vector<uint8_t> DecryptAll(const std::shared_ptr<ICryptoTransform>& t, std::vector<uint8_t> data) {
  size_t n = 0;
  t->Decrypt(data.data(), data.size(), n, true);
  data.resize(n);
  return data;
}

template <typename F>
std::string CryptoErrorOf(F&& f) {
  try {
    f();
  } catch (const EXlrXlsAdapterException&) {
    return "numbered";
  } catch (const EXlrException& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(CryptoProvider, ShaAgainstPublishedVectors) {
  struct Case {
    int bits;
    std::string input;
    const char* digest;
  } cases[] = {
      {160, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {160, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {160, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const Case& c : cases) {
    auto sha = EncryptionFactory()->CreateSHA(c.bits);
    EXPECT_EQ(sha->HashSize(), c.bits);
    std::vector<uint8_t> hash;
    sha->ComputeHash(TextBytes(c.input), hash);
    EXPECT_EQ(ToHex(hash), c.digest) << c.bits << " " << c.input;
    // The same hasher again gives the same digest (its context is reused).
    sha->ComputeHash(TextBytes(c.input), hash);
    EXPECT_EQ(ToHex(hash), c.digest);
  }
  try {
    EncryptionFactory()->CreateSHA(384);
    FAIL();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInternal);
  }
}

TEST(CryptoProvider, AesAgainstPublishedVectors) {
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    int bits;
    TCipherMode mode;
    const char* key;
    const char* cipher;
    const char* plain;
  } cases[] = {
      // FIPS-197 appendix C.
      {128, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a",
       "00112233445566778899aabbccddeeff"},
      {192, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191",
       "00112233445566778899aabbccddeeff"},
      {256, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089", "00112233445566778899aabbccddeeff"},
      // SP 800-38A F.2.2, F.2.6 (CBC) and F.3.8 (CFB8).
      {128, TCipherMode::CBC, "2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"},
      {256, TCipherMode::CBC, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"},
      {128, TCipherMode::CFB, "2b7e151628aed2a6abf7158809cf4f3c", "3b79424c9c0dd436bace9e0ed4586a4f32b9",
       "6bc1bee22e409f96e93d7e117393172aae2d"},
  };
  for (const Case& c : cases) {
    auto t = Decryptor(c.bits, c.mode, Hex(c.key), iv);
    EXPECT_EQ(t->BlockSize(), 16);
    EXPECT_EQ(ToHex(DecryptAll(t, Hex(c.cipher))), c.plain) << c.bits << " " << int(c.mode);
    // Once final, the transform starts again from its key and IV.
    EXPECT_EQ(ToHex(DecryptAll(t, Hex(c.cipher))), c.plain);

    // Non-final calls chain on each other.
    auto data = Hex(c.cipher);
    const size_t half = data.size() / 32 * 16;
    size_t n1 = 0, n2 = 0;
    t->Decrypt(data.data(), half, n1, false);
    t->Decrypt(data.data() + half, data.size() - half, n2, true);
    EXPECT_EQ(n1 + n2, data.size());
    EXPECT_EQ(ToHex(data), c.plain);
  }
}

TEST(CryptoProvider, FailuresAreCryptoErrorsWithTheLibraryCode) {
  const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  const std::string prefix = "Error in CryptoAPI: $";
  // A key of another length than the key size.
  std::string e = CryptoErrorOf([&] { Decryptor(256, TCipherMode::CBC, key, iv); });
  EXPECT_EQ(e.substr(0, prefix.size()), prefix);
  EXPECT_EQ(e.size(), prefix.size() + 8);
  // A short IV.
  e = CryptoErrorOf([&] { Decryptor(128, TCipherMode::CBC, key, Hex("0001")); });
  EXPECT_EQ(e.substr(0, prefix.size()), prefix);
  // Part of a block in a block mode.
  e = CryptoErrorOf([&] { DecryptAll(Decryptor(128, TCipherMode::CBC, key, iv), std::vector<uint8_t>(20)); });
  EXPECT_EQ(e.substr(0, prefix.size()), prefix);
  // Key size and mode outside what the engine knows: internal error.
  EXPECT_THROW(Decryptor(100, TCipherMode::ECB, key, iv), EXlrCoreException);
  EXPECT_THROW(Decryptor(128, TCipherMode::CTS, key, iv), EXlrCoreException);
}

// An algorithm the library cannot fetch (no provider offers it under the properties asked
// for): the hasher is refused with the library's error, and nothing it made is kept (the
// leak check of the sanitizer build sees it otherwise).
TEST(CryptoProvider, AlgorithmsThatCannotBeFetchedAreRefused) {
  ASSERT_EQ(EVP_set_default_properties(nullptr, "provider=none-such"), 1);
  std::string e;
  {
    TOpenSslEncryptionFactory factory;  // fetches on first use, under these properties
    e = CryptoErrorOf([&] { factory.CreateSHA(160); });
  }
  EVP_set_default_properties(nullptr, nullptr);
  EXPECT_EQ(e.substr(0, 21), "Error in CryptoAPI: $");
}

TEST(CryptoProvider, ZerosPaddingShortensTheReportedLengthOfTheFinalBlockOnly) {
  const auto key = Hex("000102030405060708090a0b0c0d0e0f");
  // Encrypt two blocks whose plaintext ends in zeros, with the library directly through
  // the published ECB vector: block 1 = C.1's ciphertext (plain 00112233..eeff), block 2 =
  // the encryption of 16 zero bytes under the same key.
  const auto zeroBlock = Hex("c6a13b37878f5b826f4f8162a1c8d879");
  auto t = Decryptor(128, TCipherMode::ECB, key, {}, TPaddingMode::Zeros);
  std::vector<uint8_t> data = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
  data.insert(data.end(), zeroBlock.begin(), zeroBlock.end());
  size_t n = 0;
  t->Decrypt(data.data(), data.size(), n, false);
  EXPECT_EQ(n, 32u);  // not final: nothing dropped
  data = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
  data.insert(data.end(), zeroBlock.begin(), zeroBlock.end());
  t->Decrypt(data.data(), data.size(), n, true);
  EXPECT_EQ(n, 16u);  // 00112233..eeff then 16 zeros: the final length stops after 0xff
  EXPECT_EQ(ToHex(data), "00112233445566778899aabbccddeeff00000000000000000000000000000000");
}

TEST(CryptoProvider, CryptoStreamDecryptsWholeOrInPieces) {
  const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  const auto cipher = Hex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  const std::string plain =
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
  // Read sizes: all at once (and more), odd sizes that leave part of a block carried, and
  // sizes below a block.
  for (size_t piece : {size_t(64), size_t(1000), size_t(40), size_t(33), size_t(17), size_t(5), size_t(1)}) {
    TMemoryStream source(cipher);
    TCryptoStream stream(source, Decryptor(128, TCipherMode::CBC, key, iv));
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece + 8, 0xEE);
    for (;;) {
      const size_t n = stream.Read(buffer.data(), piece);
      ASSERT_LE(n, piece);
      if (n == 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
      // Nothing is written past the count asked for.
      EXPECT_EQ(buffer[piece], 0xEE) << piece;
    }
    EXPECT_EQ(ToHex(out), plain) << piece;
    EXPECT_EQ(stream.Position(), 64);
  }
  TMemoryStream source(cipher);
  TCryptoStream stream(source, Decryptor(128, TCipherMode::CBC, key, iv));
  EXPECT_EQ(CryptoErrorOf([&] { stream.SetPosition(0); }), "Unsupported operation.");
}

TEST(CryptoProvider, Base64) {
  std::vector<uint8_t> bytes;
  // The lengths of an agile descriptor's salts and keys.
  EncryptionFactory()->FromBase64String(u"AAECAwQFBgcICQoLDA0ODw==", bytes);
  EXPECT_EQ(ToHex(bytes), "000102030405060708090a0b0c0d0e0f");
  EncryptionFactory()->FromBase64String(u"YD3rEBXKcb4rc67whX13gR81LAc7YQjXLZgQowkU3/Q=", bytes);
  EXPECT_EQ(ToHex(bytes), "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  // RFC 4648 section 10.
  EncryptionFactory()->FromBase64String(u"Zm9vYmE=", bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "fooba");
  EncryptionFactory()->FromBase64String(u"", bytes);
  EXPECT_TRUE(bytes.empty());
  for (std::u16string bad : {u"Zm9v!mE=", u"Zm9v\u00e9mE=", u"Zm9vYmE=Zm9v"}) {
    const std::string e = CryptoErrorOf([&] { EncryptionFactory()->FromBase64String(bad, bytes); });
    EXPECT_EQ(e.substr(0, 21), "Error in CryptoAPI: $");
  }
}

// A factory replaced on one thread while another hashes through it: the user keeps the
// factory it got until it lets it go.
TEST(CryptoProvider, FactoryReplacedWhileAnotherThreadUsesIt) {
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread user([&] {
    std::vector<uint8_t> hash;
    const std::vector<uint8_t> bytes = TextBytes("abc");
    while (!done) {
      auto&& factory = EncryptionFactory();
      factory->CreateAESEngine();
      factory->CreateSHA(160)->ComputeHash(bytes, hash);
      if (ToHex(hash) != "a9993e364706816aba3e25717850c26c9cd0d89d") ++wrong;
    }
  });
  for (int i = 0; i < 20000; ++i) InitXlrCrypto();
  done = true;
  user.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A child forked while another thread replaces the factory still gets one, and hashes.
TEST(CryptoProvider, ForkedChildHashesWhileTheFactoryIsReplaced) {
  SKIP_WHERE_FORKED_CHILDREN_HANG_IN_MALLOC();
  const auto use = [] {
    InitXlrCrypto();
    for (int i = 0; i < 10; ++i) EncryptionFactory();
  };
  const int failed = xlr::test::ForkWhileUsed(use, [] {
    std::vector<uint8_t> hash;
    EncryptionFactory()->CreateSHA(160)->ComputeHash(TextBytes("abc"), hash);
    return ToHex(hash) == "a9993e364706816aba3e25717850c26c9cd0d89d";
  });
  EXPECT_EQ(failed, 0);
}

TEST(CryptoProvider, WithoutAFactoryNothingCanBeDecrypted) {
  TEncryptionFactory::ReleaseFactory();
  EXPECT_EQ(CryptoErrorOf([] { EncryptionFactory(); }),
            "No encryption factory is assigned. Without it, Xlr can't read encrypted files.");
  InitXlrCrypto();
  EXPECT_NO_THROW(EncryptionFactory()->CreateSHA(160));
}
