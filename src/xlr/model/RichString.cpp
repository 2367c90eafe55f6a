/*
 * Converts between TRichString font runs and the packed four-byte BIFF8 run layout, and builds
 * rich strings from parts. Reading resolves each stored font index through the workbook's GetFont.
 * Writing registers each font through AddFont, so it needs a workbook it can change. Substrings
 * and concatenation only shift run positions and keep the fonts as they are.
 */
#include "xlr/model/RichString.h"

#include <algorithm>

#include "xlr/core/SpanReader.h"
#include "xlr/model/CoreExcelFile.h"

namespace xlr {

TRTFRunList TRTFRun_ToRTFRunArray(const TCoreExcelFile& file, std::span<const uint8_t> bytes) {
  TSpanReader rd(bytes);
  // Trailing bytes short of a full four-byte run are ignored, so 10 bytes give two runs.
  const size_t n = bytes.size() / 4;
  TRTFRunList runs;
  runs.reserve(n);
  // Each run is read by offset from the start: for i = 1 the first char comes from byte 4 and the
  // font index from byte 6.
  for (size_t i = 0; i < n; ++i) runs.emplace_back(rd.U16(i * 4), file.GetFont(rd.U16(i * 4 + 2)));
  return runs;
}

std::vector<uint8_t> TRTFRun_ToRawByteArray(TCoreExcelFile& file, std::span<const TRTFRun> runs) {
  std::vector<const TRTFRun*> sorted;
  sorted.reserve(runs.size());
  for (const auto& r : runs) sorted.push_back(&r);
  // Sorting pointers leaves the caller's runs untouched. The stable sort keeps runs with equal
  // FirstChar in input order, so the skip below keeps the one given last.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TRTFRun* a, const TRTFRun* b) { return a->FirstChar < b->FirstChar; });
  std::vector<uint8_t> out;
  out.reserve(sorted.size() * 4);
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i + 1 < sorted.size() && sorted[i + 1]->FirstChar == sorted[i]->FirstChar) continue;  // the last one wins
    const uint32_t first = uint32_t(sorted[i]->FirstChar);
    // AddFont is called only for runs that are kept; both values are written little-endian, cut to
    // 16 bits.
    const uint32_t font = uint32_t(file.AddFont(sorted[i]->Font));
    out.push_back(uint8_t(first));
    out.push_back(uint8_t(first >> 8));
    out.push_back(uint8_t(font));
    out.push_back(uint8_t(font >> 8));
  }
  return out;
}

TRichString TRichString::CreateWithoutCopy(std::u16string value, TRTFRunList runs) {
  TRichString s;
  s.FValue = std::move(value);
  s.FRTFRuns = std::move(runs);
  return s;
}

TRichString::TRichString(std::u16string value, std::span<const uint8_t> packedRuns, const TCoreExcelFile& file)
    : FValue(std::move(value)), FRTFRuns(TRTFRun_ToRTFRunArray(file, packedRuns)) {}

TRichString TRichString::FromSubText(std::u16string subText, const TRichString& source, int32_t start) {
  TRichString s;
  s.FValue = std::move(subText);
  // An empty source gives the plain text with no runs.
  if (source.IsEmpty()) return s;
  const int64_t p = start;
  const int64_t end = p + int64_t(s.FValue.size());
  const TRTFRun* inEffect = nullptr;
  // Finds the run with the largest FirstChar at or before start. It yields a run at 0 only when it
  // began strictly before start, because a run starting exactly at start is copied by the next
  // loop.
  for (const auto& r : source.FRTFRuns)
    if (r.FirstChar <= p && (!inEffect || r.FirstChar > inEffect->FirstChar)) inEffect = &r;
  if (inEffect && inEffect->FirstChar < p) s.FRTFRuns.emplace_back(0, inEffect->Font);
  // Runs from start to start + length are shifted: a source run at 7 with start 5 becomes a run at
  // 2.
  for (const auto& r : source.FRTFRuns)
    if (r.FirstChar >= p && r.FirstChar <= end) s.FRTFRuns.emplace_back(int32_t(r.FirstChar - p), r.Font);
  return s;
}

TRichString operator+(const TRichString& a, const TRichString& b) {
  // An operand with empty text gives the other operand back as it is, and its own runs are
  // dropped.
  if (a.FValue.empty()) return b;
  if (b.FValue.empty()) return a;
  TRichString s;
  s.FValue = a.FValue + b.FValue;
  s.FRTFRuns.reserve(a.FRTFRuns.size() + b.FRTFRuns.size());
  s.FRTFRuns = a.FRTFRuns;
  // If a has length 4, a run of b at 0 lands at 4.
  const int32_t shift = a.Length();
  for (const auto& r : b.FRTFRuns) s.FRTFRuns.emplace_back(r.FirstChar + shift, r.Font);
  return s;
}

}  // namespace xlr
