#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "ZipBuilder.h"
#include "xlr/ooxml/Inflater.h"

using namespace xlr;

namespace {

struct TResult {
  std::string Bytes;
  int Last = Z_OK;  // the code that ended inflating
};

// Inflates data fed inChunk bytes at a time into outChunk-byte reads, the way the zip
// reader does: more input when the inflater has used what it had, until it ends, breaks,
// or can give nothing more.
TResult InflateAll(TInflater& z, const std::vector<uint8_t>& data, size_t inChunk, size_t outChunk) {
  TResult res;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out(outChunk);
  size_t fed = 0;
  for (int guard = 0; guard < 10000000; ++guard) {
    if (z.avail_in == 0 && fed < data.size()) {
      in.assign(data.begin() + static_cast<ptrdiff_t>(fed),
                data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), fed + inChunk)));
      fed += in.size();
      z.next_in = in.data();
      z.avail_in = static_cast<unsigned>(in.size());
    }
    z.next_out = out.data();
    z.avail_out = static_cast<unsigned>(out.size());
    res.Last = z.Inflate();
    res.Bytes.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    if (res.Last == Z_STREAM_END || res.Last == Z_DATA_ERROR) return res;
    if (res.Last == Z_BUF_ERROR && (z.avail_in > 0 || fed == data.size())) return res;
  }
  ADD_FAILURE() << "no end";
  return res;
}

std::string Sample(size_t size) {
  std::string text;
  uint32_t seed = 11;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    text += "<c r=\"B" + std::to_string(seed % 70000) + "\" t=\"s\"><v>" + std::to_string(seed >> 9) + "</v></c>";
    if (seed % 7 == 0) text.append(seed % 300, static_cast<char>('a' + seed % 26));  // long matches
  }
  text.resize(size);
  return text;
}

const TInflater::TEngine kEngines[] = {TInflater::TEngine::Fast, TInflater::TEngine::Zlib};

constexpr size_t kStep = TInflater::Step;
// A step's room exactly, a byte less and more: whole steps go straight into the reader's
// room, the rest through the inflater's own buffer.
const size_t kAroundStep[] = {kStep - 1, kStep, kStep + 1};

// The bytes of a block type that does not exist, as the final block.
const std::vector<uint8_t> kBrokenBlock = {0x07, 0x00, 0x00, 0x00};

}  // namespace

TEST(Inflater, BothEnginesGiveTheSameBytesHoweverFedAndRead) {
  const std::string text = Sample(700000);
  for (int level : {0, 1, 9}) {
    const std::vector<uint8_t> packed = test::DeflateRaw(text, level);
    for (size_t inChunk : {size_t(1), size_t(4093), size_t(256 * 1024)}) {
      for (size_t outChunk : {size_t(1), size_t(999), kAroundStep[0], kAroundStep[1], kAroundStep[2], 2 * kStep}) {
        if (inChunk == 1 && outChunk == 1) continue;  // slow and adds nothing
        for (TInflater::TEngine engine : kEngines) {
          SCOPED_TRACE(testing::Message() << "level " << level << " in " << inChunk << " out " << outChunk << " engine "
                                          << int(engine));
          TInflater z(engine);
          const TResult r = InflateAll(z, packed, inChunk, outChunk);
          EXPECT_EQ(r.Last, Z_STREAM_END);
          EXPECT_TRUE(r.Bytes == text) << r.Bytes.size();
        }
      }
    }
  }
}

TEST(Inflater, BrokenOrCutDataFailsInBothEngines) {
  const std::string text = Sample(300000);
  const std::vector<uint8_t> packed = test::DeflateRaw(text);
  std::vector<uint8_t> damaged = packed;
  for (size_t i = 5000; i < 5064; ++i) damaged[i] = static_cast<uint8_t>(damaged[i] * 31 + 17);
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packed.size() / 2));
  for (TInflater::TEngine engine : kEngines) {
    SCOPED_TRACE(int(engine));
    {
      TInflater z(engine);  // a reserved block type at once
      const TResult r = InflateAll(z, kBrokenBlock, 4096, 4096);
      EXPECT_EQ(r.Last, Z_DATA_ERROR);
      EXPECT_EQ(r.Bytes, "");
    }
    for (size_t outChunk : {size_t(999), kStep}) {
      TInflater z(engine);
      const TResult r = InflateAll(z, damaged, 65536, outChunk);
      EXPECT_EQ(r.Last, Z_DATA_ERROR);
      TInflater c(engine);
      const TResult rc = InflateAll(c, cut, 65536, outChunk);
      EXPECT_EQ(rc.Last, Z_BUF_ERROR);  // waits for input that does not come
      EXPECT_GT(rc.Bytes.size(), text.size() / 3);
      EXPECT_TRUE(text.compare(0, rc.Bytes.size(), rc.Bytes) == 0);
    }
  }
  // Where broken data is noticed follows from the data, not from the reads' sizes.
  TInflater small;
  const size_t atSmall = InflateAll(small, damaged, 65536, 999).Bytes.size();
  for (size_t outChunk : {kAroundStep[0], kAroundStep[1], kAroundStep[2], 2 * kStep}) {
    TInflater z;
    EXPECT_EQ(atSmall, InflateAll(z, damaged, 65536, outChunk).Bytes.size()) << outChunk;
  }
}

TEST(Inflater, DataThatBreaksOrStopsAtAStepsEndGivesEveryByteBefore) {
  const std::string text = Sample(kStep + 1);
  for (size_t length : kAroundStep) {
    const std::string_view good(text.data(), length);
    const std::vector<uint8_t> cut = test::DeflateRawUnfinished(good);
    std::vector<uint8_t> broken = cut;
    broken.insert(broken.end(), kBrokenBlock.begin(), kBrokenBlock.end());
    for (size_t outChunk : {size_t(999), kAroundStep[0], kAroundStep[1], kAroundStep[2]}) {
      for (TInflater::TEngine engine : kEngines) {
        SCOPED_TRACE(testing::Message() << "length " << length << " out " << outChunk << " engine " << int(engine));
        TInflater b(engine);
        const TResult rb = InflateAll(b, broken, 4096, outChunk);
        EXPECT_EQ(rb.Last, Z_DATA_ERROR);
        EXPECT_TRUE(rb.Bytes == good) << rb.Bytes.size();
        TInflater c(engine);
        const TResult rc = InflateAll(c, cut, 4096, outChunk);
        EXPECT_EQ(rc.Last, Z_BUF_ERROR);
        EXPECT_TRUE(rc.Bytes == good) << rc.Bytes.size();
      }
    }
  }
}

TEST(Inflater, ResetStartsANewStream) {
  for (TInflater::TEngine engine : kEngines) {
    TInflater z(engine);
    const TResult first = InflateAll(z, test::DeflateRaw("first"), 4096, 4096);
    EXPECT_EQ(first.Bytes, "first");
    z.Reset();
    EXPECT_EQ(InflateAll(z, test::DeflateRaw(""), 4096, 4096).Last, Z_STREAM_END);
    z.Reset();
    const TResult second = InflateAll(z, test::DeflateRaw("second"), 1, 4096);
    EXPECT_EQ(second.Bytes, "second");
    EXPECT_EQ(second.Last, Z_STREAM_END);
  }
}
