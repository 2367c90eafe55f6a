// Binary workbook records: the 4-byte header, the base record classes, raw records with
// their CONTINUE chains, and the one-value records.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

// Context of a copy between sheets; the reader copies without one.
struct TSheetInfo;

// Record header: id (u16) then body size (u16), little-endian.
struct TRecordHeader {
  static constexpr int Len = 4;
  static constexpr uint16_t MaxSize = 8233;
  uint16_t Id = 0;
  uint16_t FSize = 0;

  // The body size; above 8233 is XlsErr 4.
  uint16_t Size() const {
    if (FSize > MaxSize) RaiseExcelInvalid();
    return FSize;
  }
  // Decodes 4 header bytes.
  static TRecordHeader FromBytes(std::span<const uint8_t> bytes) {
    TSpanReader r(bytes);
    return TRecordHeader{r.U16(0), r.U16(2)};
  }
  [[noreturn]] static void RaiseExcelInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
};

class TBaseRecord {
public:
  TBaseRecord() = default;
  virtual ~TBaseRecord() = default;
  TBaseRecord(const TBaseRecord&) = delete;
  TBaseRecord& operator=(const TBaseRecord&) = delete;

  virtual std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const = 0;
  virtual int32_t Get_GetId() const = 0;
  virtual bool Get_IsNaN() const { return false; }
  // Frees the record; shared records (the blank cell, shared strings) override it.
  virtual void ReleaseRecVirt() { delete this; }
  virtual int64_t TotalSize() const = 0;
  virtual int64_t TotalSizeNoHeaders() const = 0;
  virtual int CompareTo(const TBaseRecord&) const { return 0; }

  // Nothing for nothing, else DoCopyTo.
  static std::unique_ptr<TBaseRecord> Clone(const TBaseRecord* rec, const TSheetInfo* info) {
    return rec ? rec->DoCopyTo(info) : nullptr;
  }
  static void ReleaseRec(TBaseRecord* rec) {
    if (rec) rec->ReleaseRecVirt();
  }
};

class TContinueRecord;

// A raw record: id, body and the chain of CONTINUE records that belong to it (owned).
class TxBaseRecord : public TBaseRecord {
public:
  TxBaseRecord(int32_t id, std::vector<uint8_t> data) : Id(id), Data(std::move(data)) {}
  // Takes over the chain the loader gathered (the caller's pointer is left empty).
  TxBaseRecord(int32_t id, std::unique_ptr<TContinueRecord>& continuation, std::vector<uint8_t> data);
  ~TxBaseRecord() override;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int32_t Get_GetId() const override { return Id; }
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;

  int32_t Get_DataSize() const { return static_cast<int32_t>(Data.size()); }
  int32_t DataSize() const { return Get_DataSize(); }
  // Bounds-checked little-endian accessors over the body (XlsErr 4 outside it).
  uint16_t GetWord(int32_t offset) const { return Reader().U16(Off(offset)); }
  int16_t GetInt16(int32_t offset) const { return Reader().I16(Off(offset)); }
  uint32_t GetCardinal(int32_t offset) const { return Reader().U32(Off(offset)); }
  void SetWord(int32_t offset, uint16_t value);
  void SetCardinal(int32_t offset, uint32_t value);
  std::vector<uint8_t> GetArray(int32_t offset, int32_t count) const {
    auto s = Reader().Bytes(Off(offset), Off(count));
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  TSpanReader Reader() const { return TSpanReader(Data.data(), Data.size()); }

  // Detaches the chain (the caller owns it).
  std::unique_ptr<TContinueRecord> TakeContinue();

  int32_t Id;
  std::vector<uint8_t> Data;
  std::unique_ptr<TContinueRecord> ContinueRec;

protected:
  // A shallow copy of the same class (id, body, no chain); DoCopyTo deepens it.
  virtual std::unique_ptr<TxBaseRecord> MemberwiseClone() const;

private:
  static size_t Off(int32_t v) {
    if (v < 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    return static_cast<size_t>(v);
  }
};

// A CONTINUE body in a chain.
class TContinueRecord : public TxBaseRecord {
public:
  using TxBaseRecord::TxBaseRecord;
  // Appends a continuation to this record; one that already has one is XlrErr 0.
  void AddContinue(std::unique_ptr<TContinueRecord> continuation);

protected:
  std::unique_ptr<TxBaseRecord> MemberwiseClone() const override;
};

// A raw record of the chart-record range (ids from 0x1001), kept opaque like any other.
class TxChartBaseRecord : public TxBaseRecord {
public:
  using TxBaseRecord::TxBaseRecord;

protected:
  std::unique_ptr<TxBaseRecord> MemberwiseClone() const override {
    return std::make_unique<TxChartBaseRecord>(Id, Data);
  }
};

// A record that exists only in memory: no id, no copies, no sizes (XlrErr 0).
class TNotStorableRecord : public TBaseRecord {
public:
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override;
  int32_t Get_GetId() const override { return -1; }
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
};

// Value helpers of one-value records (1904, BACKUP, CALCMODE, margins...).
struct TWordRecord : TNotStorableRecord {
  static uint16_t Value(std::span<const uint8_t> body) { return body.size() >= 2 ? TSpanReader(body).U16(0) : 0; }
  static constexpr int StandardSize() { return 6; }
};
struct TBoolRecord : TNotStorableRecord {
  static bool Value(std::span<const uint8_t> body) { return body.size() >= 2 && TSpanReader(body).U16(0) == 1; }
  static constexpr int StandardSize() { return 6; }
};
struct TDoubleRecord : TNotStorableRecord {
  static double Value(std::span<const uint8_t> body) {
    return body.size() >= 8 ? TSpanReader(body).F64(0) : 0.0;
  }
};

}  // namespace xlr
