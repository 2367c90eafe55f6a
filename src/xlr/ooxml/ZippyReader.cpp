#include "xlr/ooxml/ZippyReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>

#include "xlr/core/CodePage437.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/Inflater.h"
#include "xlr/ooxml/OrdinalCase.h"

namespace xlr {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr int64_t kEndRecordSize = 22;
constexpr int64_t kMaxComment = 65535;

// One deflate stream cannot expand beyond about 1032:1, so only members that share their
// compressed data (overlapping entries) can go further. What one container may inflate to in
// total is capped at that multiple of its size (with a floor for tiny packages), so a bomb
// fails early instead of filling memory or time, and no honest file is refused.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t kInflateRatio = 1032;
constexpr int64_t kInflateFloor = int64_t(64) << 20;
#else
// Instrumented fuzzing builds run some fifty times slower: a smaller budget keeps what it
// admits within the fuzzer's time limit.
constexpr int64_t kInflateRatio = 16;
constexpr int64_t kInflateFloor = int64_t(4) << 20;
#endif

[[noreturn]] void Fail(const char16_t* text) { throw EXlrException(text); }
[[noreturn]] void InvalidZip() { Fail(u"Invalid zip file."); }
// Not a damaged container: one that would give more than any honest one of its size.
[[noreturn]] void OverBudget() { Fail(u"The package expands beyond what its size allows."); }
// A deflated member whose data ends (at its compressed size) before it has given what it declares.
[[noreturn]] void ThrowTruncated(int64_t bytesLeft) {
  XlsMessages::ThrowException(TXlsErr::ErrEofReached, {bytesLeft});
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// Reads exactly count bytes at pos; false when the container is shorter.
bool ReadAt(TStream& s, int64_t pos, void* out, size_t count) {
  if (pos < 0 || pos > s.Size() || static_cast<int64_t>(count) > s.Size() - pos) return false;
  if (s.Position() != pos) s.SetPosition(pos);
  auto* dst = static_cast<uint8_t*>(out);
  size_t got = 0;
  while (got < count) {
    const size_t n = s.Read(dst + got, count - got);
    if (n == 0) return false;
    got += n;
  }
  return true;
}

// The directory is read in many small pieces; this serves them from one large window.
class TWindowReader {
public:
  explicit TWindowReader(TStream& s) : FStream(s), FSize(s.Size()) {}
  // A pointer to count bytes at pos (count <= kWindow), or null past the container's end.
  const uint8_t* Get(int64_t pos, size_t count) {
    if (pos < 0 || pos > FSize || static_cast<int64_t>(count) > FSize - pos) return nullptr;
    if (pos < FStart || pos + static_cast<int64_t>(count) > FStart + static_cast<int64_t>(FLen)) {
      const size_t len = static_cast<size_t>(std::min<int64_t>(kWindow, FSize - pos));
      FBuf.resize(kWindow);
      if (!ReadAt(FStream, pos, FBuf.data(), len)) return nullptr;
      FStart = pos;
      FLen = len;
    }
    return FBuf.data() + (pos - FStart);
  }
  static constexpr size_t kWindow = 160 * 1024;  // > the largest name or extra field

private:
  TStream& FStream;
  int64_t FSize;
  std::vector<uint8_t> FBuf;
  int64_t FStart = 0;
  size_t FLen = 0;
};

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Bytes after the archive (padding of a decrypted package, a download's stray byte) are not
// the comment: the end record is then the one nearest the end whose comment fits before the
// file's end and whose directory lies before it, as other zip readers find it. tail holds
// the file from tailStart to its end, which covers every place the record may start.
int64_t FindEndRecordBeforeTrailingBytes(const std::vector<uint8_t>& tail, int64_t tailStart, int64_t size) {
  for (int64_t pos = size - kEndRecordSize; pos >= tailStart; --pos) {
    const uint8_t* p = tail.data() + (pos - tailStart);
    if (Get32(p) != kEndSignature || Get16(p + 20) > size - pos - kEndRecordSize) continue;
    const uint32_t dirSize = Get32(p + 12), dirOffset = Get32(p + 16);
    if (dirOffset == 0xFFFFFFFF || int64_t(dirOffset) + dirSize <= pos) return pos;
  }
  return -1;
}

}  // namespace

double DosDateTimeToDateTime(uint16_t dosDate, uint16_t dosTime) {
  const int year = std::clamp((dosDate >> 9) + 1980, 1980, 9999);
  const int month = std::clamp((dosDate >> 5) & 15, 1, 12);
  // A day the month does not have (30 February) is taken as the month's last day.
  const int day = std::clamp(dosDate & 31, 1, DaysInMonth(year, month));
  const int hour = std::min(dosTime >> 11, 23);
  const int minute = std::min((dosTime >> 5) & 63, 59);
  const int second = std::min((dosTime & 31) * 2, 59);
  const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// ---- TZipFileList -----------------------------------------------------------------------

std::u16string TZipFileList::Key(std::u16string_view name) const {
  std::u16string key = FIgnoreCase ? OrdinalUpper(name) : std::u16string(name);
  std::replace(key.begin(), key.end(), u'\\', u'/');
  return key;
}

int32_t TZipFileList::Add(std::unique_ptr<TZipFileInfo> info) {
  FCache[Key(info->FileName)] = info.get();
  FFiles.push_back(std::move(info));
  return Count() - 1;
}

void TZipFileList::Clear() {
  FCache.clear();
  FFiles.clear();
}

bool TZipFileList::Contains(std::u16string_view name) const { return FCache.count(Key(name)) != 0; }

const TZipFileInfo& TZipFileList::ItemsByName(std::u16string_view name) const {
  auto it = FCache.find(Key(name));
  if (it == FCache.end()) Fail(u"Key not found in uDictionary");
  return *it->second;
}

const TZipFileInfo& TZipFileList::ItemsByIndex(int32_t index) const {
  if (index < 0 || index >= Count()) Fail(u"Index out of bounds");
  return *FFiles[static_cast<size_t>(index)];
}

void TInflateBudget::Spend(size_t bytes) {
  const int64_t n = static_cast<int64_t>(bytes);
  if (Used.fetch_add(n, std::memory_order_relaxed) + n > Limit) OverBudget();
}

// ---- TStoredStream ----------------------------------------------------------------------

size_t TStoredStream::Read(void* buffer, size_t count) {
  if (FPosition >= FStreamLen || count == 0) return 0;
  const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), FStreamLen - FPosition));
  const int64_t target = FZipStart + FPosition;
  size_t got = 0;
  {
    std::unique_lock<std::mutex> lock;
    if (FBudget) lock = std::unique_lock<std::mutex>(FBudget->Container);
    if (FZipStream.Position() != target) FZipStream.SetPosition(target);
    while (got < n) {
      const size_t r = FZipStream.Read(static_cast<uint8_t*>(buffer) + got, n - got);
      if (r == 0) break;
      got += r;
    }
  }
  FPosition += static_cast<int64_t>(got);
  if (FBudget) FBudget->Spend(got);
  return got;
}

int64_t TStoredStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == 1) base = FPosition;
  else if (origin == 2) base = FStreamLen;
  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
    Fail(u"Trying to read after the end of the stream.");
  }
  const int64_t target = base + offset;
  if (target < 0 || target > FStreamLen) Fail(u"Trying to read after the end of the stream.");
  FPosition = target;  // the container is placed at the next read
  return target;
}

// ---- TXDecompressStream -----------------------------------------------------------------

struct TZState {
  TInflater Z;
};

// A block of inflated bytes from the worker; the last one tells how the member ended.
struct TXDecompressStream::TBlock {
  std::vector<uint8_t> Data;
  size_t Size = 0;
  bool Last = false;
  bool Failed = false;     // the data breaks right after this block
  bool Truncated = false;  // the compressed data ends right after this block, unfinished
  bool StreamEnd = false;  // the deflate data ended
};

namespace {
// Blocks waiting for the reader: 3 MB, to ride out the worker waiting for a core.
constexpr size_t AheadBlocks = (3u << 20) / TInflater::Step;
constexpr size_t InChunk = 256 * 1024;
}  // namespace

TXDecompressStream::TXDecompressStream(TStream& zipStream, int64_t zipStart, int64_t unCompressedSize,
                                       std::shared_ptr<TInflateBudget> budget, bool readAhead, int64_t compressedSize)
    : FZipStream(zipStream),
      FZipStart(zipStart),
      FZipEnd(compressedSize >= 0 && compressedSize < zipStream.Size() - zipStart ? zipStart + compressedSize
                                                                                : zipStream.Size()),
      FStreamPos(zipStart),
      FUncompressedSize(unCompressedSize),
      FBudget(std::move(budget)),
      FZ(std::make_unique<TZState>()),
      FReadAhead(readAhead) {
  if (!readAhead) FBuffer.resize(256 * 1024);
}

TXDecompressStream::~TXDecompressStream() = default;

void TXDecompressStream::Restart() {
  // Reading again from the start is rare: it goes on without a worker.
  FAhead.reset();
  FBlock.reset();
  FReadAhead = false;
  if (FBuffer.empty()) FBuffer.resize(256 * 1024);
  FZ->Z.Reset();
  FStreamPos = FZipStart;
  FOutPos = 0;
  FStreamEnd = false;
}

size_t TXDecompressStream::Read(void* buffer, size_t count) {
  if (FStreamEnd || FOutPos >= FUncompressedSize || count == 0) return 0;
  // Never more than the declared size, even when the deflate data goes on.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), FUncompressedSize - FOutPos));
  count = std::min<size_t>(count, std::numeric_limits<uInt>::max());
  const size_t produced = FReadAhead ? ReadAhead(static_cast<uint8_t*>(buffer), count)
                                     : Inflate(static_cast<uint8_t*>(buffer), count);
  FOutPos += static_cast<int64_t>(produced);
  if (FBudget) FBudget->Spend(produced);
  return produced;
}

size_t TXDecompressStream::Inflate(uint8_t* out, size_t count) {
  TInflater& z = FZ->Z;
  z.next_out = out;
  z.avail_out = static_cast<uInt>(count);
  bool inEnd = false;
  while (z.avail_out > 0) {
    const TStep step = InflateStep(FBuffer, inEnd);
    if (step == TStep::End) {
      FStreamEnd = true;
      break;
    }
    if (step == TStep::Truncated) ThrowTruncated(FUncompressedSize - FOutPos - static_cast<int64_t>(count - z.avail_out));
    if (step == TStep::Broken) InvalidZip();
  }
  return count - z.avail_out;
}

TXDecompressStream::TStep TXDecompressStream::InflateStep(std::vector<uint8_t>& in, bool& inEnd) {
  FeedInput(in, inEnd);
  return StepOf(FZ->Z.Inflate(), inEnd);
}

void TXDecompressStream::FeedInput(std::vector<uint8_t>& in, bool& inEnd) {
  TInflater& z = FZ->Z;
  if (z.avail_in == 0 && !inEnd) {
    const size_t n = ReadCompressed(in.data(), in.size());
    if (n == 0) {
      inEnd = true;  // inflate still gives out what it holds
    } else {
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
  }
}

TXDecompressStream::TStep TXDecompressStream::StepOf(int r, bool inEnd) const {
  if (r == Z_STREAM_END) return TStep::End;
  if (r == Z_BUF_ERROR && FZ->Z.avail_in == 0 && inEnd) return TStep::Truncated;
  // No progress possible with input left is as broken as an error.
  if ((r != Z_OK && r != Z_BUF_ERROR) || (r == Z_BUF_ERROR && FZ->Z.avail_in > 0)) return TStep::Broken;
  return TStep::Going;
}

size_t TXDecompressStream::ReadCompressed(uint8_t* out, size_t count) {
  // Never past the member's compressed data: what follows belongs to the next member.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), std::max<int64_t>(0, FZipEnd - FStreamPos)));
  if (count == 0) return 0;
  std::unique_lock<std::mutex> lock;
  if (FBudget) lock = std::unique_lock<std::mutex>(FBudget->Container);
  if (FZipStream.Position() != FStreamPos) FZipStream.SetPosition(FStreamPos);
  const size_t n = FZipStream.Read(out, count);
  FStreamPos += static_cast<int64_t>(n);
  return n;
}

void TXDecompressStream::InflateAhead(THandOff<TBlock>& ahead, int64_t limit) {
  // Inflate's loop, with the output in blocks. A block ends early where the data ends
  // or breaks, or where less than an inflate step of room is left (so that the inflater
  // writes into blocks directly; the declared size's last bytes may still need a smaller
  // step).
  TInflater& z = FZ->Z;
  std::vector<uint8_t> in(InChunk);
  bool inEnd = false;
  for (;;) {
    std::unique_ptr<TBlock> block = ahead.Fresh();
    if (block->Data.empty()) block->Data.resize(TInflater::Step);
    const size_t want = static_cast<size_t>(std::min<int64_t>(TInflater::Step, limit));
    z.next_out = block->Data.data();
    z.avail_out = static_cast<uInt>(want);
    while (z.avail_out > 0 && (z.avail_out >= TInflater::Step || z.avail_out == want)) {
      const TStep step = InflateStep(in, inEnd);
      block->StreamEnd = step == TStep::End;
      block->Truncated = step == TStep::Truncated;
      block->Failed = step == TStep::Broken;
      if (step != TStep::Going) break;
    }
    block->Size = want - z.avail_out;
    limit -= static_cast<int64_t>(block->Size);
    block->Last = block->StreamEnd || block->Failed || block->Truncated || limit == 0;
    const bool last = block->Last;
    ahead.Put(std::move(block));
    if (last) return;
  }
}

bool TXDecompressStream::StartAhead() {
  FAhead = std::make_unique<THandOff<TBlock>>(AheadBlocks);
  try {
    // The worker reaches the hand-off through its own reference, never through FAhead:
    // FAhead is being reset or destroyed while the hand-off's destructor stops the worker.
    FAhead->Start([this, &ahead = *FAhead, limit = FUncompressedSize - FOutPos] { InflateAhead(ahead, limit); });
  } catch (const std::system_error&) {
    // No thread to be had: read in line.
    FAhead.reset();
    FReadAhead = false;
    FBuffer.resize(256 * 1024);
    return false;
  }
  return true;
}

size_t TXDecompressStream::ReadAhead(uint8_t* out, size_t count) {
  if (!FAhead && !StartAhead()) return Inflate(out, count);
  size_t produced = 0;
  while (produced < count) {
    const uint8_t* data = nullptr;
    const size_t n = ReadAheadView(data, count - produced, produced);
    if (n == 0) break;
    std::memcpy(out + produced, data, n);
    produced += n;
  }
  return produced;
}

size_t TXDecompressStream::ReadView(const uint8_t*& data, size_t count, uint8_t* scratch) {
  if (!FReadAhead && !FZ->Z.Buffered()) return TStream::ReadView(data, count, scratch);
  // Read's bounds and bookkeeping.
  if (FStreamEnd || FOutPos >= FUncompressedSize || count == 0) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), FUncompressedSize - FOutPos));
  count = std::min<size_t>(count, std::numeric_limits<uInt>::max());
  if (FReadAhead && !FAhead && !StartAhead()) return ReadView(data, count, scratch);
  const size_t produced = FReadAhead ? ReadAheadView(data, count, 0) : InflateView(data, count);
  FOutPos += static_cast<int64_t>(produced);
  if (FBudget) FBudget->Spend(produced);
  return produced;
}

size_t TXDecompressStream::InflateView(const uint8_t*& data, size_t count) {
  // Inflate's loop, for the first bytes the inflater gives.
  TInflater& z = FZ->Z;
  bool inEnd = false;
  for (;;) {
    FeedInput(FBuffer, inEnd);
    unsigned size = 0;
    const TStep step = StepOf(z.InflateView(data, size, static_cast<unsigned>(count)), inEnd);
    if (step == TStep::End) FStreamEnd = true;
    if (size > 0 || step == TStep::End) return size;
    if (step == TStep::Truncated) ThrowTruncated(FUncompressedSize - FOutPos);
    if (step == TStep::Broken) InvalidZip();
  }
}

size_t TXDecompressStream::ReadAheadView(const uint8_t*& data, size_t count, size_t given) {
  // The rest of the block being read, or of the next one (given: the bytes this read has
  // given so far, for the error's count). A block read to its end is given back at the
  // next read, once its bytes are no longer looked at.
  for (;;) {
    if (!FBlock) {
      FBlock = FAhead->Take();  // raises what stopped the worker, after the blocks before
      FBlockTaken = 0;
      if (!FBlock) InvalidZip();  // the worker ended without its last block
    }
    if (FBlockTaken < FBlock->Size) break;
    if (FBlock->Last) {
      if (FBlock->Failed) InvalidZip();
      if (FBlock->Truncated) ThrowTruncated(FUncompressedSize - FOutPos - static_cast<int64_t>(given));
      if (FBlock->StreamEnd) FStreamEnd = true;
      return 0;
    }
    FAhead->GiveBack(std::move(FBlock));
  }
  const size_t n = std::min(count, FBlock->Size - FBlockTaken);
  data = FBlock->Data.data() + FBlockTaken;
  FBlockTaken += n;
  return n;
}

void TXDecompressStream::SetPosition(int64_t pos) {
  if (pos == FOutPos) return;
  if (pos < FOutPos) {
    if (pos != 0) Fail(u"Invalid stream operation");
    Restart();
    return;
  }
  uint8_t scratch[16384];
  while (FOutPos < pos) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof scratch, pos - FOutPos));
    if (Read(scratch, want) == 0) break;
  }
}

// ---- TZippyReader -----------------------------------------------------------------------

TZippyReader::TZippyReader(bool ignoreCase) : FFileList(ignoreCase) {}

TZippyReader::~TZippyReader() { Close(); }

void TZippyReader::Close() {
  FFileList.Clear();
  FZipStream = nullptr;
  FOwnedStream.reset();
  FBudget.reset();
}

void TZippyReader::Open(TStream& stream) {
  if (!TryOpen(stream)) InvalidZip();
}

void TZippyReader::Open(std::unique_ptr<TStream> stream) {
  if (!TryOpen(std::move(stream))) InvalidZip();
}

bool TZippyReader::TryOpen(TStream& stream) {
  Close();
  return DoTryOpen(stream);
}

bool TZippyReader::TryOpen(std::unique_ptr<TStream> stream) {
  Close();
  TStream& s = *stream;
  FOwnedStream = std::move(stream);
  return DoTryOpen(s);
}

bool TZippyReader::DoTryOpen(TStream& stream) {
  FZipStream = &stream;
  try {
    if (LoadCentralDirectory()) return true;
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return false;
}

bool TZippyReader::LoadCentralDirectory() {
  TStream& s = *FZipStream;
  const int64_t size = s.Size();
  if (size > std::numeric_limits<int32_t>::max()) Fail(u"Range check error");
  FBudget = std::make_shared<TInflateBudget>();
  FBudget->Limit = std::max(kInflateFloor, size * kInflateRatio);
  if (size < kEndRecordSize) return false;

  // The end record is the one nearest the end whose comment length reaches the end exactly.
  // Most archives have no comment, so the last 1024 bytes are looked at first.
  const int64_t lowest = std::max<int64_t>(0, size - kEndRecordSize - kMaxComment);
  std::vector<uint8_t> tail;
  int64_t tailStart = size;
  int64_t endPos = -1;
  int64_t nextCandidate = size - kEndRecordSize;
  for (int64_t want : {int64_t(1024), kEndRecordSize + kMaxComment}) {
    const int64_t start = std::max<int64_t>(lowest, size - want);
    if (start >= tailStart) continue;
    tail.resize(static_cast<size_t>(size - start));
    if (!ReadAt(s, start, tail.data(), tail.size())) return false;
    tailStart = start;
    for (; nextCandidate >= tailStart; --nextCandidate) {
      const uint8_t* p = tail.data() + (nextCandidate - tailStart);
      if (Get32(p) == kEndSignature && Get16(p + 20) == size - nextCandidate - kEndRecordSize) {
        endPos = nextCandidate;
        break;
      }
    }
    if (endPos >= 0) break;
  }
  if (endPos < 0) endPos = FindEndRecordBeforeTrailingBytes(tail, tailStart, size);
  if (endPos < 0) return false;

  const uint8_t* end = tail.data() + (endPos - tailStart);
  uint64_t entries = Get16(end + 10);
  int64_t dirOffset = Get32(end + 16);
  if (dirOffset == 0xFFFFFFFF || entries == 0xFFFF) {
    uint8_t locator[20];
    if (!ReadAt(s, endPos - 20, locator, sizeof locator)) return false;
    if (Get32(locator) != kZip64LocatorSignature) return false;
    const uint64_t z64Pos = Get64(locator + 8);
    uint8_t z64[56];
    if (z64Pos > static_cast<uint64_t>(size) || !ReadAt(s, static_cast<int64_t>(z64Pos), z64, sizeof z64)) {
      return false;
    }
    if (Get32(z64) != kZip64EndSignature) return false;
    if (dirOffset == 0xFFFFFFFF) {
      const uint64_t off = Get64(z64 + 48);
      dirOffset = off > static_cast<uint64_t>(size) ? size : static_cast<int64_t>(off);
    }
    if (entries == 0xFFFF) entries = Get64(z64 + 32);
  }
  const int64_t limit = endPos + 21;
  if (dirOffset < 0 || dirOffset >= limit) return false;
  if (entries > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;

  TWindowReader dir(s);
  int64_t pos = dirOffset;
  for (uint64_t i = 0; i < entries; ++i) {
    // Entries are added as they are read; nothing is reserved from the declared count.
    if (pos + 46 > limit) return false;
    const uint8_t* h = dir.Get(pos, 46);
    if (!h || Get32(h) != kCentralSignature) return false;
    const uint8_t* common = h + 6;
    const uint16_t version = Get16(common + 0);
    const uint16_t flags = Get16(common + 2);
    const uint16_t method = Get16(common + 4);
    const uint16_t dosTime = Get16(common + 6);
    const uint16_t dosDate = Get16(common + 8);
    const uint32_t crc = Get32(common + 10);
    const uint32_t compressed32 = Get32(common + 14);
    const uint32_t uncompressed32 = Get32(common + 18);
    const uint16_t nameLen = Get16(common + 22);
    const uint16_t extraLen = Get16(common + 24);
    const uint8_t* last = h + 32;
    const uint16_t commentLen = Get16(last + 0);
    const uint32_t localOffset32 = Get32(last + 10);
    pos += 46;

    auto info = std::make_unique<TZipFileInfo>();
    const uint8_t* name = dir.Get(pos, nameLen);
    if (!name) return false;
    std::span<const uint8_t> nameBytes(name, nameLen);
    info->FileName = (flags & 0x800)
                         ? Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(name), nameLen))
                         : Cp437ToUtf16(nameBytes);
    std::replace(info->FileName.begin(), info->FileName.end(), u'\\', u'/');
    pos += nameLen;

    const uint8_t* extra = dir.Get(pos, extraLen);
    if (!extra) Fail(u"Stream read error");
    uint64_t z64Values[3] = {0, 0, 0};
    for (size_t b = 0; b + 4 < extraLen;) {
      const uint16_t id = Get16(extra + b);
      const uint16_t fieldSize = Get16(extra + b + 2);
      if (b + 4 + fieldSize > extraLen) break;
      if (id == 1) {
        for (int k = 0; k < 3; ++k) {
          if (fieldSize > 7 + 8 * k) z64Values[k] = Get64(extra + b + 4 + 8 * k);
        }
      }
      b += 4 + size_t(fieldSize);
    }
    pos += extraLen;
    if (pos + commentLen > limit) return false;
    pos += commentLen;

    const bool useZip64 = version > 44;
    auto pick = [useZip64](uint32_t v32, uint64_t v64) -> int64_t {
      const uint64_t v = (useZip64 && v32 == 0xFFFFFFFF) ? v64 : v32;
      return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(v);
    };
    info->UnCompressedSize = pick(uncompressed32, z64Values[0]);
    info->CompressedSize = pick(compressed32, z64Values[1]);
    info->StreamStart = pick(localOffset32, z64Values[2]);
    info->CompressionMode = static_cast<TCompressionMode>(method);
    info->CRC = crc;
    info->FileDateTime = DosDateTimeToDateTime(dosDate, dosTime);
    FFileList.Add(std::move(info));
  }
  return true;
}

std::unique_ptr<TStream> TZippyReader::GetFile(std::u16string_view name) {
  return GetFile(FFileList.ItemsByName(name));
}

std::unique_ptr<TStream> TZippyReader::GetFile(const TZipFileInfo& info) {
  if (!FZipStream) InvalidZip();
  TStream& s = *FZipStream;
  uint8_t local[30];
  bool read;
  {
    const std::lock_guard<std::mutex> lock(FBudget->Container);
    read = ReadAt(s, info.StreamStart, local, sizeof local);
  }
  if (!read || Get32(local) != kLocalSignature) Fail(u"Invalid local header in the zip file.");
  const int64_t dataStart = info.StreamStart + 30 + Get16(local + 26) + Get16(local + 28);
  if (dataStart > s.Size()) Fail(u"Invalid local header in the zip file.");
  switch (static_cast<int32_t>(info.CompressionMode)) {
    case 0:
      // A stored member must lie inside the container, or its size would be a lie.
      if (info.CompressedSize > s.Size() - dataStart) InvalidZip();
      return std::make_unique<TStoredStream>(s, dataStart, info.CompressedSize, FBudget);
    case 8:
      if (info.UnCompressedSize > FBudget->Limit) OverBudget();
      return std::make_unique<TXDecompressStream>(s, dataStart, info.UnCompressedSize, FBudget,
                                                  FReadAheadMin >= 0 && info.UnCompressedSize >= FReadAheadMin,
                                                  info.CompressedSize);
    default:
      Fail(u"Compression mode not supported.");
  }
}

}  // namespace xlr
