/*
 * Reads, builds and writes BIFF8 unicode strings. The cursor-based Create reads the count, option
 * byte, run and far-east sizes and characters, across CONTINUE records. The value-based Create
 * packs runs through the workbook's fonts and hands off to CreateRaw, which sets the wide flag and
 * trims the runs to whole 4-byte entries. TotalSize and CopyToPtr agree on the stored layout, so
 * CopyToPtr sizes the buffer from TotalSize before writing. Every path ends by setting Hash from
 * the text, which equality compares first.
 */
#include "xlr/model/ExcelString.h"

#include <functional>
#include <string_view>

#include "xlr/core/XlrMessages.h"
#include "xlr/model/BaseRecord.h"
#include "xlr/model/RecordCursor.h"
#include "xlr/model/RichString.h"
#include "xlr/model/StrOps.h"

namespace xlr {

TExcelString TExcelString::Create(TStrLenLength lenWidth, TRecordCursor& cursor, bool keepExtra) {
  TExcelString s;
  s.StrLenLength = lenWidth;
  const int32_t count = lenWidth == TStrLenLength::is16bits ? cursor.U16() : cursor.U8();
  // A LABEL body of 8 bytes: count 0 and no option byte.
  const TxBaseRecord& record = cursor.Record();
  // An empty string in a record of exactly 8 bytes with no continuation has no option byte to
  // read, so only the hash of the empty text is set.
  if (count == 0 && !record.ContinueRec && record.Data.size() == 8) {
    s.Hash = HashText(s.Data);
    return s;
  }
  s.OptionFlags = cursor.U8();
  // The file stores a run count; keeping four times it gives the byte length, so 3 runs give 12.
  if (s.HasRichText()) s.RichTextFormatsLen = static_cast<uint32_t>(cursor.U16()) * 4;
  if (s.HasFarInfo()) s.FarEastDataLen = cursor.U32();
  StrOps::ReadStr(cursor, s.Data, count, s.OptionFlags, s.OptionFlags);
  // Runs and far-east bytes follow the characters without option bytes. A reader that
  // wants only the text stops after the characters: writers leave the announced runs out
  // of a formula's STRING record, and nothing of the record comes after them anyway.
  if (keepExtra) {
    cursor.Append(s.Extra, s.RichTextFormatsLen);
    cursor.Append(s.Extra, s.FarEastDataLen);
  }
  s.Hash = HashText(s.Data);
  return s;
}

TExcelString TExcelString::Create(TCoreExcelFile* file, TStrLenLength lenWidth, const std::u16string& text,
                                  std::span<const TRTFRun> runs, bool forceWide) {
  std::vector<uint8_t> runBytes;
  if (!runs.empty() && file) runBytes = TRTFRun_ToRawByteArray(*file, runs);
  TExcelString s = CreateRaw(text, std::move(runBytes), forceWide);
  s.StrLenLength = lenWidth;
  // The length check runs after the string is built, so the run conversion has already happened
  // when this throws.
  if (lenWidth == TStrLenLength::is8bits && text.size() > 255) XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
  return s;
}

TExcelString TExcelString::CreateRaw(const std::u16string& text, std::vector<uint8_t> runBytes, bool forceWide) {
  TExcelString s;
  s.Data = text;
  s.OptionFlags = (forceWide || StrOps::IsWide(text)) ? 1 : 0;
  if (!runBytes.empty()) {
    s.OptionFlags |= 8;
    // A trailing partial run is dropped: 10 bytes give 8 (2 runs), and the vector is cut to match.
    s.RichTextFormatsLen = static_cast<uint32_t>(runBytes.size() / 4 * 4);
    runBytes.resize(s.RichTextFormatsLen);
    s.Extra = std::move(runBytes);
  }
  s.Hash = HashText(s.Data);
  return s;
}

size_t TExcelString::TotalSize() const {
  // The enum value is the width of the length field (1 or 2), plus one option byte; "abc" narrow
  // with a 16-bit length gives 3 + 2 + 1 = 6.
  size_t n = Data.size() * static_cast<size_t>(CharSize()) + static_cast<size_t>(StrLenLength) + 1;
  if (HasRichText()) n += 2 + RichTextFormatsLen;
  if (HasFarInfo()) n += 4 + FarEastDataLen;
  return n;
}

void TExcelString::CopyToPtr(std::vector<uint8_t>& bytes, size_t position, bool withLength) const {
  // Without the length field, its 1 or 2 bytes are left out of the size.
  size_t need = TotalSize() - (withLength ? 0 : static_cast<size_t>(StrLenLength));
  if (bytes.size() < position + need) bytes.resize(position + need);
  size_t p = position;
  if (withLength) {
    bytes[p++] = static_cast<uint8_t>(Data.size());
    // Only a 16-bit length has a high byte; an 8-bit length keeps just the low byte.
    if (StrLenLength == TStrLenLength::is16bits) bytes[p++] = static_cast<uint8_t>(Data.size() >> 8);
  }
  bytes[p++] = OptionFlags;
  if (HasRichText()) {
    uint32_t runs = RichTextFormatsLen / 4;
    bytes[p++] = static_cast<uint8_t>(runs);
    bytes[p++] = static_cast<uint8_t>(runs >> 8);
  }
  if (HasFarInfo()) {
    for (int i = 0; i < 4; i++) bytes[p++] = static_cast<uint8_t>(FarEastDataLen >> (8 * i));
  }
  if (CharSize() == 1) {
    if (!StrOps::CompressUnicode(Data, bytes, p)) XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
    // CompressUnicode writes one byte per character at p, so p is moved past them here.
    p += Data.size();
  } else {
    for (char16_t c : Data) {
      bytes[p++] = static_cast<uint8_t>(c);
      bytes[p++] = static_cast<uint8_t>(c >> 8);
    }
  }
  // Run bytes and far-east bytes both come from Extra, split at RichTextFormatsLen.
  auto rt = RichTextFormats();
  std::copy(rt.begin(), rt.end(), bytes.begin() + static_cast<ptrdiff_t>(p));
  p += rt.size();
  auto fe = FarEastData();
  std::copy(fe.begin(), fe.end(), bytes.begin() + static_cast<ptrdiff_t>(p));
}

}  // namespace xlr
