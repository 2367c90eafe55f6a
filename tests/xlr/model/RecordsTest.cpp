/*
 * Exercises the raw record layer. It covers headers, one-value bodies, byte accessors over a
 * record and its CONTINUE chain, deep cloning, reading across the chain with ReadMem and an
 * optional loader, BIFF8 row and column limits, and the ownership and hooks of record lists. Seq
 * and Chain build bodies and chains. XlsErrOf turns an adapter exception into its error code.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/Biff8Utils.h"
#include "xlr/model/RecordList.h"

using namespace xlr;

namespace {

std::vector<uint8_t> Seq(uint8_t from, size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

// A record whose body is given, with CONTINUE bodies chained behind it.
std::unique_ptr<TxBaseRecord> Chain(int32_t id, std::vector<std::vector<uint8_t>> bodies) {
  // Links are built back to front: each new CONTINUE takes over the one made before it, and
  // bodies[0] becomes the head. With a single body the loop does not run and the head has no
  // continuation.
  std::unique_ptr<TContinueRecord> next;
  for (size_t i = bodies.size(); i-- > 1;) {
    auto c = std::make_unique<TContinueRecord>(0x3C, next, std::move(bodies[i]));
    next = std::move(c);
  }
  return std::make_unique<TxBaseRecord>(id, next, std::move(bodies[0]));
}

// Returns ErrInternal when f throws nothing, so a case expecting an error fails instead of
// passing.
TXlsErr XlsErrOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrXlsAdapterException& e) {
    return e.ErrorCode();
  }
  return TXlsErr::ErrInternal;
}

}  // namespace

TEST(Records, HeaderSizeLimit) {
  // 8233 is the largest size accepted and 8234 is reported as an invalid file. FromBytes reads
  // little-endian, so 09 08 10 00 is id 0x0809 with size 16.
  EXPECT_EQ((TRecordHeader{0x0203, 8233}.Size()), 8233);
  EXPECT_EQ(XlsErrOf([] { (void)TRecordHeader{0x0203, 8234}.Size(); }), TXlsErr::ErrExcelInvalid);
  const uint8_t raw[] = {0x09, 0x08, 0x10, 0x00};
  const auto h = TRecordHeader::FromBytes(raw);
  EXPECT_EQ(h.Id, 0x0809);
  EXPECT_EQ(h.Size(), 16);
}

TEST(Records, OneValueRecords) {
  using B = std::vector<uint8_t>;
  EXPECT_TRUE(TBoolRecord::Value(B{1, 0}));
  EXPECT_FALSE(TBoolRecord::Value(B{2, 0}));
  EXPECT_FALSE(TBoolRecord::Value(B{1}));
  EXPECT_FALSE(TBoolRecord::Value(B{1, 1}));
  // Word reads the first two bytes and ignores the rest, and an empty body gives 0. A double body
  // shorter than 8 bytes gives 0.0.
  EXPECT_EQ(TWordRecord::Value(B{}), 0);
  EXPECT_EQ(TWordRecord::Value(B{0x34, 0x12, 9}), 0x1234);
  EXPECT_EQ(TDoubleRecord::Value(B(7, 0xFF)), 0.0);
  EXPECT_EQ(TDoubleRecord::Value(B{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), 1.5);
}

TEST(Records, RawRecordAccessorsCopiesAndSizes) {
  auto r = Chain(0x00FC, {Seq(0, 6), Seq(10, 3), Seq(20, 2)});
  // Accessors read the head body only. A 4-byte read at 3 would need byte 6 of a 6-byte body, so
  // it fails, as does a negative offset.
  EXPECT_EQ(r->GetWord(0), 0x0100);
  EXPECT_EQ(r->GetCardinal(2), 0x05040302u);
  EXPECT_EQ(XlsErrOf([&] { r->GetCardinal(3); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrOf([&] { r->GetWord(-1); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(r->GetArray(4, 2), Seq(4, 2));
  // Each of the three records adds a 4-byte header: 10 + 7 + 6 = 23 bytes, against 11 without
  // headers.
  EXPECT_EQ(r->TotalSize(), 4 + 6 + 4 + 3 + 4 + 2);
  EXPECT_EQ(r->TotalSizeNoHeaders(), 11);
  auto copy = TBaseRecord::Clone(r.get(), nullptr);
  auto* x = dynamic_cast<TxBaseRecord*>(copy.get());
  ASSERT_NE(x, nullptr);
  r->SetWord(0, 0xFFFF);
  EXPECT_EQ(x->GetWord(0), 0x0100);  // the body was copied
  ASSERT_NE(x->ContinueRec, nullptr);
  EXPECT_NE(x->ContinueRec.get(), r->ContinueRec.get());
  EXPECT_EQ(x->ContinueRec->ContinueRec->Data, Seq(20, 2));
  EXPECT_EQ(TBaseRecord::Clone(nullptr, nullptr), nullptr);

  auto c = std::make_unique<TContinueRecord>(0x3C, Seq(0, 1));
  c->AddContinue(std::make_unique<TContinueRecord>(0x3C, Seq(0, 1)));
  EXPECT_THROW(c->AddContinue(std::make_unique<TContinueRecord>(0x3C, Seq(0, 1))), EXlrCoreException);
  TWordRecord w;
  EXPECT_EQ(w.Get_GetId(), -1);
  EXPECT_THROW(w.TotalSize(), EXlrCoreException);
}

TEST(Records, ReadMemAcrossContinueRecords) {
  struct Case {
    std::vector<std::vector<uint8_t>> bodies;
    int32_t start, count;
    std::vector<uint8_t> expected;
    int32_t endPosition, endLink;  // which record of the chain holds the position afterwards
  };
  // The first case crosses into the next body after 4 bytes, and the second steps over an empty
  // body. The last two show that reaching or starting at the end of a body leaves the position in
  // that record.
  const Case cases[] = {
      {{Seq(0, 6), Seq(100, 8)}, 2, 10, {2, 3, 4, 5, 100, 101, 102, 103, 104, 105}, 6, 1},
      {{Seq(0, 2), Seq(10, 1), Seq(20, 0), Seq(30, 3)}, 0, 6, {0, 1, 10, 30, 31, 32}, 3, 3},
      {{Seq(0, 4)}, 0, 4, {0, 1, 2, 3}, 4, 0},
      {{Seq(0, 4), Seq(9, 2)}, 4, 0, {}, 4, 0},
  };
  for (const auto& c : cases) {
    auto head = Chain(0xFC, c.bodies);
    TxBaseRecord* rec = head.get();
    int64_t pos = c.start;
    std::vector<uint8_t> dest(static_cast<size_t>(c.count) + 2, 0xEE);
    BitOpsXls::ReadMem(rec, pos, dest, BitOpsXls::TLoadNextRecord(), c.count, 1);
    EXPECT_EQ(std::vector<uint8_t>(dest.begin() + 1, dest.end() - 1), c.expected);
    EXPECT_EQ(dest.front(), 0xEE);
    EXPECT_EQ(dest.back(), 0xEE);
    EXPECT_EQ(pos, c.endPosition);
    const TxBaseRecord* link = head.get();
    for (int i = 0; i < c.endLink; ++i) link = link->ContinueRec.get();
    EXPECT_EQ(rec, link);
  }
}

TEST(Records, ReadMemPullsFurtherRecordsFromTheLoader) {
  // Records the "loader" hands out, in stream order.
  std::deque<std::unique_ptr<TxBaseRecord>> stream;
  BitOpsXls::TLoadNextRecord loadNext = [&]() -> std::unique_ptr<TxBaseRecord> {
    if (stream.empty()) return nullptr;
    auto r = std::move(stream.front());
    stream.pop_front();
    return r;
  };
  // The head has 3 bytes, so reading 4 from position 1 takes bytes 1 and 2 before asking the
  // loader. The loaded record's first 14 bytes are skipped, so 7 and 8 follow, and the position
  // ends at 14 + 2 = 16.
  auto head = Chain(0x0866, {Seq(0, 3)});
  std::vector<uint8_t> withHeader = Seq(200, 14);
  withHeader.insert(withHeader.end(), {7, 8, 9});
  stream.push_back(std::make_unique<TxBaseRecord>(0x0866, withHeader));
  TxBaseRecord* rec = head.get();
  int64_t pos = 1;
  std::vector<uint8_t> dest(4);
  BitOpsXls::ReadMem(rec, pos, dest, loadNext, 4, 0);
  EXPECT_EQ(dest, (std::vector<uint8_t>{1, 2, 7, 8}));  // the 14-byte header was skipped
  EXPECT_EQ(pos, 16);
  ASSERT_NE(head->ContinueRec, nullptr);  // the loaded body joined the chain
  EXPECT_EQ(rec, head->ContinueRec.get());

  // Cases return their records from a function, since unique_ptr values cannot be copied out of an
  // initializer list.
  struct Bad {
    const char* what;
    std::vector<std::unique_ptr<TxBaseRecord>> (*next)();
    int32_t start;
  };
  // Each case ends in ErrReadingRecord: an empty stream, a foreign id, a 13-byte body that cannot
  // hold the 14 skipped, and a start of 5 in a 3-byte body.
  const Bad bad[] = {
      {"no next record", [] { return std::vector<std::unique_ptr<TxBaseRecord>>(); }, 0},
      {"foreign id",
       [] {
         std::vector<std::unique_ptr<TxBaseRecord>> v;
         v.push_back(std::make_unique<TxBaseRecord>(0x0867, Seq(0, 20)));
         return v;
       },
       0},
      {"0x0866 body shorter than its header",
       [] {
         std::vector<std::unique_ptr<TxBaseRecord>> v;
         v.push_back(std::make_unique<TxBaseRecord>(0x0866, Seq(0, 13)));
         return v;
       },
       0},
      {"position past the body", [] { return std::vector<std::unique_ptr<TxBaseRecord>>(); }, 5},
  };
  for (const auto& b : bad) {
    stream.clear();
    for (auto& r : b.next()) stream.push_back(std::move(r));
    auto h = Chain(0x0866, {Seq(0, 3)});
    TxBaseRecord* r = h.get();
    int64_t p = b.start;
    std::vector<uint8_t> d(8);
    EXPECT_EQ(XlsErrOf([&] { BitOpsXls::ReadMem(r, p, d, loadNext, 8, 0); }), TXlsErr::ErrReadingRecord) << b.what;
  }
  // Without a loader a missing continuation is the same error.
  auto h = Chain(0xFC, {Seq(0, 3)});
  TxBaseRecord* r = h.get();
  int64_t p = 0;
  std::vector<uint8_t> d(4);
  EXPECT_EQ(XlsErrOf([&] { BitOpsXls::ReadMem(r, p, d); }), TXlsErr::ErrReadingRecord);
}

TEST(Records, LongContinueChainsAreFreedAndCopiedWithoutRecursion) {
  // 100,000 one-byte links plus the head's byte give 100,001 bytes, which the clone must also
  // report.
  std::unique_ptr<TContinueRecord> next;
  for (int i = 0; i < 100000; ++i) {
    auto c = std::make_unique<TContinueRecord>(0x3C, next, std::vector<uint8_t>{1});
    next = std::move(c);
  }
  auto head = std::make_unique<TxBaseRecord>(0xFC, next, std::vector<uint8_t>{0});
  EXPECT_EQ(next, nullptr);  // taken over
  EXPECT_EQ(head->TotalSizeNoHeaders(), 100001);
  auto copy = TBaseRecord::Clone(head.get(), nullptr);
  EXPECT_EQ(copy->TotalSizeNoHeaders(), 100001);
  copy.reset();
  head.reset();
}

TEST(Records, Biff8Limits) {
  // The last BIFF8 row and column expand to the last row and column of the larger grid, and other
  // rows keep their value.
  EXPECT_EQ(Biff8Utils::ExpandBiff8Row(65535), 1048575);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Row(65534), 65534);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Col(255), 16383);
  EXPECT_EQ(Biff8Utils::CheckRow(65535), 65535);
  try {
    Biff8Utils::CheckRow(65536);
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyRows);
    EXPECT_EQ(e.Message(), u"Too many rows (65537): The maximum number of rows supported by this file format is 65536.");
  }
  EXPECT_EQ(XlsErrOf([] { Biff8Utils::CheckCol(256); }), TXlsErr::ErrTooManyColumns);
  EXPECT_EQ(XlsErrOf([] { Biff8Utils::CheckXF(4001); }), TXlsErr::ErrTooManyXFDefs);
  // A relative offset of -1 becomes 0xFFFF as a 16-bit value, while offsets of 32767 rows or 127
  // columns are rejected.
  EXPECT_EQ(Biff8Utils::CheckAndContractBiff8Row(0xFFFFF), 0xFFFF);
  EXPECT_EQ(Biff8Utils::CheckAndContractRelativeBiff8Row(-1), 0xFFFF);
  EXPECT_EQ(XlsErrOf([] { Biff8Utils::CheckAndContractRelativeBiff8Row(32767); }), TXlsErr::ErrTooManyRows);
  EXPECT_EQ(XlsErrOf([] { Biff8Utils::CheckAndContractRelativeBiff8Col(127); }), TXlsErr::ErrTooManyColumns);
  EXPECT_EQ(XlsConsts::MaxRowHeight, 8190);
  int32_t v = 65535;
  EXPECT_EQ(XlsErrOf([&] { BitOpsXls::IncWord(v, 1, 65535, TXlsErr::ErrTooManyRows); }), TXlsErr::ErrTooManyRows);
}

TEST(Records, RecordListHooksAndOwnership) {
  struct Rec : TxBaseRecord {
    Rec(int32_t id, int& alive) : TxBaseRecord(id, {}), Alive(alive) { ++Alive; }
    ~Rec() override { --Alive; }
    int CompareTo(const TBaseRecord& o) const override { return Id - static_cast<const Rec&>(o).Id; }
    int& Alive;
  };
  struct List : TBaseRecordList<Rec> {
    std::vector<int> Events;  // +id on add, -id on delete
    void OnAdd(Rec* r, int32_t) override { Events.push_back(r->Id); }
    void OnDelete(Rec* r, int32_t) override { Events.push_back(-r->Id); }
  };
  int alive = 0;
  {
    List l;
    // Insert at 1 gives 3, 2, 1, and each of the three puts fires OnAdd. Sort reorders to 1, 2, 3
    // and fires no events.
    EXPECT_EQ(l.Add(std::make_unique<Rec>(3, alive)), 0);
    EXPECT_EQ(l.Add(std::make_unique<Rec>(1, alive)), 1);
    l.Insert(1, std::make_unique<Rec>(2, alive));
    EXPECT_FALSE(l.Sorted());
    l.Sort();
    EXPECT_TRUE(l.Sorted());
    EXPECT_EQ(l[0]->Id, 1);
    // Deleting index 0 destroys id 1, so index 2 is then out of range. Clear fires OnDelete from
    // the back, for 3 then 2.
    l.Delete(0);
    EXPECT_EQ(alive, 2);
    EXPECT_THROW(l.Get_Item(2), EXlrArgumentOutOfRange);
    l.Clear();
    EXPECT_EQ(l.Events, (std::vector<int>{3, 1, 2, -1, -3, -2}));
    EXPECT_EQ(alive, 0);
    l.Add(std::make_unique<Rec>(5, alive));
  }
  EXPECT_EQ(alive, 0);
  TMiscRecordList misc;
  misc.Add(std::make_unique<TxBaseRecord>(0x01AE, Seq(0, 4)));
  EXPECT_EQ(misc.Get_TotalSize(), 8);
}
