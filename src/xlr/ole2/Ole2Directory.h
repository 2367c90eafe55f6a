// Directory entries of a compound file: one 128-byte entry, and a listing of them all.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xlr {

enum class STGTY : uint8_t { INVALID = 0, STORAGE = 1, STREAM = 2, LOCKBYTES = 3, PROPERTY = 4, ROOT = 5 };
enum class DECOLOR : uint8_t { RED = 0, BLACK = 1 };

class TOle2Directory {
public:
  static constexpr size_t EntrySize = 128;
  // A private copy of the entry at data.
  explicit TOle2Directory(const uint8_t* data);

  // Bytes of the name without its terminating zero; 0 for a length outside 2..64.
  int32_t NameSize() const;
  std::u16string Name() const;
  STGTY ObjType() const { return static_cast<STGTY>(Data[66]); }
  DECOLOR Color() const { return static_cast<DECOLOR>(Data[67]); }
  int32_t LeftSid() const { return static_cast<int32_t>(U32(68)); }
  int32_t RightSid() const { return static_cast<int32_t>(U32(72)); }
  int32_t ChildSid() const { return static_cast<int32_t>(U32(76)); }
  uint32_t SectStart() const { return U32(116); }
  // Sizes are taken as 32-bit: the high part of the field is not read.
  uint32_t xulSize() const { return U32(120); }
  int64_t ulSize;

private:
  uint32_t U32(size_t off) const {
    return static_cast<uint32_t>(Data[off]) | (static_cast<uint32_t>(Data[off + 1]) << 8) |
           (static_cast<uint32_t>(Data[off + 2]) << 16) | (static_cast<uint32_t>(Data[off + 3]) << 24);
  }
  std::array<uint8_t, EntrySize> Data;
};

struct TOneDirEntry {
  std::u16string Name;
  int32_t LeftSid = -1;
  int32_t RightSid = -1;
  int32_t ChildSid = -1;
  bool Deleted = false;
  DECOLOR Color = DECOLOR::RED;
  STGTY DirType = STGTY::INVALID;
  std::unique_ptr<TOle2Directory> Ole2Dir;  // only when the listing carries entries
};

// Entries in directory order: item i is the entry with SID i.
using TDirEntryList = std::vector<std::unique_ptr<TOneDirEntry>>;

}  // namespace xlr
