#include "xlr/ole2/Ole2File.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "xlr/core/StringComparer.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return StringComparer::InvariantCultureIgnoreCase().Equals(a, b);
}

}  // namespace

TOle2File::TOle2File(TStream& stream, bool allowNonOle) : FStream(stream) {
  const int64_t start = FStream.Position();
  FHeader = std::make_unique<TOle2Header>(FStream);
  if (FHeader->NotOleDoc) {
    if (!allowNonOle) throw EXlrException(XlsMessages::GetString(TXlsErr::ErrFileIsNotXLS));
    FNotOleDoc = true;
    FStream.SetPosition(start);
    return;
  }
  FFat = std::make_unique<TOle2FAT>(*FHeader, FStream);
  FMiniFat = std::make_unique<TOle2MiniFAT>(*FHeader, *FFat, FStream);
  SectorBuffer = std::make_unique<TSectorBuffer>(*FHeader, FStream);
  // The root entry is the first slot of the directory; its chain holds the mini stream.
  SectorBuffer->Load(FHeader->sectDirStart());
  ROOT = std::make_unique<TOle2Directory>(SectorBuffer->Bytes());
}

TOle2File::~TOle2File() = default;

TOle2Chain& TOle2File::DirChain() {
  if (!FDirChain) FDirChain = std::make_unique<TOle2Chain>(*FFat, FHeader->sectDirStart(), true);
  return *FDirChain;
}

template <typename Visit>
void TOle2File::WalkDirectory(Visit&& visit) {
  const uint32_t perSector = FHeader->SectorSize / TOle2Directory::EntrySize;
  std::vector<uint8_t> sector(FHeader->SectorSize);
  TOle2Chain& chain = DirChain();
  for (uint64_t i = 0; chain.Has(i); ++i) {
    FHeader->ReadSector(FStream, chain.Sector(i), sector.data());
    for (uint32_t slot = 0; slot < perSector; ++slot) {
      if (visit(sector.data() + size_t(slot) * TOle2Directory::EntrySize)) return;
    }
  }
}

const uint8_t* TOle2File::DirEntry(int32_t sid, std::vector<uint8_t>& sector, int64_t& held) {
  const uint32_t perSector = FHeader->SectorSize / TOle2Directory::EntrySize;
  const uint64_t index = static_cast<uint32_t>(sid) / perSector;
  uint32_t s;
  if (sid < 0 || !DirChain().TrySector(index, s)) return nullptr;
  if (held != static_cast<int64_t>(index)) {
    held = -1;
    FHeader->ReadSector(FStream, s, sector.data());
    held = static_cast<int64_t>(index);
  }
  return sector.data() + size_t(static_cast<uint32_t>(sid) % perSector) * TOle2Directory::EntrySize;
}

std::unique_ptr<TOle2Directory> TOle2File::FindRootChild(std::u16string_view name) {
  // The root's children form a tree through their left and right links. A link out of the
  // directory or back to an entry already seen leaves the tree unreadable: nothing found.
  std::vector<uint8_t> sector(FHeader->SectorSize);
  int64_t held = -1;
  std::vector<int32_t> pending{ROOT->ChildSid()};
  std::unordered_set<int32_t> seen;
  while (!pending.empty()) {
    const int32_t sid = pending.back();
    pending.pop_back();
    if (sid < 0) continue;
    const uint8_t* entry = DirEntry(sid, sector, held);
    if (!entry || !seen.insert(sid).second) return nullptr;
    TOle2Directory dir(entry);
    if (dir.ObjType() != STGTY::INVALID && SameName(dir.Name(), name)) return std::make_unique<TOle2Directory>(dir);
    pending.push_back(dir.RightSid());
    pending.push_back(dir.LeftSid());
  }
  return nullptr;
}

std::unique_ptr<TOle2Directory> TOle2File::FindDir(std::u16string_view name) {
  // The file's own streams are the root's children: a storage listed before them (an
  // embedded document) may hold streams of the same names.
  if (std::unique_ptr<TOle2Directory> child = FindRootChild(name)) return child;
  // Else the first entry of that name anywhere, as long as it is in use.
  std::unique_ptr<TOle2Directory> found;
  WalkDirectory([&](const uint8_t* entry) {
    TOle2Directory dir(entry);
    if (dir.ObjType() == STGTY::INVALID || !SameName(dir.Name(), name)) return false;
    found = std::make_unique<TOle2Directory>(dir);
    return true;
  });
  return found;
}

TDirEntryList TOle2File::ListDirs(bool withEntries) {
  TDirEntryList list;
  WalkDirectory([&](const uint8_t* entry) {
    auto dir = std::make_unique<TOle2Directory>(entry);
    auto one = std::make_unique<TOneDirEntry>();
    one->Name = dir->Name();
    one->LeftSid = dir->LeftSid();
    one->RightSid = dir->RightSid();
    one->ChildSid = dir->ChildSid();
    one->Color = dir->Color();
    one->DirType = dir->ObjType();
    if (withEntries) one->Ole2Dir = std::move(dir);
    list.push_back(std::move(one));
    return false;
  });
  return list;
}

std::unique_ptr<TOle2Directory> TOle2File::FindDirWithPath(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  path.remove_prefix(1);
  for (;;) {
    const size_t zero = path.find(u'\0');
    parts.push_back(path.substr(0, zero));
    if (zero == std::u16string_view::npos) break;
    path.remove_prefix(zero + 1);
  }
  TDirEntryList dirs = ListDirs(true);
  if (dirs.empty()) return nullptr;
  // Depth first, left before right, a matching name going down to its children: the
  // order of a recursive search, kept on a stack of our own so that neither a deep
  // tree nor a cyclic one can exhaust the call stack. A SID met twice is a cycle.
  struct Item {
    int32_t sid;
    size_t depth;
  };
  std::vector<Item> pending{{0, 0}};
  std::vector<bool> visited(dirs.size(), false);
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    if (item.sid < 0) continue;
    if (static_cast<size_t>(item.sid) >= dirs.size()) ThrowInvalid();
    if (visited[size_t(item.sid)]) ThrowInvalid();
    visited[size_t(item.sid)] = true;
    TOneDirEntry& entry = *dirs[size_t(item.sid)];
    if (SameName(entry.Name, parts[item.depth])) {
      if (item.depth + 1 == parts.size()) return std::move(entry.Ole2Dir);
      pending.push_back({entry.ChildSid, item.depth + 1});
    } else {
      pending.push_back({entry.RightSid, item.depth});
      pending.push_back({entry.LeftSid, item.depth});
    }
  }
  return nullptr;
}

bool TOle2File::SelectStream(std::u16string_view name, bool allowMissing) {
  DIR.reset();
  FChain.reset();
  FFastLength = 0;
  std::unique_ptr<TOle2Directory> found =
      !name.empty() && name[0] == u'\0' ? FindDirWithPath(name) : FindDir(name);
  if (!found) {
    if (allowMissing) return false;
    XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
  }
  DIR = std::move(found);
  const TOle2AllocTable& table = InMiniStream() ? static_cast<const TOle2AllocTable&>(*FMiniFat) : *FFat;
  FChain = std::make_unique<TOle2Chain>(table, DIR->SectStart(), true);
  FStreamPos = 0;
  return true;
}

int64_t TOle2File::Length() const {
  if (!DIR || DIR->ObjType() != STGTY::STREAM) return 0;
  return DIR->ulSize;
}

void TOle2File::SetPosition(int64_t value) {
  if (value < 0 || value > Length()) XlsMessages::ThrowException(TXlsErr::ErrInvalidStream, {std::u16string()});
  FStreamPos = value;
}

void TOle2File::SeekForward(int64_t position) {
  if (position < FStreamPos) ThrowInvalid();
  if (position > FStreamPos) Read(nullptr, static_cast<size_t>(position - FStreamPos));
}

size_t TOle2File::PeekAt(int64_t offset, uint8_t* dest, size_t count) {
  const int64_t length = Length();
  if (offset < 0 || offset >= length) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), length - offset));
  const uint64_t inRun = static_cast<uint64_t>(offset) - FFastStart;
  if (inRun < FFastLength && count <= FFastLength - inRun) {
    std::memcpy(dest, FRun.data() + inRun, count);
    return count;
  }
  const int64_t at = FStreamPos;
  bool read = true;
  try {
    if (InMiniStream()) {
      // The mini stream is read through the sector buffer anyway.
      FStreamPos = offset;
      Read(dest, count);
    } else {
      // A sector at a time through the sector buffer, so that the run read last stays.
      const uint32_t shift = static_cast<uint32_t>(FHeader->uSectorShift);
      const uint32_t sectorSize = FHeader->SectorSize;
      for (size_t done = 0; done < count;) {
        const uint64_t pos = static_cast<uint64_t>(offset) + done;
        uint32_t s;
        read = FChain->TrySector(pos >> shift, s);
        if (!read) break;
        SectorBuffer->Load(s);
        const size_t within = static_cast<size_t>(pos & (sectorSize - 1));
        const size_t n = std::min<size_t>(sectorSize - within, count - done);
        std::memcpy(dest + done, SectorBuffer->Bytes() + within, n);
        done += n;
      }
    }
  } catch (const EXlrException&) {
    read = false;
  }
  FStreamPos = at;
  return read ? count : 0;
}

void TOle2File::ReadChained(void* buffer, size_t count) {
  if (count == 0 || !DIR) return;
  const int64_t size = DIR->ulSize;
  if (count > static_cast<uint64_t>(size - FStreamPos)) {
    const uint64_t missing = static_cast<uint64_t>(FStreamPos) + count - static_cast<uint64_t>(size);
    XlsMessages::ThrowException(TXlsErr::ErrEofReached, {static_cast<int64_t>(missing)});
  }
  const int64_t startPos = FStreamPos;
  FFastLength = 0;
  try {
    if (InMiniStream())
      ReadMini(static_cast<uint8_t*>(buffer), count);
    else
      ReadBig(static_cast<uint8_t*>(buffer), count);
  } catch (...) {
    FStreamPos = startPos;
    throw;
  }
}

void TOle2File::ReadBig(uint8_t* buffer, size_t count) {
  const uint32_t shift = static_cast<uint32_t>(FHeader->uSectorShift);
  const uint32_t sectorSize = FHeader->SectorSize;
  // No stream can reach past the sectors the FAT describes; a longer one goes round a loop.
  if (static_cast<uint64_t>(FStreamPos + int64_t(count) - 1) >> shift >= FFat->Count()) ThrowInvalid();
  uint64_t index = static_cast<uint64_t>(FStreamPos) >> shift;
  uint32_t s = FChain->Sector(index);
  if (FRun.size() < std::max<size_t>(RunBytes, sectorSize)) FRun.resize(std::max<size_t>(RunBytes, sectorSize));
  const uint32_t maxRun = static_cast<uint32_t>(FRun.size() >> shift);
  size_t done = 0;
  for (;;) {
    FFastLength = 0;  // a failed load leaves the buffer half overwritten
    const uint64_t sectorStart = static_cast<uint64_t>(FStreamPos) & ~static_cast<uint64_t>(sectorSize - 1);
    // The sectors that come next in the chain and also next in the file, as far as the
    // stream goes, are read with this one. Looking ahead never fails: a chain broken
    // further on is refused when a read gets there.
    const uint64_t streamSectors = (static_cast<uint64_t>(DIR->ulSize) - sectorStart + sectorSize - 1) >> shift;
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(streamSectors, maxRun));
    uint32_t run = 1;
    for (uint32_t t; run < want && FChain->TrySector(index + run, t) && t == s + run; ++run) {
    }
    const uint32_t got = FHeader->ReadSectors(FStream, s, run, FRun.data());
    const uint32_t offset = static_cast<uint32_t>(static_cast<uint64_t>(FStreamPos) - sectorStart);
    // What of these sectors belongs to the stream, for the reads that follow.
    FFastStart = sectorStart;
    FFastLength = std::min<uint64_t>(static_cast<uint64_t>(got) << shift, static_cast<uint64_t>(DIR->ulSize) - sectorStart);
    const size_t n = std::min<size_t>(FFastLength - offset, count - done);
    if (buffer) std::memcpy(buffer + done, FRun.data() + offset, n);
    done += n;
    FStreamPos += static_cast<int64_t>(n);
    if (done == count) break;
    index += got;
    s = FChain->Sector(index);
  }
}

void TOle2File::ReadMini(uint8_t* buffer, size_t count) {
  const uint32_t miniShift = static_cast<uint32_t>(FHeader->uMiniSectorShift());
  const uint32_t miniSize = 1u << miniShift;
  const uint32_t ratioShift = static_cast<uint32_t>(FHeader->uSectorShift) - miniShift;
  const uint32_t perSector = 1u << ratioShift;
  if (static_cast<uint64_t>(FStreamPos + int64_t(count) - 1) >> miniShift >= FMiniFat->Count()) ThrowInvalid();
  // The mini stream is the root's chain, mapped once for every stream kept in it.
  if (!FMiniStream) FMiniStream = std::make_unique<TOle2Chain>(*FFat, ROOT->SectStart(), false);
  uint64_t index = static_cast<uint64_t>(FStreamPos) >> miniShift;
  size_t done = 0;
  for (;;) {
    const uint32_t m = FChain->Sector(index);
    SectorBuffer->Load(FMiniStream->Sector(m >> ratioShift));
    const uint32_t o = (m & (perSector - 1)) * miniSize;
    const uint32_t offset = static_cast<uint32_t>(FStreamPos & (miniSize - 1));
    const size_t n = std::min<size_t>(miniSize - offset, count - done);
    if (buffer) std::memcpy(buffer + done, SectorBuffer->Bytes() + o + offset, n);
    done += n;
    FStreamPos += static_cast<int64_t>(n);
    if (done == count) break;
    ++index;
  }
}

}  // namespace xlr
