#include "xlr/ole2/Ole2Chain.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

TOle2Chain::TOle2Chain(const TOle2AllocTable& table, uint32_t start, bool checked)
    : Table(table), FStart(start), FChecked(checked) {}

uint32_t TOle2Chain::Sector(uint64_t n) {
  if (!Has(n)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return FSectors[n];
}

bool TOle2Chain::Extend(uint64_t n, bool raise) {
  auto broken = [&] {
    FBroken = true;
    if (raise) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    return false;
  };
  if (FBroken) return broken();
  if (FEnded) return false;
  const uint32_t count = Table.Count();
  if (FSectors.empty()) {
    if (FStart == TOle2Sect::EndOfChain) {
      FEnded = true;
      return false;
    }
    if (FStart >= count) return broken();
    FSeen.assign(count, false);
    FSeen[FStart] = true;
    FSectors.push_back(FStart);
  }
  while (FSectors.size() <= n) {
    uint32_t next;
    if (!Table.Follow(FSectors.back(), FChecked, next)) return broken();
    if (next == TOle2Sect::EndOfChain) {
      FEnded = true;
      return false;
    }
    // Out of the table, or back to a sector of this chain: a chain that loops, even
    // through its first sector, would give the same bytes again as if they were new.
    if (next >= count || FSeen[next]) return broken();
    FSeen[next] = true;
    FSectors.push_back(next);
  }
  return true;
}

}  // namespace xlr
