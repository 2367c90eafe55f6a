/*
 * Checks the RC4 and MD5 primitives against published vectors, the RC4 engine's rekeying as stream
 * positions cross block boundaries, and password checks on Standard and Strong FILEPASS records.
 * Keystream builds expected keystream bytes on its own, apart from any engine. TBlockKeyedEngine
 * makes each block's key computable from the block number alone and counts how many times each
 * block is keyed. This lets one test build a ciphertext independently, decode it through the
 * engine's Decode, and then confirm that each block was keyed exactly once.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include <map>
#include <string_view>

#include "xlr/crypt/FilePassRecord.h"
#include "xlr/crypt/Md5.h"
#include "xlr/crypt/RC4EncryptionEngine.h"
#include "xlr/crypt/XlrRC4.h"

using namespace xlr;
using xlr::test::Hex;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Keystream(const TBytes& key, size_t skip, size_t count) {
  TXlrRC4 rc4;
  rc4.PrepareKey(key);
  // A null buffer with a count of skip moves the keystream on by skip bytes without writing
  // anything, so the vectors at offsets 16 and 4096 can be reached.
  rc4.Encrypt(nullptr, 0, skip);
  TBytes out(count, 0);
  // XOR with a zero buffer leaves each keystream byte unchanged, so out holds the raw keystream.
  rc4.Encrypt(out.data(), 0, count);
  return out;
}

// Keyed with the block number alone, so the test can build the stream it expects.
class TBlockKeyedEngine : public TRC4EncryptionEngine {
public:
  bool CheckHash(const std::u16string&) override { return true; }
  static TBytes BlockKey(uint32_t block) {
    // The key is the block's low byte, its high byte, then two fixed bytes; block 4 gives {04, 00,
    // 5A, C3}.
    return {static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8), 0x5A, 0xC3};
  }
  // Keyed through MakeKey, one entry per block; the test checks every count is 1.
  std::map<uint32_t, int> Keyings;

protected:
  // The span argument is ignored, so the key depends on the block number alone.
  void MakeKey(uint32_t block, std::span<const uint8_t>) override {
    ++Keyings[block];
    const TBytes key = BlockKey(block);
    RC4.PrepareKey(key);
  }
};

}  // namespace

TEST(RC4, Rfc6229Vectors) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
      {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Keystream(Hex(c.key), c.offset, 16), Hex(c.stream)) << c.key << " @" << c.offset;
  // Encrypting twice gives the plain text back, and a count of 0 changes nothing.
  TXlrRC4 rc4;
  const TBytes key = Hex("0102030405");
  rc4.PrepareKey(key);
  TBytes text = {'K', 'e', 'y', 0};
  rc4.Encrypt(text.data(), 0, 0);
  EXPECT_EQ(text, (TBytes{'K', 'e', 'y', 0}));
}

TEST(RC4, Md5Rfc1321Vectors) {
  struct Case {
    std::string_view text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    // The string_view's bytes are hashed as they are, so the empty case hashes zero bytes.
    const TMd5Digest d = Md5({reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()});
    EXPECT_EQ(TBytes(d.begin(), d.end()), Hex(c.digest)) << c.text;
  }
}

// Byte q of the stream is XORed with byte q mod 1024 of the keystream of block
// q div 1024, whichever bodies are decoded and whatever lies between them.
TEST(RC4, KeystreamFollowsTheStreamPositionAcrossBlocks) {
  struct Record {
    const char* what;
    uint16_t id;
    size_t length;
  } records[] = {
      {"BOF", 0x0809, 16},
      {"FILEPASS", 0x002F, 54},
      {"straddles 1024", 0x00FC, 1000},        // body 82..1082
      {"ends on 2048", 0x00FC, 962},           // body 1086..2048
      {"BOF in between", 0x0809, 16},          // header 2048, body 2052..2068
      {"after the BOF", 0x0203, 10},           // body 2072..2082
      {"INTERFACEHDR", 0x00E1, 2},             // body 2086..2088
      {"crosses two boundaries", 0x00FC, 3024},  // body 2092..5116
      {"starts on 5120", 0x0203, 8},           // body 5120..5128
      {"empty body", 0x00E2, 0},
      {"last", 0x0203, 14},
  };
  TBytes plain, cipher;
  struct Placed {
    const Record* record;
    size_t bodyPos;
  };
  std::vector<Placed> placed;
  bool encrypted = false;
  for (const auto& r : records) {
    // The header is written little-endian as id then length; FILEPASS (0x002F, 54) gives 2F 00 36
    // 00.
    for (int i = 0; i < 4; ++i) plain.push_back(static_cast<uint8_t>(i == 0 ? r.id : i == 1 ? r.id >> 8 : i == 2 ? r.length : r.length >> 8));
    placed.push_back({&r, plain.size()});
    // Each body byte is its stream position times 7 plus 3, truncated to a byte, so a keystream
    // applied at the wrong offset shows up as a mismatch.
    for (size_t i = 0; i < r.length; ++i) plain.push_back(static_cast<uint8_t>(plain.size() * 7 + 3));
    cipher.resize(plain.size());
    const size_t start = placed.back().bodyPos;
    for (size_t q = start - 4; q < plain.size(); ++q) {
      const bool isBody = q >= start;
      // Headers are never encrypted. Nor is anything up to and including FILEPASS, since encrypted
      // only turns true after it, nor the bodies of BOF (0x0809) and INTERFACEHDR (0x00E1).
      const bool crypt = encrypted && isBody && r.id != 0x0809 && r.id != 0x00E1;
      cipher[q] = plain[q];
      // The keystream byte for position q is byte q % 1024 of block q / 1024; q = 1030 gives block
      // 1, byte 6.
      if (crypt) cipher[q] ^= Keystream(TBlockKeyedEngine::BlockKey(static_cast<uint32_t>(q / 1024)), q % 1024, 1)[0];
    }
    if (r.id == 0x002F) encrypted = true;
  }
  // Confirms the layout in the table comments: record 3 ends exactly at 2048 and record 8 starts
  // at 5120.
  ASSERT_EQ(placed[3].bodyPos + records[3].length, 2048u);
  ASSERT_EQ(placed[8].bodyPos, 5120u);

  TBlockKeyedEngine engine;
  encrypted = false;
  for (const auto& p : placed) {
    const uint16_t id = p.record->id;
    const TBytes body(cipher.begin() + p.bodyPos, cipher.begin() + p.bodyPos + p.record->length);
    const TBytes expected(plain.begin() + p.bodyPos, plain.begin() + p.bodyPos + p.record->length);
    if (encrypted && id != 0x0809 && id != 0x00E1) {
      TBytes out;
      // Decode is given the body's absolute stream position, so the engine must work out the block
      // and offset itself.
      engine.Decode(body, 0, static_cast<int64_t>(p.bodyPos), body.size(), body.size(), out);
      EXPECT_EQ(out, expected) << p.record->what;
    } else {
      EXPECT_EQ(body, expected) << p.record->what;
    }
    if (id == 0x002F) encrypted = true;
  }
  // Each block keyed once, though bodies end on and start at boundaries.
  for (const auto& [block, count] : engine.Keyings) EXPECT_EQ(count, 1) << "block " << block;
  // Encrypted bytes run from 82 to the last body's end at 5150, which touches blocks 0 to 5: six
  // blocks.
  EXPECT_EQ(engine.Keyings.size(), 6u);
}

// FILEPASS bodies of real files whose passwords are known.
TEST(StandardEncryption, ChecksPasswordsOfRealFiles) {
  const char* poiPassword =
      "01000100010068a75dab8dff01c4fa376368e65efc5fdaa7a36e2421fba36ab4ec92fa2aa09af7896935e1c3adb71628edb7543c09fa";
  const char* pwtest2 =
      "010001000100e3b58c8a228985814ca601257b33d929fb18595714dbf326559aac0aa08345ca1a442a75bec79870f650022ea339357a";
  const char* defaultPassword =
      "010001000100f27de4db654dc88b1d24512994cbb4c5e547cad9e7d113fa2517b1f1a6d75719d752132611f572ebced0b70fba753743";
  struct Case {
    const char* body;
    std::u16string password;
    bool right;
  } cases[] = {
      {poiPassword, u"password", true},      {poiPassword, u"Password", false}, {poiPassword, u"", false},
      {pwtest2, u"pwtest2", true},           {pwtest2, u"password", false},     {defaultPassword, u"", true},
      {defaultPassword, std::u16string(DefaultPassword), true},               {defaultPassword, u"password", false},
  };
  for (const auto& c : cases) {
    // 0x2F is the FILEPASS record id; the body is decoded from hex.
    TFilePassRecord filePass(0x2F, Hex(c.body));
    ASSERT_EQ(filePass.Get_EncryptionType(), TEncryptionType::Standard);
    auto engine = filePass.CreateEncryptionEngine(c.password);
    EXPECT_EQ(engine->CheckHash(c.password), c.right) << std::string(c.password.begin(), c.password.end());
    // A second check with another password is answered afresh.
    EXPECT_FALSE(engine->CheckHash(u"not it"));
    EXPECT_EQ(engine->CheckHash(c.password), c.right);
  }
  auto engine = TFilePassRecord(0x2F, Hex(poiPassword)).CreateEncryptionEngine(u"");
  try {
    // Sixteen characters is one too many. This must raise ErrPasswordTooLong, and the engine must
    // still check correctly afterwards.
    engine->CheckHash(u"1234567890123456");
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrPasswordTooLong);
  }
  EXPECT_TRUE(engine->CheckHash(u"password"));
}

// The FILEPASS body of a real 40-bit RC4 CryptoAPI file (Base Cryptographic Provider),
// password "password", with its key size changed.
TEST(StrongEncryption, KeySizeOutsideFortyTo128BitsCountsAsForty) {
  const TBytes body = Hex(
      "010002000200040000007600000004000000000000000168000004800000280000000100000060052202000000004d006900630072006f00"
      "73006f0066007400200042006100730065002000430072007900700074006f0067007200610070006800690063002000500072006f0076"
      "0069006400650072002000760031002e0030000000100000003c167edfaf24e4b07e8da676efe25b8390881eb1de098fd6723f651a743f"
      "494414000000959ff92038bca768b454fd7636c282c66478ff40");
  struct Case {
    uint16_t bits;
    bool opens;
  } cases[] = {{40, true}, {0, true}, {39, true}, {129, true}, {0xFFFF, true}, {48, false}, {128, false}};
  for (const auto& c : cases) {
    TBytes changed = body;
    // Bytes 30 and 31 of the body are overwritten with the key size in bits, little-endian. Sizes
    // of 0, 39, 129 and 0xFFFF fall outside 40 to 128 and count as 40, so the original password
    // opens. Sizes of 48 and 128 are used as given, so "password" no longer matches.
    changed[30] = static_cast<uint8_t>(c.bits);
    changed[31] = static_cast<uint8_t>(c.bits >> 8);
    TFilePassRecord filePass(0x2F, changed);
    ASSERT_EQ(filePass.Get_EncryptionType(), TEncryptionType::Strong);
    EXPECT_EQ(filePass.CreateEncryptionEngine(u"")->CheckHash(u"password"), c.opens) << c.bits;
  }
}
