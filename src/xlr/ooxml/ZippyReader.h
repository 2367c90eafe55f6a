// Read-only zip container: the central directory is read once on open, members are
// streamed from the container by position (stored) or through raw inflate (deflated).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xlr/core/HandOff.h"
#include "xlr/core/XlrStream.h"

namespace xlr {

// The member's method word is kept as stored; only 0 and 8 can be read.
enum class TCompressionMode : int32_t { cmAutomatic = -1, cmStored = 0, cmDeflated = 8 };

struct TZipFileInfo {
  std::u16string FileName;  // every "\" already turned into "/"
  TCompressionMode CompressionMode = TCompressionMode::cmStored;
  int64_t StreamStart = 0;  // offset of the local header
  double FileDateTime = 0;  // days since 30 December 1899
  uint32_t CRC = 0;         // as stored; never verified
  int64_t CompressedSize = 0;
  int64_t UnCompressedSize = 0;
};

// Members in directory order plus a name index; a repeated name indexes the later entry.
class TZipFileList {
public:
  explicit TZipFileList(bool ignoreCase) : FIgnoreCase(ignoreCase) {}
  int32_t Add(std::unique_ptr<TZipFileInfo> info);
  void Clear();
  bool Contains(std::u16string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(FFiles.size()); }
  // Raises "Key not found in uDictionary" for a missing name.
  const TZipFileInfo& ItemsByName(std::u16string_view name) const;
  // Raises "Index out of bounds" outside 0..Count-1.
  const TZipFileInfo& ItemsByIndex(int32_t index) const;
  bool IgnoreCase() const { return FIgnoreCase; }

private:
  std::u16string Key(std::u16string_view name) const;
  bool FIgnoreCase;
  std::vector<std::unique_ptr<TZipFileInfo>> FFiles;
  std::unordered_map<std::u16string, const TZipFileInfo*> FCache;
};

// Caps what all members of one container may inflate to (stored members count as read),
// so a zip bomb cannot fill memory or keep us busy, nor can one stored member read again
// under many names or by many references: shared by the reader and the member streams it
// hands out.
// While a member is inflated ahead, its worker reads the container too: every read of the
// container by the reader and its streams is made under Container. Member streams read on
// different threads spend the budget at once, so Used is counted atomically.
struct TInflateBudget {
  int64_t Limit = 0;
  std::atomic<int64_t> Used{0};
  std::mutex Container;
  // Counts bytes read from a member; past the limit raises "The package expands beyond
  // what its size allows.".
  void Spend(size_t bytes);
};

// A stored member: reads go straight to the container at the member's offset.
class TStoredStream final : public TStream {
public:
  TStoredStream(TStream& zipStream, int64_t zipStart, int64_t streamLen,
                std::shared_ptr<TInflateBudget> budget = nullptr)
      : FZipStream(zipStream), FZipStart(zipStart), FStreamLen(streamLen), FBudget(std::move(budget)) {}
  size_t Read(void* buffer, size_t count) override;
  int64_t Position() const override { return FPosition; }
  // Outside 0..Size() raises "Trying to read after the end of the stream.".
  void SetPosition(int64_t pos) override { Seek(pos, 0); }
  int64_t Size() const override { return FStreamLen; }
  // origin 0 = from start, 1 = from current, 2 = from end; returns the new position.
  int64_t Seek(int64_t offset, int origin);

private:
  TStream& FZipStream;
  int64_t FZipStart;
  int64_t FPosition = 0;
  int64_t FStreamLen;
  std::shared_ptr<TInflateBudget> FBudget;
};

struct TZState;

// A deflated member (raw deflate, window bits -15). Size() is the declared uncompressed
// size; output stops there even if the deflate data goes on. Input stops at the member's
// compressed size (or the container's end, for -1): deflate data that ends there unfinished
// is a truncated member, XlsErr 13.
//
// With readAhead a worker of the stream reads and inflates ahead of the reader (through the
// core's hand-off), so that inflating and what the reader does with the bytes overlap;
// what the reader sees is the same: the same bytes, the same errors at the same reads,
// the same budget. The worker ends with the stream.
class TXDecompressStream final : public TStream {
public:
  TXDecompressStream(TStream& zipStream, int64_t zipStart, int64_t unCompressedSize,
                     std::shared_ptr<TInflateBudget> budget, bool readAhead = false, int64_t compressedSize = -1);
  ~TXDecompressStream() override;
  TXDecompressStream(const TXDecompressStream&) = delete;
  TXDecompressStream& operator=(const TXDecompressStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  // The bytes where they were inflated: in the worker's block, or in the inflater's buffer.
  size_t ReadView(const uint8_t*& data, size_t count, uint8_t* scratch) override;
  int64_t Position() const override { return FOutPos; }
  // Forward seeks read and drop; a seek to 0 restarts; other backward seeks raise.
  void SetPosition(int64_t pos) override;
  int64_t Size() const override { return FUncompressedSize; }

private:
  struct TBlock;
  void Restart();
  size_t Inflate(uint8_t* out, size_t count);
  size_t ReadAhead(uint8_t* out, size_t count);
  size_t InflateView(const uint8_t*& data, size_t count);
  size_t ReadAheadView(const uint8_t*& data, size_t count, size_t given);
  // Starts the worker; false (reading in line from now on) when no thread can be had.
  bool StartAhead();
  // The worker: inflates the rest of the member (limit bytes at most) into blocks.
  void InflateAhead(THandOff<TBlock>& ahead, int64_t limit);
  // Reads compressed bytes from FStreamPos on (not past the member's end).
  size_t ReadCompressed(uint8_t* out, size_t count);
  // One inflate call, the input refilled through in first when it has run out (inEnd set
  // once the member's compressed data is all read): how it went.
  enum class TStep { Going, End, Truncated, Broken };
  TStep InflateStep(std::vector<uint8_t>& in, bool& inEnd);
  void FeedInput(std::vector<uint8_t>& in, bool& inEnd);
  TStep StepOf(int result, bool inEnd) const;
  TStream& FZipStream;
  int64_t FZipStart;
  int64_t FZipEnd;     // the container position where the member's compressed data ends
  int64_t FStreamPos;  // next container byte to feed to inflate
  int64_t FUncompressedSize;  // as the member's header declares it: what the stream reports and gives at most
  int64_t FOutPos = 0;
  bool FStreamEnd = false;
  std::shared_ptr<TInflateBudget> FBudget;
  std::unique_ptr<TZState> FZ;
  std::vector<uint8_t> FBuffer;
  bool FReadAhead = false;
  std::unique_ptr<THandOff<TBlock>> FAhead;  // the worker, once started
  std::unique_ptr<TBlock> FBlock;            // the block being read out
  size_t FBlockTaken = 0;
};

class TZippyReader {
public:
  explicit TZippyReader(bool ignoreCase);
  ~TZippyReader();
  TZippyReader(const TZippyReader&) = delete;
  TZippyReader& operator=(const TZippyReader&) = delete;

  // Members of at least minBytes (inflated) are read ahead on a worker of their stream;
  // -1 (the default) reads all in line.
  void SetReadAhead(int64_t minBytes) { FReadAheadMin = minBytes; }
  // Raises "Invalid zip file." when the directory cannot be read.
  void Open(TStream& stream);
  void Open(std::unique_ptr<TStream> stream);
  // False when no end record is found; other faults raise. A failure leaves it closed.
  bool TryOpen(TStream& stream);
  bool TryOpen(std::unique_ptr<TStream> stream);
  void Close();

  bool FileExists(std::u16string_view name) const { return FFileList.Contains(name); }
  // A new stream over the member, owned by the caller; it reads through the container,
  // so it must not outlive it.
  std::unique_ptr<TStream> GetFile(std::u16string_view name);
  std::unique_ptr<TStream> GetFile(const TZipFileInfo& info);
  const TZipFileList& FileList() const { return FFileList; }

private:
  bool DoTryOpen(TStream& stream);
  bool LoadCentralDirectory();
  TZipFileList FFileList;
  TStream* FZipStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  std::shared_ptr<TInflateBudget> FBudget;
  int64_t FReadAheadMin = -1;
};

// Days since 30 December 1899 for a DOS date and time, clamped to valid values.
double DosDateTimeToDateTime(uint16_t dosDate, uint16_t dosTime);

}  // namespace xlr
