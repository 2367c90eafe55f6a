// The one way to read across a record and its CONTINUE records: a bounds-checked cursor
// over the body and the continuation bodies after it, with a 64-bit position in the
// piece it stands in. Strings, the shared string table and every record that can
// continue are read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "xlr/model/BaseRecord.h"

namespace xlr {

class TRecordCursor {
public:
  // Gives the piece that continues `ended` when its chain has no more (a loader reading
  // the next record of the stream), or null.
  using TMore = std::function<const TxBaseRecord*(const TxBaseRecord& ended)>;

  explicit TRecordCursor(const TxBaseRecord& record, int64_t position = 0, TMore more = {})
      : FRecord(&record), FPosition(position), FMore(std::move(more)) {}

  const TxBaseRecord& Record() const { return *FRecord; }
  int64_t Position() const { return FPosition; }
  // The bytes left in the current piece (none past its end); reading them is Skip.
  std::span<const uint8_t> Rest() const {
    const std::vector<uint8_t>& data = FRecord->Data;
    if (FPosition < 0 || FPosition >= static_cast<int64_t>(data.size())) return {};
    return std::span<const uint8_t>(data).subspan(static_cast<size_t>(FPosition));
  }
  // True when no byte is left in this piece and no continuation is chained after it (a
  // piece the lazy source could still give is not asked for).
  bool AtEnd() const;

  // count bytes into dest (null only skips), moving on into the continuations as each
  // body ends. XlsErr 14 ("Error reading record") for a position past a body or a
  // continuation that is missing.
  void Read(uint8_t* dest, size_t count);
  void Skip(size_t count) {
    if (count <= Rest().size()) FPosition += static_cast<int64_t>(count);
    else Read(nullptr, count);
  }
  void Append(std::vector<uint8_t>& dest, size_t count);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  // count characters, the first ones as wide as bit 0 of charFlags says. A string that
  // runs on into a continuation starts it with an option byte of its own, whose bit 0
  // gives the width from there on; the first wide one sets bit 0 of optionFlags.
  void ReadStr(std::u16string& text, size_t count, uint8_t& optionFlags, uint8_t charFlags);

private:
  // Moves to the next piece (XlsErr 14 when there is none); a shared-feature
  // continuation (0x0866) repeats a 14-byte header, which is stepped over.
  void Next();
  size_t Left() const;

  const TxBaseRecord* FRecord;
  int64_t FPosition;
  TMore FMore;
};

}  // namespace xlr
