// A small BIFF8 record loader over a byte vector, enough to drive the workbook walk and
// the record dispatcher in tests: it keeps the loader contract (the next header is read
// before a reading operation returns; a made-up EOF at the end of the stream) and routes
// the records the tests use.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "xlr/biff/RecordDispatcher.h"
#include "xlr/core/SpanReader.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/crypt/FilePassRecord.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/NumberRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/StringRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"

namespace xlr::test {

// Serves records from the owned byte vector. Every load method takes the current record's id
// before calling ReadBody, because ReadBody overwrites RecordHeader with the header of the record
// after it.
class TTestRecordLoader : public TBinRecordLoader {
public:
  // The loader keeps its own copy of the stream bytes. The string table and BIFF8 XF list it hands
  // to the base loader come from the same globals, so they must outlive the loader.
  TTestRecordLoader(std::vector<uint8_t> data, TWorkbookGlobals& globals,
                    std::unique_ptr<TEncryptionData> encryption = nullptr)
      : TBinRecordLoader(&globals.SST(), globals, globals.Biff8XF(), TXlsBiffVersion::Excel2007, std::move(encryption),
                         nullptr),
        FData(std::move(data)) {}

  // Engines for FILEPASS records (the real ones belong to the decryption work).
  TEncryptionEngineFactory EngineFactory;

  TGridSize Get_GridSize() const override { return TGridSize::Grid97; }
  // Fewer than 4 bytes left means no whole header remains. With 10 bytes and FPos 7, the 3
  // leftover bytes count as end of stream.
  bool Get_Eof() override { return FData.size() - FPos < 4; }

  // On entry FPos must be at a header. On return it is at the body, which RecordPosition relies
  // on. A size above 8233 is refused before FPos moves, so a header announcing 0xFFFF bytes fails
  // here.
  void ReadHeader() override {
    TSpanReader r(FData.data(), FData.size());
    RecordHeader.Id = r.U16(FPos);
    RecordHeader.Size = r.U16(FPos + 2);
    if (RecordHeader.Size > 8233) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    FPos += 4;
  }

  // Moves past the body only, leaving RecordHeader unchanged until the next ReadHeader.
  void SkipRecord() override { FPos += RecordHeader.Size; }
  void ReadBody(std::vector<uint8_t>& body) override { body = ReadBody(); }
  // Because ReadHeader has already moved FPos 4 bytes past the header, this is the offset where
  // the current record's header starts.
  int64_t RecordPosition() const override { return static_cast<int64_t>(FPos) - 4; }

  // Only forward moves are accepted. An offset before the current record, or beyond the end of the
  // data, throws; an offset equal to the data size passes. FPos is left at the sheet's BOF header,
  // so the caller must call ReadHeader next.
  void MoveToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) override {
    const int64_t offset = globals.BoundSheets().BoundSheets().Get_Item(sheetIndex).GetOffset();
    if (offset < RecordPosition() || offset > static_cast<int64_t>(FData.size()))
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    FPos = static_cast<size_t>(offset);
  }
  // Position must be a header start. Re-reading the header there makes RecordHeader match the
  // record at that position again.
  void ReturnTo(int64_t position) override {
    FPos = static_cast<size_t>(position);
    ReadHeader();
  }
  // Reads without moving FPos. It returns 0 for a negative offset or one at or past the end, and
  // clamps count to what remains. For example, size 100, offset 95 and count 10 copy 5 bytes.
  size_t PeekAt(int64_t offset, uint8_t* dest, size_t count) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= FData.size()) return 0;
    count = std::min(count, FData.size() - static_cast<size_t>(offset));
    std::copy_n(FData.begin() + offset, count, dest);
    return count;
  }

  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    const uint16_t id = RecordHeader.Id;
    return std::make_unique<TxBaseRecord>(id, ReadBody());
  }

  std::unique_ptr<TBOFRecord> LoadBOFRecord() override {
    const uint16_t id = RecordHeader.Id;
    auto body = ReadBody();
    // The last id is set even when the record is not a BOF. In that case its body is still
    // consumed and null is returned.
    rdisp->SetLastId(id);
    if (id != TBOFRecord::RecordId) return nullptr;
    return std::make_unique<TBOFRecord>(id, std::move(body));
  }

  // Level tracks substream nesting: an EOF lowers it and a BOF raises it. Every record, of any id,
  // is kept in the list.
  void LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) override {
    const uint16_t id = RecordHeader.Id;
    auto body = ReadBody();
    if (id == TEOFRecord::RecordId) {
      records.Add(std::make_unique<TEOFRecord>(id, std::move(body)));
      --level;
    } else if (id == TBOFRecord::RecordId) {
      records.Add(std::make_unique<TxBaseRecord>(id, std::move(body)));
      ++level;
    } else {
      records.Add(std::make_unique<TxBaseRecord>(id, std::move(body)));
    }
  }

  void LoadRecord(TRCX* rcx, bool inGlobals) override {
    const uint16_t id = RecordHeader.Id;
    auto body = ReadBody();
    TRecordDispatcher& d = *rdisp;
    // Fills the cell context from the body's first 6 bytes: row, column, XF. The row reads 0 when
    // the body holds fewer than 3 bytes.
    auto cellPos = [&] {
      if (!rcx) return;
      TSpanReader r(body.data(), body.size());
      rcx->rRow = body.size() >= 3 ? r.U16(0) : 0;
      rcx->rCol = r.U16(2);
      rcx->rXF = r.U16(4);
    };
    switch (id) {
      case 0x000A:
        if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TEOFRecord>(id, std::move(body)));
        else d.LoadIntoSheet(std::make_unique<TEOFRecord>(id, std::move(body)));
        break;
      case 0x0085: d.LoadIntoWorkbook(std::make_unique<TBoundSheetRecord>(body)); break;
      case 0x003D:
        if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TWindow1Record>(id, std::move(body)));
        else d.LoadIntoSheet(std::make_unique<TWindow1Record>(id, std::move(body)));
        break;
      case 0x0022: d.LoadT1904RecordIntoWorkbook(body); break;
      case 0x013D: d.LoadTTabIdRecordIntoWorkbook(body); break;
      case 0x002F: {
        TFilePassRecord filePass(id, std::move(body));
        // Dereferences Encryption, so a stream with FILEPASS needs a loader built with encryption
        // data.
        LoadFilePassRecord(*Encryption, filePass, EngineFactory);
        break;
      }
      case 0x0200: d.LoadIntoSheet(std::make_unique<TDimensionsRecord>(id, std::move(body))); break;
      case 0x0225: d.LoadIntoSheet(std::make_unique<TDefaultRowHeightRecord>(id, std::move(body))); break;
      case 0x0203:
        // Cell records need a cell context. Without one, as for a cell in the globals, the stream
        // counts as invalid.
        if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        cellPos();
        d.LoadCellIntoSheet(*rcx, std::make_unique<TNumberRecord>(body));
        break;
      case 0x0201:
        if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        cellPos();
        d.LoadBlankIntoSheet(*rcx);
        break;
      case 0x0204:
        if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        cellPos();
        d.LoadIntoSheet(*rcx, std::make_unique<TLabelRecord>(id, std::move(body)));
        break;
      case 0x0006:
        if (!rcx) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        cellPos();
        d.LoadIntoSheet(*rcx, TFormulaRecord::CreateFromBiff8(body));
        break;
      // STRING always goes to the sheet, whether or not the loader is in the globals.
      case 0x0207: d.LoadIntoSheet(std::make_unique<TStringRecord>(id, std::move(body))); break;
      case 0x0021:
      case 0x0221: d.LoadArrayRecordIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(body))); break;
      case 0x0236: d.LoadTableRecordIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(body))); break;
      case 0x0800: d.LoadScreenTipIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(body))); break;
      case 0x04BC: d.LoadTBiff8ShrFmlaRecordIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(body))); break;
      // Every id not routed above is kept opaque, in the workbook or the sheet according to
      // inGlobals.
      default:
        if (inGlobals) d.LoadBaseRecordIntoWorkbook(std::make_unique<TxBaseRecord>(id, std::move(body)));
        else d.LoadBaseRecordIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(body)));
        break;
    }
    // Set only after dispatch, so while a record is being dispatched the last id is still that of
    // the record before it.
    d.SetLastId(id);
  }

private:
  // Reads the body of the current record and the header after it.
  std::vector<uint8_t> ReadBody() {
    TSpanReader r(FData.data(), FData.size());
    auto s = r.Bytes(FPos, RecordHeader.Size);
    std::vector<uint8_t> body(s.begin(), s.end());
    FPos += RecordHeader.Size;
    if (Get_Eof()) {
      RecordHeader.Id = TEOFRecord::RecordId;
      RecordHeader.Size = 0;
    } else {
      ReadHeader();
    }
    return body;
  }

  std::vector<uint8_t> FData;
  // Byte offset into FData: at a header before ReadHeader, at a body after it.
  size_t FPos = 0;
};

}  // namespace xlr::test
