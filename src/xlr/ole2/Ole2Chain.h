// One sector chain of a compound file (a stream's, the mini stream's, the directory's),
// followed once and only as far as reads have needed it, so that every position of a
// stream maps to its sector at once, whatever order the reads come in.
#pragma once

#include <cstdint>
#include <vector>

#include "xlr/ole2/Ole2Fat.h"

namespace xlr {

class TOle2Chain {
public:
  // The chain from start through table. With checked, leaving a poisoned sector breaks
  // the chain there (the walks that read a stream in order); without, only the chain's own
  // sectors count (the mini stream's sectors are looked up by position).
  TOle2Chain(const TOle2AllocTable& table, uint32_t start, bool checked);

  // Whether the chain has an n-th sector (0 is the start): false when it ends (end of
  // chain) before it. A chain that leaves the table, passes a poisoned sector (checked) or
  // comes back to any sector it already holds, its start included, is XlsErr 4.
  bool Has(uint64_t n) {
    if (n < FSectors.size()) return true;
    return Extend(n, true);
  }
  // The n-th sector; XlsErr 4 when the chain has none.
  uint32_t Sector(uint64_t n);
  // The n-th sector when the chain has it, without an error either way (for looking ahead).
  bool TrySector(uint64_t n, uint32_t& sector) {
    if (n >= FSectors.size() && !Extend(n, false)) return false;
    sector = FSectors[n];
    return true;
  }

private:
  bool Extend(uint64_t n, bool raise);

  const TOle2AllocTable& Table;
  std::vector<uint32_t> FSectors;
  // One bit per sector of the table: already in the chain.
  std::vector<bool> FSeen;
  uint32_t FStart;
  bool FChecked;
  // The chain ends after FSectors: normally (end of chain), or broken (an error).
  bool FEnded = false;
  bool FBroken = false;
};

}  // namespace xlr
