#include "xlr/biff/XlsRecordLoader.h"

#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/BoolErrRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/ColInfoRecord.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FormatRecord.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/StringRecord.h"
#include "xlr/model/StyleRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/XFRecord.h"
#include "xlr/ole2/Ole2File.h"

namespace xlr {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// The string index of a LABELSST body of 10 bytes or more (row, column, XF, index).
int64_t SharedStringIndex(const uint8_t* body) {
  return static_cast<int64_t>(body[6] | (body[7] << 8) | (body[8] << 16) | (static_cast<uint32_t>(body[9]) << 24));
}

}  // namespace

TXlsRecordLoader::TXlsRecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                                   std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook)
    : TOle2RecordLoader(dataStream, globals, xlsBiffVersion, std::move(encryption), workbook),
      BorderList(globals.Borders()),
      PatternList(globals.Patterns()) {}

TXlsRecordLoader::~TXlsRecordLoader() = default;

void TXlsRecordLoader::ReadBodyDecoded(std::vector<uint8_t>& body, bool boundSheet) {
  const uint16_t id = RecordHeader.Id;
  const size_t size = BodySize();
  if (const uint8_t* inPlace = DataStream.ReadInPlace(size)) {
    body.assign(inPlace, inPlace + size);  // no zeroing before the copy
  } else {
    body.resize(size);
    if (size != 0) DataStream.Read(body.data(), size);
  }
  if (size == 0) return;
  TEncryptionEngine* engine = Encryption->Engine.get();
  if (!engine || id == RecordId::Bof || id == RecordId::InterfaceHdr) return;
  // The sheet's stream offset in a BOUNDSHEET record is stored in the clear.
  uint8_t offset[4] = {};
  const bool keepOffset = boundSheet && size >= 4;
  if (keepOffset) std::copy(body.begin(), body.begin() + 4, offset);
  const int64_t start = DataStream.Position() - static_cast<int64_t>(size);
  engine->Decode(body, 0, start, size, size, FDecoded);
  if (FDecoded.size() != size) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  body.swap(FDecoded);
  if (keepOffset) std::copy(offset, offset + 4, body.begin());
}

uint16_t TXlsRecordLoader::ProcessHeaderCopied(TRCX* rcx) {
  const uint16_t id = RecordHeader.Id;
  FRecord.Id = id;
  ReadBodyDecoded(FBodyStore, id == RecordId::BoundSheet);
  EndRecord(true);
  StartRCX(rcx);
  return id;
}

std::unique_ptr<TBOFRecord> TXlsRecordLoader::LoadBOFRecord() {
  const uint16_t id = ProcessHeader(nullptr);
  rdisp->SetLastId(id);
  if (id != RecordId::Bof) {
    FRecord.Continues.reset();
    return nullptr;
  }
  return std::make_unique<TBOFRecord>(id, std::move(FRecord.Continues), TakeBody());
}

std::unique_ptr<TxBaseRecord> TXlsRecordLoader::LoadxBaseRecord() {
  const uint16_t id = ProcessHeader(nullptr);
  rdisp->SetLastId(id);
  return std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody());
}

void TXlsRecordLoader::LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) {
  const uint16_t id = RecordHeader.Id;
  std::vector<uint8_t> body;
  ReadBody(body);
  // Continuations arrive as records of their own here.
  LookAhead();
  if (id == RecordId::Eof) {
    rdisp->KeepOpaque(records, std::make_unique<TEOFRecord>(id, std::move(body)));
    --level;
  } else if (id == RecordId::Bof) {
    rdisp->KeepOpaque(records, std::make_unique<TBOFRecord>(id, std::move(body)));
    ++level;
  } else {
    rdisp->KeepOpaque(records, std::make_unique<TxBaseRecord>(id, std::move(body)));
  }
}

void TXlsRecordLoader::LoadFilePass() {
  TFilePassRecord filePass(TFilePassRecord::RecordId, TakeBody());
  LoadFilePassRecord(*Encryption, filePass, EngineFactory);
}

void TXlsRecordLoader::LoadUnnamed(uint16_t id, bool inGlobals) {
  std::unique_ptr<TxBaseRecord> record;
  if (id <= 0x1000) record = std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody());
  else record = std::make_unique<TxChartBaseRecord>(id, FRecord.Continues, TakeBody());
  if (inGlobals) rdisp->LoadBaseRecordIntoWorkbook(std::move(record));
  else rdisp->LoadBaseRecordIntoSheet(std::move(record));
}

std::unique_ptr<TXFRecord> TXlsRecordLoader::MakeXF(uint16_t id) {
  return TXFRecord::CreateBiff8(id, XFMap, PatternList, BorderList, FRecord.Body);
}

void TXlsRecordLoader::PrefetchSharedStrings(const TSST& sst) const {
  // Runs of LABELSST records are common (a row of texts): the string table is large and
  // its places far apart, so what the next two will touch is asked for now, from their
  // bodies where the compound file already holds them. The index slot of the one after
  // next first, the reference count of the next (its slot asked for a record ago) then.
  // A table this small stays in the cache once read.
  constexpr size_t Body = 10;
  constexpr int32_t SmallTable = 4096;
  if (Encryption->Engine || RecordHeader.Id != RecordId::LabelSST || RecordHeader.Size < Body || sst.IndexCount() <= SmallTable)
    return;
  const size_t size = RecordHeader.Size;
  if (const uint8_t* next = DataStream.Peek(size + TRecordHeader::Len + Body)) {
    const uint8_t* after = next + size;
    if ((after[0] | (after[1] << 8)) == RecordId::LabelSST && static_cast<size_t>(after[2] | (after[3] << 8)) >= Body)
      sst.PrefetchIndex(SharedStringIndex(after + TRecordHeader::Len));
  }
  if (const uint8_t* next = DataStream.Peek(size)) sst.PrefetchRefs(SharedStringIndex(next));
}

inline bool TXlsRecordLoader::LoadPlainCell(uint16_t id, TRCX* rcx) {
  TRecordDispatcher& d = *rdisp;
  switch (id) {
    case RecordId::Number: {
      TRCX& c = LoadRCX(rcx);
      d.LoadNumberIntoSheet(c, TSpanReader(FRecord.Body).F64(6));
      return true;
    }
    case RecordId::RK: {
      TRCX& c = LoadRCX(rcx);
      d.LoadRKIntoSheet(c, TSpanReader(FRecord.Body).U32(6));
      return true;
    }
    case RecordId::LabelSST: {
      TRCX& c = LoadRCX(rcx);
      PrefetchSharedStrings(d.Globals.SST());
      d.LoadSharedStringIntoSheet(c, TSpanReader(FRecord.Body).U32(6));
      return true;
    }
    case RecordId::Blank: d.LoadBlankIntoSheet(LoadRCX(rcx)); return true;
    case RecordId::MulRK:
    case RecordId::MulBlank: LoadMulCells(id, rcx); return true;
    case RecordId::Row:
      if (!rcx) Invalid();
      d.LoadRowIntoSheet(*rcx, FRecord.Body, XFMap);
      return true;
    // DBCELL, an index to the rows above it that Excel writes after every 32 rows: read and
    // dropped, so that the run goes on.
    case RecordId::DBCell: return true;
    default: return false;
  }
}

uint16_t TXlsRecordLoader::LoadPlainRun(uint16_t id, TRCX& rcx) {
  while (LoadPlainCell(id, &rcx)) {
    FRecord.Continues.reset();
    rdisp->SetLastId(id);
    id = ProcessHeader(&rcx);
  }
  return id;
}

void TXlsRecordLoader::LoadRecord(TRCX* rcx, bool inGlobals) {
  uint16_t id = ProcessHeader(rcx);
  if (LoadPlainCell(id, rcx)) {
    FRecord.Continues.reset();
    rdisp->SetLastId(id);
    // Only a sheet's loop hands in a cell position; nothing but an EOF record ends it.
    if (!rcx || inGlobals) return;
    // Runs of plain cell and ROW records, most of a sheet, are loaded one after the other;
    // the record after them goes on below.
    id = LoadPlainRun(ProcessHeader(rcx), *rcx);
  }
  TRecordDispatcher& d = *rdisp;
  const std::span<const uint8_t> body(FRecord.Body);
  // Dispatching a FORMULA may load the record after it (ARRAY, TABLE) through this
  // loader again: each record takes its body and chain before it is dispatched.
  switch (id) {
    // ---- cells
    case RecordId::Label: LoadBiff8Label(rcx); break;
    case RecordId::RString: {
      TRCX& c = LoadRCX(rcx);
      d.LoadIntoSheet(c, std::make_unique<TRStringRecord>(TakeBody()));
      break;
    }
    case RecordId::Formula:
    case RecordId::Biff4Formula: {
      TRCX& c = LoadRCX(rcx);
      auto formula = id == RecordId::Formula ? TFormulaRecord::CreateFromBiff8(body) : TFormulaRecord::CreateFromFakeBiff4(body);
      FRecord.Continues.reset();
      d.LoadIntoSheet(c, std::move(formula));
      break;
    }
    case RecordId::String: d.LoadIntoSheet(std::make_unique<TStringRecord>(id, FRecord.Continues, TakeBody())); break;
    case RecordId::Biff2Array:
    case RecordId::Array: d.LoadArrayRecordIntoSheet(std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody())); break;
    case RecordId::ShrFmla: d.LoadTBiff8ShrFmlaRecordIntoSheet(std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody())); break;

    // ---- sheet records
    case RecordId::Dimensions:
      if (inGlobals) LoadUnnamed(id, true);
      else d.LoadIntoSheet(std::make_unique<TDimensionsRecord>(id, TakeBody()));
      break;
    case RecordId::ColInfo:
      if (inGlobals) LoadUnnamed(id, true);
      else d.LoadIntoSheet(std::make_unique<TColInfoRecord>(id, FRecord.Continues, TakeBody(), XFMap));
      break;
    // ---- globals records
    case RecordId::BoundSheet:
      if (!inGlobals) LoadUnnamed(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TBoundSheetRecord>(body));
      break;
    case RecordId::Format:
      if (!inGlobals) LoadUnnamed(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TFormatRecord>(TxBaseRecord(id, FRecord.Continues, TakeBody())));
      break;
    case RecordId::SST:
      if (!inGlobals) LoadUnnamed(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TSSTRecord>(id, FRecord.Continues, TakeBody()));
      break;
    case RecordId::CodePage:
      if (!inGlobals) LoadUnnamed(id, false);
      else d.LoadIntoWorkbook(std::make_unique<TCodePageRecord>(id, TakeBody()));
      break;
    case RecordId::TabId:
      if (!inGlobals) LoadUnnamed(id, false);
      else d.LoadTTabIdRecordIntoWorkbook(body);
      break;
    case RecordId::InterfaceHdr:
    case RecordId::InterfaceEnd: {
      auto record = std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody());
      if (!inGlobals) d.LoadBaseRecordIntoSheet(std::move(record));
      else if (id == RecordId::InterfaceHdr) d.LoadInterfaceHdrIntoWorkbook(std::move(record));
      else d.LoadInterfaceEndIntoWorkbook(std::move(record));
      break;
    }
    // Records of features the reader keeps opaque, with a field of their own in the globals.
    case RecordId::ObjProj: case RecordId::ObNoMacros: case RecordId::CodeName: case RecordId::BookBool: case RecordId::MTRSettings: case RecordId::ForceFullCalculation: case RecordId::CompressPictures:
    case RecordId::Compat12: case RecordId::Excel9File: case RecordId::Country: case RecordId::RecalcId: case RecordId::WOpt: case RecordId::BookExt: case RecordId::Theme:
    case RecordId::GUIDTypeLib: case RecordId::ClrtClient: case RecordId::OleObjectSize:
      if (inGlobals) d.LoadKeptRecordIntoWorkbook(std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody()));
      else LoadUnnamed(id, false);
      break;

    case TFilePassRecord::RecordId: LoadFilePass(); break;

    // A hyperlink's tooltip follows its hyperlink.
    case RecordId::ScreenTip:
      if (inGlobals) LoadUnnamed(id, true);
      else d.LoadScreenTipIntoSheet(std::make_unique<TxBaseRecord>(id, FRecord.Continues, TakeBody()));
      break;

    // Drawing objects (OBJ, TXO) belong to a sheet's drawing and stay opaque there; in
    // the globals they have no place.
    case RecordId::Obj:
    case RecordId::Txo:
      if (inGlobals) Invalid();
      LoadUnnamed(id, false);
      break;

    // Read and dropped.
    case RecordId::XCT: case RecordId::CRN: case RecordId::MsoDrawingSelection: case RecordId::PhoneticInfo: case RecordId::ExtSST: case RecordId::DSF:
    case RecordId::EntExU2: case RecordId::Index: case RecordId::ChartFbi2: case RecordId::ChartFbi:
      break;

    default:
      if (!LoadSharedRecord(id, rcx, inGlobals)) LoadUnnamed(id, inGlobals);
      break;
  }
  FRecord.Continues.reset();
  d.SetLastId(id);
}

}  // namespace xlr
