// The workbook's number formats by id, with the built-in formats 0..49 (14 and 22
// follow the user's regional settings). Custom formats get ids from 164 up.
// Like its workbook, a list belongs to one thread at a time: Get_BuiltInDictionary, a
// const method, fills a cache on first use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "xlr/model/FormatRecord.h"

namespace xlr {

class TFormatRecordList {
public:
  TFormatRecordList() = default;
  TFormatRecordList(const TFormatRecordList&) = delete;
  TFormatRecordList& operator=(const TFormatRecordList&) = delete;

  // Stores a record under its id (an earlier record there is freed).
  void SetBucket(std::unique_ptr<TFormatRecord> record);
  // The string of an id: the stored record's, else the built-in one (empty outside 0..49).
  std::u16string Format(int32_t id) const;
  static std::u16string XlsBuiltInFormats(int32_t id);
  static std::u16string GetInternalFormat(int32_t id) { return XlsBuiltInFormats(id); }
  // The id of a format string, a new record when the string is unknown.
  int32_t AddFormat(const std::u16string& text);
  // The record of an id; XlsErr 4 when none is stored there.
  TFormatRecord* Get_Item(int32_t id) const;
  bool HasItem(int32_t id) const { return Records.count(id) != 0; }
  // Highest id + 1 (0 without records).
  int32_t Get_Count() const { return Records.empty() ? 0 : Records.rbegin()->first + 1; }
  bool Get_IsEmpty() const { return Records.empty(); }
  const std::unordered_map<std::u16string, int32_t>& Get_BuiltInDictionary() const;
  void Clear();

  int32_t StartFmt = 0;
  std::unordered_map<std::u16string, int32_t> RecordDictionary;

private:
  // Keyed by id, so that a huge id costs nothing.
  std::map<int32_t, std::unique_ptr<TFormatRecord>> Records;
  mutable std::unique_ptr<std::unordered_map<std::u16string, int32_t>> FBuiltInDictionary;
};

// The regional built-in formats (ids 14 and 22).
struct TXlrNumberFormat {
  static std::u16string Get_RegionalDateString();
  static std::u16string Get_RegionalDateTimeString();
  // The same from given patterns (short date, long time).
  static std::u16string RegionalDateString(const std::u16string& shortDatePattern);
  static std::u16string RegionalDateTimeString(const std::u16string& shortDatePattern, const std::u16string& longTimePattern);
  static std::u16string GetDateSeparator(const std::u16string& pattern);
  static bool DoubleDigitHour(const std::u16string& pattern);
  static std::u16string GetTimeSeparator(const std::u16string& pattern);
};

}  // namespace xlr
