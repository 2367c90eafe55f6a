// A cell slot: 8 bytes stored by value in the rows of a cell list.
// ColAndXF: bits 0-15 XF, bits 16-29 column, bit 30 set when Value is the position of a
// shared-string entry, bit 31 set when Value is an inline RK number. Both bits set: Value
// is a file string index whose entry is not looked up yet (the string table is still being
// read); such a slot holds no reference and passes for an RK number where it is not asked
// for.
// Value: the RK number, the string's position in the cell list's string table, or the
// handle of the cell's record in the sheet's record pool (0 = no record, 1 = the shared
// blank record; handles stay below 2^31, the cell list keeps NUMBER values under indexes
// with bit 31 set).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xlr {

class TCellRecord;

struct TCell {
  uint32_t ColAndXF = 0;
  uint32_t Value = 0;

  static constexpr uint32_t RKFlag = 0x80000000u;
  static constexpr uint32_t SharedStringFlag = 0x40000000u;
  static constexpr uint32_t NoRecord = 0;
  static constexpr uint32_t BlankHandle = 1;

  static TCell Create(int32_t col, int32_t xf, uint32_t handle) {
    return TCell{((static_cast<uint32_t>(col) << 16) & 0x3FFF0000u) | (static_cast<uint32_t>(xf) & 0xFFFFu), handle};
  }
  static TCell CreateRK(int32_t col, int32_t xf, uint32_t rk) {
    TCell c = Create(col, xf, rk);
    c.ColAndXF |= RKFlag;
    return c;
  }
  static TCell CreateBlank(int32_t col, int32_t xf) { return Create(col, xf, BlankHandle); }
  static TCell CreateSharedString(int32_t col, int32_t xf, uint32_t position) {
    TCell c = Create(col, xf, position);
    c.ColAndXF |= SharedStringFlag;
    return c;
  }

  int32_t Get_Col() const { return static_cast<int32_t>((ColAndXF >> 16) & 0x3FFF); }
  int32_t Get_XF() const { return static_cast<int32_t>(ColAndXF & 0xFFFF); }
  bool IsRK() const { return (ColAndXF & RKFlag) != 0; }
  bool IsSharedString() const { return (ColAndXF & (RKFlag | SharedStringFlag)) == SharedStringFlag; }
  uint32_t Handle() const { return IsRK() || IsSharedString() ? NoRecord : Value; }
  bool Get_IsEmpty() const { return ColAndXF == 0 && Value == 0; }
  bool Get_HasValue() const { return IsRK() || IsSharedString() || Value != NoRecord; }
  bool Get_NullValue() const { return !Get_HasValue(); }
  bool Get_IsBlank() const { return !IsRK() && !IsSharedString() && Value == BlankHandle; }
  TCell ChangeXF(int32_t xf) const { return TCell{(ColAndXF & 0xFFFF0000u) | (static_cast<uint32_t>(xf) & 0xFFFFu), Value}; }
};
static_assert(sizeof(TCell) == 8, "a cell slot is 8 bytes");

// Releases a record that leaves a slot: owned records are freed, shared ones
// (the blank record, string-table entries) only drop a reference.
struct TSlotRelease {
  void operator()(TCellRecord* r) const;
};
using TSlotRecordPtr = std::unique_ptr<TCellRecord, TSlotRelease>;

// The records of a sheet's cells, addressed by 32-bit handles so that a slot
// stays 8 bytes. Handles of released records are reused.
class TCellRecordPool {
public:
  TCellRecordPool() = default;
  TCellRecordPool(const TCellRecordPool&) = delete;
  TCellRecordPool& operator=(const TCellRecordPool&) = delete;

  // Takes a record into the pool. A null record gives NoRecord; the shared blank
  // record gives BlankHandle.
  uint32_t Add(TSlotRecordPtr rec);
  TCellRecord* Get(uint32_t handle) const;
  // Releases the record of a handle (FreeRec); the handle becomes free.
  void Release(uint32_t handle);
  // Takes the record out without releasing it.
  TSlotRecordPtr Take(uint32_t handle);
  void Clear();
  size_t Get_Count() const { return FCount - FFree.size(); }

private:
  // Records by handle - 2, in blocks of BlockSize that never move: a growing pool copies
  // nothing. A workbook may hold thousands of sheets of a record or two, so the first
  // block starts small and doubles (moving its few records) until it is full size.
  static constexpr size_t BlockBits = 12;
  static constexpr size_t BlockSize = size_t(1) << BlockBits;
  static constexpr size_t FirstBlockSize = 8;
  TSlotRecordPtr& At(size_t i) const { return FBlocks[i >> BlockBits][i & (BlockSize - 1)]; }
  std::vector<std::unique_ptr<TSlotRecordPtr[]>> FBlocks;
  size_t FCount = 0;     // handles given out so far
  size_t FCapacity = 0;  // records the blocks hold
  std::vector<uint32_t> FFree;
};

}  // namespace xlr
