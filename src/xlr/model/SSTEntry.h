// One distinct string of the shared string table. It is itself a cell record:
// string cells point straight at it, and a slot only adds or drops a reference.
#pragma once

#include <cstdint>

#include "xlr/model/CellRecord.h"
#include "xlr/model/ExcelString.h"

namespace xlr {

class TSSTEntry : public TCellRecord {
public:
  // Reads the string at position of record (with runs and far-east bytes).
  TSSTEntry(const TxBaseRecord*& record, size_t& position)
      : FData(TExcelString::Create(TStrLenLength::is16bits, record, position, true)) {}
  explicit TSSTEntry(TExcelString data) : FData(std::move(data)) {}

  int32_t Get_GetId() const override { return 0x00FD; }
  // A slot letting go of the entry drops its reference; the table owns the entry.
  void ReleaseRecVirt() override { ReleaseRef(); }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 3;
    errorCode = 255;
    return FData.Data.empty() ? 0 : 1;
  }

  void AddRef() { ++*FRefs; }
  void ReleaseRef() { --*FRefs; }
  int32_t Refs() const { return *FRefs; }
  // The table keeps the counts of its entries side by side, so that giving a cell its
  // string touches no entry; until then (and outside a table) the entry counts itself.
  void MoveRefsTo(int32_t* counter) {
    *counter = *FRefs;
    FRefs = counter;
  }
  const TExcelString& Data() const { return FData; }
  const std::u16string& Text() const { return FData.Data; }

  bool Equals(const TSSTEntry& o) const { return FData == o.FData; }
  uint32_t GetHashCode() const { return FData.Hash; }

  TExcelString FData;

private:
  int32_t FOwnRefs = 0;
  int32_t* FRefs = &FOwnRefs;
};

}  // namespace xlr
