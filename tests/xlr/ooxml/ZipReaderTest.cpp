#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>

#include "ZipBuilder.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/Inflater.h"
#include "xlr/ooxml/ZippyReader.h"

using namespace xlr;
using xlr::test::ZipBuilder;
using E = ZipBuilder::Entry;

namespace {

std::string ReadAll(TStream& s) {
  std::string out;
  char buf[4096];
  for (size_t n; (n = s.Read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return Utf16ToUtf8(e.Message());
  }
  return "(no error)";
}

struct Opened {
  explicit Opened(std::vector<uint8_t> bytes, bool ignoreCase = true)
      : Stream(std::move(bytes)), Zip(ignoreCase) {}
  TMemoryStream Stream;
  TZippyReader Zip;
  bool TryOpen() { return Zip.TryOpen(Stream); }
  std::string Read(std::string_view name) { return ReadAll(*Zip.GetFile(Utf8ToUtf16(name))); }
};

// A deflate stream of `megabytes` MiB of zeros, built from flushed 1 MiB segments so that a
// gigabyte costs only two real compressions.
std::vector<uint8_t> ZeroBomb(int megabytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> zeros(1 << 20, 0);
  auto segment = [&](int flush) {
    std::vector<uint8_t> out(1 << 20);
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::vector<uint8_t> first = segment(Z_FULL_FLUSH);
  std::vector<uint8_t> again = segment(Z_FULL_FLUSH);
  std::vector<uint8_t> out = first;
  for (int i = 1; i < megabytes - 1; ++i) out.insert(out.end(), again.begin(), again.end());
  std::vector<uint8_t> last = segment(Z_FINISH);
  out.insert(out.end(), last.begin(), last.end());
  deflateEnd(&z);
  return out;
}

}  // namespace

TEST(ZipReader, FindsTheEndRecordBeforeCommentAndTrailingBytes) {
  // The end record whose comment reaches the end exactly is taken first; else bytes after
  // the archive (padding, a stray byte) are passed over as other zip readers do, as far as
  // a record with the longest comment could lie from the end.
  struct Case {
    const char* what;
    size_t commentLength;
    std::string trailing;
    bool opens;
  };
  const Case cases[] = {
      {"no comment", 0, "", true},
      {"short comment", 1000, "", true},
      {"longest comment", 65535, "", true},
      {"stray byte after no comment", 0, "x", true},
      {"padding after no comment", 0, std::string(4000, '\0'), true},
      {"stray bytes after a short comment", 1000, "xyz", true},
      {"bytes after the end record's reach", 0, std::string(65536, '\0'), false},
      {"stray byte after the longest comment", 65535, "x", false},
  };
  for (const Case& c : cases) {
    ZipBuilder z;
    z.Add("a.txt", "hello");
    // A comment that itself looks like an end record must not fool the search.
    std::string comment(c.commentLength, 'c');
    if (c.commentLength > 30) std::memcpy(comment.data() + 5, "PK\x05\x06", 4);
    z.SetComment(comment);
    std::vector<uint8_t> bytes = z.Finish();
    bytes.insert(bytes.end(), c.trailing.begin(), c.trailing.end());
    Opened o(bytes);
    EXPECT_EQ(o.TryOpen(), c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(o.Read("a.txt"), "hello") << c.what;
    } else {
      EXPECT_EQ(o.Zip.FileList().Count(), 0) << c.what;
    }
  }
}

TEST(ZipReader, RefusesWhatIsNoArchive) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = ZipBuilder().Add("a", "x").Finish();
  std::vector<uint8_t> badCentral = good;
  badCentral[good.size() - 22 - 47] ^= 0xFF;  // first byte of the central signature
  std::vector<uint8_t> tooManyEntries = ZipBuilder().Add("a", "x").SetDeclaredEntries(2).Finish();
  std::vector<uint8_t> dirBeyondEnd = good;
  dirBeyondEnd[good.size() - 3] = 0x7F;  // directory offset far past the end record
  // Huge declared counts must fail on the missing entries, not reserve room for them.
  std::vector<uint8_t> hugeCount = ZipBuilder().Add("a", "x").UseZip64End().SetDeclaredEntries(0x7FFFFFFF).Finish();
  std::vector<uint8_t> countPastInt32 = ZipBuilder().Add("a", "x").UseZip64End().SetDeclaredEntries(1ull << 40).Finish();
  const Case cases[] = {
      {"empty", {}},
      {"2^31-1 entries declared", hugeCount},
      {"2^40 entries declared", countPastInt32},
      {"21 bytes", std::vector<uint8_t>(good.end() - 21, good.end())},
      {"text file", std::vector<uint8_t>(300, 'a')},
      {"broken central signature", badCentral},
      {"more entries declared than present", tooManyEntries},
      {"directory offset past the end record", dirBeyondEnd},
  };
  for (const Case& c : cases) {
    Opened o(c.bytes);
    EXPECT_FALSE(o.TryOpen()) << c.what;
    TMemoryStream s(c.bytes);
    TZippyReader zip(true);
    EXPECT_EQ(Message([&] { zip.Open(s); }), "Invalid zip file.") << c.what;
  }
}

TEST(ZipReader, RefusesContainersOfTwoGigabytesOrMore) {
  struct Huge final : TStream {
    size_t Read(void*, size_t) override { return 0; }
    int64_t Position() const override { return 0; }
    void SetPosition(int64_t) override {}
    int64_t Size() const override { return int64_t(1) << 31; }
  } huge;
  TZippyReader zip(true);
  EXPECT_EQ(Message([&] { zip.Open(huge); }), "Range check error");
}

TEST(ZipReader, EmptyArchiveOpensWithNoMembers) {
  Opened o(ZipBuilder().Finish());
  ASSERT_TRUE(o.TryOpen());
  EXPECT_EQ(o.Zip.FileList().Count(), 0);
  EXPECT_FALSE(o.Zip.FileExists(u"[Content_Types].xml"));
  EXPECT_EQ(Message([&] { o.Zip.GetFile(u"x"); }), "Key not found in uDictionary");
}

TEST(ZipReader, NamesUseSlashesAndIgnoreCaseWhenAsked) {
  ZipBuilder z;
  z.Add("xl\\worksheets\\sheet1.xml", "<s/>");
  z.Add("dup.xml", "first");
  z.Add("DUP.xml", "second");
  const std::vector<uint8_t> bytes = z.Finish();
  struct Case {
    bool ignoreCase;
    const char* asked;
    bool found;
  };
  const Case cases[] = {
      {true, "xl/worksheets/sheet1.xml", true},   {true, "XL/Worksheets/Sheet1.xml", true},
      {true, "xl\\worksheets\\sheet1.xml", true}, {false, "xl/worksheets/sheet1.xml", true},
      {false, "XL/Worksheets/Sheet1.xml", false},
  };
  for (const Case& c : cases) {
    Opened o(bytes, c.ignoreCase);
    ASSERT_TRUE(o.TryOpen());
    EXPECT_EQ(o.Zip.FileExists(Utf8ToUtf16(c.asked)), c.found) << c.asked;
  }
  Opened o(bytes, true);
  ASSERT_TRUE(o.TryOpen());
  EXPECT_EQ(o.Zip.FileList().ItemsByIndex(0).FileName, u"xl/worksheets/sheet1.xml");
  // The list keeps both entries; the name finds the later one.
  EXPECT_EQ(o.Zip.FileList().Count(), 3);
  EXPECT_EQ(o.Read("dup.xml"), "second");
  Opened cs(bytes, false);
  ASSERT_TRUE(cs.TryOpen());
  EXPECT_EQ(cs.Read("dup.xml"), "first");
}

TEST(ZipReader, DecodesNamesAsCodePage437UnlessFlaggedUtf8) {
  ZipBuilder z;
  z.Add("\x81" "ber\xE1.xml", "cp437");                       // u-umlaut, sharp s
  z.Add("\xC3\xBC" "ber.xml", "utf8", E().Utf8Name());
  z.Add("\xC3\xBC" "x.xml", "unflagged");                  // same bytes read as CP437
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  EXPECT_EQ(o.Zip.FileList().ItemsByIndex(0).FileName, u"\u00FCber\u00DF.xml");
  EXPECT_EQ(o.Zip.FileList().ItemsByIndex(1).FileName, u"\u00FCber.xml");
  EXPECT_EQ(o.Zip.FileList().ItemsByIndex(2).FileName, u"\u251C\u255Dx.xml");
}

TEST(ZipReader, AppliesZip64ValuesOnlyAboveVersion44AndForMarkedFields) {
  const std::string data(100, 'z');
  struct Case {
    uint16_t version;
    int fields;
    int64_t unc, comp, start;
  };
  // The first member sits at offset 0, so a taken offset equals the real one.
  const Case cases[] = {
      {45, 3, 100, 100, 0},
      {20, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {44, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {45, 1, 100, 0, 0},
      {45, 2, 100, 100, 0},
  };
  for (const Case& c : cases) {
    Opened o(ZipBuilder().Add("m", data, E().Stored().WithVersion(c.version).WithZip64(c.fields)).Finish());
    ASSERT_TRUE(o.TryOpen());
    const TZipFileInfo& info = o.Zip.FileList().ItemsByIndex(0);
    EXPECT_EQ(info.UnCompressedSize, c.unc) << c.version << "/" << c.fields;
    EXPECT_EQ(info.CompressedSize, c.comp) << c.version << "/" << c.fields;
    EXPECT_EQ(info.StreamStart, c.start) << c.version << "/" << c.fields;
    if (c.comp == 100) {
      EXPECT_EQ(o.Read("m"), data);
    }
  }
}

TEST(ZipReader, ReadsZip64EndRecordsAndRejectsBadSignatures) {
  struct Case {
    const char* what;
    bool markEntries, markOffset;
    int corrupt;  // 0 none, 1 locator signature, 2 ZIP64 end signature
    bool opens;
  };
  const Case cases[] = {
      {"both marked", true, true, 0, true},
      {"only the count marked", true, false, 0, true},
      {"only the offset marked", false, true, 0, true},
      {"bad locator", true, true, 1, false},
      {"bad ZIP64 end record", true, true, 2, false},
  };
  for (const Case& c : cases) {
    ZipBuilder z;
    z.Add("a.xml", "alpha").Add("b.xml", "beta", E().Stored());
    z.UseZip64End(c.markEntries, c.markOffset);
    std::vector<uint8_t> bytes = z.Finish();
    const size_t locator = bytes.size() - 22 - 20;
    if (c.corrupt == 1) bytes[locator] = 'X';
    if (c.corrupt == 2) bytes[locator - 56] = 'X';
    Opened o(bytes);
    ASSERT_EQ(o.TryOpen(), c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(o.Read("a.xml"), "alpha") << c.what;
      EXPECT_EQ(o.Read("b.xml"), "beta") << c.what;
    }
  }
}

TEST(ZipReader, ReadsStoredAndDeflatedMembersWithAndWithoutDataDescriptors) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
  ZipBuilder z;
  z.Add("d.xml", text);
  z.Add("s.xml", text, E().Stored());
  z.Add("dd.xml", text, E().WithDataDescriptor());
  z.Add("sdd.xml", text, E().Stored().WithDataDescriptor());
  z.Add("empty.xml", "");
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  for (const char* name : {"d.xml", "s.xml", "dd.xml", "sdd.xml"}) {
    EXPECT_EQ(o.Read(name), text) << name;
    EXPECT_EQ(o.Zip.GetFile(Utf8ToUtf16(name))->Size(), static_cast<int64_t>(text.size())) << name;
  }
  EXPECT_EQ(o.Read("empty.xml"), "");
  // Two member streams read in turns over one container.
  auto a = o.Zip.GetFile(u"d.xml");
  auto b = o.Zip.GetFile(u"s.xml");
  std::string ra, rb;
  char buf[1000];
  for (size_t na = 1, nb = 1; na + nb > 0;) {
    na = a->Read(buf, sizeof buf);
    ra.append(buf, na);
    nb = b->Read(buf, 777);
    rb.append(buf, nb);
  }
  EXPECT_EQ(ra, text);
  EXPECT_EQ(rb, text);
}

TEST(ZipReader, SeeksInsideMembers) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += static_cast<char>('A' + i % 26);
  Opened o(ZipBuilder().Add("s", data, E().Stored()).Add("d", data).Finish());
  ASSERT_TRUE(o.TryOpen());
  auto stored = o.Zip.GetFile(u"s");
  auto& s = dynamic_cast<TStoredStream&>(*stored);
  char buf[10];
  EXPECT_EQ(s.Seek(-10, 2), 90);
  ASSERT_EQ(s.Read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), data.substr(90));
  EXPECT_EQ(s.Seek(100, 0), 100);
  EXPECT_EQ(s.Read(buf, 10), 0u);
  EXPECT_EQ(Message([&] { s.Seek(101, 0); }), "Trying to read after the end of the stream.");
  EXPECT_EQ(Message([&] { s.Seek(-1, 0); }), "Trying to read after the end of the stream.");
  s.SetPosition(5);
  ASSERT_EQ(s.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "FGH");

  auto d = o.Zip.GetFile(u"d");
  d->SetPosition(50);
  ASSERT_EQ(d->Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), data.substr(50, 5));
  d->SetPosition(0);
  EXPECT_EQ(ReadAll(*d), data);
  EXPECT_EQ(Message([&] { d->SetPosition(3); }), "Invalid stream operation");
}

TEST(ZipReader, ReportsMemberFaultsWhenTheMemberIsOpened) {
  ZipBuilder z;
  z.Add("ok.xml", "fine");
  z.Add("bz.xml", "bzip2 data", E().WithMethod(12));
  z.Add("bad.xml", "will be damaged", E().Stored());
  z.Add("garbage.xml", "not deflate", E().Stored());
  std::vector<uint8_t> bytes = z.Finish();
  // Damage the local header of bad.xml and turn garbage.xml into an undecodable deflate member.
  Opened probe(bytes);
  ASSERT_TRUE(probe.TryOpen());
  bytes[static_cast<size_t>(probe.Zip.FileList().ItemsByName(u"bad.xml").StreamStart)] = 'Q';
  const size_t garbageEntry = bytes.size() - 22 - (46 + 11);
  bytes[garbageEntry + 10] = 8;  // method in the central entry
  const size_t garbageData = static_cast<size_t>(probe.Zip.FileList().ItemsByName(u"garbage.xml").StreamStart) + 30 + 11;
  bytes[garbageData] = 0xFF;  // block type 3 does not exist

  Opened o(bytes);
  ASSERT_TRUE(o.TryOpen());
  EXPECT_EQ(o.Read("ok.xml"), "fine");
  EXPECT_EQ(Message([&] { o.Zip.GetFile(u"bz.xml"); }), "Compression mode not supported.");
  EXPECT_EQ(Message([&] { o.Zip.GetFile(u"bad.xml"); }), "Invalid local header in the zip file.");
  EXPECT_EQ(Message([&] { o.Read("garbage.xml"); }), "Invalid zip file.");
}

TEST(ZipReader, ConvertsDosDatesClampingImpossibleValues) {
  struct Case {
    uint16_t date, time;
    int y, m, d, hh, mm, ss;
  };
  auto dos = [](int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); };
  const Case cases[] = {
      {0, 0, 1980, 1, 1, 0, 0, 0},
      {dos(2024, 7, 15), 0xFFFF, 2024, 7, 15, 23, 59, 59},
      {dos(2023, 2, 30), (13 << 11) | (5 << 5) | 10, 2023, 2, 28, 13, 5, 20},  // no 30 February
      {dos(2024, 2, 31), 0, 2024, 2, 29, 0, 0, 0},
      {static_cast<uint16_t>((44 << 9) | (15 << 5) | 31), 0, 2024, 12, 31, 0, 0, 0},  // month 15
  };
  for (const Case& c : cases) {
    Opened o(ZipBuilder().Add("a", "x", E().WithDate(c.date, c.time)).Finish());
    ASSERT_TRUE(o.TryOpen());
    // Days since 1899-12-30: 1980-01-01 is 29221.
    const auto ymd = std::chrono::year_month_day(std::chrono::year(c.y), std::chrono::month(c.m), std::chrono::day(c.d));
    const double days = (std::chrono::sys_days(ymd) - std::chrono::sys_days(std::chrono::year(1899) / 12 / 30)).count();
    const double expected = days + (c.hh * 3600 + c.mm * 60 + c.ss) / 86400.0;
    EXPECT_DOUBLE_EQ(o.Zip.FileList().ItemsByIndex(0).FileDateTime, expected) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(0, 0), 29221.0);
}

const char* const kOverBudget = "The package expands beyond what its size allows.";

TEST(ZipReader, StopsInflateBombsQuicklyAndWithLittleMemory) {
  const std::vector<uint8_t> bomb = ZeroBomb(1024);  // 1 GiB of zeros in about 1 MB
  ASSERT_LT(bomb.size(), 2u << 20);
  const uint64_t gig = uint64_t(1) << 30;
  ZipBuilder z;
  z.AddPacked("bomb.bin", bomb, 4 * gig - 2, 0, E());
  z.AddPacked("liar.bin", bomb, gig, 0, E().DeclaringUncompressed(1000));
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  const auto start = std::chrono::steady_clock::now();
  // Declaring 4 GiB from 2 MB (beyond what deflate can give) is refused before anything is
  // inflated, with its own message: the container itself is sound.
  EXPECT_EQ(Message([&] { o.Zip.GetFile(u"bomb.bin"); }), kOverBudget);
  // A member that declares less than it holds ends at its declared size.
  auto liar = o.Zip.GetFile(u"liar.bin");
  EXPECT_EQ(liar->Size(), 1000);
  EXPECT_EQ(ReadAll(*liar), std::string(1000, '\0'));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ZipReader, CapsWhatOverlappingEntriesInflateInTotal) {
  // Many directory entries over one 40 MiB member of a small archive: each is plausible
  // alone, together they exceed what the archive can honestly hold.
  const std::vector<uint8_t> data = ZeroBomb(40);
  const uint64_t size = uint64_t(40) << 20;
  ZipBuilder z;
  z.AddPacked("m0", data, size, 0, E());
  for (int i = 1; i < 4; ++i) z.AddAlias(0, "m" + std::to_string(i));
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  std::vector<char> buf(1 << 20);
  auto drain = [&](const char16_t* name) {
    auto s = o.Zip.GetFile(name);
    while (s->Read(buf.data(), buf.size()) > 0) {
    }
  };
  drain(u"m0");
  EXPECT_EQ(Message([&] { drain(u"m1"); drain(u"m2"); drain(u"m3"); }), kOverBudget);
}

TEST(ZipReader, CapsWhatOverlappingStoredEntriesReadInTotal) {
  // The same for a stored member: read under thousands of names it would deliver thousands
  // of times the archive. What all reads give stops at what deflate could give from the
  // archive's size, so a sheet listed thousands of times cannot be parsed thousands of times.
  const std::string data(100 << 10, 'x');
  ZipBuilder z;
  z.Add("m0", data, E().Stored());
  for (int i = 1; i < 2400; ++i) z.AddAlias(0, "m" + std::to_string(i));
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  const int64_t size = o.Stream.Size();
  EXPECT_EQ(ReadAll(*o.Zip.GetFile(u"m0")), data);
  int64_t total = static_cast<int64_t>(data.size());
  std::vector<char> buf(64 << 10);
  EXPECT_EQ(Message([&] {
              for (int i = 1; i < 2400; ++i) {
                auto s = o.Zip.GetFile(u"m" + Utf8ToUtf16(std::to_string(i)));
                for (size_t n; (n = s->Read(buf.data(), buf.size())) > 0;) total += static_cast<int64_t>(n);
              }
            }),
            kOverBudget);
  EXPECT_GT(total, 1000 * size);
  EXPECT_LE(total, 1032 * size + static_cast<int64_t>(buf.size()));
}

TEST(ZipReader, ReadsWhatDeflateCanHonestlyGive) {
  // Highly repetitive sheets inflate several hundred times over; up to what one deflate
  // stream can give (about 1032:1) they read whole, whatever the total.
  const std::vector<uint8_t> sheet = ZeroBomb(72);
  const uint64_t sheetSize = uint64_t(72) << 20;
  std::string picture(16 << 10, '\0');
  uint32_t seed = 1;
  for (char& c : picture) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  ZipBuilder z;
  z.Add("picture.bin", picture, E().Stored());
  z.AddPacked("sheet.xml", sheet, sheetSize, 0, E());
  Opened o(z.Finish());
  ASSERT_TRUE(o.TryOpen());
  const int64_t size = o.Stream.Size();
  const int64_t total = static_cast<int64_t>(sheetSize + picture.size());
  ASSERT_GT(total, 256 * size);  // more than the old ratio, less than deflate's own
  ASSERT_LT(total, 1032 * size);
  EXPECT_EQ(o.Read("picture.bin"), picture);
  auto s = o.Zip.GetFile(u"sheet.xml");
  std::vector<char> buf(1 << 20);
  int64_t got = 0;
  for (size_t n; (n = s->Read(buf.data(), buf.size())) > 0;) got += static_cast<int64_t>(n);
  EXPECT_EQ(got, static_cast<int64_t>(sheetSize));
}

TEST(ZipReader, AMemberCutShortIsTruncatedNotReadIntoTheNextOne) {
  // A deflated member whose data ends before its end (the rest cut away), followed by
  // another member: reading stops at the member's compressed size and says it ended early,
  // whether the member is read directly or ahead on a worker.
  for (size_t length : {size_t(50000), size_t(3) << 20}) {
    std::string text;
    for (uint32_t i = 0; text.size() < length; ++i)
      text += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 7919u % 100003u) + "</v></c></row>";
    std::vector<uint8_t> packed = test::DeflateRaw(text);
    packed.resize(packed.size() / 2);
    ZipBuilder z;
    z.AddPacked("cut.xml", packed, text.size(), 0, E());
    z.Add("next.xml", std::string(4000, 'n'), E().Stored());
    Opened o(z.Finish());
    ASSERT_TRUE(o.TryOpen());
    std::string got;
    const std::string error = Message([&] {
      auto s = o.Zip.GetFile(u"cut.xml");
      char buf[4096];
      for (size_t n; (n = s->Read(buf, sizeof buf)) > 0;) got.append(buf, n);
    });
    EXPECT_EQ(error.rfind("End of stream reached with ", 0), 0u) << length << ": " << error;
    EXPECT_TRUE(got == text.substr(0, got.size())) << length;  // only the member's own bytes
    EXPECT_GT(got.size(), text.size() / 3) << length;
    EXPECT_EQ(o.Read("next.xml"), std::string(4000, 'n'));
  }
}

TEST(ZipReader, OwnsTheContainerWhenGivenIt) {
  auto stream = std::make_unique<TMemoryStream>(ZipBuilder().Add("a", "owned").Finish());
  TZippyReader zip(true);
  zip.Open(std::move(stream));
  EXPECT_EQ(ReadAll(*zip.GetFile(u"a")), "owned");
  zip.Close();
  EXPECT_FALSE(zip.FileExists(u"a"));
}

namespace {

// Everything a reader of the member sees: the size of each read, the bytes, and the error
// that ends it (with the read it came at).
// With views, reads go through ReadView, whose sizes follow the inflater's buffers: only
// the bytes and the error are told.
std::string Reading(const std::vector<uint8_t>& container, int64_t declared, size_t readSize, bool ahead,
                    int64_t budget, bool restart = false, bool views = false) {
  TMemoryStream s(container);
  auto limit = std::make_shared<TInflateBudget>();
  limit->Limit = budget;
  TXDecompressStream d(s, 0, declared, limit, ahead);
  std::string out, sizes;
  std::vector<char> buf(readSize);
  int reads = 0;
  const std::string err = Message([&] {
    if (restart) {
      d.SetPosition(12345);
      d.SetPosition(0);
    }
    if (views) {
      const uint8_t* data = nullptr;
      for (size_t n; (n = d.ReadView(data, readSize, nullptr)) > 0;) out.append(reinterpret_cast<const char*>(data), n);
      return;
    }
    for (size_t n; (n = d.Read(buf.data(), buf.size())) > 0; ++reads) {
      out.append(buf.data(), n);
      if (n != readSize) sizes += " " + std::to_string(reads) + ":" + std::to_string(n);
    }
  });
  const std::string bytes = std::to_string(out.size()) + " " + std::to_string(std::hash<std::string>{}(out));
  if (views) return bytes + " | " + err;
  return bytes + sizes + " | " + std::to_string(reads) + " " + err;
}

// What Reading tells of a read in views.
std::string BytesAndError(const std::string& reading) {
  const size_t bar = reading.find(" | ");
  const size_t space = reading.find(' ', reading.find(' ') + 1);
  const size_t reads = reading.find(' ', bar + 3);
  return reading.substr(0, std::min(space, bar)) + " | " + reading.substr(reads + 1);
}

}  // namespace

TEST(ZipReader, ReadingAheadGivesTheSameBytesAndErrorsAtTheSameReads) {
  std::string text;
  uint32_t seed = 7;
  while (text.size() < (6u << 20)) {
    seed = seed * 1103515245 + 12345;
    text += "<c r=\"A" + std::to_string(seed % 100000) + "\"><v>" + std::to_string(seed >> 7) + "</v></c>";
  }
  const std::vector<uint8_t> packed = test::DeflateRaw(text);
  const auto size = static_cast<int64_t>(text.size());
  auto damaged = [&](size_t at) {
    std::vector<uint8_t> d = packed;
    for (size_t i = at; i < at + 64 && i < d.size(); ++i) d[i] = static_cast<uint8_t>(d[i] * 31 + 17);
    return d;
  };
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packed.size() / 2));
  // Broken right after four inflate steps: where the worker's block ends.
  std::vector<uint8_t> brokenAtStep = test::DeflateRawUnfinished(std::string_view(text).substr(0, 4 * TInflater::Step));
  for (uint8_t b : {0x07, 0x00, 0x00, 0x00}) brokenAtStep.push_back(b);
  struct Case {
    const char* what;
    std::vector<uint8_t> container;
    int64_t declared;
    int64_t budget;
  };
  const Case cases[] = {
      {"whole", packed, size, int64_t(1) << 40},
      {"damaged early", damaged(1000), size, int64_t(1) << 40},
      {"damaged late", damaged(packed.size() * 3 / 4), size, int64_t(1) << 40},
      {"container cut", cut, size, int64_t(1) << 40},
      {"broken at a step's end", brokenAtStep, size, int64_t(1) << 40},
      {"declared short", packed, size / 3 + 7, int64_t(1) << 40},
      {"declared long", packed, size * 2, int64_t(1) << 40},
      {"over the budget", packed, size, size / 2 + 3},
  };
  for (const Case& c : cases) {
    for (size_t readSize : {size_t(999), size_t(0x8300), size_t(300000)}) {
      EXPECT_EQ(Reading(c.container, c.declared, readSize, true, c.budget),
                Reading(c.container, c.declared, readSize, false, c.budget))
          << c.what << " " << readSize;
    }
    EXPECT_EQ(Reading(c.container, c.declared, 4096, true, c.budget, true),
              Reading(c.container, c.declared, 4096, false, c.budget, true))
        << c.what << " from the start again";
    // Read where they were inflated (no copy): in line and ahead alike, the bytes Read gives
    // and its error; before an error every byte before it (a read that fails gives none of
    // its bytes, so Read gives fewer).
    for (size_t readSize : {size_t(999), size_t(0x8300), size_t(300000)}) {
      const std::string viewed = Reading(c.container, c.declared, readSize, false, c.budget, false, true);
      EXPECT_EQ(Reading(c.container, c.declared, readSize, true, c.budget, false, true), viewed) << c.what << " ahead";
      const std::string read = BytesAndError(Reading(c.container, c.declared, readSize, false, c.budget));
      const std::string error = read.substr(read.find(" | "));
      EXPECT_EQ(viewed.substr(viewed.find(" | ")), error) << c.what << " " << readSize;
      if (error == " | (no error)") {
        EXPECT_EQ(viewed, read) << c.what << " " << readSize;
      }
      EXPECT_GE(std::stoll(viewed), std::stoll(read)) << c.what << " " << readSize;
    }
  }
  // The cases do reach what they are about.
  EXPECT_EQ(Reading(packed, size, 0x8300, true, int64_t(1) << 40).rfind(std::to_string(size) + " ", 0), 0u);
  EXPECT_NE(Reading(damaged(1000), size, 0x8300, true, int64_t(1) << 40).find("Invalid zip file."), std::string::npos);
  const std::string atStep = Reading(brokenAtStep, size, 4096, true, int64_t(1) << 40);
  EXPECT_EQ(atStep.rfind(std::to_string(4 * TInflater::Step) + " ", 0), 0u) << atStep;
  EXPECT_NE(atStep.find("Invalid zip file."), std::string::npos) << atStep;
  EXPECT_NE(Reading(packed, size, 0x8300, true, size / 2 + 3).find(kOverBudget), std::string::npos);
  EXPECT_NE(Reading(cut, size, 0x8300, true, int64_t(1) << 40).find("End of stream reached"), std::string::npos);
  // Left unread after a few reads, the worker stops with the stream.
  TMemoryStream s(packed);
  TXDecompressStream early(s, 0, size, nullptr, true);
  char buf[100];
  EXPECT_EQ(early.Read(buf, sizeof buf), sizeof buf);
}

// Members read on two threads at once (the shared strings beside a sheet) spend one
// budget: ThreadSanitizer sees to it that they do so safely, and every byte counts.
TEST(ZipReader, MembersReadOnTwoThreadsSpendOneBudget) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i * 7 % 26);
  Opened o(ZipBuilder().Add("s", data, E().Stored()).Add("d", data).Finish());
  ASSERT_TRUE(o.TryOpen());
  std::unique_ptr<TStream> stored = o.Zip.GetFile(u"s"), deflated = o.Zip.GetFile(u"d");
  auto readTimes = [&](TStream& s, int times) {
    bool same = true;
    for (int i = 0; i < times; ++i) {
      s.SetPosition(0);
      same = same && ReadAll(s) == data;
    }
    return same;
  };
  bool storedSame = false;
  std::thread other([&] { storedSame = readTimes(*stored, 20); });
  EXPECT_TRUE(readTimes(*deflated, 20));
  other.join();
  EXPECT_TRUE(storedSame);
}
