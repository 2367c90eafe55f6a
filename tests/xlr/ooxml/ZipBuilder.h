// Builds zip archives in memory for tests: stored and deflated members, data descriptors,
// ZIP64 fields and end records, comments, raw names and flags.
//
//   ZipBuilder z;
//   z.Add("xl/workbook.xml", text);                 // deflated
//   z.Add("a.bin", bytes, ZipBuilder::Entry().Stored());
//   std::vector<uint8_t> zip = z.Finish();
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xlr::test {

// Raw deflate (no zlib header), as zip members hold it.
inline std::vector<uint8_t> DeflateRaw(std::string_view data, int level = 6) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Raw deflate of data with no final block: it ends on a byte boundary right after the
// data's last byte (a sync flush), so that what follows (a broken block, nothing) comes
// exactly there.
inline std::vector<uint8_t> DeflateRawUnfinished(std::string_view data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_SYNC_FLUSH) != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline uint32_t Crc32(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

class ZipBuilder {
public:
  struct Entry {
    int Method = 8;                 // 0 stored, 8 deflated; others are written stored but labelled so
    bool DataDescriptor = false;    // local header with zero sizes (bit 3) and a trailing descriptor
    bool Utf8Flag = false;          // bit 11: the name is UTF-8 (else code page 437)
    uint16_t VersionNeeded = 20;
    int Zip64Fields = 0;            // 1..3: the central 32-bit fields become 0xFFFFFFFF and an
                                    // id-1 extra block carries that many 64-bit values
    uint16_t DosDate = 0x21;        // 1 January 1980
    uint16_t DosTime = 0;
    std::string Comment;            // entry comment in the central directory
    std::vector<uint8_t> CentralExtra;  // appended to the central extra field
    std::optional<uint64_t> DeclaredUncompressed;  // overrides the size written
    std::optional<uint64_t> DeclaredCompressed;

    // Chainable setters: ZipBuilder::Entry().Stored().WithDataDescriptor()
    Entry& Stored() { Method = 0; return *this; }
    Entry& WithMethod(int method) { Method = method; return *this; }
    Entry& WithDataDescriptor() { DataDescriptor = true; return *this; }
    Entry& Utf8Name() { Utf8Flag = true; return *this; }
    Entry& WithVersion(uint16_t version) { VersionNeeded = version; return *this; }
    Entry& WithZip64(int fields) { Zip64Fields = fields; return *this; }
    Entry& WithDate(uint16_t date, uint16_t time) { DosDate = date; DosTime = time; return *this; }
    Entry& WithComment(std::string comment) { Comment = std::move(comment); return *this; }
    Entry& DeclaringUncompressed(uint64_t size) { DeclaredUncompressed = size; return *this; }
  };

  // name is written byte for byte (UTF-8 in the source, or code page 437 bytes).
  ZipBuilder& Add(std::string name, std::string_view data) { return Add(std::move(name), data, Entry{}); }
  ZipBuilder& Add(std::string name, std::string_view data, const Entry& e) {
    const std::vector<uint8_t> packed =
        e.Method == 8 ? DeflateRaw(data) : std::vector<uint8_t>(data.begin(), data.end());
    return AddPacked(std::move(name), packed, data.size(), Crc32(data), e);
  }
  // Member bytes given as they go into the archive (already compressed when Method is 8).
  ZipBuilder& AddPacked(std::string name, const std::vector<uint8_t>& packed, uint64_t uncompressed, uint32_t crc,
                        const Entry& e) {
    Member m;
    m.Name = std::move(name);
    m.E = e;
    m.Crc = crc;
    m.Compressed = e.DeclaredCompressed.value_or(packed.size());
    m.Uncompressed = e.DeclaredUncompressed.value_or(uncompressed);
    m.Offset = FOut.size();
    const uint16_t flags = static_cast<uint16_t>((e.DataDescriptor ? 0x8 : 0) | (e.Utf8Flag ? 0x800 : 0));
    Put32(0x04034B50);
    Put16(e.VersionNeeded);
    Put16(flags);
    Put16(static_cast<uint16_t>(e.Method));
    Put16(e.DosTime);
    Put16(e.DosDate);
    Put32(e.DataDescriptor ? 0 : crc);
    Put32(e.DataDescriptor ? 0 : static_cast<uint32_t>(m.Compressed));
    Put32(e.DataDescriptor ? 0 : static_cast<uint32_t>(m.Uncompressed));
    Put16(static_cast<uint16_t>(m.Name.size()));
    Put16(0);
    PutBytes(m.Name);
    FOut.insert(FOut.end(), packed.begin(), packed.end());
    if (e.DataDescriptor) {
      Put32(0x08074B50);
      Put32(crc);
      Put32(static_cast<uint32_t>(m.Compressed));
      Put32(static_cast<uint32_t>(m.Uncompressed));
    }
    FMembers.push_back(std::move(m));
    return *this;
  }
  // A second directory entry for an earlier member's data (overlapping-entry archives).
  ZipBuilder& AddAlias(size_t memberIndex, std::string name) {
    Member m = FMembers.at(memberIndex);
    m.Name = std::move(name);
    FMembers.push_back(std::move(m));
    return *this;
  }
  // Raw bytes between members (for damaged archives and odd offsets).
  ZipBuilder& AddGap(std::string_view bytes) {
    PutBytes(bytes);
    return *this;
  }

  ZipBuilder& SetComment(std::string comment) {
    FComment = std::move(comment);
    return *this;
  }
  // Writes a ZIP64 end record and locator, and marks the classic end record's count
  // (0xFFFF) and/or offset (0xFFFFFFFF) as "see ZIP64".
  ZipBuilder& UseZip64End(bool markEntries = true, bool markOffset = true) {
    FZip64End = true;
    FMarkEntries = markEntries;
    FMarkOffset = markOffset;
    return *this;
  }
  // Overrides the entry count written in the end record(s).
  ZipBuilder& SetDeclaredEntries(uint64_t n) {
    FDeclaredEntries = n;
    return *this;
  }

  std::vector<uint8_t> Finish() {
    const uint64_t dirStart = FOut.size();
    for (const Member& m : FMembers) {
      const Entry& e = m.E;
      std::vector<uint8_t> extra;
      if (e.Zip64Fields > 0) {
        const uint64_t values[3] = {m.Uncompressed, m.Compressed, m.Offset};
        Append16(extra, 1);
        Append16(extra, static_cast<uint16_t>(8 * e.Zip64Fields));
        for (int k = 0; k < e.Zip64Fields && k < 3; ++k) Append64(extra, values[k]);
      }
      extra.insert(extra.end(), e.CentralExtra.begin(), e.CentralExtra.end());
      const bool big = e.Zip64Fields > 0;
      Put32(0x02014B50);
      Put16(45);
      Put16(e.VersionNeeded);
      Put16(static_cast<uint16_t>((e.DataDescriptor ? 0x8 : 0) | (e.Utf8Flag ? 0x800 : 0)));
      Put16(static_cast<uint16_t>(e.Method));
      Put16(e.DosTime);
      Put16(e.DosDate);
      Put32(m.Crc);
      Put32(big ? 0xFFFFFFFF : static_cast<uint32_t>(m.Compressed));
      Put32(big ? 0xFFFFFFFF : static_cast<uint32_t>(m.Uncompressed));
      Put16(static_cast<uint16_t>(m.Name.size()));
      Put16(static_cast<uint16_t>(extra.size()));
      Put16(static_cast<uint16_t>(e.Comment.size()));
      Put16(0);
      Put16(0);
      Put32(0);
      Put32(big ? 0xFFFFFFFF : static_cast<uint32_t>(m.Offset));
      PutBytes(m.Name);
      FOut.insert(FOut.end(), extra.begin(), extra.end());
      PutBytes(e.Comment);
    }
    const uint64_t dirSize = FOut.size() - dirStart;
    const uint64_t entries = FDeclaredEntries.value_or(FMembers.size());
    if (FZip64End) {
      const uint64_t z64Pos = FOut.size();
      Put32(0x06064B50);
      Put64(44);
      Put16(45);
      Put16(45);
      Put32(0);
      Put32(0);
      Put64(entries);
      Put64(entries);
      Put64(dirSize);
      Put64(dirStart);
      Put32(0x07064B50);
      Put32(0);
      Put64(z64Pos);
      Put32(1);
    }
    Put32(0x06054B50);
    Put16(0);
    Put16(0);
    const uint16_t e16 = FZip64End && FMarkEntries ? 0xFFFF : static_cast<uint16_t>(entries);
    Put16(e16);
    Put16(e16);
    Put32(static_cast<uint32_t>(dirSize));
    Put32(FZip64End && FMarkOffset ? 0xFFFFFFFF : static_cast<uint32_t>(dirStart));
    Put16(static_cast<uint16_t>(FComment.size()));
    PutBytes(FComment);
    return FOut;
  }

private:
  struct Member {
    std::string Name;
    Entry E;
    uint32_t Crc = 0;
    uint64_t Compressed = 0;
    uint64_t Uncompressed = 0;
    uint64_t Offset = 0;
  };
  static void Append16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  }
  static void Append64(std::vector<uint8_t>& v, uint64_t x) {
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }
  void Put16(uint16_t x) { Append16(FOut, x); }
  void Put32(uint32_t x) {
    Put16(static_cast<uint16_t>(x));
    Put16(static_cast<uint16_t>(x >> 16));
  }
  void Put64(uint64_t x) { Append64(FOut, x); }
  void PutBytes(std::string_view s) { FOut.insert(FOut.end(), s.begin(), s.end()); }

  std::vector<uint8_t> FOut;
  std::vector<Member> FMembers;
  std::string FComment;
  bool FZip64End = false;
  bool FMarkEntries = true;
  bool FMarkOffset = true;
  std::optional<uint64_t> FDeclaredEntries;
};

}  // namespace xlr::test
