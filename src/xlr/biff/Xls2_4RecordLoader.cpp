/*
 * Reads a one-sheet BIFF2, BIFF3 or BIFF4 worksheet file, and a worksheet stream whose BOF is
 * 0x0809, and turns each record into the BIFF5/BIFF8 shape the workbook model takes before handing
 * it to the record dispatcher rdisp. CheckHeader reads and keeps the BOF; ReadHeader and ReadBody
 * replay it before reading on from the stream, and ProcessHeader joins text continuations before
 * LoadRecord converts the body. State carried from record to record includes the code page, the
 * IXFE index for the next cell, the last BIFF2 font, the XF count and CRC and the format position.
 * CreateForOpen runs CheckHeader, then Prepare, then files the single bound sheet named after the
 * file.
 */
#include "xlr/biff/Xls2_4RecordLoader.h"

#include <algorithm>

#include "xlr/biff/BiffConvert.h"
#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/core/ExcelColor.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/Biff8XFMap.h"
#include "xlr/model/BlankRecord.h"
#include "xlr/model/BoolErrRecord.h"
#include "xlr/model/BoundSheet.h"
#include "xlr/model/ColInfoRecord.h"
#include "xlr/model/FontRecord.h"
#include "xlr/model/FontRecordList.h"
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
#include "xlr/model/Workbook.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XFExtRecord.h"
#include "xlr/model/XFRecord.h"

namespace xlr {

using namespace biffconvert;

namespace {

// Marked noreturn, so callers such as Cell need no value after calling it.
[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// Builds the XF map on first use; the constructor calls this while initialising the base, so the
// map exists before the first XF record.
TBiff8XFMap* EnsureXFMap(TWorkbookGlobals& globals) {
  if (!globals.Biff8XF()) globals.InitBiff8X();
  return globals.Biff8XF();
}

// Colours 24 and 25 of these versions are the automatic foreground and background.
uint16_t ConvertColor(uint32_t c) {
  if (c == 24) return 64;
  if (c == 25) return 65;
  return static_cast<uint16_t>(c);
}

// Fill (u16 at 6) and borders (bytes 8-11: top, left, bottom, right) of a BIFF3/4 XF,
// written into the BIFF5 body.
void ConvertFillAndBorders(TSpanReader& r, TBytes& out) {
  // Fill word layout: bits 0-5 pattern, 6-10 foreground, 11-15 background. For 0x0641 that gives
  // pattern 1, foreground 25 (becoming 64) and background 0.
  const uint16_t fill = r.U16(6);
  const uint16_t pattern = fill & 0x3F;
  const uint16_t fore = ConvertColor((fill >> 6) & 0x1F);
  const uint16_t back = ConvertColor((fill >> 11) & 0x1F);
  // The BIFF5 word at 8 takes the foreground in bits 0-6 and the background from bit 7.
  PutWord(out, 8, static_cast<uint16_t>(fore | (back << 7)));
  out[10] = static_cast<uint8_t>(out[10] | pattern);
  auto style = [&](size_t at) { return static_cast<uint16_t>(r.U8(at) & 0x07); };
  auto color = [&](size_t at) { return ConvertColor(r.U8(at) >> 3); };
  const size_t top = 8, left = 9, bottom = 10, right = 11;
  // Bytes 10-11 are read back, so the bottom border bits join the pattern already written into
  // byte 10 instead of replacing it.
  const uint16_t w10 = static_cast<uint16_t>(out[10] | (out[11] << 8));
  PutWord(out, 10, static_cast<uint16_t>(w10 | (style(bottom) << 6) | (color(bottom) << 9)));
  // Each source border byte has the line style in its low 3 bits and the colour in its upper 5
  // bits. Word 12 packs top, left and right styles at bits 0, 3 and 6, with the top colour from
  // bit 9.
  PutWord(out, 12, static_cast<uint16_t>(style(top) | (style(left) << 3) | (style(right) << 6) | (color(top) << 9)));
  // Word 14 carries the left colour in bits 0-6 and the right colour from bit 7.
  PutWord(out, 14, static_cast<uint16_t>(color(left) | (color(right) << 7)));
}

// A BIFF2 XF as a BIFF5 XF body; the first XF of a file also gives the style XF and the
// default cell XF, which take no format, shading or borders from it.
TBytes Biff2XF(std::span<const uint8_t> body, bool style, bool plain) {
  // A BIFF2 XF body has the font at byte 0, attributes at byte 2 and alignment plus border flags
  // at byte 3.
  TSpanReader r(body);
  const uint8_t font = r.U8(0), attr = r.U8(2), align = r.U8(3);
  TBytes out(16, 0);
  out[0] = font;
  // The low 6 bits of the attribute byte go to byte 2, the format index slot; plain XFs keep 0
  // there.
  if (!plain) out[2] = attr & 0x3F;
  // Attribute bits 6 and 7 become bits 0 and 1 of the protection word. With both set prot is 3,
  // and a style XF then writes 0xFFF7.
  uint16_t prot = static_cast<uint16_t>(((attr >> 6) & 1) | (((attr >> 7) & 1) << 1));
  if (style) prot |= 0xFFF4;
  PutWord(out, 4, prot);
  out[6] = static_cast<uint8_t>((align & 0x07) | 0x20);
  out[7] = 0xB4;
  out[8] = 0xC0;
  out[9] = 0x20;
  // The plain style and default-cell XFs stop here, with no shading or borders.
  if (plain) return out;
  // Alignment bit 7 puts 0x11 into byte 10 before the bottom border bits are merged into that
  // word.
  if (align & 0x80) out[10] = 0x11;
  constexpr uint16_t thin = 1, black = 64;
  uint16_t w10 = static_cast<uint16_t>(out[10] | (out[11] << 8)), w12 = 0, w14 = 0;
  // Alignment bits 3 to 6 mark left, right, top and bottom borders, each a style-1 line in colour
  // 64. For align 0x28 (left and top), w12 is 0x8009 and w14 is 0x0040.
  if (align & 0x08) {  // left
    w12 |= thin << 3;
    w14 |= black;
  }
  if (align & 0x10) {  // right
    w12 |= thin << 6;
    w14 |= black << 7;
  }
  if (align & 0x20) w12 |= thin | (black << 9);           // top
  if (align & 0x40) w10 |= (thin << 6) | (black << 9);    // bottom
  PutWord(out, 10, w10);
  PutWord(out, 12, w12);
  PutWord(out, 14, w14);
  return out;
}

TBytes Biff3XF(std::span<const uint8_t> body) {
  TSpanReader r(body);
  // Twelve bytes are required because ConvertFillAndBorders reads up to byte 11.
  r.Check(0, 12);
  TBytes out(16, 0);
  out[0] = r.U8(0);
  out[2] = r.U8(1);
  // Protection word: the high 12 bits of the u16 at 4, with the low 3 bits of byte 2 below them.
  PutWord(out, 4, static_cast<uint16_t>((r.U16(4) & 0xFFF0) | (r.U8(2) & 0x07)));
  out[6] = static_cast<uint8_t>((r.U8(4) & 0x0F) | 0x20);
  // Byte 3 goes over with its two low bits cleared.
  out[7] = r.U8(3) & 0xFC;
  ConvertFillAndBorders(r, out);
  return out;
}

TBytes Biff4XF(std::span<const uint8_t> body) {
  TSpanReader r(body);
  r.Check(0, 12);
  TBytes out(16, 0);
  out[0] = r.U8(0);
  out[2] = r.U8(1);
  // BIFF4 keeps the protection word at 2 already in BIFF5 form, so it is copied whole.
  PutWord(out, 4, r.U16(2));
  out[6] = r.U8(4) & 0x3F;
  // The top two bits of byte 4 go into the low bits of byte 7, under byte 5's upper six bits.
  out[7] = static_cast<uint8_t>((r.U8(5) & 0xFC) | (r.U8(4) >> 6));
  ConvertFillAndBorders(r, out);
  return out;
}

}  // namespace

// DataStreamPosition is kept by the loader itself, alongside the stream; ShRead and SkipRecord
// move both, and Eof2 checks rely on it.
TXls2_4RecordLoader::TXls2_4RecordLoader(TStream& dataStream, TWorkbookGlobals& globals,
                                         std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* workbook,
                                         std::u16string fileName, bool recoveryMode)
    : TBinRecordLoader(&globals.SST(), globals, EnsureXFMap(globals), TXlsBiffVersion::Excel2007, std::move(encryption),
                       workbook),
      DataStream(dataStream),
      Globals(globals),
      FileName(std::move(fileName)),
      RecoveryMode(recoveryMode),
      DataStreamLength(dataStream.Size()),
      DataStreamPosition(dataStream.Position()) {}

TXls2_4RecordLoader::~TXls2_4RecordLoader() = default;

// Takes the part after the last slash or backslash and drops everything from its last dot:
// "dir/report.v2.xls" gives "report.v2". An empty result becomes "Sheet" before validation.
std::u16string TXls2_4RecordLoader::SheetNameFromFile(const std::u16string& fileName) {
  size_t start = fileName.find_last_of(u"/\\");
  start = start == std::u16string::npos ? 0 : start + 1;
  std::u16string name = fileName.substr(start);
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  if (name.empty()) name = u"Sheet";
  return TSheetNameList::MakeValidSheetName(name);
}

void TXls2_4RecordLoader::ShRead(uint8_t* buffer, size_t count) {
  // The check comes before reading, so the error reports how many bytes the stream falls short;
  // the position advances only after a full read.
  if (Eof2(static_cast<int64_t>(count)))
    XlsMessages::ThrowException(TXlsErr::ErrEofReached,
                                {int64_t(DataStreamPosition + static_cast<int64_t>(count) - DataStreamLength)});
  // A zero count skips the read; a short read throws with the requested count.
  if (count > 0 && DataStream.Read(buffer, count) != count)
    XlsMessages::ThrowException(TXlsErr::ErrEofReached, {int64_t(count)});
  DataStreamPosition += static_cast<int64_t>(count);
}

bool TXls2_4RecordLoader::CheckHeader() {
  // Returns false without reading when fewer than 8 bytes remain. Past this point the 4 header
  // bytes are consumed, so a caller that refuses must restore the position itself, as IsBiff2To4
  // does.
  if (Eof2(8)) return false;
  std::vector<uint8_t> bof(8);
  ShRead(bof.data(), 4);
  const uint16_t size = static_cast<uint16_t>(bof[2] | (bof[3] << 8));
  // Body size 4 is the short BIFF2-4 BOF and is read as bytes 4-7; sizes 6 to 15 are read whole;
  // anything else is refused.
  if (size == 4) {
    ShRead(bof.data() + 4, 4);
  } else if (size >= 6 && size <= 15) {
    if (Eof2(size)) return false;
    bof.resize(size + 4u);
    ShRead(bof.data() + 4, size);
  } else {
    return false;
  }
  // Byte 0 must be 0x09, the low byte of every BOF id; byte 1 then picks the version, for example
  // header 09 04 06 00 means BIFF4 with a 6-byte body.
  if (bof[0] != 0x09) return false;
  switch (bof[1]) {
    case 0x00: BiffVersion = 2; break;
    case 0x02: BiffVersion = 3; break;
    case 0x04: BiffVersion = 4; break;
    // A 0x0809 BOF carries the version in the word at 4.
    case 0x08: BiffVersion = bof[4] | (bof[5] << 8); break;
    default: return false;
  }
  // Only worksheet substreams are accepted.
  if ((bof[6] | (bof[7] << 8)) != TBOFRecord::TypeWorksheet) return false;
  // Biff8Cells later decides how FORMULA id 0x0006 is converted.
  Biff8Cells = bof[1] == 0x08 && BiffVersion >= 0x0500;
  // Kept so ReadHeader and ReadBody can replay the BOF as the first record.
  BofData = std::move(bof);
  return true;
}

void TXls2_4RecordLoader::Prepare(const TXlrEncoding* encoding) {
  // A given encoding fixes the code page: GetEncoding then ignores CODEPAGE records. Without one,
  // the code page starts as 1252.
  ForcedEncoding = encoding != nullptr;
  CodePage = encoding ? encoding : TXlrEncoding::GetEncoding(1252);
}

TTextDecoder TXls2_4RecordLoader::Decoder() const { return biffconvert::Decoder(CodePage); }

void TXls2_4RecordLoader::GetEncoding(std::span<const uint8_t> body) {
  if (ForcedEncoding) return;
  // 367 (ASCII), 0x8000 (Mac Roman) and 0x8001 (Windows Latin 1) are BIFF's own
  // numbers; the text layer knows them.
  CodePage = &TXlrEncoding::GetEncodingOrThrow(TSpanReader(body).U16(0));
}

void TXls2_4RecordLoader::ReadHeader() {
  // ReadHeader and ReadBody must run in pairs: only ReadBody clears BofData, so until then every
  // header comes back as the BOF.
  if (BofData) {
    RecordHeader.Id = TBOFRecord::RecordId;
    RecordHeader.Size = static_cast<uint16_t>(BofData->size() - 4);
    return;
  }
  if (Eof2(4)) {
    // A few stray bytes after the last record: the stream ends here.
    RecordHeader.Id = TEOFRecord::RecordId;
    RecordHeader.Size = 0;
    // The position is moved to the end, so each later Eof2 check also sees the stream as finished.
    DataStreamPosition = DataStreamLength;
    return;
  }
  uint8_t h[4];
  ShRead(h, 4);
  SetHeader(h);
}

void TXls2_4RecordLoader::ReadBody(std::vector<uint8_t>& body) {
  if (BofData) {
    // The BOF, read whole when the header was checked.
    body.assign(BofData->begin() + 4, BofData->end());
    BofData.reset();
    return;
  }
  body.resize(BodySize());
  ShRead(body.data(), body.size());
}

uint16_t TXls2_4RecordLoader::ProcessHeader(TRCX* rcx) {
  const uint16_t id = RecordHeader.Id;
  // The 8-bit text of a BIFF3/4 LABEL or STRING may run on into CONTINUE records, as in
  // BIFF5/7: those are gathered and joined. Continuations of records this loader does not
  // keep (notes, objects, pictures) are stepped over with their record.
  const bool text = CodePage && (id == RecordId::Label || id == RecordId::String);
  // The flag is set only for LABEL and STRING while a code page is set; LoadBOFRecord clears
  // CodePage for a 0x0600 BOF, which turns this joining off.
  ReadRecord(text);
  StartRCX(rcx);
  // A LABEL's text starts after its 6-byte cell header, while a STRING's starts at 0.
  if (FRecord.Continues) JoinByteText(id == RecordId::Label ? 6 : 0);
  return id;
}

void TXls2_4RecordLoader::SkipRecord() {
  const int64_t size = BodySize();
  if (Eof2(size)) XlsMessages::ThrowException(TXlsErr::ErrEofReached, {int64_t(DataStreamPosition + size - DataStreamLength)});
  // Moves the stream and the tracked position by the same body size, so the two stay in step.
  DataStream.SetPosition(DataStream.Position() + size);
  DataStreamPosition += size;
}

std::unique_ptr<TBOFRecord> TXls2_4RecordLoader::LoadBOFRecord() {
  const uint16_t id = ProcessHeader(nullptr);
  std::unique_ptr<TBOFRecord> result;
  if (id == TBOFRecord::RecordId) {
    result = TBOFRecord::CreateSheetFromBiff2_4();
    const std::span<const uint8_t> body = FRecord.Body;
    // A 0x0600 version word clears CodePage unless an encoding was forced.
    if (body.size() >= 2 && (body[0] | (body[1] << 8)) == 0x0600 && !ForcedEncoding) CodePage = nullptr;
  }
  // Recorded even when the record is not a BOF, so the dispatcher sees every id in order.
  rdisp->SetLastId(id);
  return result;
}

void TXls2_4RecordLoader::LoadUnsupportedRecord(TMiscRecordList&, int32_t& level) {
  // A one-sheet file nests nothing; a BOF met inside the sheet is stepped over up to
  // its EOF so that the caller's count ends.
  const uint16_t id = ProcessHeader(nullptr);
  // Each EOF lowers the nesting level and each of the four BOF ids raises it; from level 1, a
  // nested BOF makes 2 and its EOF brings it back to 1.
  if (id == TEOFRecord::RecordId) --level;
  else if (id == RecordId::Biff2Bof || id == RecordId::Biff3Bof || id == RecordId::Biff4Bof || id == RecordId::Bof) ++level;
}

// These entry points belong to multi-record-type and multi-sheet loading; reaching them here is
// reported as an internal error.
std::unique_ptr<TxBaseRecord> TXls2_4RecordLoader::LoadxBaseRecord() { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

void TXls2_4RecordLoader::MoveToSheet(int32_t, const TWorkbookGlobals&) { XlsMessages::ThrowException(TXlsErr::ErrInternal); }
void TXls2_4RecordLoader::ReturnTo(int64_t) { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

TRCX& TXls2_4RecordLoader::Cell(TRCX* rcx) const {
  // A cell record with no cell position, met outside a sheet, makes the file invalid.
  if (!rcx) Invalid();
  return *rcx;
}

void TXls2_4RecordLoader::LoadRCX2(TRCX& rcx) const {
  TSpanReader r(FRecord.Body);
  rcx.rCol = r.U16(2);
  // The low 6 bits of attribute byte 4 hold the XF; 63 defers to the index of the last IXFE record
  // when that is above 0.
  int32_t xf = r.U8(4) & 0x3F;
  if (xf == 63 && NextXF > 0) xf = NextXF;
  // The +2 skips the style and default entries LoadBiff2XF inserts first, so BIFF2 XF 5 is map
  // entry 7.
  rcx.rXF = XFMap->GetCellXF2007(xf + 2);
}

void TXls2_4RecordLoader::AddXF(const std::vector<uint8_t>& biff5Body) {
  // Each converted body goes through the BIFF5 XF path, the same one real XF records take.
  rdisp->LoadIntoWorkbook(TXFRecord::CreateBiff5(RecordId::XF, XFMap, Globals.Patterns(), Globals.Borders(), biff5Body));
}

void TXls2_4RecordLoader::LoadBiff2XF(std::span<const uint8_t> body) {
  if (FirstBiff2XF) {
    // BIFF2 has no style XFs: the first XF also gives the "Normal" style and a plain
    // cell XF, so BIFF2 XF n is entry n + 2.
    FirstBiff2XF = false;
    // Order matters: the style entry, then the plain cell entry, then the file's own XF, which
    // yields the n + 2 numbering LoadRCX2 uses.
    AddXF(Biff2XF(body, true, true));
    AddXF(Biff2XF(body, false, true));
  }
  AddXF(Biff2XF(body, false, false));
}

void TXls2_4RecordLoader::LoadFont(uint16_t id, std::span<const uint8_t> body) {
  TSpanReader r(body);
  // BIFF2 FONT has a 4-byte head (height, options) and BIFF3 a 6-byte one; since Biff2Font equals
  // Font, a 0x0031 record always takes the 4-byte path.
  const size_t head = id == RecordId::Biff2Font ? 4 : 6;
  // At least the name's length byte must follow the head.
  r.Check(0, head + 1);
  // The name (length byte and text) moves from the end of the short header to 14.
  TBytes out(14 + body.size() - head, 0);
  std::copy_n(body.begin(), head, out.begin());
  std::copy(body.begin() + static_cast<ptrdiff_t>(head), body.end(), out.begin() + 14);
  const uint16_t options = r.U16(2);
  // BIFF2 has no colour word, so 8 is written at 4; a FONTCOLOR that follows can replace it.
  if (id == RecordId::Biff2Font) PutWord(out, 4, 8);
  // Bit 0 of the options picks weight 700 or 400; bit 2 sets byte 10 to 1.
  PutWord(out, 6, (options & 1) ? 700 : 400);
  out[10] = (options & 4) ? 1 : 0;
  auto font = std::make_unique<TFontRecord>(RecordId::Font, Decoder(), out);
  TFontRecord* added = font.get();
  rdisp->LoadIntoWorkbook(std::move(font));
  // Only a BIFF2 font is remembered, for a FONTCOLOR that may follow.
  if (id == RecordId::Biff2Font) LastFont = added;
}

void TXls2_4RecordLoader::LoadRecord(TRCX* rcx, bool inGlobals) {
  const uint16_t id = ProcessHeader(rcx);
  TRecordDispatcher& d = *rdisp;
  const std::span<const uint8_t> body = FRecord.Body;
  TFontRecord* lastFont = LastFont;
  // LastFont is cleared on every record, so FONTCOLOR applies only directly after its FONT, or
  // after a FONTEXT that carries it forward.
  LastFont = nullptr;
  const TTextDecoder text = Decoder();
  TSpanReader r(body);

  switch (id) {
    // ---- cells
    case RecordId::Biff2Blank: {
      LoadRCX2(Cell(rcx));
      d.LoadBlankIntoSheet(*rcx);
      break;
    }
    case RecordId::Blank: d.LoadBlankIntoSheet(LoadRCX(rcx)); break;
    case RecordId::Biff2Integer: {
      LoadRCX2(Cell(rcx));
      // BIFF2 cells have three attribute bytes at 4-6, so the integer sits at 7.
      d.LoadNumberIntoSheet(*rcx, r.U16(7));
      break;
    }
    case RecordId::Biff2Number: {
      // The third attribute byte (6) comes before the value here.
      LoadRCX2(Cell(rcx));
      d.LoadNumberIntoSheet(*rcx, r.F64(7));
      break;
    }
    case RecordId::Biff2BoolErr: {
      LoadRCX2(Cell(rcx));
      r.Check(0, 7);
      std::vector<uint8_t> boolErr = TakeBody();
      // Removing the third attribute byte gives the body the 6-byte cell header that
      // TBoolErrRecord reads; the check above guarantees byte 6 exists.
      boolErr.erase(boolErr.begin() + 6);
      d.LoadCellIntoSheet(*rcx, std::make_unique<TBoolErrRecord>(boolErr));
      break;
    }
    case RecordId::Number: d.LoadNumberIntoSheet(LoadRCX(rcx), r.F64(6)); break;
    case RecordId::BoolErr: d.LoadCellIntoSheet(LoadRCX(rcx), std::make_unique<TBoolErrRecord>(TakeBody())); break;
    case RecordId::RK: d.LoadRKIntoSheet(LoadRCX(rcx), r.U32(6)); break;
    case RecordId::Biff2Label: {
      LoadRCX2(Cell(rcx));
      r.Check(0, 7);
      d.LoadIntoSheet(*rcx, std::make_unique<TLabelRecord>(StrOps::GetBiff8StringFromBiff5(false, body, 6, text, 7)));
      break;
    }
    case RecordId::Label: {
      LoadRCX(rcx);
      d.LoadIntoSheet(*rcx, std::make_unique<TLabelRecord>(StrOps::GetBiff8StringFromBiff5(true, body, 6, text)));
      break;
    }
    case RecordId::Formula:
    case RecordId::Biff3Formula:
    case RecordId::Biff4Formula: {
      TRCX& pos = Cell(rcx);
      TBytes formula;
      // The same id is a BIFF2 or a BIFF5-8 formula depending on the BOF; Biff3Formula and
      // Biff4Formula share the BIFF3/4 conversion.
      if (id == RecordId::Formula && !Biff8Cells) {
        LoadRCX2(pos);
        formula = Biff2FormulaToBiff8(body);
      } else if (id == RecordId::Formula) {
        LoadRCX(&pos);
        formula = Biff5FormulaToBiff8(body);
      } else {
        LoadRCX(&pos);
        formula = Biff34FormulaToBiff8(body);
      }
      d.LoadIntoSheet(pos, TFormulaRecord::CreateFromBiff8(formula));
      break;
    }
    case RecordId::Biff2String: d.LoadIntoSheet(TStringRecord::CreateFromText(StrOps::GetBiff5String(false, body, 0, text))); break;
    case RecordId::String: d.LoadIntoSheet(TStringRecord::CreateFromText(StrOps::GetBiff5String(true, body, 0, text))); break;
    // The array body's formula part starts at 7 in BIFF2 and 8 in later versions.
    case RecordId::Biff2Array: d.LoadArrayRecordIntoSheet(std::make_unique<TxBaseRecord>(RecordId::Array, ArrayToBiff8(body, 7))); break;
    case RecordId::Array: d.LoadArrayRecordIntoSheet(std::make_unique<TxBaseRecord>(RecordId::Array, ArrayToBiff8(body, 8))); break;
    case RecordId::Biff2Table1:
    case RecordId::Biff2Table2: d.LoadTableRecordIntoSheet(std::make_unique<TxBaseRecord>(RecordId::Table, Biff2TableToBiff8(id, body))); break;
    case RecordId::Table: d.LoadTableRecordIntoSheet(std::make_unique<TxBaseRecord>(id, TakeBody())); break;

    // ---- rows and columns
    case RecordId::Biff2Row: {
      // The BIFF2 ROW head, widened to the 16 bytes of the later ROW (the rest zero).
      auto head = r.Bytes(0, 8);
      TBytes row(16, 0);
      std::copy(head.begin(), head.end(), row.begin());
      // The word at 14 stays zero unless byte 10 is 1 and the body runs past byte 17; then the low
      // 12 bits of the u16 at 16 go there.
      if (r.U8(10) == 1 && body.size() > 17) PutWord(row, 14, r.U16(16) & 0x0FFF);
      d.LoadRowIntoSheet(Cell(rcx), row, XFMap);
      break;
    }
    case RecordId::Row: d.LoadRowIntoSheet(Cell(rcx), body, XFMap); break;
    case RecordId::Biff2ColWidth: {
      TBytes info(12, 0);
      // First and last column bytes are widened to words and the width goes to 4, then bit 0x02 of
      // byte 8 is set, as the ColInfo case does.
      PutWord(info, 0, r.U8(0));
      PutWord(info, 2, r.U8(1));
      PutWord(info, 4, r.U16(2));
      info[8] |= 0x02;
      d.LoadIntoSheet(std::make_unique<TColInfoRecord>(RecordId::ColInfo, std::move(info), XFMap));
      break;
    }
    case RecordId::ColInfo: {
      // Ten bytes are required so that byte 8 exists for the flag set below.
      r.Check(0, 10);
      std::vector<uint8_t> info = TakeBody();
      info[8] |= 0x02;
      d.LoadIntoSheet(std::make_unique<TColInfoRecord>(id, std::move(info), XFMap));
      break;
    }
    case RecordId::Biff2ColumnDefault: {
      // Columns first..last - 1, one 3-byte attribute each; XF 0 means no format.
      const size_t first = r.U16(0), last = r.U16(2);
      std::vector<int32_t> xfs;
      if (last > first) {
        r.Check(4, (last - first) * 3);
        xfs.reserve(last - first);
        for (size_t i = 0; i < last - first; ++i) {
          const int32_t xf = r.U8(4 + i * 3) & 0x3F;
          xfs.push_back(xf == 0 ? 0 : XFMap->GetCellXF2007(xf + 2));
        }
      }
      d.LoadTColumnDefaultRecordIntoSheet(static_cast<int32_t>(first), xfs);
      break;
    }
    case RecordId::GCW: d.LoadTGCWRecordIntoSheet(body); break;
    case RecordId::DefColWidth: d.LoadDefColWidthIntoSheet(body); break;
    case RecordId::StandardWidth: d.LoadStandardWidthIntoSheet(body); break;
    case RecordId::Biff2DefaultRowHeight: {
      TBytes h(4, 0);
      // The top bit of the height word is dropped, and the word moves to 2 in the 4-byte body.
      PutWord(h, 2, r.U16(0) & 0x7FFF);
      d.LoadIntoSheet(std::make_unique<TDefaultRowHeightRecord>(RecordId::DefaultRowHeight, std::move(h)));
      break;
    }
    case RecordId::DefaultRowHeight: d.LoadIntoSheet(std::make_unique<TDefaultRowHeightRecord>(id, TakeBody())); break;

    // ---- formats
    case RecordId::Biff2XF: LoadBiff2XF(body); ++XFCount; break;
    case RecordId::Biff3XF:
    case RecordId::Biff4XF:
    case RecordId::XF: {
      // The CRC runs over the raw file body, before any conversion.
      TXFCRCRecord::UpdateCRC(body, XFCRC);
      ++XFCount;
      if (id == RecordId::XF) d.LoadIntoWorkbook(TXFRecord::CreateBiff5(id, XFMap, Globals.Patterns(), Globals.Borders(), body));
      else AddXF(id == RecordId::Biff3XF ? Biff3XF(body) : Biff4XF(body));
      break;
    }
    // The index stays in effect for every later cell with XF 63 until the next IXFE.
    case RecordId::Biff2IXFE: NextXF = r.U16(0); break;
    case RecordId::Font:
    case RecordId::Biff3Font: LoadFont(id, body); break;
    case RecordId::Biff2FontExt:  // BIFF2 font extension: the FONTCOLOR may still follow
      LastFont = lastFont;
      break;
    case RecordId::Biff2FontColor:
      if (lastFont) lastFont->SetColor(&Globals.Fonts(), TExcelColor::FromBiff8ColorIndex(ConvertColor(r.U16(0))));
      break;
    case RecordId::Biff2Format:
    case RecordId::Format: {
      // A FORMAT body has two bytes before its string; FmtPos numbers formats in file order.
      const std::u16string def = StrOps::GetBiff5String(false, body, id == RecordId::Format ? 2 : 0, text);
      d.LoadIntoWorkbook(std::make_unique<TFormatRecord>(def, FmtPos, RecoveryMode, FileName));
      ++FmtPos;
      break;
    }
    case RecordId::Style: d.LoadIntoWorkbook(std::make_unique<TStyleRecord>(id, text, XFMap, body)); break;
    // Changes how the text of all later records is decoded.
    case RecordId::CodePage: GetEncoding(body); break;
    case RecordId::Date1904: d.LoadT1904RecordIntoWorkbook(body); break;
    case RecordId::Template: d.LoadTTemplateRecordIntoWorkbook(); break;

    // ---- windows and palette (the only sheet's stream holds them)
    case RecordId::Window1: {
      TBytes w(18, 0);
      auto head = r.Bytes(0, 8);
      std::copy(head.begin(), head.end(), w.begin());
      // Only the bit 0 of byte 8 is kept, joined with 0x38; the words at 14 and 16 get the fixed
      // values 1 and 600 in the 18-byte body.
      w[8] = static_cast<uint8_t>((r.U8(8) & 1) | 0x38);
      PutWord(w, 14, 1);
      PutWord(w, 16, 600);
      // Filed through the sheet path; the dispatcher decides whether it reaches the globals.
      d.LoadIntoSheet(std::make_unique<TWindow1Record>(id, std::move(w)));
      break;
    }
    case RecordId::Palette: d.LoadIntoSheet(std::make_unique<TPaletteRecord>(id, TakeBody())); break;

    case RecordId::VerticalPageBreaks:
    case RecordId::HorizontalPageBreaks: d.LoadBaseRecordIntoSheet(std::make_unique<TxBaseRecord>(id, PageBreakToBiff8(body))); break;
    case RecordId::Eof:
      // The same EOF closes either section, so inGlobals picks the target.
      if (inGlobals) d.LoadIntoWorkbook(std::make_unique<TEOFRecord>(id, TakeBody()));
      else d.LoadIntoSheet(std::make_unique<TEOFRecord>(id, TakeBody()));
      break;
    case RecordId::Biff2Bof:
    case RecordId::Biff3Bof:
    case RecordId::Biff4Bof:
    case RecordId::Bof:
      // A substream inside the sheet (an embedded chart): the dispatcher steps over it.
      if (!inGlobals) d.LoadBaseRecordIntoSheet(std::make_unique<TxBaseRecord>(TBOFRecord::RecordId, TakeBody()));
      break;
    case RecordId::FilePass: XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
    // A CONTINUE that reaches here was not joined onto a LABEL or STRING by ProcessHeader.
    case RecordId::Continue: Invalid();
    default: break;  // read and dropped
  }
  // Recorded after dispatch, so the dispatcher checks each record against the id before it.
  d.SetLastId(id);
}

void TXls2_4RecordLoader::FinishLoading(TWorkbook&) {
  // Completes the globals first, then MakeXFUnique runs over the full XF list.
  Globals.EnsureRequiredRecords(true);
  Globals.MakeXFUnique();
}

bool TXls2_4RecordLoader::IsBiff2To4(TStream& stream) {
  const int64_t start = stream.Position();
  // Checked on scratch globals, so that a refusal leaves the workbook untouched.
  TWorkbookGlobals scratch;
  // No encryption and no workbook are needed just to check the header.
  TXls2_4RecordLoader probe(stream, scratch, nullptr, nullptr);
  bool ok = false;
  try {
    ok = probe.CheckHeader();
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
  stream.SetPosition(start);
  return ok;
}

std::unique_ptr<TXls2_4RecordLoader> TXls2_4RecordLoader::CreateForOpen(TStream& stream, TWorkbookGlobals& globals,
                                                                        std::unique_ptr<TEncryptionData> encryption,
                                                                        TCoreExcelFile* workbook,
                                                                        const TXlrEncoding* encoding,
                                                                        const std::u16string& fileName,
                                                                        bool recoveryMode) {
  auto loader =
      std::make_unique<TXls2_4RecordLoader>(stream, globals, std::move(encryption), workbook, fileName, recoveryMode);
  // Callers are expected to have probed with IsBiff2To4, so a refusal here is an internal error.
  if (!loader->CheckHeader()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  loader->Prepare(encoding);
  // The file holds one sheet, so a single bound sheet is added, named from the file name.
  globals.AddBoundSheetFromFile(1, std::make_unique<TBoundSheetRecord>(0, SheetNameFromFile(fileName), 0));
  return loader;
}

}  // namespace xlr
