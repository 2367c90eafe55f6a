// A compound (OLE2) file opened for reading: select one stream by name or path, then
// read it sequentially through the sector chains. Never writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/ole2/Ole2Chain.h"
#include "xlr/ole2/Ole2Directory.h"
#include "xlr/ole2/Ole2Fat.h"
#include "xlr/ole2/Ole2Header.h"
#include "xlr/ole2/SectorBuffer.h"

namespace xlr {

class TOle2File {
public:
  // Opens the container at the stream's position; the stream stays the caller's and
  // must outlive the object. An input that is not a compound file raises the text of
  // XlsErr 7, or with allowNonOle only sets NotOleDoc, the position put back.
  explicit TOle2File(TStream& stream, bool allowNonOle = false);
  ~TOle2File();
  TOle2File(const TOle2File&) = delete;
  TOle2File& operator=(const TOle2File&) = delete;

  bool NotOleDoc() const { return FNotOleDoc; }

  // Selects a stream by name (letter case ignored), or by path when the name starts
  // with U+0000 (parts separated by U+0000, the first being the root's name). Not
  // found: false with allowMissing, else XlsErr 7; either way no stream is selected.
  bool SelectStream(std::u16string_view name, bool allowMissing = false);

  // Reads count bytes at the position into buffer, or skips them when buffer is null.
  // Past the end: XlsErr 13 with the missing byte count, the position unchanged.
  void Read(void* buffer, size_t count) {
    // Most reads (record headers and bodies) lie inside the sector read last.
    const uint64_t offset = static_cast<uint64_t>(FStreamPos) - FFastStart;
    if (offset < FFastLength && count <= FFastLength - offset) {
      if (buffer && count) std::memcpy(buffer, FRun.data() + offset, count);
      FStreamPos += static_cast<int64_t>(count);
      return;
    }
    ReadChained(buffer, count);
  }
  // The next count bytes of the stream, when they lie in what was read last (nothing is
  // read and the position stays), else null. Valid until the next read.
  const uint8_t* Peek(size_t count) const {
    const uint64_t offset = static_cast<uint64_t>(FStreamPos) - FFastStart;
    return offset < FFastLength && count <= FFastLength - offset ? FRun.data() + offset : nullptr;
  }
  // The next count bytes of the stream in place, the position moved past them, when they
  // lie in what was read last; else null, nothing read. Valid until the next read.
  const uint8_t* ReadInPlace(size_t count) {
    const uint64_t offset = static_cast<uint64_t>(FStreamPos) - FFastStart;
    if (offset >= FFastLength || count > FFastLength - offset) return nullptr;
    FStreamPos += static_cast<int64_t>(count);
    return FRun.data() + offset;
  }
  // Up to count bytes of the stream at offset into dest (fewer where the stream ends): the
  // number copied, 0 when the stream cannot give them there (its sector chain broken, say).
  // The position stays, and so does what was read last: a look elsewhere in the stream
  // costs the reads that follow nothing.
  size_t PeekAt(int64_t offset, uint8_t* dest, size_t count);
  // True when at most count bytes remain.
  bool NextEof(int64_t count) const { return FStreamPos + count >= Length(); }
  // Forward to an absolute position by skipping; backwards is XlsErr 4.
  void SeekForward(int64_t position);
  int64_t Position() const { return FStreamPos; }
  // Outside 0..Length: XlsErr 12, the position unchanged.
  void SetPosition(int64_t value);
  void Position(int64_t value) { SetPosition(value); }
  // The size of the selected entry when it is a stream, else 0.
  int64_t Length() const;

  // Every directory entry in SID order (with a copy of each entry when withEntries).
  TDirEntryList ListDirs(bool withEntries);

  const TOle2Header& Header() const { return *FHeader; }
  const TOle2FAT& FAT() const { return *FFat; }
  const TOle2MiniFAT& MiniFAT() const { return *FMiniFat; }

private:
  // Calls visit(entryBytes) for every 128-byte slot of the directory, in order, until
  // it returns true.
  template <typename Visit>
  void WalkDirectory(Visit&& visit);
  TOle2Chain& DirChain();
  // The bytes of entry sid, read into sector (held: the index of the directory sector it
  // holds, -1 for none); null when the directory has no such entry.
  const uint8_t* DirEntry(int32_t sid, std::vector<uint8_t>& sector, int64_t& held);
  // The root's child of that name; none when the root's tree cannot be followed.
  std::unique_ptr<TOle2Directory> FindRootChild(std::u16string_view name);
  std::unique_ptr<TOle2Directory> FindDir(std::u16string_view name);
  std::unique_ptr<TOle2Directory> FindDirWithPath(std::u16string_view path);
  // Streams below the cutoff are kept in the mini stream.
  bool InMiniStream() const { return DIR->ulSize < static_cast<int64_t>(FHeader->ulMiniSectorCutoff); }
  void ReadChained(void* buffer, size_t count);
  void ReadMini(uint8_t* buffer, size_t count);
  void ReadBig(uint8_t* buffer, size_t count);

  // The most read at once from a regular stream.
  static constexpr size_t RunBytes = 64 * 1024;
  TBufferedReadStream FStream;
  std::unique_ptr<TOle2Header> FHeader;
  std::unique_ptr<TOle2FAT> FFat;
  std::unique_ptr<TOle2MiniFAT> FMiniFat;
  std::unique_ptr<TSectorBuffer> SectorBuffer;
  std::unique_ptr<TOle2Directory> ROOT;
  std::unique_ptr<TOle2Directory> DIR;
  // The chains of the directory, of the mini stream (the root's) and of the selected stream.
  std::unique_ptr<TOle2Chain> FDirChain;
  std::unique_ptr<TOle2Chain> FMiniStream;
  std::unique_ptr<TOle2Chain> FChain;
  int64_t FStreamPos = 0;
  // The sectors of a regular stream last read, one run of them that follow each other in
  // the file, read at once: the stream bytes FFastStart .. + FFastLength (a length of 0
  // when it holds none of the selected stream's).
  std::vector<uint8_t> FRun;
  uint64_t FFastStart = 0;
  uint64_t FFastLength = 0;
  bool FNotOleDoc = false;
};

}  // namespace xlr
