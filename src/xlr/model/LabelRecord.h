// String cells before they reach the shared string table: LABEL (0x0204) and
// RSTRING (0x00D6) keep their BIFF8 body; TxLabelRecord keeps a text (package
// cells of type "str").
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xlr/model/CellRecord.h"

namespace xlr {

class TxBaseRecord;

class TLabelRecord : public TCellRecord {
public:
  // body: row, column, XF, then a BIFF8 string with a 2-byte length at offset 6.
  TLabelRecord(int32_t id, std::vector<uint8_t> body) : Id(id), Data(std::move(body)) {}
  explicit TLabelRecord(std::vector<uint8_t> body) : TLabelRecord(0x0204, std::move(body)) {}
  // A BIFF8 LABEL whose text runs on into CONTINUE records (each starting with the
  // option byte of the rest of the text), its text read across them into one body.
  static std::unique_ptr<TLabelRecord> CreateFromRecord(const TxBaseRecord& record);

  int32_t Get_GetId() const override { return 0x0204; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 3;
    errorCode = 255;
    return 0;
  }
  std::u16string Text() const;

  int32_t Id;
  std::vector<uint8_t> Data;
};

class TRStringRecord : public TCellRecord {
public:
  // body: row, column, XF, a BIFF8 string with a 2-byte length at offset 6, a u16
  // run count, then 4 bytes per run (u16 first character, u16 font index).
  explicit TRStringRecord(std::vector<uint8_t> body) : Data(std::move(body)) {}

  int32_t Get_GetId() const override { return 0x00D6; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 3;
    errorCode = 255;
    return 0;
  }
  std::u16string Text() const;
  // The packed run bytes (4 per run).
  std::vector<uint8_t> RunBytes() const;

  std::vector<uint8_t> Data;
};

class TxLabelRecord : public TCellRecord {
public:
  explicit TxLabelRecord(std::u16string text) : Value(std::move(text)) {}

  int32_t Get_GetId() const override { return 0x0204; }
  void GetValue(const ICellList* cellList, const TWState& state, TCellValue& value) const override;
  double GetNumericValue(int32_t& kind, int32_t& errorCode) const override {
    kind = 3;
    errorCode = 255;
    return Value.empty() ? 0 : 1;
  }

  std::u16string Value;
};

}  // namespace xlr
