// BIFF8 limits and reading across CONTINUE records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "xlr/core/XlrConsts.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/RecordLoader.h"

namespace xlr {

struct BitOpsXls {
  // Reads the next raw record of the stream (a loader's LoadxBaseRecord).
  using TLoadNextRecord = std::function<std::unique_ptr<TxBaseRecord>()>;

  // Reads count bytes from record at position into destination[destinationOffset..], moving on
  // to the record's continuations (or, with a loader, to following records of the same id) when
  // the body ends; the reading is TRecordCursor's. record and position follow the read. An
  // empty destination only skips. Missing or foreign continuations, and a 0x0866
  // continuation shorter than 14 bytes, are XlsErr 14.
  static void ReadMem(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> destination,
                      const TLoadNextRecord& loadNext, int64_t count, int64_t destinationOffset);
  static void ReadMem(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> destination,
                      TBaseRecordLoader* loader, int64_t count, int64_t destinationOffset) {
    ReadMem(record, position, destination,
            loader ? TLoadNextRecord([loader] { return loader->LoadxBaseRecord(); }) : TLoadNextRecord(), count,
            destinationOffset);
  }
  // Fills all of destination.
  static void ReadMem(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> destination) {
    ReadMem(record, position, destination, TLoadNextRecord(), static_cast<int64_t>(destination.size()), 0);
  }
  // Adds delta to the u16 at offset of a body / to a value; a result outside 0..max raises
  // the given XlsErr with result + 1 and max + 1.
  static void IncWord(TxBaseRecord& record, int32_t offset, int32_t delta, int32_t max, TXlsErr err);
  static void IncWord(int32_t& value, int32_t delta, int32_t max, TXlsErr err);
};

struct Biff8Utils {
  static int32_t ExpandBiff8Row(int32_t r) {
    return r == 0xFFFF && !TXlrConsts::KeepMaxRowsAndColumnsWhenUpdating ? TXlrConsts::Get_Max_Rows() : r;
  }
  static int32_t ExpandBiff8Col(int32_t c) {
    return c == 255 && !TXlrConsts::KeepMaxRowsAndColumnsWhenUpdating ? TXlrConsts::Get_Max_Columns() : c;
  }
  static int32_t CheckRow(int64_t r) {
    if (r < 0 || r >= 65536) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {r + 1, int64_t(65536)});
    return static_cast<int32_t>(r);
  }
  static int32_t CheckCol(int64_t c) {
    if (c < 0 || c >= 256) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {c + 1, int64_t(256)});
    return static_cast<int32_t>(c);
  }
  static int32_t CheckXF(int64_t xf) {
    if (xf < 0 || xf > 4000) XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
    return static_cast<int32_t>(xf);
  }
  static int32_t CheckAndContractBiff8Row(int64_t r) {
    return r == 0xFFFFF && !TXlrConsts::KeepMaxRowsAndColumnsWhenUpdating ? 0xFFFF : CheckRow(r);
  }
  static int32_t CheckAndContractBiff8Col(int64_t c) {
    return c == 0x3FFF && !TXlrConsts::KeepMaxRowsAndColumnsWhenUpdating ? 255 : CheckCol(c);
  }
  static uint16_t CheckAndContractRelativeBiff8Row(int64_t r) {
    if (r < -32768 || r >= 32767) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {r, int64_t(65536)});
    return static_cast<uint16_t>(r);
  }
  static uint8_t CheckAndContractRelativeBiff8Col(int64_t c) {
    if (c < -128 || c >= 127) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {c, int64_t(256)});
    return static_cast<uint8_t>(c);
  }
  // Clamps v to 0..4000, clearing flag when it clamps.
  static void CheckChart(int32_t& v, bool& flag) {
    if (v < 0) { v = 0; flag = false; }
    else if (v > 4000) { v = 4000; flag = false; }
  }
};

struct XlsConsts {
  static constexpr int32_t MaxRowHeight = 8190;
  static int32_t MaxXFDefs() { return TXlrConsts::ExcelVersion == TExcelVersion::v97_2003 ? 4000 : 65535; }
};

}  // namespace xlr
