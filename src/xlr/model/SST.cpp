#include "xlr/model/SST.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "xlr/core/LargeBlock.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/RecordCursor.h"
#include "xlr/model/RichString.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace xlr {

uint32_t TSSTRecord::Get_Count() const { return TSpanReader(Data).U32(4); }

namespace {
// The arena is filled in chunks of this many characters; a larger text gets its own.
constexpr size_t kArenaChunk = 32 * 1024;
// However many strings a part announces, no more than this many are made room for before
// they are seen; past it the table grows as they come. The index list's room and the
// look-up are only touched as strings come.
constexpr int64_t kMaxReserve = int64_t(1) << 22;
// The fewest bytes of a shared-strings part that can hold one more distinct string
// ("<si><t>x</t></si>" and a line break).
constexpr int64_t kMinItemBytes = 16;
// A slot keeps an entry's position + 1 below its hash bits, in no more bits than slot
// numbers have: at most half of 2^32 slots hold entries.
constexpr uint32_t kMaxEntries = (uint32_t(1) << 31) - 1;
// A look-up of this many bytes or more comes fresh from the system.
constexpr size_t kFaultInBytes = 256 * 1024;

// Faults in the whole pages of [p, p + bytes) writable in one system call where the system
// has one (else by reading and writing back a byte of each page); the bytes stay as they
// are. A table read before it is written (zeroed by the system, as calloc leaves a large
// one) otherwise takes two faults a page, the second to copy the shared zero page.
void FaultInForWrite(void* p, size_t bytes) {
  constexpr uintptr_t Page = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + Page - 1) & ~(Page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(Page - 1);
  if (end <= begin) return;
#if defined(__linux__)
  if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0) return;
#endif
  for (uintptr_t a = begin; a < end; a += Page) {
    volatile unsigned char* byte = reinterpret_cast<volatile unsigned char*>(a);
    *byte = *byte;
  }
}
// Slabs hold up to this many blocks (1 MB).
constexpr size_t kMaxSlabBlocks = 32;
// The entries, and the texts, take large blocks once they have this much in smaller ones.
constexpr size_t kLargeAfterBytes = size_t(4) << 20;
const char16_t kEmptyText[1] = {0};
}  // namespace

void TSST::TArena::TChunkDelete::operator()(char16_t* p) const {
  if (Large) FreeLargeBlock(p);
  else delete[] p;
}

char16_t* TSST::TArena::Alloc(size_t count) {
  if (count > FLeft) {
    if (count > kArenaChunk / 4) {
      // A long one alone, so that the current chunk goes on being filled.
      FChunks.emplace_back(new char16_t[count], TChunkDelete(false));
      return FChunks.back().get();
    }
    // Past a few megabytes of texts, chunks are large blocks: a large table's texts then
    // cost a page fault every 2 MB rather than every 4 KB. A small table never pays for
    // more than it fills.
    const bool large = FChunked >= kLargeAfterBytes / sizeof(char16_t);
    const size_t chunk = large ? LargeBlockBytes / sizeof(char16_t) : kArenaChunk;
    FChunks.emplace_back(large ? static_cast<char16_t*>(NewLargeBlock()) : new char16_t[chunk], TChunkDelete(large));
    if (!large) FChunked += chunk;
    FPos = FChunks.back().get();
    FLeft = chunk;
  }
  char16_t* out = FPos;
  FPos += count;
  FLeft -= count;
  return out;
}

void TSST::TArena::Clear() {
  FChunks.clear();
  FPos = nullptr;
  FLeft = 0;
}

void TSST::TSlabDelete::operator()(unsigned char* p) const {
  if (Large) FreeLargeBlock(p);
  else ::operator delete(p, std::align_val_t{BlockBytes});
}

TSST::TSST() = default;
TSST::~TSST() = default;

void TSST::AddBlock() {
  static_assert(TSSTEntry::EntriesOffset + BlockEntries * sizeof(TSSTEntry) <= BlockBytes);
  static_assert(std::has_single_bit(BlockBytes));
  if (FSlabBlocksLeft == 0) {
    // Slabs grow with the table, so that a small one takes one block and a large one
    // is not cut from the heap a block at a time.
    // Past a few megabytes of entries, slabs are large blocks (each 2 MB, on a 2 MB
    // boundary, so on a boundary of every block), as the texts' chunks are.
    const bool large = FBlocks.size() * BlockBytes >= kLargeAfterBytes;
    const size_t blocks = large ? LargeBlockBytes / BlockBytes : std::clamp<size_t>(FBlocks.size(), 1, kMaxSlabBlocks);
    FSlabs.emplace_back(static_cast<unsigned char*>(large ? NewLargeBlock()
                                                          : ::operator new(blocks * BlockBytes, std::align_val_t{BlockBytes})),
                        TSlabDelete(large));
    FSlabNext = FSlabs.back().get();
    FSlabBlocksLeft = blocks;
  }
  FBlocks.push_back(FSlabNext);
  FSlabNext += BlockBytes;
  --FSlabBlocksLeft;
}

void TSST::ClearEntries() {
  FPendingCount = 0;
  FBlocks.clear();
  FSlabs.clear();
  FSlabNext = nullptr;
  FSlabBlocksLeft = 0;
  FCount = 0;
  FTexts.Clear();
  FLookup.reset();
  FLookupSize = 0;
}

std::unique_ptr<uint32_t[], TSST::TLookupDelete> TSST::NewLookup(size_t slots) {
  const size_t bytes = slots * sizeof(uint32_t);
  // calloc: the zeros of fresh pages come from the system, not from a pass over them.
  std::unique_ptr<uint32_t[], TLookupDelete> table(static_cast<uint32_t*>(std::calloc(slots, sizeof(uint32_t))));
  if (!table) throw std::bad_alloc();
  // Slots are read before they are written: a large look-up's pages are faulted in
  // writable at once rather than twice each (the zero page first, then a copy).
  if (bytes >= kFaultInBytes) FaultInForWrite(table.get(), bytes);
  return table;
}

void TSST::GrowLookup(size_t slots) {
  std::unique_ptr<uint32_t[], TLookupDelete> grown = NewLookup(slots);
  const uint32_t mask = static_cast<uint32_t>(slots - 1);
  // The entries in order, read for their hashes.
  for (uint32_t position = 0; position < FCount; ++position) {
    const uint32_t hash = Entry(position)->FHash;
    size_t i = hash & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = (hash & ~mask) | (position + 1);
  }
  FLookup = std::move(grown);
  FLookupSize = slots;
}

bool TSSTEntry::Equals(const TSSTEntry& o) const {
  return FHash == o.FHash && FLengthFlags == o.FLengthFlags && Text() == o.Text() &&
         std::ranges::equal(RichTextFormats(), o.RichTextFormats()) && std::ranges::equal(FarEastData(), o.FarEastData());
}

TSST::TKey TSST::MakeKey(std::u16string_view text, std::span<const uint8_t> runBytes) {
  TKey key;
  bool wide = false;
  key.Hash = TExcelString::HashText(text, wide);
  key.Text = text;
  key.OptionFlags = wide ? 1 : 0;
  const size_t runs = runBytes.size() / 4 * 4;
  if (runs > 0) {
    key.OptionFlags |= 8;
    key.Extra = runBytes.first(runs);
    key.RichLength = static_cast<uint32_t>(runs);
  }
  return key;
}

uint32_t TSST::Find(const TKey& key, size_t& slot) const {
  const uint32_t mask = static_cast<uint32_t>(FLookupSize - 1);
  const uint32_t tag = key.Hash & ~mask;
  size_t i = key.Hash & mask;
  for (uint32_t s; (s = FLookup[i]) != 0; i = (i + 1) & mask) {
    if ((s & ~mask) != tag) continue;
    const uint32_t position = (s & mask) - 1;
    const TSSTEntry& e = *Entry(position);
    if (e.FHash != key.Hash || e.OptionFlags() != key.OptionFlags || e.Text() != key.Text) continue;
    if (!(key.OptionFlags & TSSTEntry::ExtraFlags)) return position;
    const auto runs = e.RichTextFormats();
    const auto farEast = e.FarEastData();
    if (runs.size() == key.RichLength && farEast.size() == key.Extra.size() - key.RichLength &&
        std::ranges::equal(runs, key.Extra.first(key.RichLength)) &&
        std::ranges::equal(farEast, key.Extra.subspan(key.RichLength)))
      return position;
  }
  slot = i;
  return NoEntry;
}

uint32_t TSST::Insert(const TKey& key, size_t slot) {
  if (FCount >= kMaxEntries || key.Text.size() > UINT32_MAX || key.Extra.size() > UINT32_MAX)
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint32_t position = FCount;
  if (position % BlockEntries == 0) AddBlock();
  const size_t length = key.Text.size();
  const bool longText = length >= TSSTEntry::LongLength;
  const bool extra = (key.OptionFlags & TSSTEntry::ExtraFlags) != 0;
  // In characters: the long length, the text, the two byte counts and the bytes.
  const size_t units = (longText ? 2 : 0) + length + (extra ? 4 + (key.Extra.size() + 1) / 2 : 0);
  const char16_t* text = kEmptyText;
  if (units > 0) {
    char16_t* out = FTexts.Alloc(units);
    if (longText) {
      const uint32_t n = static_cast<uint32_t>(length);
      std::memcpy(out, &n, sizeof n);
      out += 2;
    }
    text = out;
    std::memcpy(out, key.Text.data(), length * sizeof(char16_t));
    out += length;
    if (extra) {
      const uint32_t counts[2] = {key.RichLength, static_cast<uint32_t>(key.Extra.size() - key.RichLength)};
      std::memcpy(out, counts, sizeof counts);
      if (!key.Extra.empty()) std::memcpy(out + 4, key.Extra.data(), key.Extra.size());
    }
  }
  const uint32_t lengthFlags =
      (uint32_t(key.OptionFlags) << 24) | (longText ? TSSTEntry::LongLength : static_cast<uint32_t>(length));
  unsigned char* block = FBlocks.back();
  new (block + TSSTEntry::EntriesOffset + (position % BlockEntries) * sizeof(TSSTEntry))
      TSSTEntry(text, lengthFlags, key.Hash);
  reinterpret_cast<int32_t*>(block)[position % BlockEntries] = 0;
  ++FCount;
  const uint32_t mask = static_cast<uint32_t>(FLookupSize - 1);
  FLookup[slot] = (key.Hash & ~mask) | (position + 1);
  return position;
}

uint32_t TSST::Intern(const TKey& key) {
  FinishXml();
  MakeRoom();
  size_t slot = 0;
  const uint32_t found = Find(key, slot);
  return found != NoEntry ? found : Insert(key, slot);
}

void TSST::LoadXmlAhead(std::u16string_view text) {
  if (FPendingCount == PendingDepth) FinishXml();
  if (!FIndexData) FIndexData = std::make_unique<std::vector<uint32_t>>();
  MakeRoom();
  bool wide = false;
  const uint32_t hash = TExcelString::HashText(text, wide);
  TKey& key = FPending[FPendingCount++];
  key = TKey();
  key.Text = text;
  key.Hash = hash;
  key.OptionFlags = wide ? 1 : 0;
  // Ask for the slot now; it is looked at a few items later.
  __builtin_prefetch(&FLookup[key.Hash & (FLookupSize - 1)]);
}

void TSST::FinishXml() {
  const size_t count = FPendingCount;
  FPendingCount = 0;
  for (size_t i = 0; i < count; ++i) {
    const TKey& key = FPending[i];
    MakeRoom();
    size_t slot = 0;
    const uint32_t found = Find(key, slot);
    PushIndex(found != NoEntry ? found : Insert(key, slot));
  }
}

// Strings of an SST record chain read in file order, in batches: a key per string (its
// characters in Texts, one after the other), filed into the table together.
struct TSST::TLoadBatch {
  struct TItem {
    TKey Key;                     // Text is set when filed, and Extra when it was copied
    uint32_t Length = 0;          // characters in Texts
    uint32_t OwnExtraAt = 0;      // where the copied run and far-east bytes start in OwnExtra
    uint32_t OwnExtraLength = 0;
    bool OwnExtra = false;        // they were copied (the string crossed into a continuation)
  };
  std::vector<TItem> Items;
  std::u16string Texts;
  std::vector<uint8_t> OwnExtra;
  bool Full() const { return Items.size() >= 2048; }
  void Clear() {
    Items.clear();
    Texts.clear();
    OwnExtra.clear();
  }
};

bool TSST::ReadSSTStrings(TRecordCursor& cursor, TLoadBatch& b) {
  // Strings that lie whole inside one record are read straight from its bytes; a string
  // that crosses into a continuation goes the general way.
  while (!cursor.AtEnd()) {
    if (b.Full()) return true;
    const std::span<const uint8_t> rest = cursor.Rest();
    if (rest.size() >= 3) {
      const uint8_t* p = rest.data();
      const size_t count = p[0] | (p[1] << 8);
      const uint8_t flags = p[2];
      size_t head = 3;
      uint64_t runBytes = 0, farEast = 0;
      bool whole = true;
      if (flags & 8) {
        whole = head + 2 <= rest.size();
        if (whole) runBytes = 4 * static_cast<uint64_t>(p[head] | (p[head + 1] << 8));
        head += 2;
      }
      if ((flags & 4) && whole) {
        whole = head + 4 <= rest.size();
        if (whole) farEast = TSpanReader(rest).U32(head);
        head += 4;
      }
      const size_t width = (flags & 1) ? 2 : 1;
      const uint64_t charsEnd = head + count * width;
      if (whole && charsEnd + runBytes + farEast <= rest.size()) {
        const size_t start = b.Texts.size();
        b.Texts.resize(start + count);
        char16_t* out = b.Texts.data() + start;
        const uint8_t* chars = p + head;
        if (width == 2) {
          for (size_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
        } else {
          for (size_t i = 0; i < count; ++i) out[i] = chars[i];
        }
        TLoadBatch::TItem& item = b.Items.emplace_back();
        item.Length = static_cast<uint32_t>(count);
        item.Key.Extra = rest.subspan(static_cast<size_t>(charsEnd), static_cast<size_t>(runBytes + farEast));
        item.Key.RichLength = static_cast<uint32_t>(runBytes);
        item.Key.OptionFlags = flags;
        item.Key.Hash = TExcelString::HashStoredChars(chars, count, width == 2);
        cursor.Skip(static_cast<size_t>(charsEnd + runBytes + farEast));
        continue;
      }
    }
    const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, cursor, true);
    TLoadBatch::TItem& item = b.Items.emplace_back();
    b.Texts.append(s.Data);
    item.Length = static_cast<uint32_t>(s.Data.size());
    item.OwnExtra = true;
    item.OwnExtraAt = static_cast<uint32_t>(b.OwnExtra.size());
    item.OwnExtraLength = static_cast<uint32_t>(s.Extra.size());
    b.OwnExtra.insert(b.OwnExtra.end(), s.Extra.begin(), s.Extra.end());
    item.Key.RichLength = static_cast<uint32_t>(s.RichTextFormats().size());
    item.Key.OptionFlags = s.OptionFlags;
    item.Key.Hash = s.Hash;
  }
  return false;
}

void TSST::FileLoadBatch(TLoadBatch& batch) {
  // The look-up slots of the strings a few places ahead are asked for while these are
  // filed.
  constexpr size_t Ahead = 8;
  auto& items = batch.Items;
  const size_t n = items.size();
  for (size_t i = 0; i < std::min(n, Ahead); ++i) __builtin_prefetch(&FLookup[items[i].Key.Hash & (FLookupSize - 1)]);
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + Ahead < n) __builtin_prefetch(&FLookup[items[i + Ahead].Key.Hash & (FLookupSize - 1)]);
    TLoadBatch::TItem& item = items[i];
    TKey& key = item.Key;
    key.Text = std::u16string_view(batch.Texts).substr(at, item.Length);
    at += item.Length;
    if (item.OwnExtra) key.Extra = std::span<const uint8_t>(batch.OwnExtra).subspan(item.OwnExtraAt, item.OwnExtraLength);
    MakeRoom();
    size_t slot = 0;
    const uint32_t found = Find(key, slot);
    PushIndex(found != NoEntry ? found : Insert(key, slot));
  }
}

void TSST::Load(const TSSTRecord& sstRecord) {
  ClearEntries();
  FIndexData = std::make_unique<std::vector<uint32_t>>();
  FIdentity = 0;
  // The count in the record is only a capacity hint; a string needs at least 3
  // bytes, so the bytes present bound what is worth reserving.
  const size_t bytes = static_cast<size_t>(sstRecord.TotalSizeNoHeaders());
  size_t reserve = std::min<size_t>(sstRecord.Get_Count(), bytes / 3);
  FIndexData->reserve(reserve);
  // The look-up is made large enough once instead of growing through every power of two.
  const size_t slots = std::bit_ceil(std::max<size_t>(std::min<size_t>(reserve, kMaxReserve) * 2, 64));
  if (slots > FLookupSize) GrowLookup(slots);

  TSpanReader(sstRecord.Data).Check(0, 8);
  TRecordCursor cursor(sstRecord, 8);
  TLoadBatch batch;
  for (bool more = true; more;) {
    std::exception_ptr readError;
    try {
      more = ReadSSTStrings(cursor, batch);
    } catch (...) {
      readError = std::current_exception();
    }
    // A failure of the reading surfaces with the strings before it in the table.
    FileLoadBatch(batch);
    batch.Clear();
    if (readError) std::rethrow_exception(readError);
  }
}

void TSST::ReserveXml(int64_t count, int64_t unique, int64_t partBytes) {
  const int64_t fits = std::max<int64_t>(partBytes, 0) / kMinItemBytes;
  const int64_t items = std::clamp<int64_t>(std::min(count, fits), 0, kMaxReserve);
  const int64_t distinct = std::clamp<int64_t>(std::min({unique, count, fits}), 0, kMaxReserve);
  if (!FIndexData) FIndexData = std::make_unique<std::vector<uint32_t>>();
  FIndexData->reserve(FIndexData->size() + static_cast<size_t>(items));
  const size_t slots = std::bit_ceil(std::max<size_t>(static_cast<size_t>(FCount + distinct) * 2, 64));
  if (slots > FLookupSize) GrowLookup(slots);
}

void TSST::LoadXml(TCoreExcelFile* file, const TRichString& item) { LoadXml(file, item.Value(), item.GetRuns()); }

void TSST::LoadXml(TCoreExcelFile* file, std::u16string_view text, std::span<const TRTFRun> runs) {
  if (!FIndexData) FIndexData = std::make_unique<std::vector<uint32_t>>();
  std::vector<uint8_t> runBytes;
  if (!runs.empty() && file) runBytes = TRTFRun_ToRawByteArray(*file, runs);
  PushIndex(Intern(MakeKey(text, runBytes)));
}

uint32_t TSST::PositionOf(int64_t index) const {
  if (index >= 0 && index < FIdentity) return static_cast<uint32_t>(index);
  if (!FIndexData || index < 0 || index >= static_cast<int64_t>(FIndexData->size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return (*FIndexData)[static_cast<size_t>(index)];
}

uint32_t TSST::AttachPosition(int64_t index) {
  const uint32_t position = PositionOf(index);
  ++Refs(position);
  return position;
}

void TSST::PrefetchRefs(int64_t index) const {
  // An index that is its own position was asked for with its index slot.
  if (FIndexData && index >= FIdentity && index >= 0 && index < static_cast<int64_t>(FIndexData->size()))
    __builtin_prefetch(&Refs((*FIndexData)[static_cast<size_t>(index)]));
}

TSlotRecordPtr TSST::AttachToSST(int64_t index) {
  const uint32_t position = AttachPosition(index);
  return TSlotRecordPtr(Entry(position));
}

TSlotRecordPtr TSST::AddKey(const TKey& key) {
  const uint32_t position = Intern(key);
  ++Refs(position);
  return TSlotRecordPtr(Entry(position));
}

TSlotRecordPtr TSST::AddString(const TRichString& s, TCoreExcelFile* file) {
  return AddString(file, s.Value(), s.GetRuns());
}

TSlotRecordPtr TSST::AddString(TCoreExcelFile* file, std::u16string_view text, std::span<const TRTFRun> runs) {
  std::vector<uint8_t> runBytes;
  if (!runs.empty() && file) runBytes = TRTFRun_ToRawByteArray(*file, runs);
  return AddKey(MakeKey(text, runBytes));
}

uint32_t TSST::AddPosition(std::u16string_view text) {
  const uint32_t position = Intern(MakeKey(text, {}));
  ++Refs(position);
  return position;
}

TSlotRecordPtr TSST::AddStringRaw(std::u16string_view text, std::span<const uint8_t> runBytes) {
  return AddKey(MakeKey(text, runBytes));
}

TSSTEntry* TSST::IndexEntry(int32_t index) const {
  if (!FIndexData || index < 0 || index >= static_cast<int32_t>(FIndexData->size())) return nullptr;
  return Entry((*FIndexData)[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------- entry

void TSSTEntry::GetValue(const ICellList* cellList, const TWState&, TCellValue& value) const {
  auto rt = RichTextFormats();
  if (rt.empty() || !cellList) {
    // value = TCellValue(TRichString(Text())), without building a whole value to move over.
    value.FValueType = TCellValueType::StringValue;
    value.FNumber = 0;
    value.FString.AssignPlain(Text());
    TSingleFormulaValue& result = value.FFormulaResult;
    if (result.FValueType != TFormulaValueType::Empty || std::bit_cast<uint64_t>(result.FNumber) != 0 ||
        !result.FString.empty())
      result = TSingleFormulaValue();
    value.FFormulaSpan = TFormulaSpan();
    return;
  }
  TRTFRunList runs;
  runs.reserve(rt.size() / 4);
  for (size_t i = 0; i + 4 <= rt.size(); i += 4)
    runs.emplace_back(rt[i] | (rt[i + 1] << 8), cellList->GetFont(rt[i + 2] | (rt[i + 3] << 8)));
  value = TCellValue(TRichString::CreateWithoutCopy(std::u16string(Text()), std::move(runs)));
}

}  // namespace xlr
