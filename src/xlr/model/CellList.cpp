#include "xlr/model/CellList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <typeinfo>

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
}  // namespace

// ---------------------------------------------------------------- arena

TCell* TCellList::TCellArena::Allocate(uint32_t n) {
  if (n == 0) return nullptr;
  if (FBump == nullptr || static_cast<size_t>(FBlockEnd - FBump) < n) {
    if (FBump) FWaste += static_cast<size_t>(FBlockEnd - FBump);
    size_t size = std::max<size_t>(n, FNextBlock);
    // Slots are plain data (an implicit-lifetime type): the storage holds them as written.
    FBlocks.emplace_back(static_cast<TCell*>(::operator new(size * sizeof(TCell))));
    FBump = FBlocks.back().get();
    FBlockEnd = FBump + size;
    FAllocated += size;
    if (FNextBlock < MaxBlock) FNextBlock *= 2;
  }
  TCell* r = FBump;
  FBump += n;
  return r;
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
  FNextBlock = 64;
  FWaste = FAllocated = 0;
}

// ---------------------------------------------------------------- row records

namespace {
constexpr size_t RowRecordsPerBlock = 1024;
}  // namespace

void TCellList::TRowRecordRef::DeleteHeap() { delete get(); }

void* TCellList::TRowRecordBlocks::Allocate() {
  if (FLeft == 0) {
    // new[] gives storage aligned for any ordinary type, and every record's place in the
    // block is a multiple of its size.
    FBlocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(RowRecordsPerBlock * sizeof(TRowRecord)));
    FLeft = RowRecordsPerBlock;
  }
  return FBlocks.back().get() + (RowRecordsPerBlock - FLeft--) * sizeof(TRowRecord);
}

// ---------------------------------------------------------------- row table

const TCellList::TRowSlot& TCellList::TRowTable::EmptySlot() {
  static const TRowSlot empty;
  return empty;
}

inline TCellList::TRowSlot& TCellList::TRowTable::operator[](size_t row) {
  auto& group = FGroups[row >> (PageBits + GroupBits)];
  if (!group) group = std::make_unique<TPage[]>(GroupSize);
  auto& page = group[(row >> PageBits) & (GroupSize - 1)];
  if (!page) page = std::make_unique<TRowSlot[]>(PageSize);
  return page[row & (PageSize - 1)];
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
  if (groups > 0 && FGroups[groups - 1])
    for (size_t p = pages & (GroupSize - 1); p != 0 && p < GroupSize; ++p) FGroups[groups - 1][p].reset();
  FGroups.resize(groups);
  if (FGroups.capacity() > 2 * groups) FGroups.shrink_to_fit();
  FCount = count;
}

size_t TCellList::TRowTable::Bytes() const {
  size_t n = FGroups.capacity() * sizeof(FGroups[0]);
  for (const auto& group : FGroups) {
    if (!group) continue;
    n += GroupSize * sizeof(TPage);
    for (size_t p = 0; p < GroupSize; ++p)
      if (group[p]) n += PageSize * sizeof(TRowSlot);
  }
  return n;
}

size_t TCellList::TRowTable::WrittenEnd(size_t end) const {
  end = std::min(end, FCount);
  while (end > 0) {
    const size_t page = (end - 1) >> PageBits;
    const auto& group = FGroups[page >> GroupBits];
    if (!group) {
      end = (page >> GroupBits) << (PageBits + GroupBits);  // the whole group was never written
      continue;
    }
    if (group[page & (GroupSize - 1)]) return end;
    end = page << PageBits;
  }
  return 0;
}

void TCellList::TRowTable::erase(size_t row) {
  if (row >= FCount) return;
  for (size_t i = row; i + 1 < FCount; ++i) {
    if (TRowSlot* next = Find(i + 1))
      (*this)[i] = std::move(*next);
    else if (TRowSlot* r = Find(i))
      *r = TRowSlot();
  }
  pop_back();
}

void TCellList::TRowTable::clear() {
  std::vector<std::unique_ptr<TPage[]>>().swap(FGroups);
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
// Interpolation search: in a dense row the cell of column c sits at index c.
bool GuessSearch(const TCell* data, int32_t count, int32_t col, int32_t& index) {
  int32_t low = 0, high = count - 1;
  index = col;
  for (;;) {
    if (index > high) index = high;
    if (index < low) index = low;
    if (high < low) return false;
    int32_t c = data[index].Get_Col();
    if (c == col) return true;
    if (col < c) high = index - 1;
    else low = index + 1;
    index += col - c;
  }
}
}  // namespace

bool TCellList::Find(int32_t row, int32_t col, int32_t& index) const {
  auto cells = Cells(row);
  return GuessSearch(cells.data(), static_cast<int32_t>(cells.size()), col, index);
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
  if (newCap < needed) newCap = needed;
  if (newCap > static_cast<uint32_t>(MaxCol + 1)) newCap = static_cast<uint32_t>(MaxCol + 1);
  if (newCap <= r.Count) newCap = r.Count + 1;
  if (!FArena.TryExtend(r.Data, r.Capacity, newCap)) {
    // Moving away from the end of the arena: first make sure the old place is
    // reusable as waste, then copy.
    TCell* fresh = FArena.Allocate(newCap);
    if (r.Count) std::memcpy(static_cast<void*>(fresh), r.Data, r.Count * sizeof(TCell));
    FArena.Shrink(r.Data, r.Capacity, 0);
    r.Data = fresh;
  }
  r.Capacity = newCap;
}

void TCellList::InsertSlot(TRowSlot& r, uint32_t index, TCell cell) {
  if (r.Count == r.Capacity) GrowRow(r, r.Count + 1);
  if (index < r.Count)
    std::memmove(static_cast<void*>(r.Data + index + 1), r.Data + index, (r.Count - index) * sizeof(TCell));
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
    TCell* d = fresh.Allocate(r.Count);
    std::memcpy(static_cast<void*>(d), r.Data, r.Count * sizeof(TCell));
    r.Data = d;
    r.Capacity = r.Count;
  });
  FArena = std::move(fresh);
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
  if (row != ActiveRow) {
    // Moving on to another row: the row left behind gives back its spare room
    // first, so that the next row starts right behind it.
    if (ActiveRow >= 0 && ActiveRow < Get_Count()) {
      TRowSlot* left = ActiveSlot(ActiveRow);
      if (!left) left = &FRows[static_cast<size_t>(ActiveRow)];
      FRowHint = left->Count;
      TrimRow(*left);
    }
    ActiveRow = row;
    MaybeCompact();
  }
  EnsureRow(row);
  TRowSlot& r = FRows[static_cast<size_t>(row)];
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
  } else {
    InsertSlot(r, static_cast<uint32_t>(index), cell);
  }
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
  if (rec->CellType() == 1) {
    uint32_t rk = static_cast<TRKRecord&>(*rec).RK;
    rec.reset();
    AddToRow(row, TCell::CreateRK(col, xf, rk), valueOnly);
    return;
  }
  const TCellRecord& recRef = *rec;
  if (typeid(recRef) == typeid(TNumberRecord)) {
    // A NUMBER cell keeps its double beside the slots, without a record object.
    double v = static_cast<TNumberRecord&>(*rec).NumValue;
    rec.reset();
    AddToRow(row, TCell::Create(col, xf, StoreNumber(v)), valueOnly);
    return;
  }
  if (!valueOnly && sst && rec->Get_GetId() == 0x0204) {
    // LABEL-kind cells are kept once in the shared string table.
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
  if (multiRecord->CurrentCol == 0 && (multiRecord->Id == 0x00BD || multiRecord->Id == 0x00BE)) {
    AddMultipleCells(row, static_cast<uint16_t>(multiRecord->Id), multiRecord->Data, multiRecord->XFMap);
    return;
  }
  CheckRow(row);
  while (!multiRecord->Eof()) {
    int32_t col, xf;
    uint32_t rk;
    bool isRK = multiRecord->ExtractOne(col, xf, rk);
    CheckCol(col);
    AddToRow(row, isRK ? TCell::CreateRK(col, xf, rk) : TCell::CreateBlank(col, xf), false);
  }
}

void TCellList::AddMultipleCells(int32_t row, uint16_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  CheckRow(row);
  // MULRK is the usual record of a row of numbers: its cells go behind the first one in
  // one step when the row ends there, as they mostly do.
  const bool rk = id == 0x00BD;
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
  TRowSlot& r = FRows[static_cast<size_t>(row)];
  if (!r.RowRecord) r.RowRecord = std::move(rowRecord);  // the first ROW record of a row wins
}

void TCellList::AddRowRecord(int32_t row, std::span<const uint8_t> body, const TBiff8XFMap* xfMap) {
  CheckRow(row);
  EnsureRow(row);
  TRowSlot& r = FRows[static_cast<size_t>(row)];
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
  TRowSlot& r = FRows[static_cast<size_t>(row)];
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

void TCellList::RemoveCell(int32_t row, int32_t index) {
  if (row < 0 || row >= Get_Count()) return;
  TRowSlot& r = FRows[static_cast<size_t>(row)];
  if (index < 0 || static_cast<uint32_t>(index) >= r.Count) return;
  TCell old = r.Data[index];
  std::memmove(static_cast<void*>(r.Data + index), r.Data + index + 1, (r.Count - static_cast<uint32_t>(index) - 1) * sizeof(TCell));
  r.Count--;
  FLiveCells--;
  ReleaseValue(old);
}

void TCellList::SetXF(int32_t row, int32_t index, int32_t xf) {
  if (row < 0 || row >= Get_Count()) return;
  TRowSlot& r = FRows[static_cast<size_t>(row)];
  if (index < 0 || static_cast<uint32_t>(index) >= r.Count) return;
  r.Data[index] = r.Data[index].ChangeXF(xf);
}

void TCellList::RemoveRow(int32_t row) {
  if (row < 0 || row >= Get_Count()) return;
  FreeRow(FRows[static_cast<size_t>(row)]);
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
  } else if (!GuessSearch(cells.data(), static_cast<int32_t>(cells.size()), col, index)) {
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
