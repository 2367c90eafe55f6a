#include "xlr/core/LargeBlock.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace xlr {

void* NewLargeBlock() {
  void* block = ::operator new(LargeBlockBytes, std::align_val_t{LargeBlockBytes});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: where it is not taken the block is used as it is.
  madvise(block, LargeBlockBytes, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLargeBlock(void* block) noexcept { ::operator delete(block, std::align_val_t{LargeBlockBytes}); }

}  // namespace xlr
