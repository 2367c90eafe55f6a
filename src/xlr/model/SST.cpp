#include "xlr/model/SST.h"

#include <algorithm>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/RichString.h"

namespace xlr {

uint32_t TSSTRecord::Get_Count() const { return TSpanReader(Data).U32(4); }

TSST::TSST() { FLookup.reserve(16); }
TSST::~TSST() = default;

TSSTEntry* TSST::Intern(std::unique_ptr<TSSTEntry> entry) {
  auto it = FLookup.find(entry.get());
  if (it != FLookup.end()) return *it;
  TSSTEntry* e = entry.get();
  FEntries.push_back(std::move(entry));
  FLookup.insert(e);
  return e;
}

void TSST::Load(const TSSTRecord& sstRecord) {
  FEntries.clear();
  FLookup.clear();
  FIndexData = std::make_unique<std::vector<TSSTEntry*>>();
  // The count in the record is only a capacity hint; a string needs at least 3
  // bytes, so the bytes present bound what is worth reserving.
  size_t bytes = 0;
  for (const TxBaseRecord* r = &sstRecord; r; r = r->ContinueRec.get()) bytes += r->Data.size();
  size_t reserve = std::min<size_t>(sstRecord.Get_Count(), bytes / 3);
  FIndexData->reserve(reserve);
  FLookup.reserve(reserve);

  const TxBaseRecord* record = &sstRecord;
  size_t position = 8;
  TSpanReader(sstRecord.Data).Check(0, 8);
  for (;;) {
    if (!record->ContinueRec && position >= record->Data.size()) break;
    auto entry = std::make_unique<TSSTEntry>(record, position);
    FIndexData->push_back(Intern(std::move(entry)));
  }
}

void TSST::LoadXml(TCoreExcelFile* file, const TRichString& item) {
  if (!FIndexData) FIndexData = std::make_unique<std::vector<TSSTEntry*>>();
  auto entry = std::make_unique<TSSTEntry>(
      TExcelString::Create(file, TStrLenLength::is16bits, item.Value(), item.GetRuns(), false));
  FIndexData->push_back(Intern(std::move(entry)));
}

TSlotRecordPtr TSST::AttachToSST(int64_t index) {
  if (!FIndexData || index < 0 || index >= static_cast<int64_t>(FIndexData->size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TSSTEntry* e = (*FIndexData)[static_cast<size_t>(index)];
  e->AddRef();
  return TSlotRecordPtr(e);
}

TSlotRecordPtr TSST::AddString(const TRichString& s, TCoreExcelFile* file) {
  return AddString(file, s.Value(), s.GetRuns());
}

TSlotRecordPtr TSST::AddString(TCoreExcelFile* file, const std::u16string& text, std::span<const TRTFRun> runs) {
  TSSTEntry* e = Intern(std::make_unique<TSSTEntry>(TExcelString::Create(file, TStrLenLength::is16bits, text, runs, false)));
  e->AddRef();
  return TSlotRecordPtr(e);
}

TSlotRecordPtr TSST::AddStringRaw(const std::u16string& text, std::vector<uint8_t> runBytes) {
  TSSTEntry* e = Intern(std::make_unique<TSSTEntry>(TExcelString::CreateRaw(text, std::move(runBytes))));
  e->AddRef();
  return TSlotRecordPtr(e);
}

TSSTEntry* TSST::IndexEntry(int32_t index) const {
  if (!FIndexData || index < 0 || index >= static_cast<int32_t>(FIndexData->size())) return nullptr;
  return (*FIndexData)[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- entry

void TSSTEntry::GetValue(const ICellList* cellList, const TWState&, TCellValue& value) const {
  auto rt = FData.RichTextFormats();
  if (rt.empty() || !cellList) {
    value = TCellValue(TRichString(FData.Data));
    return;
  }
  TRTFRunList runs;
  runs.reserve(rt.size() / 4);
  for (size_t i = 0; i + 4 <= rt.size(); i += 4)
    runs.emplace_back(rt[i] | (rt[i + 1] << 8), cellList->GetFont(rt[i + 2] | (rt[i + 3] << 8)));
  value = TCellValue(TRichString::CreateWithoutCopy(FData.Data, std::move(runs)));
}

}  // namespace xlr
