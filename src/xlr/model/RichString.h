// Text with font runs (TRichString) and the run itself (TRTFRun).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xlr/model/XlrFont.h"

namespace xlr {

class TCoreExcelFile;

struct TRTFRun {
  int32_t FirstChar = 0;  // 0-based; the run lasts until the next run or the end
  TXlrFont Font;

  TRTFRun() = default;
  TRTFRun(int32_t firstChar, TXlrFont font) : FirstChar(firstChar), Font(std::move(font)) {}

  bool operator==(const TRTFRun& o) const { return FirstChar == o.FirstChar && Font == o.Font; }
};

using TRTFRunList = std::vector<TRTFRun>;

// Packed BIFF8 runs (u16 first char, u16 font index; count = bytes / 4) to
// runs, each font resolved through the workbook's GetFont.
TRTFRunList TRTFRun_ToRTFRunArray(const TCoreExcelFile& file, std::span<const uint8_t> bytes);
// The reverse: runs sorted by FirstChar (of equal ones the last is kept),
// fonts numbered through the workbook's AddFont.
std::vector<uint8_t> TRTFRun_ToRawByteArray(TCoreExcelFile& file, std::span<const TRTFRun> runs);

class TRichString {
public:
  TRichString() = default;
  TRichString(std::u16string value) : FValue(std::move(value)) {}  // NOLINT: implicit, as text converts freely
  TRichString(const char16_t* value) : FValue(value ? value : u"") {}  // NOLINT
  TRichString(std::u16string value, std::span<const TRTFRun> runs)
      : FValue(std::move(value)), FRTFRuns(runs.begin(), runs.end()) {}
  // Takes the run array as it is.
  static TRichString CreateWithoutCopy(std::u16string value, TRTFRunList runs);
  // Text plus packed BIFF8 runs whose fonts the workbook resolves.
  TRichString(std::u16string value, std::span<const uint8_t> packedRuns, const TCoreExcelFile& file);
  // `subText` is the part of `source` that starts at position `start`; the
  // runs are re-based to it.
  static TRichString FromSubText(std::u16string subText, const TRichString& source, int32_t start);

  const std::u16string& Value() const { return FValue; }
  int32_t Length() const { return int32_t(FValue.size()); }
  int32_t RTFRunCount() const { return int32_t(FRTFRuns.size()); }
  // Copy of run i; i outside the runs is a programming error (bounds-checked).
  TRTFRun RTFRun(int32_t i) const { return FRTFRuns.at(size_t(i)); }
  const TRTFRunList& GetRuns() const { return FRTFRuns; }
  char16_t Item(int32_t i) const { return FValue.at(size_t(i)); }

  bool IsEmpty() const { return FValue.empty() && FRTFRuns.empty(); }
  void Clear() { FValue.clear(); FRTFRuns.clear(); }
  // A plain text in place of the content, in the storage already there.
  void AssignPlain(std::u16string_view value) {
    FValue.assign(value);
    FRTFRuns.clear();
  }
  TRichString Clone() const { return *this; }
  const std::u16string& ToString() const { return FValue; }

  // Text and every run equal.
  bool operator==(const TRichString& o) const { return FValue == o.FValue && FRTFRuns == o.FRTFRuns; }
  bool Equals(const TRichString& o) const { return *this == o; }
  // b's runs are moved by a's length; an empty side gives the other unchanged.
  friend TRichString operator+(const TRichString& a, const TRichString& b);

private:
  std::u16string FValue;
  TRTFRunList FRTFRuns;
};

}  // namespace xlr
