// The frame shared by the binary record loaders (declared in model/RecordLoader.h).
#include "xlr/biff/RecordDispatcher.h"
#include "xlr/biff/RecordIds.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BOFRecord.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/RecordCursor.h"
#include "xlr/model/RecordLoader.h"
#include "xlr/model/WorkbookGlobals.h"

namespace xlr {

// A null encryption is replaced by a TEncryptionData built from null, so Encryption is never null
// once constructed, and CopyOpenPassword only has to test its Engine.
TBaseRecordLoader::TBaseRecordLoader(TSST* sst, TFormatRecordList* formatList, TBiff8XFMap* xfMap,
                                     TXlsBiffVersion xlsBiffVersion, std::unique_ptr<TEncryptionData> encryption,
                                     TCoreExcelFile* fontList)
    : XFMap(xfMap),
      SST(sst),
      FontList(fontList),
      Encryption(encryption ? std::move(encryption) : std::make_unique<TEncryptionData>(nullptr)),
      XlsBiffVersion(xlsBiffVersion),
      FormatList(formatList) {}

TBaseRecordLoader::~TBaseRecordLoader() = default;

// The base loader ignores these four notifications; TBinRecordLoader overrides them to pass each
// one to its record dispatcher.
void TBaseRecordLoader::SetWorkbookLoader(TWorkbookLoader*) {}
void TBaseRecordLoader::PushCurrentSheet(TSheet*) {}
void TBaseRecordLoader::PopCurrentSheet() {}
void TBaseRecordLoader::EndReadingConditionalFormats() {}

// The base loader has no chart cell loading, so any call raises XlsErr ErrInternal.
std::unique_ptr<TBaseRecord> TBaseRecordLoader::LoadCellForChartRecord(TRCX&) {
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

void TBaseRecordLoader::CopyOpenPassword(TProtection* protection) {
  // Only an encrypted file can have changed the password (through the handler); an
  // unencrypted one leaves the protection as it was.
  if (protection && Encryption && Encryption->Engine) protection->Set_OpenPassword(Encryption->ReadPassword);
}

// The dispatcher works over this loader and the workbook globals; the three other arguments are
// null.
TBinRecordLoader::TBinRecordLoader(TSST* sst, TWorkbookGlobals& globals, TBiff8XFMap* xfMap, TXlsBiffVersion xlsBiffVersion,
                                   std::unique_ptr<TEncryptionData> encryption, TCoreExcelFile* fontList)
    : TBaseRecordLoader(sst, &globals.Formats(), xfMap, xlsBiffVersion, std::move(encryption), fontList),
      rdisp(std::make_unique<TRecordDispatcher>(nullptr, nullptr, *this, globals, nullptr)) {}

TBinRecordLoader::~TBinRecordLoader() = default;

// At the end of the input a made-up EOF header of size 0 stands in, so loops that test
// RecordHeader.Id stop without reading past the data.
void TBinRecordLoader::LookAhead() {
  if (NoHeaderFollows()) {
    RecordHeader.Id = RecordId::Eof;
    RecordHeader.Size = 0;
  } else {
    ReadHeader();
  }
}

// Gives -1 when fewer bytes remain, the record is no BOF, or its size word is below 4 and so holds
// no version and type words; otherwise gives the BOF's type word.
int32_t TBinRecordLoader::SubstreamTypeAt(int64_t offset) {
  // The record header and the BOF's version and type words.
  uint8_t head[TRecordHeader::Len + 4];
  if (PeekAt(offset, head, sizeof head) != sizeof head) return -1;
  const TSpanReader r(head, sizeof head);
  if (r.U16(0) != RecordId::Bof || r.U16(2) < 4) return -1;
  return r.U16(6);
}

// Takes every CONTINUE-type record that follows, chaining each body onto the previous one (the
// first becomes *chain), or skipping them when chain is null; RecordHeader is left at the first
// other record.
void TBinRecordLoader::GatherContinues(std::unique_ptr<TContinueRecord>* chain) {
  TContinueRecord* last = nullptr;
  while (RecordId::IsContinue(RecordHeader.Id)) {
    if (chain) {
      const uint16_t id = RecordHeader.Id;
      std::vector<uint8_t> body;
      ReadBody(body);
      auto c = std::make_unique<TContinueRecord>(id, std::move(body));
      TContinueRecord* added = c.get();
      if (last) last->AddContinue(std::move(c));
      else *chain = std::move(c);
      last = added;
    } else {
      SkipRecord();
    }
    LookAhead();
  }
}

// Reads the record and its continues as one stream: first lengthAt+2 bytes, then the little-endian
// length found at lengthAt. For lengthAt 0 and bytes 05 00, five more bytes follow, giving a
// 7-byte body.
void TBinRecordLoader::JoinByteText(size_t lengthAt) {
  const TxBaseRecord record(FRecord.Id, FRecord.Continues, std::move(FBodyStore));
  TRecordCursor cursor(record);
  std::vector<uint8_t> joined;
  cursor.Append(joined, lengthAt + 2);
  const size_t length = joined[lengthAt] | (joined[lengthAt + 1] << 8);
  cursor.Append(joined, length);
  FBodyStore = std::move(joined);
  FRecord.Body = FBodyStore;
}

void TBinRecordLoader::FinishLoading(TWorkbook&) {}
void TBinRecordLoader::AfterLoaded() {}
void TBinRecordLoader::SetWorkbookLoader(TWorkbookLoader* workbookLoader) { rdisp->WorkbookLoader = workbookLoader; }
void TBinRecordLoader::PushCurrentSheet(TSheet* sheet) { rdisp->PushCurrentSheet(sheet); }
void TBinRecordLoader::PopCurrentSheet() { rdisp->PopCurrentSheet(); }
void TBinRecordLoader::EndReadingConditionalFormats() { rdisp->EndReadingConditionalFormats(); }

}  // namespace xlr
