/*
 * Tests the stream layer: Sh::Read over a stream that returns short chunks, the buffered reader's
 * position tracking, memory and file streams, the BitOps and BitConverter helpers, and code-page
 * decoding through TXlrEncoding. TChunkyStream wraps a TMemoryStream, caps each read at Chunk
 * bytes and counts calls to Read and Position. Tests can then see both short reads and how often
 * the inner stream is reached.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "xlr/core/BitOps.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrStream.h"

using namespace xlr;

namespace {

// Hands out at most Chunk bytes per read and counts the calls that reach it.
class TChunkyStream final : public TStream {
public:
  TChunkyStream(std::vector<uint8_t> data, size_t chunk) : FInner(std::move(data)), Chunk(chunk) {}
  size_t Read(void* b, size_t n) override {
    ++Calls;
    return FInner.Read(b, n < Chunk ? n : Chunk);
  }
  int64_t Position() const override {
    // Position queries are counted too, so a wrapper that asks for the position shows up in Calls.
    // Calls is mutable because Position is const.
    ++Calls;
    return FInner.Position();
  }
  void SetPosition(int64_t p) override { FInner.SetPosition(p); }
  int64_t Size() const override { return FInner.Size(); }
  mutable int Calls = 0;

private:
  TMemoryStream FInner;
  size_t Chunk;
};

// Byte i holds i mod 256, so a value shows its offset: after seeking to 100, the first byte read
// is 100.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

}  // namespace

TEST(Streams, ShReadChecksTheWholeDestinationAndReportsShortReads) {
  TChunkyStream s(Bytes(10), 3);
  std::vector<uint8_t> buf(8);
  // Destination offset 2, count 6: reads of 3 and 3 fill buf[2..7] with 0..5 and leave buf[0..1]
  // at 0.
  Sh::Read(s, buf, 2, 6);  // four reads of at most 3 bytes
  EXPECT_EQ(buf, (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 4, 5}));
  EXPECT_THROW(Sh::Read(s, buf, 4, 5), EXlrRangeError);  // start inside, end not
  // Offset 9 is past the 8-byte buffer, even for one byte.
  EXPECT_THROW(Sh::Read(s, buf, 9, 1), EXlrRangeError);
  // With the flag false, a short read returns the count it got. The stream is at 6 of 10, so one
  // chunk of 3 comes back.
  EXPECT_EQ(Sh::Read(s, buf, 0, false, 8), 3u);  // one call: the count actually read
  // Only byte 9 remains.
  EXPECT_EQ(Sh::Read(s, buf, 0, false, 8), 1u);
  try {
    // At the end of the stream nothing is read, and the error counts all 8 bytes as left.
    Sh::Read(s, buf, 0, false, 8);
    FAIL();
  } catch (const EXlrReadError& e) {
    EXPECT_EQ(e.Message(), u"End of stream reached with 8 bytes left to read");
  }
  Sh::Read(s, buf, 0, 0);  // count 0 at the end: nothing happens
  s.SetPosition(8);
  try {
    // From 8, only 2 of the 4 bytes asked for remain; this form of Read reports the plain read
    // error, with no count.
    Sh::Read(s, buf, 0, 4);
    FAIL();
  } catch (const EXlrReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
}

TEST(Streams, BufferedReadStreamTracksThePositionItself) {
  TChunkyStream inner(Bytes(200), 1000);
  inner.SetPosition(100);
  // The inner stream is already at 100 when b is made. Calls is reset afterwards, so only work
  // done through b is counted.
  TBufferedReadStream b(inner);
  inner.Calls = 0;
  uint8_t buf[10];
  StreamReadAll(b, buf, 10);
  EXPECT_EQ(b.Position(), 110);
  EXPECT_EQ(inner.Calls, 1);  // the read only; no position query
  EXPECT_EQ(b.Size(), 200);
  b.SetPosition(5);
  EXPECT_EQ(b.Position(), 5);
  // The read began where the inner stream stood when b was made.
  EXPECT_EQ(buf[0], 100);
}

TEST(Streams, MemoryStreamHelpersAndCopy) {
  const auto data = Bytes(10000);
  auto m = TMemoryStream_Create(data, 2, 5000);
  EXPECT_EQ(m->Size(), 5000);
  // Offset 9000 with 1001 bytes would end at 10001, one past the 10000 bytes, and is refused.
  EXPECT_THROW(TMemoryStream_Create(data, 9000, 1001), EXlrRangeError);
  TMemoryStream dest;
  Sh::CopyStream(*m, dest);
  // The copy holds bytes 2 through 5001 of the source.
  EXPECT_EQ(TMemoryStream_ToArray(dest), std::vector<uint8_t>(data.begin() + 2, data.begin() + 5002));
  EXPECT_THROW(TFileStream("/nonexistent/dir/file.xls"), EXlrException);
  EXPECT_THROW(GetResourceStream("No.Such.Resource"), EXlrException);
}

TEST(BitOps, LittleEndianAccessChecksEveryByte) {
  std::vector<uint8_t> a = {0x34, 0x12, 0x78, 0x56, 0xFF};
  EXPECT_EQ(BitOps::GetWord(a, 0), 0x1234);
  EXPECT_EQ(BitConverter::ToUInt32(a, 0), 0x56781234u);
  // At offset 1 the bytes 12 78 56 FF are read, giving 0xFF567812.
  EXPECT_EQ(BitOps::GetCardinal(a, 1), 0xFF567812);
  // Each call reaches outside the 5 bytes: a word at 4 needs byte 5, 4 bytes at 2 need byte 5, a
  // double needs 8, SetCardinal at 3 needs bytes up to 6, and -1 starts before them.
  const std::function<void()> bad[] = {
      [&] { BitOps::GetWord(a, 5); },          [&] { BitOps::GetWord(a, 4); },
      [&] { BitConverter::ToInt32(a, 2); },    [&] { BitConverter::ToDouble(a, 0); },
      [&] { BitOps::GetWord(a, -1); },         [&] { BitOps::SetCardinal(a, 3, 1); },
      [&] { BitOps::GetWord(std::vector<uint8_t>(), 0); },
  };
  for (const auto& f : bad) EXPECT_THROW(f(), EXlrRangeError);
  // The 32-bit value at 0 goes from 0x56781234 to 0x56781235.
  BitOps::IncCardinal(a, 0, 1);
  EXPECT_EQ(BitOps::GetInt32(a, 0), 0x56781235);
  EXPECT_EQ(BitConverter::GetBytes(int32_t(0x01020304)), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(BitConverter::ToDouble(BitConverter::GetBytes(2.5), 0), 2.5);
  // 5 plus 10 is 15, clamped to the maximum 12; 5 minus 10 is -5, clamped to the minimum 0.
  EXPECT_EQ(BitOps::GetIncMaxMin(5, 10, 12, 0), 12);
  EXPECT_EQ(BitOps::GetIncMaxMin(5, -10, 12, 0), 0);
  const bool flags[] = {true, false, true};
  // Flags become bits from the lowest: true, false, true is 1 + 4 = 5.
  EXPECT_EQ(BitOps::GetBool(flags), 5);
  EXPECT_TRUE(BitOps::CompareMem(std::vector<uint8_t>(), std::vector<uint8_t>()));
  // Though 9 exceeds 0, the shorter array sorts first, so length decides before content. 0x80
  // above 0x7F shows bytes compare unsigned.
  EXPECT_EQ(BitOps::CompareMemOrdinal(std::vector<uint8_t>{9}, std::vector<uint8_t>{0, 0}), -1);
  EXPECT_EQ(BitOps::CompareMemOrdinal(std::vector<uint8_t>{0x80}, std::vector<uint8_t>{0x7F}), 1);
  // The third argument is the offset into a, which now starts 35 12 78 56 FF. At 2, the bytes 78
  // 56 match. At 4 only FF remains, so the result is false rather than a throw.
  EXPECT_TRUE(BitOps::CompareMem(std::vector<uint8_t>{0x78, 0x56}, a, 2));
  EXPECT_FALSE(BitOps::CompareMem(std::vector<uint8_t>{0xFF, 0}, a, 4));
}

TEST(Encoding, CodePagesDecodeWithOurTablesAndIconv) {
  struct Case {
    int codePage;
    std::vector<uint8_t> bytes;
    std::u16string text;
  };
  // 0x81, unassigned in 1252, comes out as U+0081. A lone lead byte in 932 gives one U+FFFD.
  const Case cases[] = {
      {1252, {0x80, 0x41, 0xE9, 0x81}, u"\u20ACA\u00E9\u0081"},
      {32769, {0x80}, u"\u20AC"},
      {1250, {0x8A, 0xB9}, u"\u0160\u0105"},
      {1251, {0xC0, 0xFF}, u"\u0410\u044F"},
      {1253, {0xC1}, u"\u0391"},
      {437, {0x82, 0xE1}, u"\u00E9\u00DF"},
      {932, {0x82, 0xA0}, u"\u3042"},
      {936, {0xC4, 0xE3}, u"\u4F60"},
      {949, {0xB0, 0xA1, 0x41}, u"\uAC00A"},
      {950, {0xA4, 0x40}, u"\u4E00"},
      {10000, {0x8E, 0xA5}, u"\u00E9\u2022"},
      {32768, {0x8E}, u"\u00E9"},
      {10006, {0xC1}, u"\u039D"},
      {10007, {0x80}, u"\u0410"},
      {10029, {0x81}, u"\u0100"},
      {10081, {0xDA}, u"\u011E"},
      {367, {0x41}, u"A"},
      {932, {0x82}, u"\uFFFD"},  // a truncated double-byte sequence
      {65001, {0xC3, 0xA9}, u"\u00E9"},
      {1200, {0x41, 0x00}, u"A"},
  };
  for (const auto& c : cases) {
    const TXlrEncoding* e = TXlrEncoding::GetEncoding(c.codePage);
    ASSERT_NE(e, nullptr) << c.codePage;
    EXPECT_EQ(e->GetString(c.bytes), c.text) << c.codePage;
  }
  // An unknown page gives null, the OrDefault form falls back to 1252, and the OrThrow form names
  // the page in its message.
  EXPECT_EQ(TXlrEncoding::GetEncoding(12345), nullptr);
  EXPECT_EQ(TXlrEncoding::GetEncodingOrDefault(12345).CodePage(), 1252);
  EXPECT_EQ(TXlrEncoding::GetEncodingOrThrow(932).CodePage(), 932);
  try {
    TXlrEncoding::GetEncodingOrThrow(12345);
    ADD_FAILURE() << "a code page the system lacks must fail";
  } catch (const EXlrException& e) {
    EXPECT_NE(e.Message().find(u"12345"), std::u16string::npos);
  }
  const std::vector<uint8_t> abc = {0x61, 0x62, 0x63};
  // Two bytes are decoded from index 1; from index 2 only one byte is left, so a count of 2 is
  // refused.
  EXPECT_EQ(TXlrEncoding::GetEncoding(1252)->GetCharsX(abc, 1, 2), u"bc");
  EXPECT_THROW(TXlrEncoding::GetEncoding(1252)->GetCharsX(abc, 2, 2), EXlrRangeError);
  // Encoding to 1252 maps the euro sign to 0x80 and a character the page lacks to '?'.
  EXPECT_EQ(TXlrEncoding::GetEncoding(1252)->GetBytes(u"\u20ACa\u4F60"), "\x80" "a?");
}

TEST(Streams, FileStreamReadsAndSeeks) {
  const std::string path = std::string(QV_BINARY_DIR) + "/streams-test.bin";
  {
    TMemoryStream m;
    const auto data = Bytes(300);
    m.Write(data.data(), data.size());
    // The file is written with stdio from a memory stream's bytes, so TFileStream itself only
    // reads here.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(m.Data().data(), 1, m.Data().size(), f);
    std::fclose(f);
  }
  TFileStream s(path);
  EXPECT_EQ(s.Size(), 300);
  s.SetPosition(250);
  std::vector<uint8_t> buf(60);
  // From 250 only 50 of the 300 bytes remain, so the short read returns 50 and leaves the position
  // at the end.
  EXPECT_EQ(Sh::Read(s, buf, 0, false, 60), 50u);
  EXPECT_EQ(buf[0], 250);
  EXPECT_EQ(s.Position(), 300);
  // A negative position is clamped to 0.
  s.SetPosition(-5);
  EXPECT_EQ(s.Position(), 0);
  // Writing through this file stream throws.
  EXPECT_THROW(s.Write(buf.data(), 1), EXlrException);
  std::remove(path.c_str());
}
