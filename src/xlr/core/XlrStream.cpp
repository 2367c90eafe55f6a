/*
 * Provides the reader's byte streams: a growable in-memory buffer and a read-only stdio file that
 * uses 64-bit offsets, plus helpers built on their Read and Write. Both stream types clamp a new
 * position into the range 0 to Size, so a later read starts at a valid point or at the end. A
 * single Read or Write may move fewer bytes than asked, so StreamReadAll and StreamWriteAll loop
 * until the full count has moved and throw if a call moves nothing. The Sh helpers check an offset
 * and count against a span before reading, and CopyStream moves one stream into another in fixed
 * blocks. The base TStream::Write always throws, so a stream type without its own Write cannot be
 * written.
 */
#include "xlr/core/XlrStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

// Copies min(count, Size - FPos) bytes and advances the position by that much. With size 10,
// position 8 and count 5, it copies 2 bytes and leaves the position at 10, and each later call
// returns 0.
size_t TMemoryStream::Read(void* buffer, size_t count) {
  const int64_t left = Size() - FPos;
  const size_t n = left <= 0 ? 0 : std::min<size_t>(count, static_cast<size_t>(left));
  if (n > 0) std::memcpy(buffer, FData.data() + FPos, n);
  FPos += static_cast<int64_t>(n);
  return n;
}

// For a 10-byte buffer, -3 becomes 0 and 20 becomes 10, so Read never starts outside the data.
void TMemoryStream::SetPosition(int64_t pos) { FPos = std::clamp<int64_t>(pos, 0, Size()); }

TFileStream::TFileStream(const std::string& utf8Path) : FFileName(utf8Path) {
  FFile = std::fopen(utf8Path.c_str(), "rb");
  if (!FFile) {
    // The message holds the path and the C library's reason for the failed fopen.
    throw EXlrException(Utf8ToUtf16("Cannot open file \"" + utf8Path + "\": " + std::strerror(errno)));
  }
  // A folder opens for reading here, and only its first read would fail.
  struct stat info {};
  // The stream is closed before throwing, so the destructor of a half-built object never runs with
  // an open handle.
  if (fstat(fileno(FFile), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(FFile);
    FFile = nullptr;
    throw EXlrException(Utf8ToUtf16("Cannot open file \"" + utf8Path + "\": it is a folder"));
  }
  // 64-bit offsets: workbooks above 2 GB keep exact positions.
  if (fseeko(FFile, 0, SEEK_END) == 0) {
    // A negative ftello result is stored as size 0 rather than as a negative size.
    const off_t end = ftello(FFile);
    FSize = end < 0 ? 0 : static_cast<int64_t>(end);
  }
  // Rewinds after measuring the size, so the first Read starts at byte 0.
  fseeko(FFile, 0, SEEK_SET);
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  // fread may return fewer bytes at end of file or on error. Only the bytes actually read are
  // added to FPos.
  const size_t n = std::fread(buffer, 1, count, FFile);
  FPos += static_cast<int64_t>(n);
  return n;
}

void TFileStream::SetPosition(int64_t pos) {
  // Clamps to the size measured at open, so bytes added to the file later cannot be reached by
  // seeking.
  FPos = std::clamp<int64_t>(pos, 0, FSize);
  fseeko(FFile, static_cast<off_t>(FPos), SEEK_SET);
}

size_t TStream::Write(const void*, size_t) { throw EXlrException(u"Stream write Error"); }

// Writes at the current position and grows the buffer when needed. With size 4, position 2 and
// count 5, the size becomes 7 and the position 7. Position is never past Size, so no gap is left.
// A count of 0 returns before touching the buffer.
size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const size_t end = static_cast<size_t>(FPos) + count;
  if (end > FData.size()) FData.resize(end);
  std::memcpy(FData.data() + FPos, buffer, count);
  FPos = static_cast<int64_t>(end);
  return count;
}

// Loops because one Read may return only part of the count. A zero return means no more data and
// throws EXlrReadError.
void StreamReadAll(TStream& stream, void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = stream.Read(p, count);
    if (n < 1) throw EXlrReadError(u"Stream read error");
    p += n;
    count -= n;
  }
}

void StreamWriteAll(TStream& stream, const void* buffer, size_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    // A stream with no Write of its own throws from TStream::Write here before the zero check is
    // reached.
    const size_t n = stream.Write(p, count);
    if (n < 1) throw EXlrException(u"Stream write Error");
    p += n;
    count -= n;
  }
}

namespace {
// Compares count with size minus offset instead of adding, so a huge count cannot wrap around.
// With size 10, offset 8 and count 3, 3 is more than 2, so it throws.
void CheckBuffer(std::span<uint8_t> buffer, size_t offset, size_t count) {
  if (offset > buffer.size() || count > buffer.size() - offset) throw EXlrRangeError();
}
}  // namespace

void Sh::Read(TStream& stream, std::span<uint8_t> buffer, size_t offset, size_t count) {
  // A zero count returns before the bounds check, so even an out-of-range offset is accepted when
  // nothing is read.
  if (count == 0) return;
  CheckBuffer(buffer, offset, count);
  StreamReadAll(stream, buffer.data() + offset, count);
}

size_t Sh::Read(TStream& stream, std::span<uint8_t> buffer, size_t offset, bool readAll, size_t count) {
  if (count == 0) return 0;
  CheckBuffer(buffer, offset, count);
  if (readAll) {
    StreamReadAll(stream, buffer.data() + offset, count);
    return count;
  }
  // Without readAll this is one Read that may return fewer than count bytes, so callers must use
  // the returned number.
  const size_t n = stream.Read(buffer.data() + offset, count);
  // The cast selects the int64_t alternative of TMessageValue for the byte count.
  if (n == 0) throw EXlrReadError(TXlrMessages::GetString(TXlrErr::ErrEofReached, {static_cast<int64_t>(count)}));
  return n;
}

void Sh::CopyStream(TStream& source, TStream& dest) {
  uint8_t block[4095];
  for (;;) {
    const size_t n = source.Read(block, sizeof block);
    // Ends at the first zero-byte read. Bytes already written to dest stay there if a later write
    // throws.
    if (n == 0) return;
    StreamWriteAll(dest, block, n);
  }
}

std::unique_ptr<TMemoryStream> TMemoryStream_Create(std::span<const uint8_t> bytes) {
  return std::make_unique<TMemoryStream>(bytes.data(), bytes.size());
}

std::unique_ptr<TMemoryStream> TMemoryStream_Create(std::span<const uint8_t> bytes, size_t offset, size_t count) {
  // Applies the same overflow-free check as CheckBuffer, but to read-only bytes, before any stream
  // is built.
  if (offset > bytes.size() || count > bytes.size() - offset) throw EXlrRangeError();
  return std::make_unique<TMemoryStream>(bytes.data() + offset, count);
}

std::vector<uint8_t> TMemoryStream_ToArray(const TMemoryStream& stream) { return stream.Data(); }

std::unique_ptr<TMemoryStream> GetResourceStream(std::string_view name) {
  // Every name throws, so no resource stream is ever returned.
  throw EXlrException(u"Resource " + Utf8ToUtf16(std::string(name)) + u" not found");
}

}  // namespace xlr
