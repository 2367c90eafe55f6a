/*
 * Tests decrypting password-protected packages. Each test builds a compound file with AgilePackage
 * or StandardPackage, usually after changing one field, and passes the bytes to
 * EncryptedDocReader::Decrypt through Open. It then checks either the decrypted stream's size and
 * bytes or the TXlsErr code or exception text that came back. Open keeps the container's memory
 * stream inside the returned TOpened, so the decrypted stream is read only while that object
 * lives. The tests cover cipher, hash and chaining variants, damaged info streams, size and tail
 * limits, seeking, the order passwords are tried in, and a factory replaced during reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "CorpusFile.h"
#include "CryptoTestUtil.h"
#include "EncryptedPackageBuilder.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptedDocReader.h"
#include "xlr/crypt/EncryptionFactory.h"
#include "xlr/crypt/OpenSslEncryptionFactory.h"
#include "xlr/crypt/XlsxCryptoStreamReader.h"

using namespace xlr;
using xlr::test::AgilePackage;
using xlr::test::StandardPackage;
namespace enc = xlr::test::enc;

namespace {

// Plain bytes that tell every position apart.
enc::Bytes Plain(size_t n) {
  enc::Bytes b(n);
  // The i / 251 term shifts the pattern every 251 bytes, so equal offsets in different segments
  // hold different bytes and a misplaced segment shows.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + i / 251);
  return b;
}

struct TOpenResult {
  std::unique_ptr<TStream> Stream;
  // Success is recorded as ErrInternal, which is why the corpus cases expect ErrInternal for files
  // that open.
  TXlsErr Error = TXlsErr::ErrInternal;  // ErrInternal: none
  std::string Text;                      // of any other exception
};

// Keeps the container bytes alive as long as the decrypted stream that reads them.
struct TOpened {
  std::unique_ptr<TMemoryStream> File;
  TOpenResult R;
};

// Without a TProtection, the password goes straight into ReadPassword. With one, the
// TEncryptionData takes its passwords from it. Adapter exceptions record their code, other library
// exceptions their text, and anything else escapes and fails the test.
TOpened Open(const enc::Bytes& file, const std::u16string& password, TProtection* protection = nullptr) {
  TOpened o;
  o.File = std::make_unique<TMemoryStream>(file);
  TEncryptionData encryption(protection);
  if (!protection) encryption.ReadPassword = password;
  try {
    o.R.Stream = EncryptedDocReader::Decrypt(*o.File, encryption);
  } catch (const EXlrXlsAdapterException& e) {
    o.R.Error = e.ErrorCode();
  } catch (const EXlrException& e) {
    o.R.Text = e.what();
  }
  return o;
}

enc::Bytes ReadAll(TStream& s) {
  // The buffer is 100 bytes larger than Size, so a stream that yields more than its size shows as
  // a length mismatch. Reads of up to 1000 bytes cross the 4096-byte segment boundaries at uneven
  // offsets.
  enc::Bytes out(static_cast<size_t>(s.Size()) + 100);
  size_t got = 0;
  for (;;) {
    const size_t n = s.Read(out.data() + got, std::min<size_t>(1000, out.size() - got));
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

void ExpectOpens(const enc::Bytes& file, const std::u16string& password, const enc::Bytes& plain,
                 const std::string& what) {
  TOpened o = Open(file, password);
  // The message carries the error code and text, so a failing case shows why it did not open.
  ASSERT_TRUE(o.R.Stream) << what << ": XlsErr " << int(o.R.Error) << " " << o.R.Text;
  EXPECT_EQ(o.R.Stream->Size(), int64_t(plain.size())) << what;
  EXPECT_EQ(ReadAll(*o.R.Stream), plain) << what;
}

void ExpectError(const enc::Bytes& file, const std::u16string& password, TXlsErr error, const std::string& what) {
  TOpened o = Open(file, password);
  // An error case must produce no stream, not just record a code.
  EXPECT_FALSE(o.R.Stream) << what;
  EXPECT_EQ(o.R.Error, error) << what << " " << o.R.Text;
}

}  // namespace

TEST(EncryptedPackage, AgileVariantsOpen) {
  const enc::Bytes plain = Plain(10000);
  struct Case {
    std::string name;
    std::function<void(AgilePackage&)> change;
  } cases[] = {
      {"SHA-512, AES-256, CBC", [](AgilePackage&) {}},
      {"SHA1", [](AgilePackage& p) { p.DataHash = p.KeyHash = "SHA1"; }},
      {"SHA-1", [](AgilePackage& p) { p.DataHash = p.KeyHash = "SHA-1"; }},
      {"SHA256", [](AgilePackage& p) { p.DataHash = p.KeyHash = "SHA256"; }},
      {"AES-128", [](AgilePackage& p) { p.DataKeyBits = p.KeyKeyBits = 128; }},
      {"AES-192 data, AES-128 password key", [](AgilePackage& p) {
         p.DataKeyBits = 192;
         p.KeyKeyBits = 128;
       }},
      {"CFB", [](AgilePackage& p) { p.DataChaining = p.KeyChaining = "CFB"; }},
      {"CFB package, CBC key", [](AgilePackage& p) { p.DataChaining = "CFB"; }},
      {"salts of 32 and 20 bytes", [](AgilePackage& p) {
         p.DataSalt = enc::Counting(32, 1);
         p.KeySalt = enc::Counting(20, 2);
         p.VerifierInput = enc::Counting(20, 3);
       }},
      {"no spin", [](AgilePackage& p) { p.SpinCount = 0; }},
      {"other password", [](AgilePackage& p) { p.Password = u"\u00fcber-Pa\u00df 1"; }},
      // Decrypted values that end in zero bytes keep their full length.
      {"verifier input ending in zero", [](AgilePackage& p) { p.VerifierInput.back() = 0; }},
      {"data key ending in zeros", [](AgilePackage& p) {
         p.DataKey = enc::Counting(32, 9);
         p.DataKey[30] = p.DataKey[31] = 0;
       }},
  };
  // A fresh package per case keeps changes from piling up. 10000 bytes make three segments, the
  // last one partial.
  for (const Case& c : cases) {
    AgilePackage p;
    c.change(p);
    ExpectOpens(p.Build(plain), p.Password, plain, c.name);
  }
}

// SHA-512 makes a 64-byte verifier input hash; find an input whose hash ends in a zero
// byte, so that the decrypted hash value does too.
TEST(EncryptedPackage, AgileHashValueEndingInZero) {
  AgilePackage p;
  // The loop varies the first two input bytes until the SHA-512 ends in a zero byte, roughly one
  // try in 256; the assertion bounds it to the 65536 values those two bytes can take.
  for (uint32_t i = 0;; ++i) {
    p.VerifierInput[0] = uint8_t(i);
    p.VerifierInput[1] = uint8_t(i >> 8);
    if (enc::Hash("SHA512", p.VerifierInput).back() == 0) break;
    ASSERT_LT(i, 65535u);
  }
  const enc::Bytes plain = Plain(100);
  ExpectOpens(p.Build(plain), p.Password, plain, "hash value ending in zero");
}

TEST(EncryptedPackage, StandardVariantsOpen) {
  // 9000 is not a multiple of 16, so the last block is zero-filled and the reader must stop at the
  // size field.
  const enc::Bytes plain = Plain(9000);
  struct Case {
    std::string name;
    std::function<void(StandardPackage&)> change;
  } cases[] = {
      {"AES-128, 3.2", [](StandardPackage&) {}},
      {"AES-192, 4.2", [](StandardPackage& p) {
         p.KeyBits = 192;
         p.Major = 4;
       }},
      {"AES-256", [](StandardPackage& p) { p.KeyBits = 256; }},
      {"verifier ending in zero", [](StandardPackage& p) { p.Verifier.back() = 0; }},
  };
  for (const Case& c : cases) {
    StandardPackage p;
    c.change(p);
    ExpectOpens(p.Build(plain), p.Password, plain, c.name);
  }
}

TEST(EncryptedPackage, PasswordKeyEncryptorFoundByItsKind) {
  // Other key encryptors (a certificate's) may come before the password's; without a
  // password key encryptor the package cannot be opened with a password.
  const enc::Bytes plain = Plain(3000);
  const std::string certificate =
      "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
      "<c:encryptedKey xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\" "
      "encryptedKeyValue=\"AAAA\" x509Certificate=\"AAAA\" certVerifier=\"AAAA\"/></keyEncryptor>";
  // Prefixes of nothing, one certificate, two certificates and an unknown uri. Each one opens with
  // the password encryptor present and gives ErrNotSupportedEncryption once it is left out.
  for (const std::string& before : {std::string(), certificate, certificate + certificate,
                                    std::string("<keyEncryptor uri=\"urn:other\"/>")}) {
    AgilePackage p;
    p.KeyEncryptorsBefore = before;
    ExpectOpens(p.Build(plain), p.Password, plain, before);
    p.PasswordKeyEncryptor = false;
    ExpectError(p.Build(plain), p.Password, TXlsErr::ErrNotSupportedEncryption, "no password key encryptor: " + before);
  }
}

TEST(EncryptedPackage, StandardPackageEndingInAPartOfABlock) {
  // Some encryptors leave bytes of an unfinished block after the whole ones: the whole
  // blocks that cover the plain size are read, the rest ignored. A plain size that reaches
  // into that part cannot be decrypted.
  for (size_t size : {size_t(6083), size_t(4096), size_t(4090), size_t(8192), size_t(100)}) {
    for (size_t tail : {size_t(1), size_t(8), size_t(15)}) {
      const enc::Bytes plain = Plain(size);
      StandardPackage p;
      p.Tail = enc::Bytes(tail, 0x5A);
      ExpectOpens(p.Build(plain), p.Password, plain, std::to_string(size) + " + " + std::to_string(tail));
      // The size is rounded up to whole blocks plus one: 6083 gives 6096 + 1 = 6097, which needs a
      // block that only the unfinished tail could supply.
      p.PlainSize = int64_t((size + 15) / 16 * 16 + 1);
      ExpectError(p.Build(plain), p.Password, TXlsErr::ErrExcelInvalid, "plain size into the tail");
    }
  }
}

// Some writers leave the package's directory entry longer than its sector chain: only the
// bytes the package's own size field names (in whole blocks) are read. A size field that
// reaches past the chain cannot be decrypted. (A real AES-128 file: 6,083 plain bytes,
// a chain of 12 sectors, a directory size of 7,848.)
TEST(EncryptedPackage, ChainShorterThanItsDirectoryEntry) {
  auto build = [](const enc::Bytes& package, const enc::Bytes& info) {
    xlr::test::Ole2Builder ole;
    ole.AddStream(u"EncryptionInfo", info);
    const int sid = ole.AddStream(u"EncryptedPackage", package);
    enc::Bytes file = ole.Build();
    // After the build, the directory entry's size is set to 7848, past the end of the stream's
    // real sector chain.
    ole.SetDir(file, sid, xlr::test::Ole2Builder::DirSize, 7848);
    return file;
  };
  const enc::Bytes plain = Plain(6083);
  StandardPackage standard;
  ExpectOpens(build(standard.Package(plain), standard.Info()), standard.Password, plain, "standard");
  for (std::string chaining : {"CBC", "CFB"}) {
    AgilePackage agile;
    agile.DataChaining = chaining;
    ExpectOpens(build(agile.Package(plain), agile.Info()), agile.Password, plain, "agile " + chaining);
  }
  // 6,144 bytes in the chain: 8 of head and 6,136 of blocks.
  for (int64_t size : {int64_t(6137), int64_t(6200), int64_t(7000)}) {
    standard.PlainSize = size;
    ExpectError(build(standard.Package(plain), standard.Info()), standard.Password, TXlsErr::ErrExcelInvalid,
                "size field past the chain: " + std::to_string(size));
  }
}

// An agile package makes a decryptor per segment as it is read, long after the open asked
// the installed factory for its engine: the factory replaced meanwhile (here after the open,
// then on another thread all along) must not take from the engine what it decrypts with.
// Nothing here holds the factory; the sanitizer builds see a use of it once freed.
TEST(EncryptedPackage, AgileReadWhileTheFactoryIsReplaced) {
  // Three whole segments plus 100 bytes, so reading needs four segment decryptions after the open.
  // The low spin count keeps 300 opens quick.
  const enc::Bytes plain = Plain(3 * 4096 + 100);
  AgilePackage p;
  p.SpinCount = 10;
  const enc::Bytes file = p.Build(plain);
  {
    TOpened o = Open(file, p.Password);
    ASSERT_TRUE(o.R.Stream) << o.R.Text;
    // The factory is replaced between the open and the first read.
    TEncryptionFactory::AssignFactory(std::make_unique<TOpenSslEncryptionFactory>());
    EXPECT_EQ(ReadAll(*o.R.Stream), plain);
  }
  std::atomic<bool> done{false};
  std::thread replacer([&] {
    while (!done) TEncryptionFactory::AssignFactory(std::make_unique<TOpenSslEncryptionFactory>());
  });
  int wrong = 0;
  // Failures are counted instead of asserted inside the loop, so done is always set and the thread
  // joined before the result is checked.
  for (int i = 0; i < 300; ++i) {
    TOpened o = Open(file, p.Password);
    if (!o.R.Stream || ReadAll(*o.R.Stream) != plain) ++wrong;
  }
  done = true;
  replacer.join();
  EXPECT_EQ(wrong, 0);
}

// The whole SHA-1 of the verifier is compared, not its first two bytes.
TEST(EncryptedPackage, StandardVerifierHashComparedWhole) {
  StandardPackage p;
  p.VerifierHashPlain = enc::Hash("SHA1", p.Verifier);
  // Only the last byte's top bit differs, so a check of the first two bytes alone would pass.
  p.VerifierHashPlain[19] ^= 0x80;
  ExpectError(p.Build(Plain(100)), p.Password, TXlsErr::ErrInvalidPassword, "last hash byte off");
}

TEST(EncryptedPackage, WrongPasswordsAndUnsupportedEncryption) {
  const enc::Bytes plain = Plain(5000);
  const TXlsErr password = TXlsErr::ErrInvalidPassword, unsupported = TXlsErr::ErrNotSupportedEncryption,
                invalid = TXlsErr::ErrExcelInvalid;
  AgilePackage agile;
  StandardPackage standard;
  ExpectError(agile.Build(plain), u"Secret", password, "agile, wrong password");
  ExpectError(agile.Build(plain), u"", password, "agile, no password");
  // 256 UTF-16 units is rejected with its own code, not as a wrong password.
  ExpectError(agile.Build(plain), std::u16string(256, u'a'), TXlsErr::ErrPasswordTooLong, "too long");
  ExpectError(standard.Build(plain), u"secreT", password, "standard, wrong password");

  struct AgileCase {
    std::string name;
    std::function<void(AgilePackage&)> change;
    TXlsErr error;
  } agileCases[] = {
      {"'aes' in lower case", [](AgilePackage& p) { p.Override["keyData.cipherAlgorithm"] = "aes"; }, unsupported},
      {"3DES", [](AgilePackage& p) { p.Override["encryptedKey.cipherAlgorithm"] = "3DES"; }, unsupported},
      {"MD5", [](AgilePackage& p) { p.Override["encryptedKey.hashAlgorithm"] = "MD5"; }, unsupported},
      {"SHA384", [](AgilePackage& p) { p.Override["keyData.hashAlgorithm"] = "SHA384"; }, unsupported},
      {"block size 8", [](AgilePackage& p) { p.Override["keyData.blockSize"] = "8"; }, unsupported},
      {"key bits 64", [](AgilePackage& p) { p.Override["encryptedKey.keyBits"] = "64"; }, unsupported},
      {"ECB chaining", [](AgilePackage& p) { p.Override["keyData.cipherChaining"] = "ChainingModeECB"; }, unsupported},
      {"salt size not the salt's", [](AgilePackage& p) { p.Override["keyData.saltSize"] = "15"; }, unsupported},
      {"empty salt", [](AgilePackage& p) {
         p.Override["encryptedKey.saltSize"] = "0";
         p.Override["encryptedKey.saltValue"] = "";
       }, unsupported},
      {"spin count above ten million", [](AgilePackage& p) { p.Override["encryptedKey.spinCount"] = "10000001"; },
       unsupported},
      {"spin count 2^31 - 1", [](AgilePackage& p) { p.Override["encryptedKey.spinCount"] = "2147483647"; },
       unsupported},
      {"negative spin count", [](AgilePackage& p) { p.Override["encryptedKey.spinCount"] = "-1"; }, unsupported},
      {"key value shorter than the data key",
       [](AgilePackage& p) { p.Override["encryptedKey.encryptedKeyValue"] = enc::Base64(enc::Bytes(16)); },
       unsupported},
      {"verifier input not whole blocks",
       [](AgilePackage& p) { p.Override["encryptedKey.encryptedVerifierHashInput"] = enc::Base64(enc::Bytes(20)); },
       unsupported},
      {"4.4 with flags 0x44", [](AgilePackage& p) { p.Flags = 0x44; }, unsupported},
      {"4.4 with flags 0", [](AgilePackage& p) { p.Flags = 0; }, unsupported},
      {"version 2.4", [](AgilePackage& p) { p.Major = 2; }, unsupported},
      {"version 4.3", [](AgilePackage& p) { p.Minor = 3; }, unsupported},
      {"plain size past the encrypted bytes", [](AgilePackage& p) { p.PlainSize = 5000 + 16 * 4; }, invalid},
      {"encrypted bytes cut short", [](AgilePackage& p) { p.DropTail = 100; }, invalid},
      {"plain size of 4 GB", [](AgilePackage& p) { p.PlainSize = int64_t(1) << 32; }, invalid},
  };
  // A fresh package per case, so each case changes one thing from a valid package.
  for (const AgileCase& c : agileCases) {
    AgilePackage p;
    c.change(p);
    ExpectError(p.Build(plain), p.Password, c.error, c.name);
  }

  struct StandardCase {
    std::string name;
    std::function<void(StandardPackage&)> change;
    TXlsErr error;
  } standardCases[] = {
      {"external encryption", [](StandardPackage& p) { p.Flags = 0x10; }, unsupported},
      {"RC4 AlgID", [](StandardPackage& p) { p.AlgId = 0x6801; }, TXlsErr::ErrFileIsNotSupported},
      {"key size not the AlgID's", [](StandardPackage& p) { p.KeySizeField = 256; }, unsupported},
      {"salt size 12", [](StandardPackage& p) { p.SaltSizeField = 12; }, unsupported},
      {"verifier hash size 32", [](StandardPackage& p) { p.VerifierHashSize = 32; }, unsupported},
      {"plain size past the encrypted bytes", [](StandardPackage& p) { p.PlainSize = 5000 + 16; }, invalid},
  };
  // A fresh package per case, as with the agile cases.
  for (const StandardCase& c : standardCases) {
    StandardPackage p;
    c.change(p);
    ExpectError(p.Build(plain), p.Password, c.error, c.name);
  }
}

TEST(EncryptedPackage, DamagedEncryptionInfo) {
  const enc::Bytes plain = Plain(100);
  // The package stream is valid, so only the info stream can make these fail. The 8-byte head
  // repeats StandardPackage's defaults: version 3.2 and flags 0x24.
  const enc::Bytes package = StandardPackage().Package(plain);
  const enc::Bytes standardInfo = StandardPackage().Info();
  struct Case {
    std::string name;
    enc::Bytes info;
    TXlsErr error;
  } cases[] = {
      {"empty", {}, TXlsErr::ErrExcelInvalid},
      {"head only", {3, 0, 2, 0, 0x24, 0, 0, 0}, TXlsErr::ErrExcelInvalid},
      {"header size past the stream", enc::Cat({3, 0, 2, 0, 0x24, 0, 0, 0}, enc::Le32(0xFFFFFFF0)), TXlsErr::ErrExcelInvalid},
      {"header too small for its fields", enc::Cat({3, 0, 2, 0, 0x24, 0, 0, 0}, enc::Le32(8)), TXlsErr::ErrExcelInvalid},
      {"verifier cut short", enc::Bytes(standardInfo.begin(), standardInfo.end() - 20), TXlsErr::ErrExcelInvalid},
  };
  // "secret" is StandardPackage's default password, so only the damaged info can cause an error.
  for (const Case& c : cases) ExpectError(enc::Container(c.info, package), u"secret", c.error, c.name);

  // The descriptor's elements come in their order, each one there.
  AgilePackage p;
  // With no dataIntegrity element, the descriptor is reported with the generic XML text instead of
  // a TXlsErr code.
  p.DataIntegrity = "";
  TOpened o = Open(p.Build(plain), p.Password);
  EXPECT_FALSE(o.R.Stream);
  EXPECT_EQ(o.R.Text, "Invalid XML file.");
  // An attribute that is no number.
  p = AgilePackage();
  p.Override["keyData.keyBits"] = "many";
  o = Open(p.Build(plain), p.Password);
  EXPECT_FALSE(o.R.Stream);
  EXPECT_FALSE(o.R.Text.empty());
  // Bad base64.
  p = AgilePackage();
  p.Override["keyData.saltValue"] = "*not base64*";
  o = Open(p.Build(plain), p.Password);
  // Only the 21-character prefix is compared, so the rest of the message may carry details.
  EXPECT_EQ(o.R.Text.substr(0, 21), "Error in CryptoAPI: $");
}

TEST(EncryptedPackage, ReadsStopAtThePlainSizeAndSpanSegments) {
  // The sizes are empty, one byte, exactly one segment, just over one, and three segments plus 17,
  // each tried in CBC and CFB.
  for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(5000), size_t(3 * 4096 + 17)}) {
    for (std::string chaining : {"CBC", "CFB"}) {
      const enc::Bytes plain = Plain(size);
      AgilePackage p;
      p.DataChaining = chaining;
      TOpened o = Open(p.Build(plain), p.Password);
      ASSERT_TRUE(o.R.Stream) << size;
      TStream& s = *o.R.Stream;
      EXPECT_EQ(s.Size(), int64_t(size));
      EXPECT_EQ(ReadAll(s), plain) << size << chaining;
      EXPECT_EQ(s.Read(o.R.Stream.get(), 10), 0u);
      // The seek checks need at least 4110 bytes, to read 20 bytes starting at 4090.
      if (size < 4096 + 10) continue;
      // Backwards into the first segment, then one read across into the second.
      s.SetPosition(4090);
      uint8_t buf[20];
      ASSERT_EQ(s.Read(buf, 20), 20u);
      EXPECT_EQ(0, std::memcmp(buf, plain.data() + 4090, 20));
      EXPECT_EQ(s.Position(), 4110);
      // From the end, and the last bytes.
      auto* reader = dynamic_cast<TXlsxCryptoStreamReader*>(&s);
      ASSERT_TRUE(reader);
      // Origin 2 counts from the end and 1 from the current position. After the 5-byte read the
      // position is size, so -3 gives size - 3.
      EXPECT_EQ(reader->Seek(-5, 2), int64_t(size) - 5);
      EXPECT_EQ(s.Read(buf, 20), 5u);
      EXPECT_EQ(0, std::memcmp(buf, plain.data() + size - 5, 5));
      EXPECT_EQ(reader->Seek(-3, 1), int64_t(size) - 3);
    }
  }
  const enc::Bytes plain = Plain(5000);
  TOpened o = Open(AgilePackage().Build(plain), u"secret");
  ASSERT_TRUE(o.R.Stream);
  EXPECT_EQ(o.R.Stream->Position(), 0);
  // Setting the position to the size is allowed, and a read there returns 0.
  o.R.Stream->SetPosition(5000);  // the end itself is a place
  EXPECT_EQ(o.R.Stream->Read(o.File.get(), 1), 0u);
  auto textOf = [&](int64_t pos) {
    try {
      o.R.Stream->SetPosition(pos);
    } catch (const EXlrXlsAdapterException&) {
      return std::string("numbered");
    } catch (const EXlrException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // textOf gives "numbered" for an adapter exception, so these texts also show that both
  // out-of-range positions throw the other exception kind.
  EXPECT_EQ(textOf(-1), "Error reading Excel records. File invalid");
  EXPECT_EQ(textOf(5010), "End of stream reached with 0 bytes left to read");
  EXPECT_THROW(o.R.Stream->Write("x", 1), EXlrXlsAdapterException);
}

// The default password first, then the given password or the handler's answer, once.
TEST(EncryptedPackage, PasswordOrder) {
  // The handler's answer replaces the given password, and the default password is tried before
  // either, so a file protected by it opens with 0 handler calls.
  const enc::Bytes plain = Plain(300);
  AgilePackage withDefault;
  withDefault.Password = u"VelvetSweatshop";
  AgilePackage withSecret;

  struct Case {
    std::string name;
    const AgilePackage* package;
    std::u16string given;
    bool handler;
    std::u16string answer;
    bool opens;
    int handlerCalls;
  } cases[] = {
      {"default password, nothing given", &withDefault, u"", false, u"", true, 0},
      {"default password, a wrong one given", &withDefault, u"wrong", true, u"wrong too", true, 0},
      {"given password, no handler", &withSecret, u"secret", false, u"", true, 0},
      {"given password, handler right", &withSecret, u"", true, u"secret", true, 1},
      {"right password given, handler wrong: only the handler's is tried", &withSecret, u"secret", true, u"nope",
       false, 1},
      {"wrong password given, handler right", &withSecret, u"nope", true, u"secret", true, 1},
      {"handler answers nothing", &withSecret, u"secret", true, u"", false, 1},
  };
  for (const Case& c : cases) {
    TProtection protection;
    int calls = 0;
    // The handler's lambda captures calls by reference, so the count is read after Decrypt
    // returns.
    xlr::test::SetOpenPasswords(protection, c.given, c.handler, c.answer, calls);
    TMemoryStream file(c.package->Build(plain));
    TEncryptionData encryption(&protection);
    std::unique_ptr<TStream> s;
    TXlsErr error = TXlsErr::ErrInternal;
    try {
      s = EncryptedDocReader::Decrypt(file, encryption);
    } catch (const EXlrXlsAdapterException& e) {
      error = e.ErrorCode();
    }
    EXPECT_EQ(bool(s), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(error, TXlsErr::ErrInvalidPassword) << c.name;
    }
    if (s) {
      EXPECT_EQ(ReadAll(*s), plain) << c.name;
    }
    EXPECT_EQ(calls, c.handlerCalls) << c.name;
    // When the handler was called, ReadPassword ends holding its answer.
    if (c.handler && calls) {
      EXPECT_EQ(encryption.ReadPassword, c.answer) << c.name;
    }
  }
}

TEST(EncryptedPackage, IsValidFile) {
  // IsValidFile accepts a compound file with both streams, and rejects one that has EncryptionInfo
  // but no EncryptedPackage as well as one starting with a zip head.
  TMemoryStream encrypted(AgilePackage().Build(Plain(10)));
  EXPECT_TRUE(EncryptedDocReader::IsValidFile(encrypted));
  xlr::test::Ole2Builder other;
  other.AddStream(u"EncryptionInfo", enc::Bytes(10));
  other.AddStream(u"Workbook", enc::Bytes(10));
  TMemoryStream notPackage(other.Build());
  EXPECT_FALSE(EncryptedDocReader::IsValidFile(notPackage));
  TMemoryStream zip(enc::Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(EncryptedDocReader::IsValidFile(zip));
}

#ifdef QV_SHARED_DIR
// Real files written by other programs: standard and agile, the default password and others.
TEST(EncryptedPackage, CorpusFilesDecrypt) {
  // ErrInternal means the file must open. Wrong passwords and unsupported algorithms are also
  // checked on real files.
  struct Case {
    const char* file;
    const char16_t* password;
    TXlsErr error;
  } cases[] = {
      {"poi_protect.xlsx", u"", TXlsErr::ErrInternal},
      {"poi_58616.xlsx", u"", TXlsErr::ErrInternal},
      {"edr_TestExcel_2040.xlsx", u"", TXlsErr::ErrInternal},
      {"lotest_simple-encryption-2007.xlsx", u"pass", TXlsErr::ErrInternal},
      {"edr_standard_AES256_SHA1_ECB_pwd_password.xlsx", u"password", TXlsErr::ErrInternal},
      {"edr_standard_AES192_SHA1_ECB_pwd_password.xlsx", u"password", TXlsErr::ErrInternal},
      {"msoffcrypto_example_password.xlsx", u"Password1234_", TXlsErr::ErrInternal},
      {"excelize_encryptSHA512.xlsx", u"password", TXlsErr::ErrInternal},
      {"excelize_encryptSHA1.xlsx", u"password", TXlsErr::ErrInternal},
      {"poi_60320-protected.xlsx", u"Test001!!", TXlsErr::ErrInternal},
      {"edr_agile_AES192_SHA512_CBC_pwd_password.xlsx", u"password", TXlsErr::ErrInternal},
      {"lotest_simple-encryption-2007.xlsx", u"Pass", TXlsErr::ErrInvalidPassword},
      {"excelize_encryptSHA512.xlsx", u"Password", TXlsErr::ErrInvalidPassword},
      {"edr_agile_AES128_MD5_CBC_pwd_password.xlsx", u"password", TXlsErr::ErrNotSupportedEncryption},
      {"edr_agile_DESede_SHA384_CBC_pwd_password.xlsx", u"password", TXlsErr::ErrNotSupportedEncryption},
  };
  for (const Case& c : cases) {
    TFileStream file(qv::test::CorpusFile(std::string("xlsx-enc/") + c.file));
    enc::Bytes bytes(static_cast<size_t>(file.Size()));
    StreamReadAll(file, bytes.data(), bytes.size());
    TOpened o = Open(bytes, c.password);
    EXPECT_EQ(o.R.Error, c.error) << c.file << " " << o.R.Text;
    if (c.error != TXlsErr::ErrInternal) continue;
    ASSERT_TRUE(o.R.Stream) << c.file;
    const enc::Bytes zip = ReadAll(*o.R.Stream);
    // A decrypted file must be a zip: its local header at the start, and the 22-byte end record at
    // the very end, the case with no archive comment.
    ASSERT_GE(zip.size(), 22u);
    EXPECT_EQ(0, std::memcmp(zip.data(), "PK\3\4", 4)) << c.file;
    EXPECT_EQ(0, std::memcmp(zip.data() + zip.size() - 22, "PK\5\6", 4)) << c.file;
  }
}
#endif
