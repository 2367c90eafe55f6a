#include "xlr/biff/Xls95RecordLoader.h"

#include <algorithm>

#include "xlr/biff/BiffConvert.h"
#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrEncoding.h"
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
#include "xlr/model/NumberRecord.h"
#include "xlr/model/PaletteRecord.h"
#include "xlr/model/RKRecord.h"
#include "xlr/model/RecordList.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/StringRecord.h"
#include "xlr/model/StyleRecord.h"
#include "xlr/model/Window1Record.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/XFRecord.h"
#include "xlr/ole2/Ole2File.h"

namespace xlr {

using namespace biffconvert;

TXls95RecordLoader::TXls95RecordLoader(TOle2File& dataStream, TWorkbookGlobals& globals, TXlsBiffVersion xlsBiffVersion,
                                       std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook,
                                       const TXlrEncoding* forcedEncoding, std::u16string fileName, bool recoveryMode)
    : TOle2RecordLoader(dataStream, globals, xlsBiffVersion, std::move(encryption), workbook),
      CodePage(forcedEncoding ? forcedEncoding : TXlrEncoding::GetEncoding(1252)),
      ForcedEncoding(forcedEncoding != nullptr),
      FontCodepageCache(globals.Biff8XF(), globals),
      Globals(globals),
      FileName(std::move(fileName)),
      RecoveryMode(recoveryMode) {}

TXls95RecordLoader::~TXls95RecordLoader() = default;

uint16_t TXls95RecordLoader::ProcessHeader(TRCX* rcx) {
  const uint16_t id = RecordHeader.Id;
  // The text of a LABEL or STRING may run on into CONTINUE records (Gnumeric writes long
  // texts so): those are gathered, and so are a BIFF8 FORMAT's (no code page). No other
  // record this loader keeps needs its continuations (notes and drawing objects are not
  // read): they are stepped over with it.
  ReadRecord(id == RecordId::Label || id == RecordId::String || (id == RecordId::Format && !CodePage));
  StartRCX(rcx);
  // BIFF8 strings (after a BIFF8 globals BOF) carry their own continuation layout; they
  // are left as they are.
  if (FRecord.Continues && CodePage) JoinByteText(id == RecordId::Label ? 6 : 0);
  return id;
}

void TXls95RecordLoader::GetEncoding(std::span<const uint8_t> body) {
  // After a BIFF8 globals BOF the strings stay BIFF8 strings: the CODEPAGE of such a
  // stream (1200) describes them, it does not make them 8-bit.
  if (ForcedEncoding || !CodePage) return;
  // 367 (ASCII), 0x8000 (Mac Roman) and 0x8001 (Windows Latin 1) are BIFF's own
  // numbers; the text layer knows them. Strings here are 8-bit: 1200 (UTF-16, which
  // Gnumeric's Excel 5/95 export writes) cannot describe them, and they are read as
  // Windows 1252, as LibreOffice and Gnumeric show them.
  const uint16_t page = TSpanReader(body).U16(0);
  CodePage = &TXlrEncoding::GetEncodingOrThrow(page == 1200 ? 1252 : page);
}

std::unique_ptr<TBOFRecord> TXls95RecordLoader::LoadBOFRecord() {
  const uint16_t id = ProcessHeader(nullptr);
  rdisp->SetLastId(id);
  if (id != RecordId::Bof) return nullptr;
  TSpanReader r(FRecord.Body);
  if (r.U16(0) == 0x0600 && r.U16(2) == TBOFRecord::TypeGlobals && !ForcedEncoding) CodePage = nullptr;
  return TBOFRecord::CreateFromBiff5(FRecord.Body);
}

void TXls95RecordLoader::LoadUnsupportedRecord(TMiscRecordList& records, int32_t& level) {
  const uint16_t id = ProcessHeader(nullptr);
  if (id == RecordId::Eof) {
    rdisp->KeepOpaque(records, std::make_unique<TEOFRecord>(id, TakeBody()));
    --level;
  } else if (id == RecordId::Bof) {
    rdisp->KeepOpaque(records, TBOFRecord::CreateFromBiff5(FRecord.Body));
    ++level;
  }
}

std::unique_ptr<TxBaseRecord> TXls95RecordLoader::LoadxBaseRecord() { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

std::vector<uint8_t> TXls95RecordLoader::GetBiff8RString(std::span<const uint8_t> body, const TXlrEncoding* encoding) {
  TSpanReader r(body);
  const size_t length = r.U16(6);
  const auto bytes = r.Bytes(8, length);
  const size_t runCount = r.U8(8 + length);
  r.Check(9 + length, runCount * 2);
  const std::u16string text = encoding ? encoding->GetString(bytes) : StrOps::UnCompressUnicode(bytes, 0, int32_t(length));
  std::vector<uint8_t> out(body.begin(), body.begin() + 6);
  const bool wide = StrOps::IsWide(text);
  const size_t chars = std::min<size_t>(text.size(), 0xFFFF);
  PutWord(out, 6, static_cast<uint16_t>(chars));
  out.push_back(wide ? 1 : 0);
  for (size_t i = 0; i < chars; ++i) {
    out.push_back(static_cast<uint8_t>(text[i]));
    if (wide) out.push_back(static_cast<uint8_t>(text[i] >> 8));
  }
  PutWord(out, out.size(), static_cast<uint16_t>(runCount));
  for (size_t i = 0; i < runCount; ++i) {
    // Run positions count bytes of the 8-bit text; in a double-byte page a character
    // may take two, so each position becomes the length of the text decoded before it.
    const size_t bytePos = std::min<size_t>(r.U8(9 + length + 2 * i), length);
    size_t charPos = bytePos;
    if (encoding && bytePos > 0) charPos = encoding->GetString(bytes.first(bytePos)).size();
    PutWord(out, out.size(), static_cast<uint16_t>(std::min(charPos, chars)));
    PutWord(out, out.size(), r.U8(10 + length + 2 * i));
  }
  return out;
}

TBiff5Name TXls95RecordLoader::CreateNameRecord(std::span<const uint8_t> body, const TTextDecoder& text) {
  TSpanReader r(body);
  TBiff5Name name;
  name.Options = r.U16(0);
  name.Key = static_cast<char16_t>(r.U8(2));
  const size_t nameLength = r.U8(3);
  const size_t formulaLength = r.U16(4);
  name.SheetIndex = static_cast<int32_t>(r.U16(8)) - 1;
  const size_t textLengths[4] = {r.U8(10), r.U8(11), r.U8(12), r.U8(13)};
  size_t pos = 14;
  name.Name = StrOps::GetBiff5StringCount(body, pos, nameLength, text);
  pos += nameLength;
  if (body.size() > pos) {
    const auto tokens = r.Bytes(pos, formulaLength);
    name.Tokens.assign(tokens.begin(), tokens.end());
    pos += formulaLength;
  }
  std::u16string* texts[4] = {&name.Menu, &name.Description, &name.Help, &name.Status};
  for (int i = 0; i < 4; ++i) {
    if (textLengths[i] == 0) continue;
    *texts[i] = StrOps::GetBiff5StringCount(body, pos, textLengths[i], text);
    pos += textLengths[i];
  }
  return name;
}

TTextDecoder TXls95RecordLoader::Text() const { return Decoder(CodePage); }

std::unique_ptr<TXFRecord> TXls95RecordLoader::MakeXF(uint16_t id) {
  return TXFRecord::CreateBiff5(id, XFMap, Globals.Patterns(), Globals.Borders(), FRecord.Body);
}

void TXls95RecordLoader::LoadKept(uint16_t id, bool inGlobals, std::vector<uint8_t> body) {
  auto record = std::make_unique<TxBaseRecord>(id, std::move(body));
  if (inGlobals) rdisp->LoadBaseRecordIntoWorkbook(std::move(record));
  else rdisp->LoadBaseRecordIntoSheet(std::move(record));
}

void TXls95RecordLoader::LoadRecord(TRCX* rcx, bool inGlobals) {
  const uint16_t id = ProcessHeader(rcx);
  TRecordDispatcher& d = *rdisp;
  const std::span<const uint8_t> body(FRecord.Body);
  const TTextDecoder text = Decoder(CodePage);
  TSpanReader r(body);
  switch (id) {
    // ---- cells
    case RecordId::Label: {
      // Without a code page (after a BIFF8 globals BOF) the record is a BIFF8 LABEL, whose
      // text may run on into its continuations (8-bit texts were joined when read).
      if (!CodePage && FRecord.Continues) {
        LoadBiff8Label(rcx);
        break;
      }
      TRCX& c = LoadRCX(rcx);
      const TTextDecoder cellText = CodePage ? Decoder(FontCodePage(4)) : TTextDecoder();
      d.LoadIntoSheet(c, std::make_unique<TLabelRecord>(id, StrOps::GetBiff8StringFromBiff5(true, body, 6, cellText)));
      break;
    }
    case RecordId::RString: {
      TRCX& c = LoadRCX(rcx);
      std::vector<uint8_t> rich = CodePage ? GetBiff8RString(body, FontCodePage(4)) : TakeBody();
      d.LoadIntoSheet(c, std::make_unique<TRStringRecord>(std::move(rich)));
      break;
    }
    case RecordId::Formula:
    case RecordId::Biff4Formula: {
      TRCX& c = LoadRCX(rcx);
      d.LoadIntoSheet(c, TFormulaRecord::CreateFromBiff8(Biff5FormulaToBiff8(body)));
      break;
    }
    case RecordId::String:
      // A BIFF8 STRING (no code page) is read across its continuations, as a LABEL is.
      if (!CodePage && FRecord.Continues) d.LoadIntoSheet(std::make_unique<TStringRecord>(id, FRecord.Continues, TakeBody()));
      else d.LoadIntoSheet(TStringRecord::CreateFromText(StrOps::GetBiff5String(true, body, 0, text)));
      break;
    case RecordId::Biff2Array:
    case RecordId::Array:
      r.Check(14, r.U16(12));
      d.LoadArrayRecordIntoSheet(std::make_unique<TxBaseRecord>(RecordId::Array, ArrayToBiff8(body, 12)));
      break;
    case RecordId::ShrFmla: {
      // The shared expression is not converted; only its range is kept.
      r.Check(10, r.U16(8));
      std::vector<uint8_t> shared(body.begin(), body.begin() + 8);
      PutWord(shared, 8, 0);
      d.LoadTBiff8ShrFmlaRecordIntoSheet(std::make_unique<TxBaseRecord>(id, std::move(shared)));
      break;
    }

    // ---- sheet records
    case RecordId::ColInfo: {
      if (inGlobals) break;
      r.Check(0, 10);
      std::vector<uint8_t> info = TakeBody();
      info[8] |= 0x02;
      d.LoadIntoSheet(std::make_unique<TColInfoRecord>(id, std::move(info), XFMap));
      break;
    }
    case RecordId::VerticalPageBreaks:
    case RecordId::HorizontalPageBreaks: LoadKept(id, inGlobals, PageBreakToBiff8(body)); break;
    case RecordId::Header:
    case RecordId::Footer: LoadKept(id, inGlobals, StrOps::GetBiff8StringFromBiff5(false, body, 0, text)); break;
    case RecordId::Note:
      // Notes become comments, which the reader does not keep; the note is checked.
      r.Check(0, 6);
      break;

    // ---- globals records
    case RecordId::BoundSheet: {
      if (!inGlobals) break;
      const uint32_t offset = r.U32(0);
      const uint16_t options = r.U16(4);
      std::u16string name = StrOps::GetBiff5String(false, body, 6, text);
      d.LoadIntoWorkbook(std::make_unique<TBoundSheetRecord>(options, std::move(name), offset));
      break;
    }
    case RecordId::Format:
      if (!inGlobals) break;
      if (CodePage) {
        const std::u16string def = StrOps::GetBiff5String(false, body, 2, text);
        d.LoadIntoWorkbook(std::make_unique<TFormatRecord>(def, r.U16(0), RecoveryMode, FileName));
      } else {
        d.LoadIntoWorkbook(std::make_unique<TFormatRecord>(TxBaseRecord(id, FRecord.Continues, TakeBody())));
      }
      break;
    case RecordId::CodePage: GetEncoding(body); break;
    case RecordId::Name:
      // Defined names are kept by the platform side, not by the reader's model: the record
      // is read and checked, and goes no further.
      CreateNameRecord(body, text);
      break;
    case RecordId::GCW:
      if (inGlobals) LoadKept(id, true, TakeBody());
      else d.LoadTGCWRecordIntoSheet(body);
      break;
    case RecordId::BookBool:
    case RecordId::Country:
      if (inGlobals) d.LoadKeptRecordIntoWorkbook(std::make_unique<TxBaseRecord>(id, TakeBody()));
      else LoadKept(id, false, TakeBody());
      break;

    // Settings passed on unchanged, outside the value road.
    case RecordId::CalcCount: case RecordId::CalcMode: case RecordId::Precision: case RecordId::RefMode: case RecordId::Delta: case RecordId::Iteration: case RecordId::Protect:
    case RecordId::Password: case RecordId::WindowProtect: case RecordId::Selection: case RecordId::LeftMargin: case RecordId::RightMargin: case RecordId::TopMargin: case RecordId::BottomMargin:
    case RecordId::PrintHeaders: case RecordId::PrintGridLines: case RecordId::Backup: case RecordId::Pane: case RecordId::SaveRecalc: case RecordId::Intl: case RecordId::ObjProtect:
    case RecordId::Guts: case RecordId::WsBool: case RecordId::GridSet: case RecordId::HCenter: case RecordId::VCenter: case RecordId::WriteProt: case RecordId::HideObj:
    case RecordId::Scl: case RecordId::Setup: case RecordId::ScenProtect: case RecordId::MergeCells: case RecordId::Prot4Rev: case RecordId::RefreshAll:
    case RecordId::Prot4RevPass: case RecordId::ChartUnits:
      LoadKept(id, inGlobals, TakeBody());
      break;

    case RecordId::Bof:
      // An embedded chart's substream inside a sheet: the dispatcher steps over it whole.
      if (!inGlobals) LoadKept(id, false, TakeBody());
      break;

    case RecordId::FilePass: XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
    default: LoadSharedRecord(id, rcx, inGlobals); break;  // any other id is read and dropped
  }
  d.SetLastId(id);
}

}  // namespace xlr
