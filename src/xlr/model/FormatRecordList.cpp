/*
 * Keeps the workbook's number formats by id and by text, and supplies built-in formats 0..49 that
 * need no FORMAT record. SetBucket stores a record and keeps the text index in step with it.
 * Format and AddFormat look in the stored records first and in the built-in table second, so a
 * stored record overrides a built-in id. Ids 14 and 22 follow the current regional date and time
 * patterns, built by the TXlrNumberFormat helpers from the short date and long time patterns.
 */
#include "xlr/model/FormatRecordList.h"

#include <algorithm>
#include <cctype>

#include "xlr/core/FormatSettings.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {
const char16_t* const BuiltIn[50] = {
    u"",          u"0",           u"0.00",    u"#,##0",     u"#,##0.00",  u"",        u"",         u"",
    u"",          u"0%",          u"0.00%",   u"0.00E+00",  u"# ?/?",     u"# ?\?/?\?", u"mm/dd/yyyy", u"d-mmm-yy",
    u"d-mmm",     u"mmm-yy",      u"h:mm AM/PM", u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss", u"mm/dd/yyyy h:mm", u"",
    u"",          u"",            u"",        u"",          u"",          u"",        u"",         u"",
    u"",          u"",            u"",        u"",          u"",          u"#,##0 _$;-#,##0 _$",
    u"#,##0 _$;[Red]-#,##0 _$",   u"#,##0.00 _$;-#,##0.00 _$", u"#,##0.00 _$;[Red]-#,##0.00 _$", u"", u"", u"", u"",
    u"mm:ss",     u"[h]:mm:ss",   u"mm:ss.0", u"##0.0E+0",  u"@"};

bool IsDMY(char16_t c) { return c == u'd' || c == u'D' || c == u'm' || c == u'M' || c == u'y' || c == u'Y'; }
bool IsH(char16_t c) { return c == u'h' || c == u'H'; }
// Only ASCII letters are lowered; other characters pass through.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

void TFormatRecordList::SetBucket(std::unique_ptr<TFormatRecord> record) {
  int32_t id = record->FormatId();
  // The first record sets StartFmt; later records can only lower it.
  StartFmt = Records.empty() ? id : std::min(StartFmt, id);
  auto it = Records.find(id);
  // When an id is replaced, the old text's entry goes only if it still points at this id, so
  // another record with that text keeps its entry.
  if (it != Records.end()) {
    auto d = RecordDictionary.find(it->second->FormatDef());
    if (d != RecordDictionary.end() && d->second == id) RecordDictionary.erase(d);
  }
  // A text shared by several ids maps to the last one stored.
  RecordDictionary[record->FormatDef()] = id;
  Records[id] = std::move(record);
}

std::u16string TFormatRecordList::XlsBuiltInFormats(int32_t id) {
  if (id < 0 || id > 49) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // These two follow the current regional settings instead of the table.
  if (id == 14) return TXlrNumberFormat::Get_RegionalDateString();
  if (id == 22) return TXlrNumberFormat::Get_RegionalDateTimeString();
  return BuiltIn[id];
}

std::u16string TFormatRecordList::Format(int32_t id) const {
  auto it = Records.find(id);
  if (it != Records.end()) return it->second->FormatDef();
  // Unknown ids outside 0..49 give an empty text instead of the throw XlsBuiltInFormats would
  // make.
  if (id < 0 || id > 49) return u"";
  return XlsBuiltInFormats(id);
}

const std::unordered_map<std::u16string, int32_t>& TFormatRecordList::Get_BuiltInDictionary() const {
  if (!FBuiltInDictionary) {
    FBuiltInDictionary = std::make_unique<std::unordered_map<std::u16string, int32_t>>();
    // Filled from 49 down, so a text shared by several ids ends at the lowest, and the empty text
    // maps to 0. Ids 14 and 22 keep the regional texts current when the map is first built.
    for (int32_t id = 49; id >= 0; id--) (*FBuiltInDictionary)[XlsBuiltInFormats(id)] = id;
  }
  return *FBuiltInDictionary;
}

int32_t TFormatRecordList::AddFormat(const std::u16string& text) {
  auto it = RecordDictionary.find(text);
  if (it != RecordDictionary.end()) return it->second;
  const auto& b = Get_BuiltInDictionary();
  auto bi = b.find(text);
  if (bi != b.end()) return bi->second;
  // New ids are the larger of 164 and the record count: 3 records give 164, 200 give 200.
  int32_t id = std::max(164, Get_Count());
  SetBucket(std::make_unique<TFormatRecord>(text, id, true, u""));
  return id;
}

TFormatRecord* TFormatRecordList::Get_Item(int32_t id) const {
  auto it = Records.find(id);
  // Built-in ids without a stored record throw here too.
  if (it == Records.end()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return it->second.get();
}

void TFormatRecordList::Clear() {
  Records.clear();
  RecordDictionary.clear();
  StartFmt = 0;
}

// ---------------------------------------------------------------- regional formats

std::u16string TXlrNumberFormat::GetDateSeparator(const std::u16string& pattern) {
  // Skips to the first run of d, m or y letters and past it; the next character is the separator.
  // "dd.MM.yyyy" gives "\.", and a pattern ending in those letters gives "/".
  size_t i = 0, n = pattern.size();
  while (i < n && !IsDMY(pattern[i])) i++;
  while (i < n && IsDMY(pattern[i])) i++;
  if (i >= n) return u"/";
  if (pattern[i] == u'/') return u"/";
  return std::u16string(u"\\") + pattern[i];
}

std::u16string TXlrNumberFormat::RegionalDateString(const std::u16string& pattern) {
  int y = 0, m = 0, d = 0;
  char16_t first = 0;
  for (char16_t c : pattern) {
    char16_t l = Lower(c);
    if (l == u'y') y++;
    else if (l == u'm') m++;
    else if (l == u'd') d++;
    else continue;
    if (!first) first = l;
  }
  // With no d, m or y letters at all, the month-first default is used.
  if (!first) return u"mm/dd/yyyy";
  std::u16string sep = GetDateSeparator(pattern);
  // "d/M/yyyy" counts d 1, m 1, y 4, first d, separator "/", giving "d/m/yyyy".
  std::u16string year = y >= 4 ? u"yyyy" : u"yy", month = m >= 2 ? u"mm" : u"m", day = d >= 2 ? u"dd" : u"d";
  if (first == u'd') return day + sep + month + sep + year;
  if (first == u'm') return month + sep + day + sep + year;
  // A pattern that starts with y puts the year first.
  return year + sep + month + sep + day;
}

bool TXlrNumberFormat::DoubleDigitHour(const std::u16string& pattern) {
  size_t i = 0;
  while (i < pattern.size() && !IsH(pattern[i])) i++;
  // A pattern with no h counts as two-digit, and a single h at the very end as one.
  if (i >= pattern.size()) return true;
  if (i + 1 >= pattern.size()) return false;
  return IsH(pattern[i + 1]);
}

std::u16string TXlrNumberFormat::GetTimeSeparator(const std::u16string& pattern) {
  size_t i = 0, n = pattern.size();
  while (i < n && !IsH(pattern[i])) i++;
  if (i >= n) return u"";
  while (i < n && IsH(pattern[i])) i++;
  if (i >= n) return u"";
  char16_t c = Lower(pattern[i]);
  // A letter right after the hours, as in "hmm", means no separator.
  if (c == u'h' || c == u'm' || c == u's' || c == u't') return u"";
  if (c == u':') return u":";
  return std::u16string(u"\\") + pattern[i];
}

std::u16string TXlrNumberFormat::RegionalDateTimeString(const std::u16string& shortDatePattern,
                                                        const std::u16string& longTimePattern) {
  // "M/d/yyyy" and "h:mm:ss tt" give "m/d/yyyy h:mm": a single h, then ":".
  return RegionalDateString(shortDatePattern) + u" " + (DoubleDigitHour(longTimePattern) ? u"hh" : u"h") +
         GetTimeSeparator(longTimePattern) + u"mm";
}

std::u16string TXlrNumberFormat::Get_RegionalDateString() {
  // The current settings are read on each call, so a change in them shows up in the next result.
  return RegionalDateString(TXlrFormatSettings::Current()->Format().ShortDateFormat);
}

std::u16string TXlrNumberFormat::Get_RegionalDateTimeString() {
  const auto settings = TXlrFormatSettings::Current();
  return RegionalDateTimeString(settings->Format().ShortDateFormat, settings->Format().LongTimeFormat);
}

}  // namespace xlr
