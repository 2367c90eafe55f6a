/*
 * Tests how a FILEPASS record body picks its encryption type, how an RC4 CryptoAPI header is
 * checked, and how LoadFilePassRecord chooses a password and builds an engine. Bodies are built
 * byte by byte with Put16 and Put32 or taken from hex; StrongBody places the header size, salt
 * size and hash size fields where the checks read them. TFakeEngine is handed in through the
 * factory argument, so the order in which passwords are tried can be traced without any real
 * decryption.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "xlr/crypt/FilePassRecord.h"

using namespace xlr;

namespace {

using TBytes = std::vector<uint8_t>;

// Writes v little-endian at offset at and grows the buffer when needed, so fields can be set in
// any order.
void Put16(TBytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(TBytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// A file "encrypted" with one password; an empty password stands for the default one.
class TFakeEngine : public TEncryptionEngine {
public:
  explicit TFakeEngine(std::u16string filePassword) : FFilePassword(std::move(filePassword)) {}
  bool CheckHash(const std::u16string& password) override {
    // Mapping an empty password to DefaultPassword lets the table cases check when that default is
    // tried.
    return (password.empty() ? std::u16string(DefaultPassword) : password) == FFilePassword;
  }
  void Decode(std::span<const uint8_t> data, size_t, int64_t, size_t, size_t, std::vector<uint8_t>& output) override {
    // Decoding is a plain copy, because these tests only look at which password opens the file.
    output.assign(data.begin(), data.end());
  }

private:
  std::u16string FFilePassword;
};

// An RC4 CryptoAPI FILEPASS body with an encryption header of 32 bytes.
TBytes StrongBody(uint32_t flags = 0x04, uint32_t algId = 0x6801, uint32_t algIdHash = 0x8004) {
  TBytes b;
  Put16(b, 0, 1);
  // Word 0 is 1 (not XOR), and a second word other than 1 selects the strong, CryptoAPI path.
  Put16(b, 2, 4);  // not 1: CryptoAPI
  Put16(b, 4, 2);
  // The flags are written twice, at 6 and at 14, the start of the 32-byte header, so both copies
  // carry the bits each case tests.
  Put32(b, 6, flags);
  const uint32_t h = 32;
  Put32(b, 10, h);
  Put32(b, 14, flags);
  Put32(b, 22, algId);
  Put32(b, 26, algIdHash);
  Put32(b, 30, 128);
  // The verifier part starts right after the header: salt size 16, then the salt and the verifier,
  // then hash size 20 at 50 + h.
  Put32(b, 14 + h, 16);
  Put32(b, 50 + h, 20);
  // The body ends after the 20-byte hash: 54 + 32 + 20 = 106 bytes.
  b.resize(54 + h + 20);
  return b;
}

}  // namespace

TEST(FilePass, EncryptionTypeFromTheFirstWords) {
  struct Case {
    TBytes body;
    bool isPxl;
    TEncryptionType expected;
  } cases[] = {
      {{0, 0, 0x34, 0x12, 0x78, 0x56}, false, TEncryptionType::XorEncryption},
      {{1, 0, 1, 0, 1, 0}, false, TEncryptionType::Standard},
      {{1, 0, 2, 0, 2, 0}, false, TEncryptionType::Strong},
      {{1, 0, 4, 0, 2, 0}, false, TEncryptionType::Strong},
      {{1, 0, 1, 0}, true, TEncryptionType::XorEncryption},
  };
  // A first word of 0 gives XOR; with 1, a second word of 1 gives Standard and 2 or 4 give Strong;
  // with isPxl set, a leading 1 still gives XOR.
  for (const auto& c : cases) EXPECT_EQ(TFilePassRecord(0x2F, c.body, c.isPxl).Get_EncryptionType(), c.expected);
  // A body too short to say is a damaged file, not an unsupported one.
  try {
    // Three bytes cannot hold the second word, so the type cannot be read and the file counts as
    // damaged.
    TFilePassRecord(0x2F, {1, 0, 1}).Get_EncryptionType();
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
}

TEST(FilePass, CryptoApiHeaderMustSayRc4WithSha1) {
  EXPECT_NO_THROW(TFilePassRecord(0x2F, StrongBody()).CheckStrongHeader());
  struct Case {
    const char* what;
    TBytes body;
  } unsupported[] = {
      {"external bit", StrongBody(0x04 | 0x10)},
      {"AES bit", StrongBody(0x04 | 0x20)},
      {"no CryptoAPI bit", StrongBody(0x00)},
      {"AES-128 algorithm", StrongBody(0x04, 0x660E)},
      {"MD5 hash", StrongBody(0x04, 0x6801, 0x8003)},
  };
  // Each case changes one field of a valid header, so its error comes from that field alone.
  for (const auto& c : unsupported) {
    try {
      TFilePassRecord(0x2F, c.body).CheckStrongHeader();
      ADD_FAILURE() << c.what;
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrNotSupportedEncryption) << c.what;
    }
  }
  TBytes badSalt = StrongBody();
  // A salt size of 8 instead of 16 is refused; only the exception type is checked, not its code.
  Put32(badSalt, 14 + 32, 8);
  EXPECT_THROW(TFilePassRecord(0x2F, badSalt).CheckStrongHeader(), EXlrXlsAdapterException);
  // A header size that points past the body: the file is damaged.
  TBytes truncated = StrongBody();
  // 0xFFF0 puts the verifier fields far beyond the 106-byte body.
  Put32(truncated, 10, 0xFFF0);
  try {
    TFilePassRecord(0x2F, truncated).CheckStrongHeader();
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
}

TEST(FilePass, PasswordOrderGivenThenHandlerOnceThenFail) {
  struct Case {
    const char* what;
    std::u16string filePassword;
    std::u16string given;
    bool handler;
    std::u16string handlerAnswer;
    bool opens;
    int handlerCalls;
    std::u16string finalReadPassword;
  } cases[] = {
      {"default password, nothing given", std::u16string(DefaultPassword), u"", false, u"", true, 0, u""},
      {"default password, handler not asked", std::u16string(DefaultPassword), u"", true, u"x", true, 0, u""},
      {"right password given", u"secret", u"secret", true, u"x", true, 0, u"secret"},
      {"wrong given, handler right", u"secret", u"wrong", true, u"secret", true, 1, u"secret"},
      {"wrong given, handler wrong", u"secret", u"wrong", true, u"nope", false, 1, u"nope"},
      {"handler answers empty: default tried", std::u16string(DefaultPassword), u"wrong", true, u"", true, 1, u""},
      {"wrong given, no handler: default never tried", std::u16string(DefaultPassword), u"wrong", false, u"", false, 0,
       u"wrong"},
      {"nothing given, no handler, own password", u"secret", u"", false, u"", false, 0, u""},
  };
  // A trace: wrong given, handler right means "wrong" fails, the handler is asked once, "secret"
  // opens the file and ReadPassword becomes "secret". An empty handler answer becomes the default
  // in the fake engine and opens it while ReadPassword stays empty.
  for (const auto& c : cases) {
    TProtection protection;
    int calls = 0;
    xlr::test::SetOpenPasswords(protection, c.given, c.handler, c.handlerAnswer, calls);
    TEncryptionData encryption(&protection);
    TFilePassRecord filePass(0x2F, {1, 0, 1, 0, 1, 0});
    // A fresh fake engine is built for each password tried; the record and password arguments are
    // ignored.
    auto factory = [&](const TFilePassRecord&, const std::u16string&) {
      return std::make_unique<TFakeEngine>(c.filePassword);
    };
    try {
      LoadFilePassRecord(encryption, filePass, factory);
      EXPECT_TRUE(c.opens) << c.what;
      EXPECT_NE(encryption.Engine, nullptr) << c.what;
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_FALSE(c.opens) << c.what;
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidPassword) << c.what;
    }
    EXPECT_EQ(calls, c.handlerCalls) << c.what;
    // ReadPassword holds the last password tried, even when it failed, as with "nope".
    EXPECT_EQ(encryption.ReadPassword, c.finalReadPassword) << c.what;
  }
}

TEST(FilePass, BodyTooShortForItsEngineIsDamaged) {
  TBytes standard = {1, 0, 1, 0, 1, 0};
  // A Standard body cut to 53 bytes, a strong body cut to 12 and a 4-byte XOR body are all too
  // short for their engine.
  standard.resize(53);
  TBytes strong = StrongBody();
  strong.resize(12);
  for (const TBytes& body : {TBytes{0, 0, 1, 0}, standard, strong}) {
    TEncryptionData encryption(nullptr);
    try {
      LoadFilePassRecord(encryption, TFilePassRecord(0x2F, body));
      ADD_FAILURE() << body.size();
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid) << body.size();
    }
    // A failed load must leave no engine behind.
    EXPECT_EQ(encryption.Engine, nullptr);
  }
  // The default password has 15 characters.
  EXPECT_EQ(DefaultPassword.size(), 15u);
}

// Real FILEPASS bodies: the right password leaves an engine, a wrong one is XlsErr 52.
TEST(FilePass, WrongPasswordIsRefusedByEveryEngine) {
  struct Case {
    const char* what;
    const char* body;
    std::u16string password;
  } cases[] = {
      {"XOR", "00004a511acc", u"abc"},
      {"RC4", "01000100010068a75dab8dff01c4fa376368e65efc5fdaa7a36e2421fba36ab4ec92fa2aa09af7896935e1c3adb71628edb7543c09fa",
       u"password"},
  };
  for (const auto& c : cases) {
    // Each body is tried with its own password, a wrong one and an empty one; only its own opens
    // it.
    for (const std::u16string& given : {c.password, std::u16string(u"wrong"), std::u16string()}) {
      TProtection protection;
      protection.Set_OpenPassword(given);
      TEncryptionData encryption(&protection);
      const bool right = given == c.password;
      try {
        LoadFilePassRecord(encryption, TFilePassRecord(0x2F, xlr::test::Hex(c.body)));
        EXPECT_TRUE(right) << c.what;
        EXPECT_NE(encryption.Engine, nullptr);
      } catch (const EXlrXlsAdapterException& e) {
        EXPECT_FALSE(right) << c.what;
        EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidPassword) << c.what;
      }
    }
  }
}
