#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>

#include "CorpusFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/CountingStream.h"
#include "xlr/ExpectXlsErr.h"
#include "xlr/ole2/Ole2Builder.h"

using namespace xlr;
using xlr::test::ExpectXlsErr;
using xlr::test::TCountingStream;
using xlr::test::Ole2Builder;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 8));
  return v;
}

std::vector<uint8_t> ReadAll(TOle2File& f) {
  std::vector<uint8_t> out(size_t(f.Length()));
  f.Read(out.data(), out.size());
  return out;
}

// A path as SelectStream takes it: each part after a U+0000.
std::u16string Path(std::initializer_list<std::u16string_view> parts) {
  std::u16string p;
  for (auto part : parts) {
    p += u'\0';
    p += part;
  }
  return p;
}

// Opens the bytes and reads the named stream whole.
std::vector<uint8_t> OpenAndRead(const std::vector<uint8_t>& bytes, std::u16string_view name) {
  TMemoryStream s(bytes);
  TOle2File f(s);
  f.SelectStream(name);
  return ReadAll(f);
}

}  // namespace

TEST(Ole2File, ReadsStreamsByName) {
  Ole2Builder b;
  const auto small = Pattern(300), big = Pattern(9000, 3);
  b.AddStream(u"Workbook", big);
  b.AddStream(u"Small", small);
  auto bytes = b.Build();
  TMemoryStream s(bytes);
  TOle2File f(s);
  ASSERT_FALSE(f.NotOleDoc());
  ASSERT_TRUE(f.SelectStream(u"Workbook"));
  EXPECT_EQ(ReadAll(f), big);
  for (const char16_t* name : {u"small", u"SMALL", u"Small"}) {
    ASSERT_TRUE(f.SelectStream(name));
    EXPECT_EQ(ReadAll(f), small);
  }
  // Switching back starts again at 0.
  ASSERT_TRUE(f.SelectStream(u"WORKBOOK"));
  EXPECT_EQ(f.Position(), 0);
  EXPECT_EQ(ReadAll(f), big);
}

TEST(Ole2File, BothSectorSizes) {
  for (int shift : {9, 12}) {
    SCOPED_TRACE(shift);
    Ole2Builder b(shift);
    const auto big = Pattern(70000), small = Pattern(1000, 9);
    b.AddStream(u"Big", big);
    b.AddStream(u"Small", small);
    for (int i = 0; i < 40; ++i) b.AddStream(u"S" + std::u16string(1, char16_t(u'A' + i)), Pattern(100 + i, uint8_t(i)));
    const auto bytes = b.Build();
    EXPECT_EQ(OpenAndRead(bytes, u"Big"), big);
    EXPECT_EQ(OpenAndRead(bytes, u"Small"), small);
    EXPECT_EQ(OpenAndRead(bytes, u"SZ"), Pattern(125, 25));
  }
}

TEST(Ole2File, MiniStreamCutoff) {
  // 4095 bytes live in the mini stream, 4096 in regular sectors: breaking the mini FAT
  // breaks only the first.
  Ole2Builder b;
  const auto below = Pattern(4095), at = Pattern(4096, 5);
  const int sidBelow = b.AddStream(u"Below", below);
  b.AddStream(u"At", at);
  auto bytes = b.Build();
  EXPECT_EQ(OpenAndRead(bytes, u"Below"), below);
  EXPECT_EQ(OpenAndRead(bytes, u"At"), at);
  b.SetDir(bytes, sidBelow, Ole2Builder::DirStart, 0x7FFF);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenAndRead(bytes, u"Below"); });
  EXPECT_EQ(OpenAndRead(bytes, u"At"), at);
}

TEST(Ole2File, ReadingToTheEnd) {
  Ole2Builder b;
  b.AddStream(u"Ten", Pattern(10));
  b.AddStream(u"Big", Pattern(5000));
  const auto bytes = b.Build();
  TMemoryStream s(bytes);
  TOle2File f(s);
  for (const char16_t* name : {u"Ten", u"Big"}) {
    ASSERT_TRUE(f.SelectStream(name));
    const int64_t len = f.Length();
    std::vector<uint8_t> buf(size_t(len) + 1);
    f.Read(nullptr, size_t(len - 4));  // skipped, not copied
    EXPECT_EQ(f.Position(), len - 4);
    EXPECT_FALSE(f.NextEof(3));
    f.SeekForward(f.Position());  // to where it is: nothing
    f.Read(buf.data(), 1);
    EXPECT_TRUE(f.NextEof(3));
    // One byte too many: XlsErr 13 naming the one missing byte, the position kept.
    try {
      f.Read(buf.data(), 4);
      ADD_FAILURE() << "no exception";
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrEofReached);
      EXPECT_EQ(e.Message(), u"End of stream reached with 1 bytes left to read");
    }
    EXPECT_EQ(f.Position(), len - 3);
    f.Read(buf.data(), 3);  // exactly to the end
    EXPECT_EQ(f.Position(), len);
    EXPECT_TRUE(f.NextEof(0));
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { f.SeekForward(len - 1); });
    ExpectXlsErr(TXlsErr::ErrInvalidStream, [&] { f.SetPosition(len + 1); });
    ExpectXlsErr(TXlsErr::ErrInvalidStream, [&] { f.SetPosition(-1); });
    f.SetPosition(2);
    f.Read(buf.data(), 3);
    const auto all = Pattern(size_t(len));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 3), std::vector<uint8_t>(all.begin() + 2, all.begin() + 5));
  }
}

TEST(Ole2File, MissingStream) {
  Ole2Builder b;
  b.AddStream(u"Workbook", Pattern(100));
  const auto bytes = b.Build();
  TMemoryStream s(bytes);
  TOle2File f(s);
  ASSERT_TRUE(f.SelectStream(u"Workbook"));
  EXPECT_FALSE(f.SelectStream(u"Book", true));
  EXPECT_EQ(f.Length(), 0);
  uint8_t buf[4] = {};
  f.Read(buf, 4);  // nothing selected: nothing happens
  EXPECT_EQ(f.Position(), 0);
  ExpectXlsErr(TXlsErr::ErrFileIsNotXLS, [&] { f.SelectStream(u"Book"); });
  // A storage is found, but has no length.
  EXPECT_TRUE(f.SelectStream(u"Root Entry"));
  EXPECT_EQ(f.Length(), 0);
}

TEST(Ole2File, SelectByPath) {
  Ole2Builder b;
  const int storage = b.AddStorage(u"Outer");
  b.AddStream(u"Inner", Pattern(50, 1), storage);
  b.AddStream(u"Inner", Pattern(60, 2));
  auto bytes = b.Build();
  EXPECT_EQ(OpenAndRead(bytes, Path({u"Root Entry", u"outer", u"INNER"})), Pattern(50, 1));
  EXPECT_EQ(OpenAndRead(bytes, Path({u"Root Entry", u"Inner"})), Pattern(60, 2));
  {
    TMemoryStream s(bytes);
    TOle2File f(s);
    EXPECT_FALSE(f.SelectStream(Path({u"Root Entry", u"Outer", u"Nothing"}), true));
    EXPECT_FALSE(f.SelectStream(Path({u"Other", u"Inner"}), true));
  }
  // Links that lead back into the tree end, whichever link closes the cycle.
  struct Cycle {
    int sid;
    size_t field;
    uint32_t to;
    std::u16string path;
  };
  const Cycle cycles[] = {
      {3, Ole2Builder::DirRight, 1, Path({u"Root Entry", u"Missing"})},
      {3, Ole2Builder::DirLeft, 1, Path({u"Root Entry", u"Missing"})},
      {1, Ole2Builder::DirChild, 1, Path({u"Root Entry", u"Outer", u"Missing"})},
      {2, Ole2Builder::DirRight, 0, Path({u"Root Entry", u"Outer", u"Missing"})},
  };
  for (const Cycle& c : cycles) {
    auto broken = bytes;
    b.SetDir(broken, c.sid, c.field, c.to);
    TMemoryStream s(broken);
    TOle2File f(s);
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { f.SelectStream(c.path, true); });
  }
  // A link past the directory.
  b.SetDir(bytes, 1, Ole2Builder::DirRight, 1000);
  TMemoryStream s(bytes);
  TOle2File f(s);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { f.SelectStream(Path({u"Root Entry", u"Missing"}), true); });
}

TEST(Ole2File, NotACompoundFile) {
  std::vector<uint8_t> text(200, 'x');
  TMemoryStream s(text);
  s.SetPosition(7);
  TOle2File f(s, true);
  EXPECT_TRUE(f.NotOleDoc());
  EXPECT_EQ(s.Position(), 7);
  // Without the flag: a plain exception with the text of XlsErr 7.
  try {
    TOle2File g(s);
    ADD_FAILURE() << "no exception";
  } catch (const EXlrXlsAdapterException&) {
    ADD_FAILURE() << "numbered exception";
  } catch (const EXlrException& e) {
    EXPECT_EQ(e.Message(), XlsMessages::GetString(TXlsErr::ErrFileIsNotXLS));
  }
  // Fewer than 76 bytes, even with the signature.
  Ole2Builder b;
  b.AddStream(u"W", Pattern(10));
  auto bytes = b.Build();
  bytes.resize(75);
  TMemoryStream shortStream(bytes);
  EXPECT_TRUE(TOle2File(shortStream, true).NotOleDoc());
}

TEST(Ole2File, HoleInTheDifKeepsFatNumbering) {
  // Sectors 0-2 FAT, 3 directory, 4-255 a filler stream, 256 on the data. A free DIF
  // entry in place of the second FAT sector still counts as 128 entries, so the third
  // FAT sector goes on describing sectors 256 on.
  Ole2Builder b;
  b.AddStream(u"Filler", Pattern(252 * 512));
  const auto data = Pattern(5000, 4);
  const int sid = b.AddStream(u"Data", data);
  auto bytes = b.Build();
  ASSERT_EQ(b.FatSectorList().size(), 3u);
  ASSERT_EQ(b.StartOf(sid), 256u);
  Ole2Builder::SetHeader(bytes, Ole2Builder::HdrDif + 4, Ole2Builder::FreeSect);
  EXPECT_EQ(OpenAndRead(bytes, u"Data"), data);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenAndRead(bytes, u"Filler"); });
}

TEST(Ole2File, DifSectors) {
  // More than 109 FAT sectors: the rest are listed in DIF sectors.
  Ole2Builder b;
  b.ExtraFatSectors = 300;
  const auto data = Pattern(3000 * 512 / 10);
  b.AddStream(u"Data", data);
  auto bytes = b.Build();
  ASSERT_EQ(b.DifSectorList().size(), 2u);
  EXPECT_EQ(OpenAndRead(bytes, u"Data"), data);
  // The DIF chain ending before the count.
  auto cut = bytes;
  Ole2Builder::Put32(cut, b.SectorOffset(b.DifSectorList()[0]) + 508, Ole2Builder::EndOfChain);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenAndRead(cut, u"Data"); });
}


// Real files from other writers: every compound file of the corpus opens, and its
// workbook stream (or the streams of an encrypted package) reads to the end.
#ifdef QV_SHARED_DIR
TEST(Ole2File, CorpusContainersRead) {
  namespace fs = std::filesystem;
  const fs::path root = qv::test::CorpusFilesDir();
  int containers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    TFileStream s(entry.path().string());
    TOle2File f(s, true);
    if (f.NotOleDoc()) {
      EXPECT_EQ(s.Position(), 0);
      continue;
    }
    ++containers;
    bool any = false;
    for (const char16_t* name : {u"Workbook", u"Book", u"EncryptionInfo", u"EncryptedPackage"}) {
      if (!f.SelectStream(name, true)) continue;
      any = true;
      std::vector<uint8_t> bytes(size_t(f.Length()));
      EXPECT_NO_THROW(f.Read(bytes.data(), bytes.size()));
      EXPECT_TRUE(f.NextEof(0));
    }
    EXPECT_TRUE(any);
  }
  EXPECT_GT(containers, 40);
}
#endif

// Damaged containers: every count and sector number taken from the file is checked, so
// each of these ends at once in XlsErr 4 (never a crash, a hang or a huge allocation),
// whether at opening or at the read that meets the damage.
TEST(Ole2File, DamagedContainersFail) {
  Ole2Builder b;
  const int big = b.AddStream(u"Big", Pattern(3000 * 2));
  const int small = b.AddStream(u"Small", Pattern(300));
  for (int i = 0; i < 6; ++i) b.AddStream(u"Pad" + std::u16string(1, char16_t(u'0' + i)), Pattern(10));
  // Mini sectors 11 to 42: the mini stream (the root's chain) runs to six sectors.
  b.AddStream(u"Mid", Pattern(2000));
  const auto good = b.Build();
  ASSERT_GE(b.DirSectors().size(), 2u);
  const uint32_t dir0 = b.DirSectors()[0], dir1 = b.DirSectors()[1];
  const uint32_t bigStart = b.StartOf(big), smallStart = b.StartOf(small), rootStart = b.StartOf(0);
  const uint32_t far = 0x00FFFFF0;
  using Patch = std::function<void(std::vector<uint8_t>&)>;
  struct Case {
    const char* what;
    Patch patch;
    const char16_t* stream;
  };
  const Case cases[] = {
      {"FAT count 2^31", [](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrCsectFat, 0x80000000); }, u"Big"},
      {"FAT count 2^32-1", [](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrCsectFat, 0xFFFFFFFF); }, u"Big"},
      {"DIF count 2^31", [](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrCsectDif, 0x80000000); }, u"Big"},
      {"mini FAT count 2^31", [](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrCsectMiniFat, 0x80000000); }, u"Small"},
      {"sector shift 10", [](auto& f) { Ole2Builder::SetHeader16(f, Ole2Builder::HdrSectorShift, 10); }, u"Big"},
      {"sector shift 40", [](auto& f) { Ole2Builder::SetHeader16(f, Ole2Builder::HdrSectorShift, 40); }, u"Big"},
      {"mini shift 7", [](auto& f) { Ole2Builder::SetHeader16(f, Ole2Builder::HdrMiniShift, 7); }, u"Small"},
      {"FAT sector past the file", [&](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrDif, far); }, u"Big"},
      {"directory past the file", [&](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrDirStart, far); }, u"Big"},
      {"mini FAT past the file", [&](auto& f) { Ole2Builder::SetHeader(f, Ole2Builder::HdrMiniFatStart, far); }, u"Small"},
      {"directory chain back to its start", [&](auto& f) { b.SetFat(f, dir1, dir0); }, u"Missing"},
      {"directory chain on itself", [&](auto& f) { b.SetFat(f, dir0, dir0); }, u"Missing"},
      {"directory chain into nowhere", [&](auto& f) { b.SetFat(f, dir0, far); }, u"Missing"},
      {"stream start past the FAT", [&](auto& f) { b.SetDir(f, big, Ole2Builder::DirStart, far); }, u"Big"},
      {"stream chain past the FAT", [&](auto& f) { b.SetFat(f, bigStart + 3, far); }, u"Big"},
      {"stream chain ends early", [&](auto& f) { b.SetFat(f, bigStart + 3, Ole2Builder::EndOfChain); }, u"Big"},
      // No sector of these loops has two predecessors, so nothing is poisoned: each chain
      // walk refuses a sector it has passed already, the first one included.
      {"stream chain back to its first sector", [&](auto& f) { b.SetFat(f, bigStart + 1, bigStart); }, u"Big"},
      {"mini chain back to its first mini sector", [&](auto& f) { b.SetMiniFat(f, smallStart + 2, smallStart); },
       u"Small"},
      {"mini stream back to its first sector", [&](auto& f) { b.SetFat(f, rootStart + 2, rootStart); }, u"Mid"},
      {"stream chain back to its start, huge size",
       [&](auto& f) {
         b.SetFat(f, bigStart + 3, bigStart);
         b.SetDir(f, big, Ole2Builder::DirSize, 0x7FFFFFFF);
       },
       u"Big"},
      {"stream larger than its chain", [&](auto& f) { b.SetDir(f, big, Ole2Builder::DirSize, 0x7FFFFFFF); }, u"Big"},
      {"mini stream start past the mini FAT", [&](auto& f) { b.SetDir(f, small, Ole2Builder::DirStart, far); }, u"Small"},
      {"root chain past the FAT", [&](auto& f) { b.SetDir(f, 0, Ole2Builder::DirStart, far); }, u"Small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.patch(bytes);
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] {
      TMemoryStream s(bytes);
      TOle2File f(s);
      f.SelectStream(c.stream, true);
      std::vector<uint8_t> buf(size_t(std::min<int64_t>(f.Length(), 1 << 20)));
      while (!f.NextEof(0)) f.Read(buf.data(), size_t(std::min<int64_t>(f.Length() - f.Position(), int64_t(buf.size()))));
    });
  }
}

TEST(Ole2File, ChainsOutOfFileOrderReadRight) {
  // A long stream whose chain runs forward, jumps back, goes backwards for a while and
  // ends on a stretch in file order: every piece, read in pieces of any size, is the
  // stream's own, with both sector sizes.
  for (int shift : {9, 12}) {
    SCOPED_TRACE(shift);
    const size_t sector = size_t(1) << shift;
    Ole2Builder b(shift);
    const uint32_t count = 300;
    const auto data = Pattern(count * sector - 77, 5);
    const int sid = b.AddStream(u"Data", data);
    auto bytes = b.Build();
    const uint32_t first = b.StartOf(sid);
    // Chain position i lies in sector first + order[i].
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::swap(order[3], order[250]);
    std::reverse(order.begin() + 100, order.begin() + 180);
    const std::vector<uint8_t> original = bytes;
    for (uint32_t i = 0; i < count; ++i) {
      std::copy_n(original.begin() + std::ptrdiff_t(b.SectorOffset(first + i)), sector,
                  bytes.begin() + std::ptrdiff_t(b.SectorOffset(first + order[i])));
      b.SetFat(bytes, first + order[i], i + 1 < count ? first + order[i + 1] : 0xFFFFFFFEu);
    }
    b.SetDir(bytes, sid, 116, first + order[0]);
    TMemoryStream s(bytes);
    TOle2File f(s);
    f.SelectStream(u"Data");
    std::vector<uint8_t> got(data.size());
    size_t at = 0;
    for (size_t piece : {size_t(1), size_t(4), sector - 5, size_t(3000), size_t(70000), size_t(513)}) {
      f.Read(got.data() + at, piece);
      at += piece;
    }
    f.Read(got.data() + at, got.size() - at);
    EXPECT_TRUE(got == data);
    // Peeking gives what was read last, without reading or moving.
    f.SetPosition(int64_t(sector) * 2 + 3);
    EXPECT_EQ(f.Peek(4), nullptr);  // the last read held the stream's end
    uint8_t one;
    f.Read(&one, 1);
    const uint8_t* ahead = f.Peek(5);
    ASSERT_NE(ahead, nullptr);
    EXPECT_TRUE(std::equal(ahead, ahead + 5, data.begin() + std::ptrdiff_t(sector) * 2 + 4));
    EXPECT_EQ(f.Position(), int64_t(sector) * 2 + 4);
    EXPECT_EQ(f.Peek(size_t(f.Length())), nullptr);
    for (size_t pos : {size_t(3) * sector - 2, size_t(150) * sector + 9, size_t(251) * sector - 1}) {
      f.SetPosition(int64_t(pos));
      uint8_t two[2];
      f.Read(two, 2);
      EXPECT_TRUE(two[0] == data[pos] && two[1] == data[pos + 1]) << pos;
    }
  }
}

TEST(Ole2File, ShortLastSectorReadsZeros) {
  // The file ends 100 bytes into the stream's second sector: those bytes are read, the
  // rest are zeros, never the first sector's bytes again.
  Ole2Builder b;
  const auto data = Pattern(5000, 3);
  const int sid = b.AddStream(u"Data", data);
  auto bytes = b.Build();
  const size_t lastSector = b.SectorOffset(b.StartOf(sid) + 9);
  bytes.resize(lastSector + 100);
  const auto got = OpenAndRead(bytes, u"Data");
  ASSERT_EQ(got.size(), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 9 * 512 + 100, got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + 9 * 512 + 100, got.end(), [](uint8_t v) { return v == 0; }));
}

TEST(Ole2File, AFailedReadKeepsThePositionAndTheBytesBeforeIt) {
  // The chain breaks after the stream's second sector: a read across the break fails
  // without moving, and the bytes before it still read right, however they are reached.
  Ole2Builder b;
  const auto data = Pattern(5000, 6);
  const int sid = b.AddStream(u"Data", data);
  auto bytes = b.Build();
  b.SetFat(bytes, b.StartOf(sid) + 1, 0x00FFFFF0);
  TMemoryStream s(bytes);
  TOle2File f(s);
  f.SelectStream(u"Data");
  std::vector<uint8_t> buf(1024);
  f.Read(buf.data(), 1000);
  ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { f.Read(buf.data(), 100); });
  EXPECT_EQ(f.Position(), 1000);
  f.Read(buf.data(), 24);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 24, data.begin() + 1000));
  f.SetPosition(510);
  f.Read(buf.data(), 4);  // across the first two sectors
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 4, data.begin() + 510));
  f.SetPosition(3);
  f.Read(buf.data(), 2);  // back inside the first sector
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 2, data.begin() + 3));
}

TEST(Ole2File, StreamsOfTheRootComeFirst) {
  // An embedded document's storage, listed before the file's own streams, holds streams
  // of the same names: a name is looked up among the root's children first.
  Ole2Builder b;
  const int embedded = b.AddStorage(u"MBD0001");
  b.AddStream(u"Workbook", Pattern(5000, 1), embedded);
  b.AddStream(u"Book", Pattern(300, 2), embedded);
  b.AddStream(u"Workbook", Pattern(6000, 3));
  b.AddStream(u"Book", Pattern(200, 4));
  const auto bytes = b.Build();
  EXPECT_EQ(OpenAndRead(bytes, u"Workbook"), Pattern(6000, 3));
  EXPECT_EQ(OpenAndRead(bytes, u"book"), Pattern(200, 4));
  // The embedded ones are still there by path.
  EXPECT_EQ(OpenAndRead(bytes, Path({u"Root Entry", u"MBD0001", u"Workbook"})), Pattern(5000, 1));
  // A name only an embedded storage holds is still found.
  Ole2Builder only;
  only.AddStream(u"Workbook", Pattern(300, 5), only.AddStorage(u"MBD0002"));
  EXPECT_EQ(OpenAndRead(only.Build(), u"Workbook"), Pattern(300, 5));
}

TEST(Ole2File, UnallocatedEntriesAreNoStreams) {
  // An entry no longer in use may keep its name: it is passed over, whether the name is
  // found through the root's tree or, with a tree that cannot be followed, in directory order.
  struct Case {
    const char* what;
    uint32_t rootChild;  // 0: as built
  };
  for (const Case& c : {Case{"tree", 0}, Case{"tree out of the directory", 5000}, Case{"tree without children", 0xFFFFFFFF}}) {
    SCOPED_TRACE(c.what);
    Ole2Builder b;
    const int stale = b.AddStream(u"Workbook", Pattern(100, 7));
    b.AddStream(u"Workbook", Pattern(4500, 8));
    auto bytes = b.Build();
    b.SetDirType(bytes, stale, 0);
    if (c.rootChild) b.SetDir(bytes, 0, Ole2Builder::DirChild, c.rootChild);
    EXPECT_EQ(OpenAndRead(bytes, u"Workbook"), Pattern(4500, 8));
  }
}

TEST(Ole2File, MiniSectorCutoffIsFixed) {
  // The format fixes the cutoff at 4096: with another, which table holds a stream is
  // anybody's guess, so the file is refused at once, however its writer placed its streams.
  for (uint32_t cutoff : {0u, 64u, 4095u, 4097u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(cutoff);
    Ole2Builder b;
    b.MiniCutoff = cutoff;
    b.AddStream(u"Workbook", Pattern(5000));
    const auto bytes = b.Build();
    ExpectXlsErr(TXlsErr::ErrExcelInvalid, [&] { OpenAndRead(bytes, u"Workbook"); });
  }
}

TEST(Ole2File, MiniStreamMappedOnce) {
  // A stream whose mini sectors alternate between the two ends of a long mini stream: each
  // big sector of the mini stream is looked up once, not walked to from the root's start
  // for every mini sector (which grew with the square of the stream).
  Ole2Builder b;
  const int low = b.AddStream(u"Low", Pattern(4032, 1));  // mini sectors 0..62
  for (int i = 0; i < 40; ++i) b.AddStream(u"F" + std::u16string(1, char16_t(u'A' + i)), Pattern(4032, uint8_t(i)));
  const int high = b.AddStream(u"High", Pattern(4032, 2));  // the last 63 mini sectors
  auto bytes = b.Build();
  const uint32_t lowStart = b.StartOf(low), highStart = b.StartOf(high);
  // "Low" becomes 60 mini sectors: low 0, high 0, low 1, high 1, ...
  std::vector<uint8_t> expected;
  const auto lowBytes = Pattern(4032, 1), highBytes = Pattern(4032, 2);
  for (uint32_t i = 0; i < 30; ++i) {
    b.SetMiniFat(bytes, lowStart + i, highStart + i);
    b.SetMiniFat(bytes, highStart + i, i + 1 < 30 ? lowStart + i + 1 : 0xFFFFFFFEu);
    expected.insert(expected.end(), lowBytes.begin() + 64 * i, lowBytes.begin() + 64 * (i + 1));
    expected.insert(expected.end(), highBytes.begin() + 64 * i, highBytes.begin() + 64 * (i + 1));
  }
  b.SetDir(bytes, low, Ole2Builder::DirSize, uint32_t(expected.size()));
  TMemoryStream s(bytes);
  TOle2File f(s);
  f.SelectStream(u"Low");
  std::vector<uint8_t> got(expected.size());
  for (size_t at = 0; at < got.size(); at += 16) f.Read(got.data() + at, 16);
  EXPECT_TRUE(got == expected);
  // The mini stream spans 42 x 63 mini sectors, 331 big sectors; the chains of the mini
  // FAT (21 sectors) and of the directory (11) are followed too.
  const uint32_t miniStreamSectors = (42 * 63 + 7) / 8;
  EXPECT_LE(f.FAT().StepsFollowed(), miniStreamSectors + 21 + 11);
  EXPECT_LE(f.MiniFAT().StepsFollowed(), 60u);
}

TEST(Ole2File, ALookElsewhereLeavesThePositionAndWhatWasReadLast) {
  // The bytes at any offset, across a sector boundary and where the stream ends, in a
  // regular stream and in the mini stream; the reads after it go on where they were,
  // from the sectors read before, and a place the chain does not reach gives nothing.
  Ole2Builder b;
  const auto big = Pattern(200000, 3), small = Pattern(3000, 4);
  const int bigSid = b.AddStream(u"Big", big);
  b.AddStream(u"Small", small);
  auto bytes = b.Build();
  for (const bool mini : {false, true}) {
    const auto& all = mini ? small : big;
    TMemoryStream file(bytes);
    TCountingStream s(file);
    TOle2File f(s);
    f.SelectStream(mini ? u"Small" : u"Big");
    std::vector<uint8_t> got(16);
    f.Read(got.data(), 10);
    const size_t before = s.Bytes;
    const int64_t far = mini ? 2040 : 150000 - 4;  // over a sector boundary
    std::vector<uint8_t> seen(8);
    ASSERT_EQ(f.PeekAt(far, seen.data(), 8), 8u) << mini;
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), all.begin() + far)) << mini;
    EXPECT_EQ(f.Position(), 10) << mini;
    // The stream's last bytes, and nothing past its end.
    EXPECT_EQ(f.PeekAt(int64_t(all.size()) - 3, seen.data(), 8), 3u) << mini;
    EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + 3, all.end() - 3)) << mini;
    EXPECT_EQ(f.PeekAt(int64_t(all.size()), seen.data(), 8), 0u) << mini;
    EXPECT_EQ(f.PeekAt(-1, seen.data(), 8), 0u) << mini;
    const size_t peeked = s.Bytes - before;
    f.Read(got.data(), 16);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + 10)) << mini;
    if (!mini) {
      // Two sectors for the look across a boundary, one for the end; the run read first
      // still holds the bytes after the position.
      EXPECT_LE(peeked, 3u * 512) << mini;
      EXPECT_EQ(s.Bytes, before + peeked) << mini;
      // Inside the run read first: nothing more is read.
      ASSERT_EQ(f.PeekAt(30000, seen.data(), 8), 8u);
      EXPECT_TRUE(std::equal(seen.begin(), seen.end(), big.begin() + 30000));
      EXPECT_EQ(s.Bytes, before + peeked);
    }
  }
  // The big stream's chain cut short after its 100th sector: nothing beyond.
  b.SetFat(bytes, b.StartOf(bigSid) + 99, Ole2Builder::EndOfChain);
  TMemoryStream s(bytes);
  TOle2File f(s);
  f.SelectStream(u"Big");
  std::vector<uint8_t> seen(8);
  EXPECT_EQ(f.PeekAt(100 * 512 + 10, seen.data(), 8), 0u);
  EXPECT_EQ(f.PeekAt(99 * 512 + 508, seen.data(), 8), 0u);  // across the end of the chain
  ASSERT_EQ(f.PeekAt(99 * 512, seen.data(), 8), 8u);
  EXPECT_TRUE(std::equal(seen.begin(), seen.end(), big.begin() + 99 * 512));
  EXPECT_EQ(f.Position(), 0);
}
