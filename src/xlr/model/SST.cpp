#include "xlr/model/SST.h"

#include <algorithm>
#include <bit>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/CellValue.h"
#include "xlr/model/RichString.h"

namespace xlr {

uint32_t TSSTRecord::Get_Count() const { return TSpanReader(Data).U32(4); }

TSST::TSST() = default;
TSST::~TSST() = default;

void TSST::ClearEntries() {
  FEntries.clear();
  FLookup.clear();
  FRefBlocks.clear();
}

void TSST::GrowLookup() {
  std::vector<TLookupSlot> grown(FLookup.empty() ? 64 : FLookup.size() * 2);
  const size_t mask = grown.size() - 1;
  for (const TLookupSlot& slot : FLookup) {
    if (slot.Entry == 0) continue;
    size_t i = slot.Hash & mask;
    while (grown[i].Entry != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  FLookup.swap(grown);
}

uint32_t TSST::Intern(std::unique_ptr<TSSTEntry> entry) {
  if ((FEntries.size() + 1) * 2 > FLookup.size()) GrowLookup();
  const uint32_t hash = entry->GetHashCode();
  const size_t mask = FLookup.size() - 1;
  size_t i = hash & mask;
  for (; FLookup[i].Entry != 0; i = (i + 1) & mask) {
    const TLookupSlot& slot = FLookup[i];
    if (slot.Hash == hash && FEntries[slot.Entry - 1]->Equals(*entry)) return slot.Entry - 1;
  }
  const auto position = static_cast<uint32_t>(FEntries.size());
  if (position % RefBlockSize == 0) FRefBlocks.push_back(std::make_unique<TEntryRef[]>(RefBlockSize));
  TEntryRef& ref = EntryRef(position);
  ref.Entry = entry.get();
  entry->MoveRefsTo(&ref.Refs);
  FEntries.push_back(std::move(entry));
  FLookup[i] = TLookupSlot{hash, position + 1};
  return position;
}

void TSST::Load(const TSSTRecord& sstRecord) {
  ClearEntries();
  FIndexData = std::make_unique<std::vector<uint32_t>>();
  // The count in the record is only a capacity hint; a string needs at least 3
  // bytes, so the bytes present bound what is worth reserving.
  size_t bytes = 0;
  for (const TxBaseRecord* r = &sstRecord; r; r = r->ContinueRec.get()) bytes += r->Data.size();
  size_t reserve = std::min<size_t>(sstRecord.Get_Count(), bytes / 3);
  FIndexData->reserve(reserve);
  FEntries.reserve(reserve);

  const TxBaseRecord* record = &sstRecord;
  size_t position = 8;
  TSpanReader(sstRecord.Data).Check(0, 8);
  for (;;) {
    if (!record->ContinueRec && position >= record->Data.size()) break;
    auto entry = std::make_unique<TSSTEntry>(record, position);
    FIndexData->push_back(Intern(std::move(entry)));
  }
}

void TSST::LoadXml(TCoreExcelFile* file, const TRichString& item) { LoadXml(file, item.Value(), item.GetRuns()); }

void TSST::LoadXml(TCoreExcelFile* file, const std::u16string& text, std::span<const TRTFRun> runs) {
  if (!FIndexData) FIndexData = std::make_unique<std::vector<uint32_t>>();
  auto entry =
      std::make_unique<TSSTEntry>(TExcelString::Create(file, TStrLenLength::is16bits, text, runs, false));
  FIndexData->push_back(Intern(std::move(entry)));
}

uint32_t TSST::AttachPosition(int64_t index) {
  if (!FIndexData || index < 0 || index >= static_cast<int64_t>(FIndexData->size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint32_t position = (*FIndexData)[static_cast<size_t>(index)];
  ++EntryRef(position).Refs;
  return position;
}

TSlotRecordPtr TSST::AttachToSST(int64_t index) {
  if (!FIndexData || index < 0 || index >= static_cast<int64_t>(FIndexData->size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TEntryRef& ref = EntryRef((*FIndexData)[static_cast<size_t>(index)]);
  ++ref.Refs;
  return TSlotRecordPtr(ref.Entry);
}

TSlotRecordPtr TSST::AddString(const TRichString& s, TCoreExcelFile* file) {
  return AddString(file, s.Value(), s.GetRuns());
}

TSlotRecordPtr TSST::AddString(TCoreExcelFile* file, const std::u16string& text, std::span<const TRTFRun> runs) {
  TSSTEntry* e =
      FEntries[Intern(std::make_unique<TSSTEntry>(TExcelString::Create(file, TStrLenLength::is16bits, text, runs, false)))]
          .get();
  e->AddRef();
  return TSlotRecordPtr(e);
}

TSlotRecordPtr TSST::AddStringRaw(const std::u16string& text, std::vector<uint8_t> runBytes) {
  TSSTEntry* e = FEntries[Intern(std::make_unique<TSSTEntry>(TExcelString::CreateRaw(text, std::move(runBytes))))].get();
  e->AddRef();
  return TSlotRecordPtr(e);
}

TSSTEntry* TSST::IndexEntry(int32_t index) const {
  if (!FIndexData || index < 0 || index >= static_cast<int32_t>(FIndexData->size())) return nullptr;
  return FEntries[(*FIndexData)[static_cast<size_t>(index)]].get();
}

// ---------------------------------------------------------------- entry

void TSSTEntry::GetValue(const ICellList* cellList, const TWState&, TCellValue& value) const {
  auto rt = FData.RichTextFormats();
  if (rt.empty() || !cellList) {
    // value = TCellValue(TRichString(FData.Data)), without building a whole value to move over.
    value.FValueType = TCellValueType::StringValue;
    value.FNumber = 0;
    value.FString.AssignPlain(FData.Data);
    TSingleFormulaValue& result = value.FFormulaResult;
    if (result.FValueType != TFormulaValueType::Empty || std::bit_cast<uint64_t>(result.FNumber) != 0 ||
        !result.FString.empty())
      result = TSingleFormulaValue();
    value.FFormulaSpan = TFormulaSpan();
    return;
  }
  TRTFRunList runs;
  runs.reserve(rt.size() / 4);
  for (size_t i = 0; i + 4 <= rt.size(); i += 4)
    runs.emplace_back(rt[i] | (rt[i + 1] << 8), cellList->GetFont(rt[i + 2] | (rt[i + 3] << 8)));
  value = TCellValue(TRichString::CreateWithoutCopy(FData.Data, std::move(runs)));
}

}  // namespace xlr
