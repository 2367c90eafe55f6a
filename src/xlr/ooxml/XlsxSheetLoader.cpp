// Shared-strings part and sheet parts.
#include "xlr/ooxml/XlsxSheetLoader.h"

#include <array>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "xlr/core/CellAddress.h"
#include "xlr/core/HandOff.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/BoolErrRecord.h"
#include "xlr/model/CellList.h"
#include "xlr/model/ColInfo.h"
#include "xlr/model/ColInfoList.h"
#include "xlr/model/ExcelString.h"
#include "xlr/model/FormulaMessages.h"
#include "xlr/model/FormulaRecord.h"
#include "xlr/model/LabelRecord.h"
#include "xlr/model/RKValue.h"
#include "xlr/model/RowRecord.h"
#include "xlr/model/SST.h"
#include "xlr/model/Sheet.h"
#include "xlr/model/WorkbookGlobals.h"
#include "xlr/model/XlrDateTime.h"
#include "xlr/ooxml/XlsxElements.h"
#include "xlr/ooxml/XlsxRecordLoader.h"
#include "xlr/ooxml/XlsxValues.h"

namespace xlr {

namespace {

constexpr int32_t MaxRow = 1048575;  // 0-based
constexpr int32_t MaxCol = 16383;

[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// The rest of a text element's start tag that keeps its blanks, which changes nothing read.
constexpr std::u16string_view PreserveSpace = u" xml:space=\"preserve\">";

// The text at p spells s. Each character is looked at only once those before it matched:
// the 0 that ends a decoded run matches none, so nothing past it is read.
inline bool Spelt(const char16_t* p, std::u16string_view s) {
  for (char16_t c : s)
    if (*p++ != c) return false;
  return true;
}
// The same for a literal, its comparisons laid out one after another.
template <size_t N>
inline bool Spelt(const char16_t* p, const char16_t (&s)[N]) {
  return [&]<size_t... I>(std::index_sequence<I...>) { return ((p[I] == s[I]) && ...); }(std::make_index_sequence<N - 1>());
}

// At p: start, the rest of a text element's start tag (">", or one keeping its blanks),
// plain text, and end. False when it is spelt otherwise; else the text, and p past end.
// start and end are literals, compared character by character in line (as a loop over a
// view, the two comparisons took a quarter of reading a shared-string item).
template <size_t S, size_t E>
inline bool PlainTextElement(const char16_t*& p, const char16_t (&start)[S], const char16_t (&end)[E],
                             std::u16string_view& text) {
  const char16_t* q = p;
  if (!Spelt(q, start)) return false;
  q += S - 1;
  if (*q == u'>') {
    ++q;
  } else if (Spelt(q, PreserveSpace)) {
    q += PreserveSpace.size();
  } else {
    return false;
  }
  const char16_t* const first = q;
  q = TXmlReader::PlainTextEnd(q);
  if (!Spelt(q, end)) return false;
  text = std::u16string_view(first, static_cast<size_t>(q - first));
  p = q + (E - 1);
  return true;
}

// A shared-string index: the usual short run of digits read here, anything else as the
// general conversion reads it.
int64_t StringIndex(std::u16string_view text) {
  if (!text.empty() && text.size() <= 9) {
    int64_t v = 0;
    size_t i = 0;
    for (; i < text.size() && static_cast<uint32_t>(text[i] - u'0') <= 9; ++i) v = v * 10 + (text[i] - u'0');
    if (i == text.size()) return v;
  }
  return XlsxInt64(text);
}

// A measure in points or characters scaled to whole units, clamped to lo..hi.
int32_t ScaledClamped(double value, double scale, int32_t lo, int32_t hi) {
  const double v = value * scale;
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int32_t>(RoundHalfEven(v));
}

// The tokens by which a formula cell refers to the anchor of its array or data table
// (the binary formats' tExp / tTbl), so that the model finds the anchor's range.
TFormulaTokens AnchorTokens(int32_t row, int32_t col, bool isTable, const TFormulaText& text) {
  TFormulaTokens t;
  if (row <= 0xFFFF) {
    t.Biff8 = {static_cast<uint8_t>(isTable ? 0x02 : 0x01), static_cast<uint8_t>(row & 0xFF),
               static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(col & 0xFF), static_cast<uint8_t>(col >> 8)};
    t.Biff8Length = 5;
  } else {
    t.Text = text;
  }
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared strings

void TxSSTRecord::LoadFromXml(TOpenXmlReader& cursor, TxSSTRecord& record) {
  record.Text.clear();
  record.RTFRuns.clear();
  std::u16string_view plain;
  if (cursor.TryReadTextChild(u't', plain)) {  // the usual <si><t>text</t></si>, in one step
    record.Text.assign(plain);
    cursor.NextTag();
    return;
  }
  std::u16string piece;
  std::vector<TRichTextRun> runs;
  ForEachChild(cursor, [&] {
    switch (cursor.RecordNameChar()) {
      case u't':
        if (record.Text.empty()) {  // the usual single text: no copy
          cursor.ReadValueAsString(record.Text);
        } else {
          cursor.ReadValueAsString(piece);
          record.Text += piece;
        }
        return;
      case u'r': {
        TRichTextRun run;
        run.FirstChar = static_cast<int32_t>(record.Text.size());
        ForEachChild(cursor, [&] {
          if (cursor.RecordNameChar() == u't') {
            cursor.ReadValueAsString(piece);
            record.Text += piece;
          } else if (SwitchString(cursor.RecordLocalName()) == SwitchString(u"rPr")) {
            run.Font = TXlrFont();
            run.HasFont = true;
            TXlrApplyFont applied;
            TXlsxFontReaderWriter::ReadFont(cursor, run.Font, &applied);
          } else {
            cursor.FinishTagAndIgnoreChildren();
          }
        });
        // Only a run with its own properties makes a font run.
        if (run.HasFont) runs.push_back(std::move(run));
        return;
      }
      default:
        // Phonetic runs and properties, extensions: nothing of them is text.
        cursor.FinishTagAndIgnoreChildren();
        return;
    }
  });
  const int32_t length = static_cast<int32_t>(record.Text.size());
  while (!runs.empty() && runs.back().FirstChar >= length) runs.pop_back();
  record.RTFRuns.reserve(runs.size());
  for (TRichTextRun& r : runs) record.RTFRuns.emplace_back(r.FirstChar, std::move(r.Font));
}

void LoadRichStringFromXml(TOpenXmlReader& cursor, TRichString& result) {
  TxSSTRecord record;
  TxSSTRecord::LoadFromXml(cursor, record);
  result = TRichString(std::move(record.Text), record.RTFRuns);
}

namespace {
// A count the shared-strings part announces: only a hint, so anything but plain digits
// is no count at all.
int64_t CountAttribute(std::u16string_view text) {
  int64_t n = 0;
  if (text.empty() || text.size() > 12) return 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return n;
}
}  // namespace

void TXlsxRecordLoader::ReadSST() {
  if (!SST || !DataStream.SelectSST()) return;
  if (SSTWorkerMinBytes >= 0 && DataStream.CurrentPartSize() >= SSTWorkerMinBytes && ReadSSTOnWorker()) return;
  // Items filed straight into the table. Plain ones are filed a few at a time, before the
  // block their texts are in is refilled.
  struct TTableSink {
    TXlsxRecordLoader& L;
    void Reserve(int64_t count, int64_t unique, int64_t bytes) { L.SST->ReserveXml(count, unique, bytes); }
    void Plain(std::u16string_view text) { L.SST->LoadXmlAhead(text); }
    void Rich(TxSSTRecord& record) { L.SST->LoadXml(L.xls, record.Text, record.RTFRuns); }
  } sink{*this};
  DataStream.SetBeforeFill([this] { SST->FinishXml(); });
  try {
    ReadSSTItems(sink);
  } catch (...) {
    SST->DropPendingXml();
    DataStream.SetBeforeFill(nullptr);
    throw;
  }
  SST->FinishXml();
  DataStream.SetBeforeFill(nullptr);
}

template <class TSink>
void TXlsxRecordLoader::ReadSSTItems(TSink& sink) {
  DataStream.NextTag();
  TxSSTRecord record;
  while (!DataStream.Eof()) {
    if (DataStream.AtEndElement()) {
      DataStream.NextTag();
      continue;
    }
    if (SwitchString(DataStream.RecordName()) != SwitchString(u"sst")) {
      DataStream.FinishTagAndIgnoreChildren();
      continue;
    }
    sink.Reserve(CountAttribute(DataStream.GetAttribute(u"count")),
                 CountAttribute(DataStream.GetAttribute(u"uniqueCount")), DataStream.CurrentPartSize());
    ForEachChild(DataStream, [&] {
      if (SwitchString(DataStream.RecordName()) != SwitchString(u"si")) {
        DataStream.FinishTagAndIgnoreChildren();
        return;
      }
      // The usual <si><t>text</t></si>: the text is taken where the XML reader decoded it.
      // After an item of just that, unprefixed and without attributes, so are the items
      // that follow it in the same run, read in one pass.
      const bool bare = DataStream.RecordRawName() == u"si" && DataStream.IsBareTag();
      std::u16string_view plain;
      if (DataStream.TryReadTextChild(u't', plain)) {
        sink.Plain(plain);
        if (bare) ReadPlainItems(sink);
        DataStream.NextTag();
        return;
      }
      TxSSTRecord::LoadFromXml(DataStream, record);
      sink.Rich(record);
    });
  }
}

// Standing on the end tag of an item <si><t>text</t></si>, its start tag bare: the items
// spelt the same way (the text's "t" bare or with xml:space="preserve" alone) that follow
// it in the decoded run, each handed to the sink as the general reading hands it. The
// last one's end tag then is the current node.
template <class TSink>
void TXlsxRecordLoader::ReadPlainItems(TSink& sink) {
  const char16_t* p = DataStream.FastRun();
  if (!p) return;
  const char16_t* done = nullptr;  // past the last item read
  try {
    for (;;) {
      // Text between items is passed over, as the reader passes it.
      const char16_t* q = p;
      while (*q != u'<' && *q != 0) ++q;
      std::u16string_view text;
      if (!PlainTextElement(q, u"<si><t", u"</t></si>", text)) break;
      done = p = q;
      sink.Plain(text);
    }
  } catch (...) {
    // The item that failed has been read, as the general reading would have read it.
    if (done) DataStream.LandAfterFastElements(done, u"si");
    throw;
  }
  if (done) DataStream.LandAfterFastElements(done, u"si");
}

namespace {

// Shared-string items on their way from the worker that reads them to the table, in
// batches of file order. A plain text comes with its length; its hash is worked out where
// the table is filled, as in line, while the table's memory is waited for (on the worker
// it was two fifths of the reading, and nothing there to hide it). Batches are large
// (8,192 items or 128 K characters): every hand-over may wake a thread, and at 1,024
// items those wake-ups cost a table of a million strings 6% of its reading.
struct TSSTItemBatch {
  enum class TKind : uint8_t { Plain, Rich, Reserve };
  struct TItem {
    TKind Kind;
    uint32_t Length;
  };
  std::u16string Texts;  // the plain texts one after the other
  std::vector<TItem> Items;
  std::vector<TxSSTRecord> RichItems;
  std::vector<std::array<int64_t, 3>> Reserves;
  bool Full() const { return Texts.size() >= 131072 || Items.size() >= 8192; }
  void Clear() {
    Texts.clear();
    Items.clear();
    RichItems.clear();
    Reserves.clear();
  }
};

// The worker's sink: fills batches and hands each over when full.
class TSSTItemMaker {
public:
  explicit TSSTItemMaker(THandOff<TSSTItemBatch>& handOff) : FHandOff(handOff), FFilling(handOff.Fresh()) {}
  void Reserve(int64_t count, int64_t unique, int64_t bytes) {
    FFilling->Reserves.push_back({count, unique, bytes});
    Add(TSSTItemBatch::TKind::Reserve, 0);
  }
  void Plain(std::u16string_view text) {
    FFilling->Texts.append(text);
    Add(TSSTItemBatch::TKind::Plain, static_cast<uint32_t>(text.size()));
  }
  void Rich(TxSSTRecord& record) {
    FFilling->RichItems.push_back(std::move(record));
    Add(TSSTItemBatch::TKind::Rich, 0);
  }
  // Hands over what the last batch holds (also when the reading failed, so that the table
  // gets the items before the failure, as in line).
  void Flush() {
    if (!FFilling->Items.empty()) FHandOff.Put(std::move(FFilling));
  }

private:
  // The item is written field by field where it goes: built whole and copied, its fields
  // were read back as one word before the stores of them had landed, a stall per item.
  void Add(TSSTItemBatch::TKind kind, uint32_t length) {
    TSSTItemBatch::TItem& item = FFilling->Items.emplace_back();
    item.Kind = kind;
    item.Length = length;
    if (FFilling->Full()) {
      FHandOff.Put(std::move(FFilling));
      FFilling = FHandOff.Fresh();
    }
  }
  THandOff<TSSTItemBatch>& FHandOff;
  std::unique_ptr<TSSTItemBatch> FFilling;
};

}  // namespace

bool TXlsxRecordLoader::ReadSSTOnWorker() {
  // The worker alone uses the XML reader until the hand-off ends; this thread files the
  // items in file order, and a failure of the reading is raised after the items before it:
  // the table ends as it would have in line, with the same error.
  THandOff<TSSTItemBatch> handOff(4);
  try {
    handOff.Start([this, &handOff] {
      TSSTItemMaker maker(handOff);
      try {
        ReadSSTItems(maker);
      } catch (const THandOff<TSSTItemBatch>::TStopped&) {
        throw;
      } catch (...) {
        maker.Flush();
        throw;
      }
      maker.Flush();
    });
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the part is read in line
  }
  try {
    while (std::unique_ptr<TSSTItemBatch> batch = handOff.Take()) {
      size_t at = 0, rich = 0, reserve = 0;
      for (const TSSTItemBatch::TItem& item : batch->Items) {
        switch (item.Kind) {
          case TSSTItemBatch::TKind::Plain:
            SST->LoadXmlAhead(std::u16string_view(batch->Texts).substr(at, item.Length));
            at += item.Length;
            break;
          case TSSTItemBatch::TKind::Rich: {
            const TxSSTRecord& r = batch->RichItems[rich++];
            SST->LoadXml(xls, r.Text, r.RTFRuns);
            break;
          }
          case TSSTItemBatch::TKind::Reserve: {
            const auto& counts = batch->Reserves[reserve++];
            SST->ReserveXml(counts[0], counts[1], counts[2]);
            break;
          }
        }
      }
      SST->FinishXml();  // the pending texts are in the batch
      batch->Clear();
      handOff.GiveBack(std::move(batch));
    }
  } catch (...) {
    SST->DropPendingXml();
    throw;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Sheets

void TXlsxRecordLoader::ReadSheet(const std::u16string& relationshipId, TSheetList& sheets,
                                  TWorkbookGlobals& globals) {
  auto emptySheet = [&] { sheets.Add(std::make_unique<TWorkSheet>(globals)); };
  if (Trim(relationshipId).empty() || !DataStream.SelectSheet(relationshipId)) {
    // No part (or a missing one while recovering): the sheet stays, empty, so that
    // sheet numbers never drift.
    emptySheet();
    return;
  }
  DataStream.NextTag();
  bool made = false;
  while (!DataStream.Eof()) {
    if (DataStream.AtEndElement()) {
      DataStream.NextTag();
      continue;
    }
    if (made) {  // a second root is not a sheet of its own
      DataStream.FinishTagAndIgnoreChildren();
      continue;
    }
    made = true;
    const uint32_t root = DataStream.RecordNameHash();
    std::unique_ptr<TSheet> sheet;
    bool readCells = true;
    if (root == XlsxNames::worksheet) {
      sheet = std::make_unique<TWorkSheet>(globals);
    } else if (root == XlsxNames::dialogsheet) {
      sheet = std::make_unique<TWorkSheet>(globals);
      sheet->SheetGlobals().Dialog = true;
      sheet->Columns().IsDialog = true;
      sheet->Columns().AllowStandardWidth = false;
    } else if (root == XlsxNames::chartsheet) {
      sheet = std::make_unique<TXlrChart>(globals);
      readCells = false;
    } else if (DataStream.RecordLocalName() == u"macrosheet" ||
               DataStream.RecordNamespace() == TOpenXmlExtraNamespaces::Excel2006Main) {
      sheet = std::make_unique<TMacroSheet>(globals);
    } else {
      sheet = std::make_unique<TXlrUnsupportedSheet>(globals);
      readCells = false;
    }
    TSheet& s = *sheet;
    sheets.Add(std::move(sheet));
    s.InitXlsx();
    if (!readCells) {
      DataStream.FinishTagAndIgnoreChildren();
      continue;
    }
    TXlsxCellReader reader(DataStream, s, globals, SST ? *SST : globals.SST(), xls, &FMadeCells);
    // Inside sheets alternate content takes what Office 2010 and 2013 features need.
    DataStream.PushAlternateContent(TExcelFileFormat::v2013);
    ForEachChild(DataStream, [&] {
      switch (DataStream.RecordNameHash()) {
        case XlsxNames::cols: reader.ReadCols(); break;
        case XlsxNames::sheetData: reader.ReadSheetData(); break;
        case XlsxNames::sheetFormatPr: reader.ReadSheetFormatPr(); break;
        default: DataStream.FinishTagAndIgnoreChildren(); break;
      }
    });
    DataStream.PopAlternateContent();
  }
  // An empty part gives no root element; the sheet still takes its place.
  if (!made) emptySheet();
}

// ---------------------------------------------------------------------------------------
// Columns, default row height

TXlsxCellReader::TXlsxCellReader(TOpenXmlReader& cursor, TSheet& sheet, TWorkbookGlobals& globals, TSST& sst,
                                 TCoreExcelFile* xls, TXlsxMadeCells* made)
    : FCursor(cursor),
      FSheet(sheet),
      FGlobals(globals),
      FCells(sheet.Cells()),
      FSST(sst),
      FXls(xls),
      FMade(made ? made : &FOwnMade) {}

void TXlsxCellReader::ReadCols() {
  TOpenXmlReader& c = FCursor;
  ForEachChild(c, [&] {
    if (SwitchString(c.RecordName()) == SwitchString(u"col")) {
      if (++FColsRead > MaxColElementsPerSheet) ThrowInvalid();
      const int32_t first = c.GetAttributeAsInt(u"min", 0);
      const int32_t last = c.GetAttributeAsInt(u"max", 0);
      if (first >= 1 && last >= 1) {
        const bool hasWidth = c.HasAttribute(u"width");
        const double width = c.GetAttributeAsDouble(u"width", 8.43);
        int32_t options = 0;
        if (c.GetAttributeAsBool(u"hidden", false)) options |= 0x0001;
        if (c.GetAttributeAsBool(u"customWidth", false) && hasWidth) options |= 0x0002;
        if (c.GetAttributeAsBool(u"bestFit", false)) options |= 0x0004;
        if (c.GetAttributeAsBool(u"phonetic", false)) options |= 0x0008;
        options |= (c.GetAttributeAsInt(u"outlineLevel", 0) & 0x7) << 8;
        if (c.GetAttributeAsBool(u"collapsed", false)) options |= 0x1000;
        const int32_t xf = c.GetAttributeAsInt(u"style", 0);
        FSheet.Columns().AddCol(std::make_unique<TColInfo>(first - 1, last - 1, ScaledClamped(width, 256, 0, 0xFFFF),
                                                           xf < 0 || xf > 0xFFFF ? 0 : xf, options, true));
      }
    }
    c.FinishTagAndIgnoreChildren();
  });
}

void TXlsxCellReader::ReadSheetFormatPr() {
  TOpenXmlReader& c = FCursor;
  const std::u16string& height = c.GetAttribute(u"defaultRowHeight");
  if (!height.empty()) {
    uint16_t flags = 0;
    if (c.GetAttributeAsBool(u"customHeight", false)) flags |= 0x01;
    if (c.GetAttributeAsBool(u"zeroHeight", false)) flags |= 0x02;
    if (c.GetAttributeAsBool(u"thickTop", false)) flags |= 0x04;
    if (c.GetAttributeAsBool(u"thickBottom", false)) flags |= 0x08;
    FSheet.SetDefaultRowHeight(ScaledClamped(XlsxDouble(height), 20, 0, 8190), flags);
  }
  const std::u16string& baseWidth = c.GetAttribute(u"baseColWidth");
  if (!baseWidth.empty()) FSheet.Columns().DefColWidthChars = XlsxInt32(baseWidth);
  c.FinishTagAndIgnoreChildren();
}

double TXlsxCellReader::GetDefaultRowHeight() const { return FSheet.Get_DefRowHeight() / 20.0; }

// ---------------------------------------------------------------------------------------
// Rows and cells

void TXlsxCellReader::ReadSheetData() {
  FPrevRow = -1;
  FSharedFormulas.clear();
  TOpenXmlReader& c = FCursor;
  FPendingArrays.clear();
  ForEachChild(c, [&] {
    if (SwitchString(c.RecordName()) == SwitchString(u"row"))
      ReadRow();
    else
      c.FinishTagAndIgnoreChildren();
  });
  FSharedFormulas.clear();
  // Finding the cells the file gave in a range walks it: all the walks of a sheet together
  // stay within the cells it holds and the members that may be made, so that ranges that
  // overlap cannot walk the same cells over and over.
  int64_t walk = 2 * (static_cast<int64_t>(FCells.CellCount()) + MaxArrayMembersPerWorkbook);
  for (const TPendingArray& array : FPendingArrays) PopulateArrayFormula(array, walk);
  FPendingArrays.clear();
}

namespace {
// A row's attributes, as bits of which are there.
constexpr uint32_t RowR = 1, RowS = 2, RowCustomFormat = 4, RowCustomHeight = 8, RowCollapsed = 16, RowHidden = 32,
                   RowPh = 64, RowThickTop = 128, RowThickBot = 256, RowOutlineLevel = 512, RowHt = 1024;
uint32_t RowAttributeBit(std::u16string_view name) {
  switch (name.size()) {
    case 1: return name[0] == u'r' ? RowR : name[0] == u's' ? RowS : 0u;
    case 2: return name == u"ph" ? RowPh : name == u"ht" ? RowHt : 0u;
    case 6: return name == u"hidden" ? RowHidden : 0u;
    case 8: return name == u"thickTop" ? RowThickTop : name == u"thickBot" ? RowThickBot : 0u;
    case 9: return name == u"collapsed" ? RowCollapsed : 0u;
    case 12:
      if (name == u"customFormat") return RowCustomFormat;
      if (name == u"customHeight") return RowCustomHeight;
      return name == u"outlineLevel" ? RowOutlineLevel : 0u;
    default: return 0u;
  }
}
}  // namespace

void TXlsxCellReader::ReadRow() {
  TOpenXmlReader& c = FCursor;
  // The attributes there are, looked at once: a row mostly has r and spans only, and each
  // name asked for in vain would be looked for among them all.
  uint32_t present = ~0u;
  if (std::span<const TXmlAtt> atts; c.FewAttributes(atts)) {
    present = 0;
    for (const TXmlAtt& a : atts) present |= RowAttributeBit(a.Name);
  }
  const auto has = [present](uint32_t bit) { return (present & bit) != 0; };
  int32_t row;
  const std::u16string* const r = has(RowR) ? &c.GetAttribute(u"r") : nullptr;
  if (!r || r->empty()) {
    row = FPrevRow + 1;
  } else {
    const int64_t n = XlsxInt64(*r);
    if (n < 1 || n > MaxRow + 1) ThrowInvalid();
    row = static_cast<int32_t>(n - 1);
  }
  if (row > MaxRow) ThrowInvalid();
  FPrevRow = row;

  TRowValues v;
  v.XF = has(RowS) ? c.GetAttributeAsInt(u"s", 0) : 0;
  v.Formatted = has(RowCustomFormat) && c.GetAttributeAsBool(u"customFormat", false);
  v.CustomHeight = has(RowCustomHeight) && c.GetAttributeAsBool(u"customHeight", false);
  v.Collapsed = has(RowCollapsed) && c.GetAttributeAsBool(u"collapsed", false);
  v.Hidden = has(RowHidden) && c.GetAttributeAsBool(u"hidden", false);
  v.Phonetic = has(RowPh) && c.GetAttributeAsBool(u"ph", false);
  v.ThickTop = has(RowThickTop) && c.GetAttributeAsBool(u"thickTop", false);
  v.ThickBottom = has(RowThickBot) && c.GetAttributeAsBool(u"thickBot", false);
  v.OutlineLevel = has(RowOutlineLevel) ? c.GetAttributeAsInt(u"outlineLevel", 0) : 0;
  const std::u16string* const ht = has(RowHt) ? &c.GetAttribute(u"ht") : nullptr;
  v.Height = !ht || ht->empty() ? FSheet.Get_DefRowHeight() : ScaledClamped(XlsxDouble(*ht), 20, 0, 8190);
  FCells.AddRowRecord(row, v);

  FPrevCol = -1;
  if (c.IsSimpleTag()) {
    c.NextTag();
    return;
  }
  // Rows after this one, unprefixed and declaring nothing, are in its namespace when they
  // too are plain: the one pass may go on into them.
  const bool nextRows = c.RecordRawName() == u"row" && c.DeclaresNoNamespace();
  // Hand-rolled child loop: this is the hot path. Each pass starts with the current node
  // read whole; cells in their usual form go by the reader's fast path, the rest node by
  // node.
  for (;;) {
    for (;;) {
      if (ReadPlainCells(row, nextRows)) continue;
      if (!c.TryReadCell(FFastCell)) break;
      AddFastCell(row, FFastCell);
    }
    c.NextTag();
    for (;;) {
      if (c.Eof()) ThrowInvalid();
      if (c.AtEndElement()) {  // children are read whole, so this is the row's end
        c.NextTag();
        return;
      }
      if (c.RecordNameChar() == u'c') {
        GetCell(row);
        break;
      }
      c.FinishTagAndIgnoreChildren();
    }
  }
}

inline TXlsxCellReader::TCellType TXlsxCellReader::CellTypeOf(std::u16string_view t) {
  if (t.size() == 1) {
    switch (t[0]) {
      case u'b': return TCellType::Boolean;
      case u'd': return TCellType::Date;
      case u'e': return TCellType::Error;
      case u's': return TCellType::SharedString;
      default: return TCellType::Number;
    }
  }
  if (t.size() == 3 && t[0] == u's' && t == u"str") return TCellType::String;
  if (t.size() == 9 && t[0] == u'i' && t == u"inlineStr") return TCellType::InlineString;
  return TCellType::Number;
}

inline void TXlsxCellReader::CellPlace(std::u16string_view r, std::u16string_view s, std::u16string_view t, int32_t& col,
                                int32_t& xf, TCellType& type) {
  col = -1;
  const auto letter = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // The usual one- and two-letter references read in place, as ReadSimpleCol reads them.
  if (r.size() >= 2 && letter(r[0]) && digit(r[1])) {
    col = r[0] - u'A';
  } else if (r.size() >= 3 && letter(r[0]) && letter(r[1]) && digit(r[2])) {
    col = (r[0] - u'A' + 1) * 26 + (r[1] - u'A');
  } else if (!r.empty()) {
    int32_t letters = 0;
    if (TCellAddress::ReadSimpleCol(r, 0, true, letters) >= 0) col = letters - 1;
  }
  if (col < 0) col = FPrevCol + 1;
  if (col > MaxCol) ThrowInvalid();
  FPrevCol = col;
  xf = s.empty() ? 0 : XlsxInt32(s);
  if (xf < 0 || xf > 0xFFFF) xf = 0;  // a slot keeps 16 bits: never wrap into another format
  type = CellTypeOf(t);
}

namespace {
constexpr double PlainPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

inline bool IsDigit(char16_t c) { return static_cast<uint32_t>(c - u'0') <= 9; }
inline bool IsUpper(char16_t c) { return static_cast<uint32_t>(c - u'A') <= 25; }
}  // namespace

// The cells most sheets are made of, read straight from the decoded text and filed as
// they are read: <c r="AB12" s="3" t="s"><v>value</v></c> (r, s and t each at most once,
// in any order, t "s" or "n"), a number or a shared string's index as the value; the same
// cell empty, <c .../>; or an inline string, <c r="AB12" t="inlineStr"><is><t>text</t>
// </is></c> (the text's "t" bare or keeping its blanks). Each is filed as AddFastCell
// files it: the column of one or two letters, the format of up to nine digits, the
// number as TryParseInvariantDouble's plain decimals read it (at most 18 digits, no
// exponent), the index as StringIndex reads it, the inline text as it stands. Anything
// else is left, whole, to the reader's own fast path or node by node.
// With nextRows, the end of a row followed by the start of one that is plain too,
// <row r="12"> or <row r="12" spans="1:20">, is read on the way to its first cell when that
// cell is one of these: the row is filed as ReadRow files it (its number as ReadRow reads
// it, a default row record) just before the cell.
bool TXlsxCellReader::ReadPlainCells(int32_t& row, bool nextRows) {
  static constexpr std::u16string_view RowEnd = u"</row><row r=\"", Spans = u" spans=\"";
  const char16_t* p = FCursor.FastRun();
  if (!p) return false;
  const char16_t* done = nullptr;  // past the last cell read
  try {
    for (;;) {
      // Text before a tag is passed over, as the reader passes it.
      const char16_t* q = p;
      if (*q != u'<') {
        while (*q != u'<' && *q != 0) ++q;
      }
      int32_t newRow = -1;
      if (nextRows && q[1] == u'/' && Spelt(q, RowEnd)) {
        q += RowEnd.size();
        const char16_t* const first = q;
        int32_t n = 0;
        while (IsDigit(*q) && q - first < 7) n = n * 10 + (*q++ - u'0');
        if (q == first || *q != u'"' || n < 1 || n > MaxRow + 1) break;
        ++q;
        if (Spelt(q, Spans)) {
          q += Spans.size();
          while (*q != u'"' && *q != u'<' && *q != u'&' && *q != u'_' && *q != 0) ++q;
          if (*q != u'"') break;
          ++q;
        }
        if (*q != u'>') break;
        ++q;
        newRow = n - 1;
      }
      if (q[0] != u'<' || q[1] != u'c') break;
      q += 2;
      int32_t col = -1, xf = 0;
      char16_t kind = u'n';  // n: number, s: shared string, i: inline string
      bool hasS = false, hasT = false;
      bool plain = true;
      while (*q == u' ') {
        // Each character is looked at only once those before it matched: the 0 that ends
        // the run matches none.
        const char16_t name = q[1];
        if ((name != u'r' && name != u's' && name != u't') || q[2] != u'=' || q[3] != u'"') {
          plain = false;
          break;
        }
        q += 4;
        if (name == u'r' && col < 0) {
          if (!IsUpper(q[0])) { plain = false; break; }
          if (IsDigit(q[1])) {
            col = q[0] - u'A';
            q += 1;
          } else if (IsUpper(q[1]) && IsDigit(q[2])) {
            col = (q[0] - u'A' + 1) * 26 + (q[1] - u'A');
            q += 2;
          } else {
            plain = false;
            break;
          }
          while (IsDigit(*q)) ++q;
        } else if (name == u's' && !hasS) {
          hasS = true;
          const char16_t* const first = q;
          while (IsDigit(*q) && q - first < 9) xf = xf * 10 + (*q++ - u'0');
          if (q == first) { plain = false; break; }
          if (xf > 0xFFFF) xf = 0;  // as CellPlace keeps it
        } else if (name == u't' && !hasT) {
          hasT = true;
          if (q[0] == u's' || q[0] == u'n') {
            kind = *q++;
          } else if (Spelt(q, u"inlineStr")) {
            kind = u'i';
            q += 9;
          } else {
            plain = false;
            break;
          }
        } else {
          plain = false;
          break;
        }
        if (*q != u'"') { plain = false; break; }
        ++q;
      }
      if (!plain || col < 0) break;
      // The cell is read whole up to end: its row is filed if it starts one, and the cell
      // counts as read.
      const auto take = [&](const char16_t* end) {
        if (newRow >= 0) StartPlainRow(row, newRow);
        FPrevCol = col;
        done = p = end;
      };
      static constexpr char16_t ValueEnd[] = u"</v></c>";
      constexpr size_t ValueEndSize = std::size(ValueEnd) - 1;
      if (Spelt(q, u"/>")) {
        take(q + 2);
        FCells.AddBlank(row, col, xf);
        continue;
      }
      if (kind == u'i') {
        std::u16string_view text;
        if (!PlainTextElement(q, u"><is><t", u"</t></is></c>", text)) break;
        take(q);
        FCells.AddStringAt(FSST, FSST.AddPosition(text), row, col, xf);
        continue;
      }
      if (!Spelt(q, u"><v>")) break;
      q += 4;
      if (kind == u's') {
        const char16_t* const first = q;
        int64_t index = 0;
        while (IsDigit(*q) && q - first < 9) index = index * 10 + (*q++ - u'0');
        if (q == first || !Spelt(q, ValueEnd)) break;
        take(q + ValueEndSize);
        FCells.AddSharedString(FSST, index, row, col, xf);
        continue;
      }
      const bool negative = *q == u'-';
      if (negative) ++q;
      uint64_t mantissa = 0;
      const char16_t* const whole = q;
      while (IsDigit(*q) && q - whole < 19) mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - u'0');
      ptrdiff_t digits = q - whole, fraction = 0;
      if (*q == u'.') {
        const char16_t* const first = ++q;
        while (IsDigit(*q) && q - first < 19) mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - u'0');
        fraction = q - first;
        digits += fraction;
      }
      if (digits == 0 || digits > 18 || mantissa > (uint64_t(1) << 53) || !Spelt(q, ValueEnd)) break;
      double v = static_cast<double>(mantissa);
      if (fraction > 0) v /= PlainPow10[fraction];
      take(q + ValueEndSize);
      AddNumber(row, col, xf, negative ? -v : v);
    }
  } catch (...) {
    // The cell that failed has been read: the reader stands after it, as after the
    // reader's own fast path (before it, when the row it starts could not be filed).
    if (done) FCursor.LandAfterFastElements(done, u"c");
    throw;
  }
  if (!done) return false;
  FCursor.LandAfterFastElements(done, u"c");
  return true;
}

void TXlsxCellReader::StartPlainRow(int32_t& row, int32_t newRow) {
  row = newRow;
  FPrevRow = row;
  TRowValues v;
  v.Height = FSheet.Get_DefRowHeight();
  FCells.AddRowRecord(row, v);
  FPrevCol = -1;
}

void TXlsxCellReader::AddFastCell(int32_t row, const TXmlCell& cell) {
  int32_t col, xf;
  TCellType type;
  CellPlace(cell.R, cell.S, cell.T, col, xf, type);
  if (cell.IsEmptyElement) {
    FCells.AddBlank(row, col, xf);
    return;
  }
  if (cell.HasInline) {
    // Filed from where the reader decoded it, as GetSimpleCell files a copy of it.
    if (type == TCellType::InlineString) {
      FCells.AddStringAt(FSST, FSST.AddPosition(cell.V), row, col, xf);
      return;
    }
    FHasInline = false;
    GetSimpleCell(row, col, xf, type, false, {});
    return;
  }
  // Numbers and shared strings with a value, as GetSimpleCell adds them, without the call.
  if (cell.HasV && !cell.V.empty()) {
    if (type == TCellType::Number) {
      AddNumber(row, col, xf, ParseNumber(cell.V));
      return;
    }
    if (type == TCellType::SharedString) {
      FCells.AddSharedString(FSST, StringIndex(cell.V), row, col, xf);
      return;
    }
  }
  FHasInline = false;
  GetSimpleCell(row, col, xf, type, cell.HasV, cell.V);
}

// At a cell's start tag; the cell's last node (its end tag, or the start tag of an empty
// element) is then the current node.
void TXlsxCellReader::GetCell(int32_t row) {
  TOpenXmlReader& c = FCursor;
  int32_t col, xf;
  TCellType type;
  CellPlace(c.GetAttribute(u"r"), c.GetAttribute(u"s"), c.GetAttribute(u"t"), col, xf, type);

  if (c.IsSimpleTag()) {
    FCells.AddBlank(row, col, xf);
    return;
  }
  FHasValue = false;
  FHasInline = false;
  FFormula.Present = false;
  FFormula.HasFormula = false;
  c.NextTag();
  for (;;) {
    if (c.Eof()) ThrowInvalid();  // a cell that ends the part
    if (c.AtEndElement()) break;
    switch (c.RecordNameChar()) {
      case u'v':
        c.ReadValueAsString(FValue);
        FHasValue = true;
        break;
      case u'f':
        GetFormula(row, col);
        break;
      default:
        if (c.RecordLocalName() == u"is") {
          TxSSTRecord::LoadFromXml(c, FInline);
          FHasInline = true;
        } else {
          c.FinishTagAndIgnoreChildren();
        }
        break;
    }
  }
  if (FFormula.HasFormula)
    AddFormulaCell(row, col, xf, type);
  else
    GetSimpleCell(row, col, xf, type, FHasValue, FValue);
}

double TXlsxCellReader::ParseNumber(std::u16string_view text) const {
  double value;
  if (TryParseInvariantDouble(text, value)) return value;
  return XlsxDouble(text);
}

double TXlsxCellReader::ParseDate(std::u16string_view text) const {
  return TXlrDateTime::FromISO8601Local(text, FGlobals.Dates1904);
}

void TXlsxCellReader::AddNumber(int32_t row, int32_t col, int32_t xf, double value) {
  // An inline RK where exact, else the double beside the slots: no record object either way.
  FCells.AddNumber(row, col, xf, value);
}

void TXlsxCellReader::GetSimpleCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                                    std::u16string_view value) {
  if (type == TCellType::InlineString) {
    if (!FHasInline) {
      FInline.Text.clear();
      FInline.RTFRuns.clear();
    }
    FCells.AddRecord(FSST.AddString(FXls, FInline.Text, FInline.RTFRuns), row, col, xf);
    return;
  }
  if (!hasValue || value.empty()) {
    FCells.AddBlank(row, col, xf);
    return;
  }
  switch (type) {
    case TCellType::Boolean:
      FCells.AddRecord(std::make_unique<TBoolErrRecord>(XlsxBoolean(value)), row, col, xf);
      return;
    case TCellType::Date:
      AddNumber(row, col, xf, ParseDate(value));
      return;
    case TCellType::Error:
      FCells.AddRecord(TBoolErrRecord::CreateError(static_cast<uint8_t>(
                           TFormulaMessages::StringToErrCode(value, false))),
                       row, col, xf);
      return;
    case TCellType::SharedString:
      FCells.AddSharedString(FSST, StringIndex(value), row, col, xf);
      return;
    case TCellType::String:
      FCells.AddRecord(std::make_unique<TxLabelRecord>(std::u16string(value)), row, col, xf, false, &FSST);
      return;
    default:
      AddNumber(row, col, xf, ParseNumber(value));
      return;
  }
}

// ---------------------------------------------------------------------------------------
// Formulas

TXlsxRange TXlsxCellReader::ReadFormulaReferences(std::u16string_view ref) {
  TXlsxRange range;
  const std::u16string_view t = ref;
  if (t.find(u'!') != std::u16string_view::npos) ThrowInvalid();
  auto cell = [&](std::u16string_view a, int32_t& row, int32_t& col) {
    int32_t c1 = 0, r1 = 0;
    const int32_t pos = TCellAddress::ReadSimpleCol(a, 0, true, c1);
    if (pos < 0) ThrowInvalid();
    std::u16string_view rest = a.substr(static_cast<size_t>(pos));
    if (!rest.empty() && rest[0] == u'$') rest.remove_prefix(1);
    if (TCellAddress::ReadSimpleRow(rest, 0, r1) < 0) ThrowInvalid();
    row = r1 - 1;
    col = c1 - 1;
  };
  const size_t colon = t.find(u':');
  if (colon == std::u16string_view::npos) {
    cell(t, range.Top, range.Left);
    range.Bottom = range.Top;
    range.Right = range.Left;
  } else {
    cell(t.substr(0, colon), range.Top, range.Left);
    cell(t.substr(colon + 1), range.Bottom, range.Right);
    if (range.Bottom < range.Top) std::swap(range.Bottom, range.Top);
    if (range.Right < range.Left) std::swap(range.Right, range.Left);
  }
  range.HasValue = true;
  return range;
}

void TXlsxCellReader::GetFormula(int32_t row, int32_t col) {
  TOpenXmlReader& c = FCursor;
  TFormulaRead& f = FFormula;
  f.Present = true;
  f.HasFormula = false;
  f.Text.clear();
  f.Expr = TFormulaText();
  f.BaseRow = row;
  f.BaseCol = col;
  f.ArrayRange = TXlsxRange();
  f.TableRange = TXlsxRange();
  f.AlwaysCalc = c.GetAttributeAsBool(u"ca", false);
  f.ArrayAlwaysCalc = c.GetAttributeAsBool(u"aca", false);
  f.bx = c.GetAttributeAsBool(u"bx", false);
  const int32_t si = c.GetAttributeAsInt(u"si", -1);
  const std::u16string& t = c.GetAttribute(u"t");
  const uint32_t kind = t.empty() ? 0 : SwitchHash(t);

  if (kind == XlsxNames::dataTable) {
    f.TableRange = ReadFormulaReferences(c.GetAttribute(u"ref"));
    f.TableOptions = 0;
    if (f.AlwaysCalc) f.TableOptions |= 0x01;
    if (c.GetAttributeAsBool(u"dtr", false)) f.TableOptions |= 0x04;
    if (c.GetAttributeAsBool(u"dt2D", false)) f.TableOptions |= 0x08;
    const bool del1 = c.GetAttributeAsBool(u"del1", false);
    const bool del2 = c.GetAttributeAsBool(u"del2", false);
    if (del1) f.TableOptions |= 0x10;
    if (del2) f.TableOptions |= 0x20;
    auto input = [&](std::u16string_view name, bool deleted, int32_t& r, int32_t& cc) {
      r = cc = -1;
      const std::u16string& v = c.GetAttribute(name);
      if (deleted || v.empty()) return;
      const TXlsxRange a = ReadFormulaReferences(v);
      r = a.Top;
      cc = a.Left;
    };
    input(u"r1", del1, f.TableRow1, f.TableCol1);
    input(u"r2", del2, f.TableRow2, f.TableCol2);
    f.HasFormula = true;
    c.FinishTagAndIgnoreChildren();
    return;
  }
  if (kind == XlsxNames::shared && si >= 0) {
    auto it = FSharedFormulas.find(si);
    if (it != FSharedFormulas.end()) {
      // A member: the master's expression (its text itself, not a copy), placed relative
      // to the master's cell.
      f.Expr = it->second.Text;
      f.BaseRow = it->second.Row;
      f.BaseCol = it->second.Col;
      f.HasFormula = true;
      c.FinishTagAndIgnoreChildren();
      return;
    }
  }
  if (kind == XlsxNames::array) f.ArrayRange = ReadFormulaReferences(c.GetAttribute(u"ref"));
  c.ReadValueAsString(f.Text);
  if (!f.Text.empty() && f.Text[0] == u'=') f.Text.erase(0, 1);
  if (f.Text.empty()) {  // no text: the cell is read as a plain value
    f.ArrayRange = TXlsxRange();
    return;
  }
  f.HasFormula = true;
  f.Expr = TFormulaText(f.Text);
  if (kind == XlsxNames::shared && si >= 0) FSharedFormulas[si] = TSharedFmlaData{row, col, f.Expr};
}

void TXlsxCellReader::AddFormulaCell(int32_t row, int32_t col, int32_t xf, TCellType type) {
  TFormulaRead& f = FFormula;
  // The cached result, by the cell's type. A text result is filed into the record straight
  // from where it was read, kept compact.
  TSingleFormulaValue result;
  const std::u16string* resultText = nullptr;
  if (FHasValue) {
    switch (type) {
      case TCellType::Boolean: result = TSingleFormulaValue::Boolean(XlsxBoolean(FValue)); break;
      case TCellType::Date: result = TSingleFormulaValue::Number(ParseDate(FValue)); break;
      case TCellType::Error:
        result = TSingleFormulaValue::Error(static_cast<int32_t>(TFormulaMessages::StringToErrCode(FValue, false)));
        break;
      case TCellType::String: resultText = &FValue; break;
      case TCellType::SharedString:
      case TCellType::InlineString: ThrowInvalid();
      default: result = TSingleFormulaValue::Number(FValue.empty() ? 0.0 : ParseNumber(FValue)); break;
    }
  } else if (type == TCellType::InlineString && FHasInline) {
    // Some writers keep a formula's text result as an inline string: it is the result.
    resultText = &FInline.Text;
  }
  uint16_t options = 0;
  if (f.AlwaysCalc) options |= 0x0001;
  if (f.ArrayAlwaysCalc) options |= 0x0002;

  std::unique_ptr<TFormulaRecord> record;
  if (f.TableRange.HasValue) {
    record = std::make_unique<TFormulaRecord>(row, col, result, options,
                                              AnchorTokens(f.TableRange.Top, f.TableRange.Left, true, {}), f.bx);
    // A TABLE record with the range, the input cells and the option bits.
    std::vector<uint8_t> body(16, 0);
    auto put16 = [&](size_t at, int32_t v) {
      const uint32_t u = static_cast<uint32_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
      body[at] = static_cast<uint8_t>(u & 0xFF);
      body[at + 1] = static_cast<uint8_t>(u >> 8);
    };
    put16(0, f.TableRange.Top);
    put16(2, f.TableRange.Bottom);
    body[4] = static_cast<uint8_t>(f.TableRange.Left > 0xFF ? 0xFF : f.TableRange.Left);
    body[5] = static_cast<uint8_t>(f.TableRange.Right > 0xFF ? 0xFF : f.TableRange.Right);
    put16(6, f.TableOptions);
    put16(8, f.TableRow1);
    put16(10, f.TableCol1);
    put16(12, f.TableRow2);
    put16(14, f.TableCol2);
    record->Set_TableRecord(std::make_unique<TxBaseRecord>(0x0236, std::move(body)));
  } else if (f.ArrayRange.HasValue) {
    const TFormulaRange range{f.ArrayRange.Top, f.ArrayRange.Bottom, f.ArrayRange.Left, f.ArrayRange.Right};
    TFormulaTokens tokens;
    tokens.Text = f.Expr;
    record = std::make_unique<TFormulaRecord>(row, col, result, options, std::move(tokens), f.bx, &range);
  } else {
    TFormulaTokens tokens;
    tokens.Text = f.Expr;
    record = std::make_unique<TFormulaRecord>(row, col, result, options, std::move(tokens), f.bx);
  }
  if (resultText) {
    // A formula filled along a row or down a column often gives the cell before's text
    // again: equal texts of cells one after another are kept once.
    if (!(FLastText == *resultText)) FLastText.Assign(*resultText);
    record->SetFormulaValue(FLastText);
  }
  FCells.AddRecord(std::move(record), row, col, xf);
  if (f.ArrayRange.HasValue || f.TableRange.HasValue) {
    const bool isTable = f.TableRange.HasValue;
    const TXlsxRange& range = isTable ? f.TableRange : f.ArrayRange;
    if (range.Bottom > range.Top || range.Right > range.Left) {
      FHasMultiCellArrays = true;
      FPendingArrays.push_back(TPendingArray{row, col, xf, options, isTable, range, f.Expr});
    }
  }
}

void TXlsxCellReader::PopulateArrayFormula(const TPendingArray& array, int64_t& walk) {
  // An anchor that a later cell replaced has no members.
  if (!FCells.FormulaAt(array.Row, array.Col)) return;
  const TXlsxRange& range = array.Range;
  // The cells of an array range follow its anchor in the file and replace what is there, so
  // members are made only where the file gave no cell. Excel writes them all; a range whose
  // missing members would pass the workbook's cap (one over whole columns) keeps its anchor
  // alone: made-up cells are no data, and a range is whole or not made at all.
  const int64_t area = (static_cast<int64_t>(range.Bottom) - range.Top + 1) * (static_cast<int64_t>(range.Right) - range.Left + 1);
  const int64_t room = MaxArrayMembersPerWorkbook - FMade->ArrayMembers;
  if (2 * area > walk || area - 1 - static_cast<int64_t>(FCells.CellCount()) > room) return;
  walk -= 2 * area;
  auto forEachMissing = [&](auto&& visit) {
    int32_t index;
    for (int32_t r = range.Top; r <= range.Bottom; ++r)
      for (int32_t cc = range.Left; cc <= range.Right; ++cc)
        if ((r != array.Row || cc != array.Col) && !FCells.Find(r, cc, index)) visit(r, cc);
  };
  int64_t missing = 0;
  forEachMissing([&](int32_t, int32_t) { ++missing; });
  if (missing > room) return;
  FMade->ArrayMembers += missing;
  forEachMissing([&](int32_t r, int32_t cc) {
    auto member = std::make_unique<TFormulaRecord>(r, cc, TSingleFormulaValue(), array.OptionFlags,
                                                   AnchorTokens(array.Row, array.Col, array.IsTable, array.Text), false);
    FCells.AddRecord(std::move(member), r, cc, array.XF);
  });
}

}  // namespace xlr
