// Builds BIFF8 record streams for tests, a record per call:
//   TBiffBuilder b; b.Bof(0x05).BoundSheet(u"A").Eof().Bof(0x10).Number(0, 0, 1.5).Eof();
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace xlr::test {

using TBytes = std::vector<uint8_t>;

// Little-endian body pieces: Le16(1) + Le32(2) + ...
inline TBytes Le16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline TBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}
inline TBytes LeF64(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  TBytes b(8);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
  return b;
}
inline TBytes operator+(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A BIFF8 string with 16-bit characters; lenBytes 1 or 2 for the count field.
inline TBytes XlString(const std::u16string& s, int lenBytes = 2) {
  TBytes b = lenBytes == 1 ? TBytes{static_cast<uint8_t>(s.size())} : Le16(static_cast<uint32_t>(s.size()));
  b.push_back(1);
  for (char16_t c : s) b = b + Le16(c);
  return b;
}

// BOUNDSHEET records written with offset 0 get the offset of the next sheet BOF at the
// outer level, as a writer fills them in: the first such record the first sheet's.
class TBiffBuilder {
public:
  TBiffBuilder& Rec(uint16_t id, const TBytes& body) {
    if (id == 0x0809 && body.size() >= 4) {
      const uint32_t type = body[2] | (body[3] << 8);
      if (FLevel == 0 && type != 0x0005 && !FOpenOffsets.empty()) {
        const TBytes at = Le32(static_cast<uint32_t>(FData.size()));
        std::copy(at.begin(), at.end(), FData.begin() + static_cast<std::ptrdiff_t>(FOpenOffsets.front()));
        FOpenOffsets.erase(FOpenOffsets.begin());
      }
      ++FLevel;
    } else if (id == 0x000A && FLevel > 0) {
      --FLevel;
    } else if (id == 0x0085 && body.size() >= 4 && body[0] == 0 && body[1] == 0 && body[2] == 0 && body[3] == 0) {
      FOpenOffsets.push_back(FData.size() + 4);
    }
    // Appended in place: a stream of many records is not copied on each.
    const TBytes head = Le16(id) + Le16(static_cast<uint32_t>(body.size()));
    FData.insert(FData.end(), head.begin(), head.end());
    FData.insert(FData.end(), body.begin(), body.end());
    return *this;
  }
  // The stream offset of the next record.
  uint32_t Position() const { return static_cast<uint32_t>(FData.size()); }
  // Raw bytes, to cut a stream short or leave junk.
  TBiffBuilder& Raw(const TBytes& bytes) {
    FData.insert(FData.end(), bytes.begin(), bytes.end());
    return *this;
  }
  TBiffBuilder& Bof(uint16_t type, uint16_t version = 0x0600) {
    return Rec(0x0809, Le16(version) + Le16(type) + Le16(0x1FAA) + Le16(0x07CD) + Le32(0xC1) + TBytes{6, 0} + Le16(0));
  }
  TBiffBuilder& Eof() { return Rec(0x000A, {}); }
  TBiffBuilder& BoundSheet(const std::u16string& name, uint8_t visibility = 0, uint8_t kind = 0) {
    return Rec(0x0085, Le32(0) + TBytes{visibility, kind} + XlString(name, 1));
  }
  TBiffBuilder& Window1(uint16_t activeSheet, uint16_t options = 0x38) {
    return Rec(0x003D, Le16(0) + Le16(0) + Le16(1000) + Le16(500) + Le16(options) + Le16(activeSheet) + Le16(0) +
                           Le16(1) + Le16(600));
  }
  TBiffBuilder& Number(uint16_t row, uint16_t col, double v, uint16_t xf = 0) {
    return Rec(0x0203, Cell(row, col, xf) + LeF64(v));
  }
  TBiffBuilder& Label(uint16_t row, uint16_t col, const std::u16string& s, uint16_t xf = 0) {
    return Rec(0x0204, Cell(row, col, xf) + XlString(s));
  }
  TBiffBuilder& Blank(uint16_t row, uint16_t col, uint16_t xf = 0) { return Rec(0x0201, Cell(row, col, xf)); }
  // A formula whose cached result is a string that a STRING record brings.
  TBiffBuilder& FormulaStringResult(uint16_t row, uint16_t col, const TBytes& tokens = {0x1E, 0x01, 0x00}) {
    return Formula(row, col, TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens);
  }
  TBiffBuilder& FormulaNumber(uint16_t row, uint16_t col, double v, const TBytes& tokens = {0x1E, 0x01, 0x00}) {
    return Formula(row, col, LeF64(v), tokens);
  }
  TBiffBuilder& Formula(uint16_t row, uint16_t col, const TBytes& result, const TBytes& tokens) {
    return Rec(0x0006, Cell(row, col, 0) + result + Le16(0) + Le32(0) + Le16(static_cast<uint32_t>(tokens.size())) + tokens);
  }
  TBiffBuilder& String(const std::u16string& s) { return Rec(0x0207, XlString(s)); }

  const TBytes& Bytes() const { return FData; }

  static TBytes Cell(uint16_t row, uint16_t col, uint16_t xf) { return Le16(row) + Le16(col) + Le16(xf); }

private:
  TBytes FData;
  std::vector<size_t> FOpenOffsets;  // BOUNDSHEET offset fields still to fill
  int FLevel = 0;                    // substreams open
};

// Directory entries of WorkbookAt that name no substream: an offset past the stream, and
// offset 0 (the globals' own BOF, where writers that leave the offsets unset point).
constexpr int PastTheStream = -1;
constexpr int OffsetZero = -2;

// A directory entry: a BOUNDSHEET body in the layout of the BOF version given, BIFF8
// (0x0600; a BIFF8 name) or BIFF5/7 (an 8-bit name), for a sheet of the kind given (0
// worksheet, 1 macro sheet, 2 chart).
inline TBytes BoundSheetBody(uint32_t offset, const std::u16string& name, uint16_t version = 0x0600, uint8_t kind = 0) {
  if (version == 0x0600) return Le32(offset) + TBytes{0, kind} + XlString(name, 1);
  TBytes b = Le32(offset) + TBytes{0, kind, static_cast<uint8_t>(name.size())};
  for (char16_t c : name) b.push_back(static_cast<uint8_t>(c));
  return b;
}

// A workbook (BIFF8, or BIFF5/7 for BOF version 0x0500): globals whose directory names
// each sheet with the offset of the substream it gives (an index into subs, or one of the
// two above), then the substreams in the order given. The sheets are worksheets unless
// kinds gives each entry's kind.
inline TBiffBuilder WorkbookAt(const std::vector<std::pair<std::u16string, int>>& directory,
                               const std::vector<TBiffBuilder>& subs, uint16_t version = 0x0600,
                               const std::vector<uint8_t>& kinds = {}) {
  auto globals = [&](const std::vector<uint32_t>& offsets) {
    TBiffBuilder g;
    g.Bof(0x05, version);
    for (size_t i = 0; i < directory.size(); ++i)
      g.Rec(0x0085, BoundSheetBody(offsets[i], directory[i].first, version, i < kinds.size() ? kinds[i] : 0));
    return g.Eof();
  };
  uint32_t at = globals(std::vector<uint32_t>(directory.size(), 0xFFFFFFFF)).Position();
  std::vector<uint32_t> subAt;
  for (const auto& sub : subs) {
    subAt.push_back(at);
    at += static_cast<uint32_t>(sub.Bytes().size());
  }
  std::vector<uint32_t> offsets;
  for (const auto& entry : directory)
    offsets.push_back(entry.second == OffsetZero  ? 0
                      : entry.second < 0          ? 0xFFFFFF00
                                                  : subAt[static_cast<size_t>(entry.second)]);
  TBiffBuilder b = globals(offsets);
  for (const auto& sub : subs) b.Raw(sub.Bytes());
  return b;
}

// The stream of WorkbookAt(directory, subs, version) with the offset of directory entry
// `entry` set to `offset` bytes into substream `sub`.
inline TBiffBuilder WithOffsetInto(const std::vector<std::pair<std::u16string, int>>& directory,
                                   const std::vector<TBiffBuilder>& subs, size_t entry, size_t sub, uint32_t offset,
                                   uint16_t version = 0x0600, const std::vector<uint8_t>& kinds = {}) {
  TBytes bytes = WorkbookAt(directory, subs, version, kinds).Bytes();
  size_t at = bytes.size();
  for (size_t i = subs.size(); i-- > sub;) at -= subs[i].Bytes().size();
  // The globals' BOF takes 20 bytes, each BOUNDSHEET its header and body.
  size_t field = 20 + 4;
  for (size_t i = 0; i < entry; ++i) field += 4 + BoundSheetBody(0, directory[i].first, version).size();
  const TBytes value = Le32(static_cast<uint32_t>(at) + offset);
  std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(field));
  TBiffBuilder b;
  b.Raw(bytes);
  return b;
}

}  // namespace xlr::test
