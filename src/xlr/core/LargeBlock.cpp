/*
 * Allocates LargeBlockBytes blocks aligned to their own size; freeing must use the same alignment.
 */
#include "xlr/core/LargeBlock.h"

#include <new>

namespace xlr {

void* NewLargeBlock() { return ::operator new(LargeBlockBytes, std::align_val_t{LargeBlockBytes}); }

void FreeLargeBlock(void* block) noexcept { ::operator delete(block, std::align_val_t{LargeBlockBytes}); }

}  // namespace xlr
