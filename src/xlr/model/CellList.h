// The cells of a sheet: one row slot per row index from 0, each row a run of
// 8-byte cell slots sorted by column plus the row's ROW record. Rows and columns
// are 0-based here.
//
// Storage: the slots of all rows live in a few large blocks (a bump arena), so a
// row costs no allocation of its own; a row that grows in place at the end of
// the arena (cells arriving in row order) costs O(1) per cell. RK numbers stay
// inline; other numbers sit in one array of doubles; the records other cells
// need live in the sheet's record pool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xlr/core/NeverDestroyed.h"
#include "xlr/model/Cell.h"
#include "xlr/model/ICellList.h"
#include "xlr/model/RowValues.h"

namespace xlr {

class TCellRecord;
class TRowRecord;
class TColInfoList;
class TSheetGlobals;
class TFontRecordList;
class TMultipleValueRecord;
class TSST;
class TCellValue;
class TDefaultRowHeightRecord;
class TBiff8XFMap;

class TCellList : public ICellList {
public:
  TCellList(TWorkbookGlobals* globals, TColInfoList* colInfoList, TSheetGlobals* sheetGlobals, bool isMacro);
  ~TCellList() override;
  TCellList(const TCellList&) = delete;
  TCellList& operator=(const TCellList&) = delete;

  // ICellList
  TWorkbookGlobals* Globals() const override { return FGlobals; }
  TXlrFont GetFont(int32_t index) const override;
  const TFormulaRecord* FormulaAt(int32_t row, int32_t col) const override;

  // Fonts of rich-text runs come from the globals' font table; a list set here wins.
  void SetFontList(const TFontRecordList* fonts) { FFonts = fonts; }
  // Default rows follow the sheet globals' DEFAULTROWHEIGHT record; without sheet
  // globals these values stand in for it.
  void SetDefaultRowHeight(int32_t height, int32_t flags) { FHasDefRow = true; FDefRowHeight = height; FDefRowFlags = flags; }
  void ClearDefaultRowHeight() { FHasDefRow = false; }

  TColInfoList* ColInfoList() const { return FColInfoList; }
  TSheetGlobals* SheetGlobals() const { return FSheetGlobals; }
  bool IsMacro() const { return FIsMacro; }
  TCellRecordPool& Pool() { return FPool; }
  const TCellRecordPool& Pool() const { return FPool; }

  // ---- rows and slots (read side) ----
  int32_t Get_Count() const { return static_cast<int32_t>(FRows.size()); }
  // The cells of a row, sorted by column once loading is over (DeleteEmptyRowRecords or
  // SortLateRows); empty for a row outside the slots.
  std::span<const TCell> Cells(int32_t row) const {
    if (row < 0 || row >= Get_Count()) return {};
    const TRowSlot* r = FRows.Find(static_cast<size_t>(row));
    return r ? std::span<const TCell>(r->Data, r->Count) : std::span<const TCell>();
  }
  const TRowRecord* RowRecord(int32_t row) const;
  // Slot index of col in the row (true), or the insertion index (false).
  bool Find(int32_t row, int32_t col, int32_t& index) const;
  // Puts the cells that arrived far out of order into place in their rows (loading does
  // this when it ends).
  void SortLateRows();
  // The record of a slot: nullptr for an inline RK, a NUMBER value or an empty slot.
  TCellRecord* Get_AsCell(const TCell& cell) const;
  const TFormulaRecord* Get_AsFormula(const TCell& cell) const;
  bool Get_IsCell(const TCell& cell) const;
  bool IsxLabel(const TCell& cell) const;

  // ---- adding (loaders) ----
  // Adds a cell whose record is rec (owned, or a shared reference such as an
  // SST entry); numbers, RK values, blanks and string-table entries have operations
  // of their own. Rows outside 0..1048575 and columns outside 0..16383 raise XlsErr 4.
  // With valueOnly, a value arriving over a formula cell becomes the formula's cached
  // result. With an SST, rec is a text cell (LABEL): its text is stored as a shared
  // string.
  void AddRecord(TSlotRecordPtr rec, int32_t row, int32_t col, int32_t xf, bool valueOnly = false, TSST* sst = nullptr);
  void AddRecord(std::unique_ptr<TCellRecord> rec, int32_t row, int32_t col, int32_t xf, bool valueOnly = false,
                 TSST* sst = nullptr);
  // A cell holding the string-table entry of a file string index (XlsErr 4 for an index
  // outside the table). The slot keeps the entry's position: neither a record in the pool
  // nor a look at the entry itself (in a large table it is seldom in the cache). A list's
  // string slots all refer to one table, which must outlive them.
  void AddSharedString(TSST& sst, int64_t index, int32_t row, int32_t col, int32_t xf);
  // The same for the entry at a position of the table, whose reference the cell takes
  // over (given back if the cell cannot be placed).
  void AddStringAt(TSST& sst, uint32_t position, int32_t row, int32_t col, int32_t xf);
  // Adds a ready slot (inline RK, blank, or a handle from Pool()).
  void AddCell(const TCell& cell, int32_t row, bool valueOnly = false);
  void AddRK(int32_t row, int32_t col, int32_t xf, uint32_t rk) { AddCell(TCell::CreateRK(CheckCol(col), xf, rk), row); }
  void AddBlank(int32_t row, int32_t col, int32_t xf) { AddCell(TCell::CreateBlank(CheckCol(col), xf), row); }
  // A number cell: inline RK when the value has an exact RK form, else a NUMBER value.
  void AddNumber(int32_t row, int32_t col, int32_t xf, double value);
  // Drains a MULRK/MULBLANK record into row `row`; the record is freed.
  void AddMultipleCells(std::unique_ptr<TMultipleValueRecord> multiRecord, int32_t row);
  // The cells of a MULRK (rk: XF and RK of each) or MULBLANK (XF of each) body into row
  // `row`, read in place: the first column at 2, the cells from 4, the last column in the
  // last 2 bytes. File XFs go through xfMap when there is one.
  void AddMultipleCells(int32_t row, bool rk, std::span<const uint8_t> body, const TBiff8XFMap* xfMap);

  // The first ROW record of a row wins; later ones are freed.
  void AddRowRecord(int32_t row, std::unique_ptr<TRowRecord> rowRecord);
  // The same for a ROW record read from a BIFF body (TRowRecord(body, xfMap)), made in
  // the list's own storage: a row costs no allocation of its own, and rows whose bodies
  // are equal but for the row number share one record.
  void AddRowRecord(int32_t row, std::span<const uint8_t> body, const TBiff8XFMap* xfMap);
  // The same for a package row's values: a row with the values of the last one made this
  // way shares its record.
  void AddRowRecord(int32_t row, const TRowValues& values);
  bool HasRow(int32_t row) const;
  void AddRow(int32_t row);
  std::unique_ptr<TRowRecord> CreateDefaultRow() const;
  // From the sheet's DEFAULTROWHEIGHT record (or SetDefaultRowHeight): 255 and
  // not automatic without one.
  int32_t DefRowHeightVisual() const;
  bool DefaultRowIsAutomatic() const;
  // Run when loading ends: rows with cells get a default ROW record; trailing rows
  // holding only default ROW records go away. rowHasNotes may be empty.
  void DeleteEmptyRowRecords(int32_t defaultHeight, int32_t defaultFlags,
                             const std::function<bool(int32_t)>& rowHasNotes = {});

  // ---- editing of slots ----
  void SetXF(int32_t row, int32_t index, int32_t xf);
  // Removes a whole row slot (later rows move up).
  void RemoveRow(int32_t row);
  void Clear();

  // ---- queries ----
  // XlsErr 37 for a row outside the sheet, XlsErr 38 for a column outside it (or a
  // colIndex >= 0 past the row's cells); a missing row or cell gives Empty and xf -1.
  void GetValue(int32_t row, int32_t col, int32_t colIndex, TCellValue& value, int32_t& xf, const TWState& state) const;
  int32_t GetXFFormat(int32_t row, int32_t col, int32_t colIndex) const;
  // The value of a slot taken from Cells(), as GetValue gives it, without the look-up.
  void GetSlotValue(const TCell& cell, TCellValue& value, const TWState& state) const { ReadValue(cell, state, value); }
  // The text of a shared-string slot (cell.IsSharedString()), the text GetSlotValue gives
  // without its runs, and without copying it.
  std::u16string_view SharedStringText(const TCell& cell) const;
  // The number of a slot that holds a NUMBER value (not an RK one), as GetSlotValue gives
  // it; false for every other slot.
  bool GetSlotNumber(const TCell& cell, double& number) const {
    if (!IsNumberSlot(cell)) return false;
    number = FNumbers[cell.Value & ~NumberFlag];
    return true;
  }
  // Called when a row is read, in row order: asks the memory for what reading the next
  // rows' values will touch, the characters of the next row's shared strings and the
  // entries of the row after it. Strings spread over a large table are then fetched
  // together, ahead, instead of one after the other.
  void PrefetchRow(int32_t row) const;
  // Largest (last column + 1) over rows with cells; blanks count, ROW records do not.
  int32_t Get_ColCount() const;
  int32_t RowOptions(int32_t row) const;
  int32_t RowHeight(int32_t row, bool hiddenIsZero) const;
  bool IsAutoRowHeight(int32_t row) const;
  bool Get_Dates1904() const { return FDates1904; }
  void SetDates1904(bool v) { FDates1904 = v; }

  // Cells held (slots with a value or a blank).
  size_t CellCount() const { return FLiveCells; }
  // Slot storage reserved so far (benchmarks).
  size_t AllocatedSlots() const { return FArena.Allocated(); }
  // Slots copied so far by rows moving, cells inserted before others and rows sorted
  // (tests, benchmarks): the work of filing cells beyond writing each once.
  size_t SlotsCopied() const { return FCopiedSlots; }
  // Bytes the rows hold beside their cells: the row table (page pointers, pages and their
  // slots) and the blocks of ROW records made in place (tests, benchmarks).
  size_t RowTableBytes() const { return FRows.Bytes() + FRowRecordBlocks.Bytes(); }

  int32_t ActiveRow = -1;

private:
  // The ROW record of a row slot: owned from the heap, or made in place in the list's
  // row-record blocks (the low bit of the pointer tells which). A record made in place is
  // read only and may serve many rows (rows mostly have equal ROW records); it owns
  // nothing, and its storage goes with the blocks.
  class TRowRecordRef {
  public:
    TRowRecordRef() = default;
    TRowRecordRef(std::unique_ptr<TRowRecord> heap) : FBits(reinterpret_cast<uintptr_t>(heap.release())) {}
    static TRowRecordRef InPlace(TRowRecord* r) {
      TRowRecordRef ref;
      ref.FBits = reinterpret_cast<uintptr_t>(r) | 1;
      return ref;
    }
    TRowRecordRef(TRowRecordRef&& o) noexcept : FBits(o.FBits) { o.FBits = 0; }
    TRowRecordRef& operator=(TRowRecordRef&& o) noexcept {
      if (this != &o) {
        reset();
        FBits = o.FBits;
        o.FBits = 0;
      }
      return *this;
    }
    ~TRowRecordRef() { reset(); }
    TRowRecord* get() const { return reinterpret_cast<TRowRecord*>(FBits & ~uintptr_t(1)); }
    TRowRecord* operator->() const { return get(); }
    explicit operator bool() const { return FBits != 0; }
    void reset() {
      // One made in place stays for the other rows that share it.
      if ((FBits & 1) == 0 && FBits != 0) DeleteHeap();
      FBits = 0;
    }

  private:
    void DeleteHeap();
    uintptr_t FBits = 0;
  };

  // Storage for row records made in place; given back all at once, after every row has
  // let go of its record. A record's storage is never used again before that.
  class TRowRecordBlocks {
  public:
    void* Allocate();
    // Gives back the storage Allocate gave last.
    void Unallocate() { ++FLeft; }
    size_t Bytes() const;
    void Clear() {
      FBlocks.clear();
      FLeft = 0;
      FBlockSize = 0;
    }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> FBlocks;
    size_t FLeft = 0;       // records still free in the last block
    size_t FBlockSize = 0;  // records of the last block
  };

  struct TRowSlot {
    TCell* Data = nullptr;
    uint32_t Count = 0;
    uint32_t Capacity = 0;
    TRowRecordRef RowRecord;
  };

  // Row slots by row index, kept in pages whose pointers sit in groups, both made on first
  // write: rows far apart (a row at the sheet's end in each of many sheets) cost a page and
  // a group each, neither a slot nor a pointer for every row between. A page holds the
  // run of its rows written so far (grown by doubling), a group the run of its pages
  // written so far: a sheet of one row costs one slot, not a page of them.
  class TRowTable {
  public:
    size_t size() const { return FCount; }
    // An unwritten row reads as an empty slot.
    const TRowSlot& operator[](size_t row) const {
      const TRowSlot* r = Find(row);
      return r ? *r : EmptySlot();
    }
    // The slot of a row, made when it was never written. Making it may move the other
    // slots of its page (see Moves).
    TRowSlot& operator[](size_t row);
    // Whether operator[] for the row moves slots of other rows.
    bool Moves(size_t row) const {
      const TPage* page = PageOf(row);
      if (!page || page->Count == 0) return false;
      return (row & (PageSize - 1)) - page->First >= page->Count;
    }
    // Null when the row was never written. row < size().
    TRowSlot* Find(size_t row) const {
      const TPage* page = PageOf(row);
      if (!page) return nullptr;
      const size_t i = (row & (PageSize - 1)) - page->First;
      return i < page->Count ? &page->Slots[i] : nullptr;
    }
    void grow(size_t count);  // to at least count rows
    // Drops the rows from count on, all at once, and gives back their pages.
    void truncate(size_t count);
    void pop_back() { truncate(FCount > 0 ? FCount - 1 : 0); }
    void erase(size_t row);   // later rows move up
    void clear();
    // The end of the last written run below row `end` (0 when none): the rows from there
    // to `end` were never written.
    size_t WrittenEnd(size_t end) const;
    size_t Bytes() const;
    // Calls f(slot, row) for every written slot below size(), in row order.
    template <typename F>
    void ForEach(F&& f) const {
      for (size_t g = 0; g < FGroups.size(); ++g) {
        if (!FGroups[g]) continue;
        const TGroup& group = *FGroups[g];
        for (size_t p = 0; p < group.Pages.size(); ++p) {
          const size_t first = ((g << GroupBits) + group.First + p) << PageBits;
          if (first >= FCount) return;
          const TPage& page = group.Pages[p];
          for (size_t i = 0; i < page.Count; ++i) {
            const size_t row = first + page.First + i;
            if (row >= FCount) return;
            f(page.Slots[i], row);
          }
        }
      }
    }

  private:
    static constexpr size_t PageBits = 6;
    static constexpr size_t PageSize = size_t(1) << PageBits;
    static constexpr size_t GroupBits = 7;
    static constexpr size_t GroupSize = size_t(1) << GroupBits;  // pages per group
    // The slots of rows First .. First + Count - 1 of the page (within it).
    struct TPage {
      std::unique_ptr<TRowSlot[]> Slots;
      uint8_t First = 0;
      uint8_t Count = 0;
    };
    // The pages First .. First + Pages.size() - 1 of the group.
    struct TGroup {
      std::vector<TPage> Pages;
      uint8_t First = 0;
    };
    static const TRowSlot& EmptySlot() { return *FEmptySlot; }
    static const TNeverDestroyed<const TRowSlot> FEmptySlot;  // read by threads still reading at exit
    const TPage* PageOf(size_t row) const {
      const auto& group = FGroups[row >> (PageBits + GroupBits)];
      if (!group) return nullptr;
      const size_t p = ((row >> PageBits) & (GroupSize - 1)) - group->First;
      return p < group->Pages.size() ? &group->Pages[p] : nullptr;
    }
    std::vector<std::unique_ptr<TGroup>> FGroups;
    size_t FCount = 0;
  };

  // Bump allocator of slot storage; blocks never move, so row pointers stay valid.
  class TCellArena {
  public:
    TCell* Allocate(uint32_t n);
    // Grows a region in place when it ends at the bump pointer.
    bool TryExtend(TCell* data, uint32_t cap, uint32_t newCap);
    // Gives back the tail of a region (or all of it).
    void Shrink(TCell* data, uint32_t cap, uint32_t newCap);
    void Clear();
    size_t Waste() const { return FWaste; }
    size_t Allocated() const { return FAllocated; }

  private:
    // Raw storage: a new TCell[] would zero every slot before the cells are written. A
    // large block goes back the way it came.
    struct TFree {
      bool Large = false;
      void operator()(TCell* p) const;
    };
    std::vector<std::unique_ptr<TCell[], TFree>> FBlocks;
    // The first block is small (a sheet of a few cells costs a few slots), later ones
    // double.
    static constexpr size_t FirstBlock = 8;
    TCell* FBump = nullptr;
    TCell* FBlockEnd = nullptr;
    size_t FNextBlock = FirstBlock;
    size_t FFullBlocks = 0;  // blocks of the full size asked for so far
    size_t FWaste = 0;
    size_t FAllocated = 0;
  };

  static int32_t CheckRow(int32_t row);
  static int32_t CheckCol(int32_t col);
  void EnsureRow(int32_t row);
  // Room for at least needed cells in the row (more, as a row grows).
  void GrowRow(TRowSlot& r, uint32_t needed);
  // The room a row gets when its first cell arrives.
  uint32_t NewRowRoom() const;
  void InsertSlot(TRowSlot& r, uint32_t index, TCell cell);
  void ReplaceSlot(TRowSlot& r, uint32_t index, TCell cell);
  // A cell arriving behind the last one of the row being filled, with room left, goes
  // straight in: the usual case while loading, and what the general path does for it.
  void AddToRow(int32_t row, TCell cell, bool valueOnly) {
    TRowSlot* r = ActiveSlot(row);
    if (r && r->Count > 0 && r->Count < r->Capacity && r->Data[r->Count - 1].Get_Col() < cell.Get_Col()) {
      r->Data[r->Count++] = cell;
      FLiveCells++;
      return;
    }
    AddToRowSlow(row, cell, valueOnly);
  }
  // The slot of the row being filled when row is that row and a cell went there last,
  // else null.
  TRowSlot* ActiveSlot(int32_t row) const { return row == ActiveRow && row == FActiveRow ? FActive : nullptr; }
  // Forgets the slot of the row being filled (the row table changes).
  void ForgetActiveSlot() {
    FActive = nullptr;
    FActiveRow = -1;
  }
  void AddToRowSlow(int32_t row, TCell cell, bool valueOnly);
  // The slot of a row, to write: made when the row was never written. Where that moves
  // other slots, the slot of the row being filled is looked up again.
  TRowSlot& WriteSlot(int32_t row);
  // Col in a row's cells, those waiting behind the row (FLate) included.
  bool FindCol(int32_t row, std::span<const TCell> cells, int32_t col, int32_t& index) const;
  // Sorts the cells of a row from index late on into place.
  void SortLateCells(TRowSlot& r, uint32_t late);
  void FreeRow(TRowSlot& r);
  void TrimRow(TRowSlot& r);
  void MaybeCompact();
  const TDefaultRowHeightRecord* DefRowRecord() const;
  // NUMBER values live in FNumbers; their slots hold the index with NumberFlag set.
  static constexpr uint32_t NumberFlag = 0x80000000u;
  static bool IsNumberSlot(const TCell& cell) {
    return !cell.IsRK() && !cell.IsSharedString() && (cell.Value & NumberFlag) != 0;
  }
  void ReleaseSharedStrings();
  uint32_t StoreNumber(double value);
  void ReleaseValue(const TCell& cell);
  void ReadValue(const TCell& cell, const TWState& state, TCellValue& value) const;
  bool CheckGet(int32_t row, int32_t col, int32_t colIndex, const TCell*& cell) const;

  TWorkbookGlobals* FGlobals;
  TColInfoList* FColInfoList;
  TSheetGlobals* FSheetGlobals;
  bool FIsMacro;
  const TFontRecordList* FFonts = nullptr;
  bool FHasDefRow = false;
  int32_t FDefRowHeight = 255;
  int32_t FDefRowFlags = 0;
  bool FDates1904 = false;

  TRowRecordBlocks FRowRecordBlocks;  // before FRows: the rows let go of their records first
  // The record made last from a ROW body, and what it was made from: the body from its
  // column range on (the row number aside), the XF map and its XF count.
  const TRowRecord* FLastRow = nullptr;
  std::vector<uint8_t> FLastRowBody;
  const TBiff8XFMap* FLastRowXFMap = nullptr;
  int32_t FLastRowXFCount = -1;
  // The record made last from a package row's values, and those values.
  const TRowRecord* FLastValuesRow = nullptr;
  TRowValues FLastRowValues;
  TCellRecordPool FPool;
  TSST* FStrings = nullptr;  // the table of the shared-string slots
  // Doubles in blocks that never move: a growing list copies nothing.
  class TNumbers {
  public:
    double operator[](size_t i) const { return FBlocks[i >> BlockBits][i & (BlockSize - 1)]; }
    double& operator[](size_t i) { return FBlocks[i >> BlockBits][i & (BlockSize - 1)]; }
    size_t size() const { return FCount; }
    void push_back(double v) {
      if ((FCount & (BlockSize - 1)) == 0) FBlocks.push_back(std::make_unique_for_overwrite<double[]>(BlockSize));
      FBlocks.back()[FCount & (BlockSize - 1)] = v;
      ++FCount;
    }
    void clear() {
      FBlocks.clear();
      FCount = 0;
    }

  private:
    static constexpr size_t BlockBits = 12;
    static constexpr size_t BlockSize = size_t(1) << BlockBits;
    std::vector<std::unique_ptr<double[]>> FBlocks;
    size_t FCount = 0;
  };
  TNumbers FNumbers;
  std::vector<uint32_t> FFreeNumbers;
  TCellArena FArena;
  TRowTable FRows;
  size_t FLiveCells = 0;
  size_t FCopiedSlots = 0;
  uint32_t FRowHint = 0;  // cells of the row filled last
  // Cells came back to a row filed before: rows keep their room from then on.
  bool FRowsReturn = false;
  // Rows with cells that arrived far out of order, by the index where those start.
  std::unordered_map<int32_t, uint32_t> FLate;
  TRowSlot* FActive = nullptr;
  int32_t FActiveRow = -1;
  // The last XF mappings of the MULRK and MULBLANK cells, by XF modulo 8.
  const TBiff8XFMap* FXFCacheMap = nullptr;
  int32_t FXFCacheCount = -1;
  int32_t FXFCacheKey[8] = {};
  int32_t FXFCacheValue[8] = {};
};

}  // namespace xlr
