// The decoding layer under the XML reader: detects UTF-8 / UTF-16 from the first bytes and
// decodes the stream block by block into a UTF-16 buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xlr/core/XlrStream.h"

namespace xlr {

enum class TXMLEncodingType : int { ExternalEncoding = 0, UTF8 = 1, UTF16 = 2, BigEndianUTF16 = 3 };

class TXmlStreamReader {
public:
  static constexpr size_t StreamBuffSize = 0x8300;

  // Reads the first bytes to choose the encoding; 1 or 2 bytes raise "Invalid XML file.".
  explicit TXmlStreamReader(TStream& stream);
  TXmlStreamReader(const TXmlStreamReader&) = delete;
  TXmlStreamReader& operator=(const TXmlStreamReader&) = delete;

  TXMLEncodingType EncodingType() const { return FEncodingType; }

  bool Eof() { return BuffPos >= BuffLen && !Fill(); }
  // Raises "Reached the end of the xml file." at the end.
  char16_t NextChar() {
    if (BuffPos >= BuffLen && !Fill()) ThrowEof();
    return Buffer[BuffPos++];
  }
  // -1 at the end.
  int NextCharNotEOF() {
    if (BuffPos >= BuffLen && !Fill()) return -1;
    return Buffer[BuffPos++];
  }
  // Raises at the end, like NextChar, without moving.
  char16_t PeekChar() {
    if (BuffPos >= BuffLen && !Fill()) ThrowEof();
    return Buffer[BuffPos];
  }
  // -1 at the end.
  int PeekCharNotEOF() {
    if (BuffPos >= BuffLen && !Fill()) return -1;
    return Buffer[BuffPos];
  }
  void MoveNext() { ++BuffPos; }
  // Puts back the character just read (one at most between two reads).
  void Backup(char16_t c);
  // The next count characters (fewer at the end).
  std::u16string NextString(size_t count);

  // Direct access to the decoded run, for scanners that copy text out in runs.
  // Valid characters are Buffer[BuffPos .. BuffLen); a 0 stands at End(), so a scanner
  // that stops at 0 needs no bounds check of its own, and ScanPadding more characters
  // may be read past it (their values mean nothing), for scanners that look at several
  // characters at once.
  static constexpr size_t ScanPadding = 16;
  const char16_t* Cur() const { return Buffer.data() + BuffPos; }
  const char16_t* End() const { return Buffer.data() + BuffLen; }
  void SetCur(const char16_t* p) { BuffPos = static_cast<size_t>(p - Buffer.data()); }
  // Decodes the next block; false when the input is exhausted. Invalidates Cur()/End().
  bool Fill();
  // Called before a refill overwrites the decoded characters, so that whoever keeps views
  // of them can use them while they last.
  void SetBeforeFill(std::function<void()> f) { FBeforeFill = std::move(f); }

  [[noreturn]] static void ThrowEof();

private:
  void DetectXMLEncoding();
  bool Decode();
  // UTF-8 decoded where the stream holds it; false at the end of the input.
  bool DecodeView();
  // Decodes count bytes from src on after the characters in Buffer; returns how many were
  // used (all when last, else all but a sequence cut by their end).
  size_t DecodeUtf8(const uint8_t* src, size_t count, bool last);
  size_t DecodeUtf16(size_t count, bool bigEndian);

  TStream& FStream;
  TXMLEncodingType FEncodingType = TXMLEncodingType::UTF8;
  std::vector<uint8_t> StreamBuff;  // bytes not yet decoded (a cut sequence, when read in views)
  size_t StreamBuffLen = 0;
  std::vector<char16_t> Buffer;  // position 0 holds a character put back across a refill
  size_t BuffPos = 1;
  size_t BuffLen = 1;
  bool EofReached = false;
  std::function<void()> FBeforeFill;
};

}  // namespace xlr
