#include "xlr/model/CellList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>

#include "xlr/core/LargeBlock.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BlankRecord.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/RKRecord.h"
#include "xlr/model/XlrConvert.h"
#include "xlr/model/CellRecord.h"
#include "xlr/model/FontRecordList.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/MultipleValueRecord.h"
#include "xlr/model/NumberRecord.h"
#include "xlr/model/RKValue.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/SSTEntry.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/WorkbookGlobals.h"

namespace xlr {

namespace {
constexpr int32_t MaxRow = 1048575;
constexpr int32_t MaxCol = 16383;
constexpr size_t MaxBlock = 65536;
constexpr size_t FullBlocksBeforeLarge = 2;
constexpr uint32_t MaxCols = MaxCol + 1;
// A row whose cells arrived out of order may hold each column twice before they are sorted
// into place (then the later of the two wins).
constexpr uint32_t MaxRowSlots = 2 * MaxCols;
// A cell arriving before this many others of its row is put in place at once; one further
// from the row's end waits behind the row's cells until the row is sorted.
constexpr uint32_t ShortShift = 64;
}  // namespace

// ---------------------------------------------------------------- arena

TCell* TCellList::TCellArena::Allocate(uint32_t n) {
  if (n == 0) return nullptr;
  if (FBump == nullptr || static_cast<size_t>(FBlockEnd - FBump) < n) {
    if (FBump) FWaste += static_cast<size_t>(FBlockEnd - FBump);
    size_t size = std::max<size_t>(n, FNextBlock);
    // After two full-size blocks (about 200,000 cells), a sheet takes large blocks (see
    // LargeBlock.h). A smaller sheet would pay for zeroing more of a large block than it
    // fills.
    const bool large = size == MaxBlock && FFullBlocks++ >= FullBlocksBeforeLarge;
    if (large) size = LargeBlockBytes / sizeof(TCell);
    // Slots are plain data (an implicit-lifetime type): the storage holds them as written.
    FBlocks.emplace_back(static_cast<TCell*>(large ? NewLargeBlock() : ::operator new(size * sizeof(TCell))), TFree{large});
    FBump = FBlocks.back().get();
    FBlockEnd = FBump + size;
    FAllocated += size;
    if (FNextBlock < MaxBlock) FNextBlock *= 2;
  }
  TCell* r = FBump;
  FBump += n;
  return r;
}

void TCellList::TCellArena::TFree::operator()(TCell* p) const {
  if (Large) FreeLargeBlock(p);
  else ::operator delete(static_cast<void*>(p));
}

inline bool TCellList::TCellArena::TryExtend(TCell* data, uint32_t cap, uint32_t newCap) {
  if (data == nullptr || data + cap != FBump) return false;
  if (static_cast<size_t>(FBlockEnd - data) < newCap) return false;
  FBump = data + newCap;
  return true;
}

inline void TCellList::TCellArena::Shrink(TCell* data, uint32_t cap, uint32_t newCap) {
  if (data == nullptr || newCap >= cap) return;
  if (data + cap == FBump) FBump = data + newCap;
  else FWaste += cap - newCap;
}

void TCellList::TCellArena::Clear() {
  FBlocks.clear();
  FBump = FBlockEnd = nullptr;
  FNextBlock = FirstBlock;
  FFullBlocks = 0;
  FWaste = FAllocated = 0;
}

// ---------------------------------------------------------------- row records

namespace {
// Blocks of row records grow from a few records to this many: a sheet of a few rows costs
// a few records.
constexpr size_t RowRecordsPerBlock = 1024;
constexpr size_t FirstRowRecords = 4;
}  // namespace

void TCellList::TRowRecordRef::DeleteHeap() { delete get(); }

void* TCellList::TRowRecordBlocks::Allocate() {
  if (FLeft == 0) {
    // new[] gives storage aligned for any ordinary type, and every record's place in the
    // block is a multiple of its size.
    FBlockSize = FBlockSize == 0 ? FirstRowRecords : std::min(2 * FBlockSize, RowRecordsPerBlock);
    FBlocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(FBlockSize * sizeof(TRowRecord)));
    FLeft = FBlockSize;
  }
  return FBlocks.back().get() + (FBlockSize - FLeft--) * sizeof(TRowRecord);
}

size_t TCellList::TRowRecordBlocks::Bytes() const {
  size_t n = FBlocks.capacity() * sizeof(FBlocks[0]);
  for (size_t i = 0, size = FirstRowRecords; i < FBlocks.size(); ++i, size = std::min(2 * size, RowRecordsPerBlock))
    n += size * sizeof(TRowRecord);
  return n;
}

// ---------------------------------------------------------------- row table

constinit const TNeverDestroyed<const TCellList::TRowSlot> TCellList::TRowTable::FEmptySlot;

TCellList::TRowSlot& TCellList::TRowTable::operator[](size_t row) {
  auto& group = FGroups[row >> (PageBits + GroupBits)];
  const size_t p = (row >> PageBits) & (GroupSize - 1);
  if (!group) group = std::make_unique<TGroup>();
  if (group->Pages.empty()) group->First = static_cast<uint8_t>(p);
  // Pages in front of the group's run are put in front (their slots stay where they are).
  if (p < group->First) {
    std::vector<TPage> front(group->First - p);
    group->Pages.insert(group->Pages.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));
    group->First = static_cast<uint8_t>(p);
  }
  if (p - group->First >= group->Pages.size()) group->Pages.resize(p - group->First + 1);
  TPage& page = group->Pages[p - group->First];
  const size_t i = row & (PageSize - 1);
  if (i - page.First < page.Count) return page.Slots[i - page.First];
  // A page's first row gets a slot of its own (a row here and there costs one slot); its
  // second makes room for the whole page at once, since rows mostly come one after the
  // other (growing a run by doubling instead moved each page's slots six times).
  size_t lo = page.Count == 0 ? i : std::min<size_t>(i, page.First);
  size_t hi = page.Count == 0 ? i + 1 : std::max<size_t>(i + 1, page.First + page.Count);
  const size_t want = page.Count == 0 ? size_t(1) : PageSize;
  if (i >= page.First) hi = std::min(PageSize, lo + want), lo = hi - want;
  else lo = hi >= want ? hi - want : 0, hi = lo + want;
  auto slots = std::make_unique<TRowSlot[]>(hi - lo);
  for (size_t k = 0; k < page.Count; ++k) slots[page.First + k - lo] = std::move(page.Slots[k]);
  page.Slots = std::move(slots);
  page.First = static_cast<uint8_t>(lo);
  page.Count = static_cast<uint8_t>(hi - lo);
  return page.Slots[i - lo];
}

inline void TCellList::TRowTable::grow(size_t count) {
  if (count <= FCount) return;
  FCount = count;
  FGroups.resize((count + (PageSize << GroupBits) - 1) >> (PageBits + GroupBits));
}

void TCellList::TRowTable::truncate(size_t count) {
  if (count >= FCount) return;
  // The written slots left in the page that now ends the table.
  for (size_t row = count; row < FCount && (row & (PageSize - 1)) != 0; ++row)
    if (TRowSlot* r = Find(row)) *r = TRowSlot();
  const size_t pages = (count + PageSize - 1) >> PageBits;
  const size_t groups = (pages + GroupSize - 1) >> GroupBits;
  if (groups > 0 && FGroups[groups - 1]) {
    TGroup& last = *FGroups[groups - 1];
    const size_t keep = pages - ((groups - 1) << GroupBits);  // pages from the group's first
    if (keep <= last.First) last.Pages.clear();
    else if (last.Pages.size() > keep - last.First) last.Pages.resize(keep - last.First);
  }
  FGroups.resize(groups);
  if (FGroups.capacity() > 2 * groups) FGroups.shrink_to_fit();
  FCount = count;
}

size_t TCellList::TRowTable::Bytes() const {
  size_t n = FGroups.capacity() * sizeof(FGroups[0]);
  for (const auto& group : FGroups) {
    if (!group) continue;
    n += sizeof(TGroup) + group->Pages.capacity() * sizeof(TPage);
    for (const TPage& page : group->Pages) n += page.Count * sizeof(TRowSlot);
  }
  return n;
}

size_t TCellList::TRowTable::WrittenEnd(size_t end) const {
  end = std::min(end, FCount);
  while (end > 0) {
    const size_t g = (end - 1) >> (PageBits + GroupBits);
    const auto& group = FGroups[g];
    const size_t groupStart = g << (PageBits + GroupBits);
    const size_t p = ((end - 1) >> PageBits) & (GroupSize - 1);
    if (!group || group->Pages.empty() || p < group->First) {
      end = groupStart;  // no page of the group below end was ever written
      continue;
    }
    const size_t k = std::min(p - group->First, group->Pages.size() - 1);
    const size_t pageStart = groupStart + ((group->First + k) << PageBits);
    const TPage& page = group->Pages[k];
    if (page.Count > 0 && pageStart + page.First < end) return std::min(end, pageStart + page.First + page.Count);
    end = pageStart;
  }
  return 0;
}

void TCellList::TRowTable::erase(size_t row) {
  if (row >= FCount) return;
  for (size_t i = row; i + 1 < FCount; ++i) {
    if (Find(i + 1)) {
      TRowSlot& to = (*this)[i];  // may move the slots of its page, the next row's too
      to = std::move(*Find(i + 1));
    } else if (TRowSlot* r = Find(i)) {
      *r = TRowSlot();
    }
  }
  pop_back();
}

void TCellList::TRowTable::clear() {
  std::vector<std::unique_ptr<TGroup>>().swap(FGroups);
  FCount = 0;
}

// ---------------------------------------------------------------- list

TCellList::TCellList(TWorkbookGlobals* globals, TColInfoList* colInfoList, TSheetGlobals* sheetGlobals, bool isMacro)
    : FGlobals(globals), FColInfoList(colInfoList), FSheetGlobals(sheetGlobals), FIsMacro(isMacro) {}

TCellList::~TCellList() {
  // Rows own nothing themselves: string slots give back their references, the pool frees
  // or releases every record.
  ReleaseSharedStrings();
  FRows.clear();
  FPool.Clear();
}

void TCellList::ReleaseSharedStrings() {
  // A retired table goes with these slots: counting its references down is wasted.
  if (!FStrings || FStrings->Retired()) return;
  FRows.ForEach([this](const TRowSlot& r, size_t) {
    for (uint32_t i = 0; i < r.Count; ++i)
      if (r.Data[i].IsSharedString()) FStrings->ReleaseAt(r.Data[i].Value);
  });
}

TXlrFont TCellList::GetFont(int32_t index) const {
  if (FFonts) return FFonts->GetFont(index);
  if (FGlobals) return FGlobals->Fonts().GetFont(index);
  return TXlrFont::Create();
}

int32_t TCellList::CheckRow(int32_t row) {
  if (row < 0 || row > MaxRow) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return row;
}

int32_t TCellList::CheckCol(int32_t col) {
  if (col < 0 || col > MaxCol) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return col;
}

const TRowRecord* TCellList::RowRecord(int32_t row) const {
  if (row < 0 || row >= Get_Count()) return nullptr;
  return FRows[static_cast<size_t>(row)].RowRecord.get();
}

namespace {
// Interpolation search: in a dense row the cell of column c sits at index c, and a column
// past the row's last is found at its end at once. The guesses from the column gap are
// taken twice; then the range is halved, so that a sparse row (where those guesses may
// step one slot at a time) costs log n steps, not n.
bool GuessSearch(const TCell* data, int32_t count, int32_t col, int32_t& index) {
  int32_t low = 0, high = count - 1;
  index = col;
  for (int32_t step = 0;; ++step) {
    if (index > high) index = high;
    if (index < low) index = low;
    if (high < low) return false;
    int32_t c = data[index].Get_Col();
    if (c == col) return true;
    if (col < c) high = index - 1;
    else low = index + 1;
    index = step < 2 ? index + (col - c) : low + (high - low) / 2;
  }
}
}  // namespace

bool TCellList::Find(int32_t row, int32_t col, int32_t& index) const {
  const auto cells = Cells(row);
  if (FLate.empty()) return GuessSearch(cells.data(), static_cast<int32_t>(cells.size()), col, index);
  return FindCol(row, cells, col, index);
}

bool TCellList::FindCol(int32_t row, std::span<const TCell> cells, int32_t col, int32_t& index) const {
  const auto late = FLate.find(row);
  if (late == FLate.end()) return GuessSearch(cells.data(), static_cast<int32_t>(cells.size()), col, index);
  // The cells that wait behind the row, the last first (the later cell of a column wins),
  // then the sorted ones before them.
  for (uint32_t i = static_cast<uint32_t>(cells.size()); i-- > late->second;) {
    if (cells[i].Get_Col() == col) {
      index = static_cast<int32_t>(i);
      return true;
    }
  }
  return GuessSearch(cells.data(), static_cast<int32_t>(late->second), col, index);
}

TCellRecord* TCellList::Get_AsCell(const TCell& cell) const {
  if (cell.IsRK() || IsNumberSlot(cell)) return nullptr;
  if (cell.IsSharedString()) return FStrings->EntryAt(cell.Value);
  return FPool.Get(cell.Value);
}

void TCellList::ReleaseValue(const TCell& cell) {
  if (cell.IsRK()) return;
  if (cell.IsSharedString()) FStrings->ReleaseAt(cell.Value);
  else if (IsNumberSlot(cell)) FFreeNumbers.push_back(cell.Value & ~NumberFlag);
  else FPool.Release(cell.Value);
}

namespace {
// value = TCellValue(v), without building a whole value and moving it over.
void AssignNumber(TCellValue& value, double v) {
  value.FValueType = TCellValueType::Number;
  value.FNumber = v;
  if (!value.FString.IsEmpty()) value.FString.Clear();
  TSingleFormulaValue& result = value.FFormulaResult;
  if (result.FValueType != TFormulaValueType::Empty || std::bit_cast<uint64_t>(result.FNumber) != 0 ||
      !result.FString.empty())
    result = TSingleFormulaValue();
  value.FFormulaSpan = TFormulaSpan();
}
}  // namespace

void TCellList::ReadValue(const TCell& cell, const TWState& state, TCellValue& value) const {
  if (cell.IsRK()) AssignNumber(value, DecodeRK(cell.Value));
  else if (cell.IsSharedString()) FStrings->EntryAt(cell.Value)->TSSTEntry::GetValue(this, state, value);
  else if (IsNumberSlot(cell)) AssignNumber(value, FNumbers[cell.Value & ~NumberFlag]);
  else if (TCellRecord* rec = FPool.Get(cell.Value)) rec->GetValue(this, state, value);
  else value.ClearValue();
}

std::u16string_view TCellList::SharedStringText(const TCell& cell) const { return FStrings->EntryAt(cell.Value)->Text(); }

void TCellList::PrefetchRow(int32_t row) const {
  // A table this small stays in the cache once read.
  constexpr int32_t SmallTable = 4096;
  if (!FStrings || FStrings->Get_Count() <= SmallTable) return;
  // The characters of the next row's strings (their entries were asked for a row ago),
  // and the entries of the row after it: each a row before it is read.
  for (const TCell& cell : Cells(row + 1))
    if (cell.IsSharedString()) __builtin_prefetch(FStrings->EntryAt(cell.Value)->Text().data());
  for (const TCell& cell : Cells(row + 2))
    if (cell.IsSharedString()) __builtin_prefetch(FStrings->EntryAt(cell.Value));
}

uint32_t TCellList::StoreNumber(double value) {
  uint32_t index;
  if (!FFreeNumbers.empty()) {
    index = FFreeNumbers.back();
    FFreeNumbers.pop_back();
    FNumbers[index] = value;
  } else {
    if (FNumbers.size() >= NumberFlag) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    index = static_cast<uint32_t>(FNumbers.size());
    FNumbers.push_back(value);
  }
  return index | NumberFlag;
}

const TFormulaRecord* TCellList::Get_AsFormula(const TCell& cell) const {
  return dynamic_cast<const TFormulaRecord*>(Get_AsCell(cell));
}

bool TCellList::Get_IsCell(const TCell& cell) const { return cell.IsRK() || IsNumberSlot(cell) || Get_AsCell(cell) != nullptr; }

bool TCellList::IsxLabel(const TCell& cell) const {
  TCellRecord* r = Get_AsCell(cell);
  return r && r->Get_GetId() == 0x0204;
}

const TFormulaRecord* TCellList::FormulaAt(int32_t row, int32_t col) const {
  int32_t index;
  if (!Find(row, col, index)) return nullptr;
  return Get_AsFormula(Cells(row)[static_cast<size_t>(index)]);
}

inline void TCellList::EnsureRow(int32_t row) { FRows.grow(static_cast<size_t>(row) + 1); }

inline uint32_t TCellList::NewRowRoom() const {
  // As many cells as the row filled before it held: rows tend to be alike, and the room
  // left over goes back when the next row starts.
  return std::min(std::max<uint32_t>(4, FRowHint), static_cast<uint32_t>(MaxCol + 1));
}

void TCellList::GrowRow(TRowSlot& r, uint32_t needed) {
  uint32_t newCap = r.Capacity == 0 ? NewRowRoom() : r.Capacity * 2;
  // A row of every column is the most a sorted row holds; one whose cells wait to be
  // sorted may hold up to twice as many.
  newCap = std::min(newCap, needed > MaxCols ? MaxRowSlots : MaxCols);
  if (newCap < needed) newCap = needed;
  if (newCap <= r.Count) newCap = r.Count + 1;
  if (!FArena.TryExtend(r.Data, r.Capacity, newCap)) {
    // Moving away from the end of the arena: first make sure the old place is
    // reusable as waste, then copy.
    TCell* fresh = FArena.Allocate(newCap);
    if (r.Count) std::memcpy(static_cast<void*>(fresh), r.Data, r.Count * sizeof(TCell));
    FCopiedSlots += r.Count;
    FArena.Shrink(r.Data, r.Capacity, 0);
    r.Data = fresh;
  }
  r.Capacity = newCap;
}

void TCellList::InsertSlot(TRowSlot& r, uint32_t index, TCell cell) {
  if (r.Count == r.Capacity) GrowRow(r, r.Count + 1);
  if (index < r.Count) {
    std::memmove(static_cast<void*>(r.Data + index + 1), r.Data + index, (r.Count - index) * sizeof(TCell));
    FCopiedSlots += r.Count - index;
  }
  r.Data[index] = cell;
  r.Count++;
  FLiveCells++;
}

void TCellList::ReplaceSlot(TRowSlot& r, uint32_t index, TCell cell) {
  TCell old = r.Data[index];
  r.Data[index] = cell;
  ReleaseValue(old);
}

inline void TCellList::TrimRow(TRowSlot& r) {
  FArena.Shrink(r.Data, r.Capacity, r.Count);
  r.Capacity = r.Count;
  if (r.Count == 0) r.Data = nullptr;
}

void TCellList::FreeRow(TRowSlot& r) {
  for (uint32_t i = r.Count; i-- > 0;)
    ReleaseValue(r.Data[i]);
  FLiveCells -= r.Count;
  r.Count = 0;
  TrimRow(r);
}

void TCellList::MaybeCompact() {
  // Rows that moved leave holes behind; once the holes outweigh the cells, copy
  // every row into fresh blocks.
  if (FArena.Waste() < 65536 || FArena.Waste() < FLiveCells) return;
  TCellArena fresh;
  FRows.ForEach([&](TRowSlot& r, size_t) {
    if (r.Count == 0) { r.Data = nullptr; r.Capacity = 0; return; }
    // Rows that cells come back to keep their room, or each would move again on its next
    // cell, and the holes come back as fast as they went.
    if (!FRowsReturn) r.Capacity = r.Count;
    TCell* d = fresh.Allocate(r.Capacity);
    std::memcpy(static_cast<void*>(d), r.Data, r.Count * sizeof(TCell));
    FCopiedSlots += r.Count;
    r.Data = d;
  });
  FArena = std::move(fresh);
}

TCellList::TRowSlot& TCellList::WriteSlot(int32_t row) {
  if (FRows.Moves(static_cast<size_t>(row))) ForgetActiveSlot();
  return FRows[static_cast<size_t>(row)];
}

void TCellList::AddToRowSlow(int32_t row, TCell cell, bool valueOnly) {
  if (row == ActiveRow && static_cast<size_t>(row) < FRows.size()) {
    TRowSlot* r = ActiveSlot(row);
    if (!r) r = FRows.Find(static_cast<size_t>(row));
    if (r && r->Count > 0 && r->Data[r->Count - 1].Get_Col() < cell.Get_Col()) {
      InsertSlot(*r, r->Count, cell);  // at the end, with the row grown
      return;
    }
  }
  const bool entering = row != ActiveRow;
  if (entering) {
    // Moving on to another row: the row left behind gives back its spare room
    // first, so that the next row starts right behind it. Once cells come back to rows
    // filed before (a sheet written column by column), rows keep their room: a row that
    // gave it back would move, copying all its cells, on every return.
    if (ActiveRow >= 0 && ActiveRow < Get_Count()) {
      TRowSlot* left = ActiveSlot(ActiveRow);
      if (!left) left = FRows.Find(static_cast<size_t>(ActiveRow));
      FRowHint = left ? left->Count : 0;
      if (left && !FRowsReturn) TrimRow(*left);
    }
    ActiveRow = row;
    MaybeCompact();
  }
  EnsureRow(row);
  TRowSlot& r = WriteSlot(row);
  FActive = &r;
  FActiveRow = row;
  if (r.Count == 0) {
    // The first cell of a row, the usual case on arriving at one.
    if (r.Capacity == 0) {
      r.Capacity = NewRowRoom();
      r.Data = FArena.Allocate(r.Capacity);
    }
    r.Data[0] = cell;
    r.Count = 1;
    FLiveCells++;
    return;
  }
  if (entering) FRowsReturn = true;
  if (!FLate.empty()) {
    if (const auto late = FLate.find(row); late != FLate.end()) {
      // Cells wait behind this row already: this one joins them, unless the row is full
      // of them or the value is to go into a formula cell there.
      if (r.Count < MaxRowSlots && !(valueOnly && cell.Get_HasValue())) {
        InsertSlot(r, r.Count, cell);
        return;
      }
      SortLateCells(r, late->second);
      FLate.erase(late);
    }
  }
  int32_t index;
  bool found = GuessSearch(r.Data, static_cast<int32_t>(r.Count), cell.Get_Col(), index);
  if (valueOnly && cell.Get_HasValue() && found) {
    TCell& old = r.Data[index];
    TFormulaRecord* fmla = dynamic_cast<TFormulaRecord*>(Get_AsCell(old));
    if (fmla) {
      // The value becomes the cached result of the formula that is already there.
      TCellValue v;
      ReadValue(cell, TWState{}, v);
      fmla->SetFormulaResult(v.ToSingleFormulaValue());
      if (old.Get_XF() != cell.Get_XF()) old = old.ChangeXF(cell.Get_XF());
      ReleaseValue(cell);
    } else {
      ReplaceSlot(r, static_cast<uint32_t>(index), cell);
    }
  } else if (found) {
    ReplaceSlot(r, static_cast<uint32_t>(index), cell);  // the later cell wins
  } else if (static_cast<uint32_t>(index) + ShortShift >= r.Count) {
    InsertSlot(r, static_cast<uint32_t>(index), cell);
  } else {
    // Far from the row's end: the cell waits behind the row's cells until the row is
    // sorted, so that cells arriving in any order cost no more than appended ones.
    FLate.emplace(row, r.Count);
    InsertSlot(r, r.Count, cell);
  }
}

void TCellList::SortLateCells(TRowSlot& r, uint32_t late) {
  // The cells from `late` on arrived out of order, each after the ones before it: sorted by
  // column (stably) and merged with the sorted ones, the later of two cells for a column
  // wins and the other is released.
  TCell* d = r.Data;
  const uint32_t count = r.Count;
  if (late >= count) return;
  const auto byCol = [](const TCell& a, const TCell& b) { return a.Get_Col() < b.Get_Col(); };
  std::stable_sort(d + late, d + count, byCol);
  std::vector<TCell> merged;
  merged.reserve(count);
  uint32_t i = 0, j = late;
  while (i < late || j < count) {
    while (j + 1 < count && d[j + 1].Get_Col() == d[j].Get_Col()) {
      ReleaseValue(d[j++]);
      FLiveCells--;
    }
    if (j >= count || (i < late && d[i].Get_Col() < d[j].Get_Col())) {
      merged.push_back(d[i++]);
      continue;
    }
    if (i < late && d[i].Get_Col() == d[j].Get_Col()) {
      ReleaseValue(d[i++]);
      FLiveCells--;
    }
    merged.push_back(d[j++]);
  }
  std::memcpy(static_cast<void*>(d), merged.data(), merged.size() * sizeof(TCell));
  FCopiedSlots += count;
  r.Count = static_cast<uint32_t>(merged.size());
}

void TCellList::SortLateRows() {
  if (FLate.empty()) return;
  for (const auto& [row, late] : FLate)
    if (row < Get_Count())
      if (TRowSlot* r = FRows.Find(static_cast<size_t>(row))) SortLateCells(*r, late);
  FLate.clear();
}

void TCellList::AddCell(const TCell& cell, int32_t row, bool valueOnly) {
  if (row < 0 || row > MaxRow) {
    ReleaseValue(cell);
    CheckRow(row);
  }
  AddToRow(row, cell, valueOnly);
}

void TCellList::AddRecord(std::unique_ptr<TCellRecord> rec, int32_t row, int32_t col, int32_t xf, bool valueOnly,
                          TSST* sst) {
  AddRecord(TSlotRecordPtr(rec.release()), row, col, xf, valueOnly, sst);
}

void TCellList::AddRecord(TSlotRecordPtr rec, int32_t row, int32_t col, int32_t xf, bool valueOnly, TSST* sst) {
  CheckRow(row);
  CheckCol(col);
  if (!rec) {
    AddToRow(row, TCell::Create(col, xf, TCell::NoRecord), valueOnly);
    return;
  }
  if (!valueOnly && sst) {
    // Text cells are kept once in the shared string table.
    TCellValue v;
    rec->GetValue(this, TWState{}, v);
    rec = sst->AddString(TRichString(XlrConvert::ToString(v)));
  }
  uint32_t h = FPool.Add(std::move(rec));
  AddToRow(row, TCell::Create(col, xf, h), valueOnly);
}

void TCellList::AddSharedString(TSST& sst, int64_t index, int32_t row, int32_t col, int32_t xf) {
  // Most string cells go straight into their slots, their entries' positions being their
  // indexes: no calls to look up the entry and check the slot one by one.
  uint32_t position;
  if (FStrings == &sst && row >= 0 && row <= MaxRow && col >= 0 && col <= MaxCol && sst.AttachIdentity(index, position)) {
    AddToRow(row, TCell::CreateSharedString(col, xf, position), false);
    return;
  }
  AddStringAt(sst, sst.AttachPosition(index), row, col, xf);
}


void TCellList::AddStringAt(TSST& sst, uint32_t position, int32_t row, int32_t col, int32_t xf) {
  if (row < 0 || row > MaxRow || col < 0 || col > MaxCol) {
    sst.ReleaseAt(position);
    CheckRow(row);
    CheckCol(col);
  }
  if (!FStrings) FStrings = &sst;
  if (FStrings != &sst) {
    // Another table than the one the slots use: the entry goes into the pool instead.
    AddToRow(row, TCell::Create(col, xf, FPool.Add(TSlotRecordPtr(sst.EntryAt(position)))), false);
    return;
  }
  AddToRow(row, TCell::CreateSharedString(col, xf, position), false);
}

void TCellList::AddNumber(int32_t row, int32_t col, int32_t xf, double value) {
  CheckRow(row);
  CheckCol(col);
  uint32_t rk;
  if (EncodeRK(value, rk)) AddToRow(row, TCell::CreateRK(col, xf, rk), false);
  else AddToRow(row, TCell::Create(col, xf, StoreNumber(value)), false);
}

void TCellList::AddMultipleCells(std::unique_ptr<TMultipleValueRecord> multiRecord, int32_t row) {
  CheckRow(row);
  while (!multiRecord->Eof()) {
    int32_t col, xf;
    uint32_t rk;
    bool isRK = multiRecord->ExtractOne(col, xf, rk);
    CheckCol(col);
    AddToRow(row, isRK ? TCell::CreateRK(col, xf, rk) : TCell::CreateBlank(col, xf), false);
  }
}

void TCellList::AddMultipleCells(int32_t row, bool rk, std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  CheckRow(row);
  // MULRK is the usual record of a row of numbers: its cells go behind the first one in
  // one step when the row ends there, as they mostly do.
  const size_t cellSize = rk ? 6 : 2;
  const size_t size = body.size();
  if (size <= 4 + cellSize) return;
  const uint32_t n = static_cast<uint32_t>((size - 5) / cellSize);  // cells before the last column's 2 bytes
  const uint8_t* d = body.data();
  const int32_t first = d[2] | (d[3] << 8);
  CheckCol(first + static_cast<int32_t>(n) - 1);  // the columns go up from first
  // A row's cells take turns among a few XFs: the last mappings are kept, while the map
  // is the same one with as many XFs.
  if (xfMap && (xfMap != FXFCacheMap || xfMap->MapCount() != FXFCacheCount)) {
    FXFCacheMap = xfMap;
    FXFCacheCount = xfMap->MapCount();
    std::fill(std::begin(FXFCacheKey), std::end(FXFCacheKey), -1);
  }
  auto mapXF = [&](int32_t xf) {
    if (!xfMap) return xf;
    const size_t slot = static_cast<size_t>(xf) & (std::size(FXFCacheKey) - 1);
    if (FXFCacheKey[slot] != xf) {
      FXFCacheKey[slot] = xf;
      FXFCacheValue[slot] = xfMap->GetCellXF2007(xf);
    }
    return FXFCacheValue[slot];
  };
  auto cellAt = [&](uint32_t i) {
    const uint8_t* c = d + 4 + i * cellSize;
    const int32_t xf = mapXF(c[0] | (c[1] << 8));
    const int32_t col = first + static_cast<int32_t>(i);
    if (!rk) return TCell::CreateBlank(col, xf);
    const uint32_t value = static_cast<uint32_t>(c[2]) | (static_cast<uint32_t>(c[3]) << 8) |
                           (static_cast<uint32_t>(c[4]) << 16) | (static_cast<uint32_t>(c[5]) << 24);
    return TCell::CreateRK(col, xf, value);
  };
  AddToRow(row, cellAt(0), false);
  uint32_t i = 1;
  if (TRowSlot* r = ActiveSlot(row); r && r->Count > 0 && r->Data[r->Count - 1].Get_Col() == first) {
    if (r->Capacity - r->Count < n - 1) GrowRow(*r, r->Count + n - 1);
    TCell* out = r->Data + r->Count;
    for (; i < n; ++i) *out++ = cellAt(i);
    r->Count += n - 1;
    FLiveCells += n - 1;
    return;
  }
  for (; i < n; ++i) AddToRow(row, cellAt(i), false);
}

void TCellList::AddRowRecord(int32_t row, std::unique_ptr<TRowRecord> rowRecord) {
  CheckRow(row);
  EnsureRow(row);
  TRowSlot& r = WriteSlot(row);
  if (!r.RowRecord) r.RowRecord = std::move(rowRecord);  // the first ROW record of a row wins
}

void TCellList::AddRowRecord(int32_t row, std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  CheckRow(row);
  EnsureRow(row);
  TRowSlot& r = WriteSlot(row);
  // A body like the last one, but for the row number, makes the same record: that one
  // serves. Another is made even when the row has its record, so that a damaged body
  // fails alike.
  const int32_t xfCount = xfMap ? xfMap->MapCount() : -1;
  const std::span<const uint8_t> rest = body.size() > 2 ? body.subspan(2) : std::span<const uint8_t>();
  if (!FLastRow || body.size() < 2 || xfMap != FLastRowXFMap || xfCount != FLastRowXFCount ||
      rest.size() != FLastRowBody.size() || std::memcmp(rest.data(), FLastRowBody.data(), rest.size()) != 0) {
    void* place = FRowRecordBlocks.Allocate();
    try {
      FLastRow = new (place) TRowRecord(body, xfMap);
    } catch (...) {
      FRowRecordBlocks.Unallocate();
      throw;
    }
    FLastRowBody.assign(rest.begin(), rest.end());
    FLastRowXFMap = xfMap;
    FLastRowXFCount = xfCount;
  }
  if (!r.RowRecord) r.RowRecord = TRowRecordRef::InPlace(const_cast<TRowRecord*>(FLastRow));
}

void TCellList::AddRowRecord(int32_t row, const TRowValues& values) {
  CheckRow(row);
  EnsureRow(row);
  TRowSlot& r = WriteSlot(row);
  if (!FLastValuesRow || !(values == FLastRowValues)) {
    FLastValuesRow = new (FRowRecordBlocks.Allocate()) TRowRecord(values);
    FLastRowValues = values;
  }
  if (!r.RowRecord) r.RowRecord = TRowRecordRef::InPlace(const_cast<TRowRecord*>(FLastValuesRow));
}

bool TCellList::HasRow(int32_t row) const { return row >= 0 && row < Get_Count() && FRows[static_cast<size_t>(row)].RowRecord; }

void TCellList::AddRow(int32_t row) {
  if (!HasRow(row)) AddRowRecord(row, CreateDefaultRow());
}

const TDefaultRowHeightRecord* TCellList::DefRowRecord() const {
  return FSheetGlobals ? FSheetGlobals->DefRowHeight.get() : nullptr;
}

int32_t TCellList::DefRowHeightVisual() const {
  if (const TDefaultRowHeightRecord* r = DefRowRecord()) return r->Get_Height();
  return FHasDefRow ? FDefRowHeight : 255;
}

bool TCellList::DefaultRowIsAutomatic() const {
  if (const TDefaultRowHeightRecord* r = DefRowRecord()) return (r->Get_Flags() & 1) == 0;
  return FHasDefRow && (FDefRowFlags & 1) == 0;
}

std::unique_ptr<TRowRecord> TCellList::CreateDefaultRow() const {
  return std::make_unique<TRowRecord>(DefRowHeightVisual(), DefaultRowIsAutomatic());
}

void TCellList::DeleteEmptyRowRecords(int32_t defaultHeight, int32_t defaultFlags,
                                      const std::function<bool(int32_t)>& rowHasNotes) {
  // Loading is over: the cells that arrived out of order go into place.
  SortLateRows();
  const bool defaultHidden = (defaultFlags & 2) != 0;
  auto hasNotes = [&](size_t row) { return rowHasNotes && rowHasNotes(static_cast<int32_t>(row)); };
  auto isDefault = [&](const TRowSlot& r) { return !r.RowRecord || !r.RowRecord->IsModified(defaultHeight, defaultHidden); };
  // Trailing rows without cells, notes or a ROW record of their own go, in one step: the
  // row count ends at the last row with content. Pages never written hold no such row.
  size_t end = FRows.size();
  for (;;) {
    if (!rowHasNotes) end = FRows.WrittenEnd(end);
    if (end == 0) break;
    const TRowSlot* r = FRows.Find(end - 1);
    if ((r && (r->Count > 0 || !isDefault(*r))) || hasNotes(end - 1)) break;
    --end;
  }
  ForgetActiveSlot();
  FRows.truncate(end);
  // Below it, rows with cells get a ROW record (one default record for all of them), and
  // ROW records that say nothing go.
  TRowRecord* defaultRow = nullptr;
  FRows.ForEach([&](TRowSlot& r, size_t row) {
    if (r.Count > 0) {
      if (r.RowRecord) return;
      if (!defaultRow)
        defaultRow = new (FRowRecordBlocks.Allocate()) TRowRecord(DefRowHeightVisual(), DefaultRowIsAutomatic());
      r.RowRecord = TRowRecordRef::InPlace(defaultRow);
    } else if (r.RowRecord && isDefault(r) && !hasNotes(row)) {
      r.RowRecord.reset();
    }
  });
  if (ActiveRow >= Get_Count()) ActiveRow = -1;
}

void TCellList::SetXF(int32_t row, int32_t index, int32_t xf) {
  if (row < 0 || row >= Get_Count()) return;
  SortLateRows();
  TRowSlot* found = FRows.Find(static_cast<size_t>(row));
  if (!found || index < 0 || static_cast<uint32_t>(index) >= found->Count) return;
  TRowSlot& r = *found;
  r.Data[index] = r.Data[index].ChangeXF(xf);
}

void TCellList::RemoveRow(int32_t row) {
  if (row < 0 || row >= Get_Count()) return;
  SortLateRows();
  if (TRowSlot* r = FRows.Find(static_cast<size_t>(row))) FreeRow(*r);
  ForgetActiveSlot();
  FRows.erase(static_cast<size_t>(row));
  if (ActiveRow >= row) ActiveRow = -1;
}

void TCellList::Clear() {
  ReleaseSharedStrings();
  ForgetActiveSlot();
  FRows.clear();
  FRowRecordBlocks.Clear();
  FLastRow = nullptr;
  FLastValuesRow = nullptr;
  FPool.Clear();
  FNumbers.clear();
  FFreeNumbers.clear();
  FArena.Clear();
  FLate.clear();
  FRowsReturn = false;
  FLiveCells = 0;
  ActiveRow = -1;
}

bool TCellList::CheckGet(int32_t row, int32_t col, int32_t colIndex, const TCell*& cell) const {
  cell = nullptr;
  if (row < 0 || row > MaxRow) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {int64_t(row)});
  if (colIndex < 0 && (col < 0 || col > MaxCol)) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {int64_t(col)});
  // A missing row is no error: the row is checked before the index into its cells.
  if (row >= Get_Count()) return false;
  auto cells = Cells(row);
  int32_t index = colIndex;
  if (colIndex >= 0) {
    if (static_cast<size_t>(colIndex) >= cells.size()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {int64_t(col)});
  } else if (!(FLate.empty() ? GuessSearch(cells.data(), static_cast<int32_t>(cells.size()), col, index)
                               : FindCol(row, cells, col, index))) {
    return false;
  }
  cell = &cells[static_cast<size_t>(index)];
  return true;
}

void TCellList::GetValue(int32_t row, int32_t col, int32_t colIndex, TCellValue& value, int32_t& xf,
                         const TWState& state) const {
  const TCell* cell;
  if (!CheckGet(row, col, colIndex, cell)) {
    value.ClearValue();
    xf = -1;
    return;
  }
  xf = cell->Get_XF();
  ReadValue(*cell, state, value);
}

int32_t TCellList::GetXFFormat(int32_t row, int32_t col, int32_t colIndex) const {
  const TCell* cell;
  if (!CheckGet(row, col, colIndex, cell)) return -1;
  return cell->Get_XF();
}

int32_t TCellList::Get_ColCount() const {
  int32_t result = 0;
  FRows.ForEach([&](const TRowSlot& r, size_t) {
    if (r.Count > 0) result = std::max(result, r.Data[r.Count - 1].Get_Col() + 1);
  });
  return result;
}

int32_t TCellList::RowOptions(int32_t row) const {
  const TRowRecord* rr = RowRecord(row);
  return rr ? rr->GetOptions() : 0;
}

int32_t TCellList::RowHeight(int32_t row, bool hiddenIsZero) const {
  const TRowRecord* rr = RowRecord(row);
  if (!rr) return -1;
  if (hiddenIsZero && rr->IsHidden()) return 0;
  return rr->Get_Height();
}

bool TCellList::IsAutoRowHeight(int32_t row) const {
  const TRowRecord* rr = RowRecord(row);
  return !rr || rr->IsAutoHeight();
}

}  // namespace xlr
