#include "xlr/core/Memory.h"

#include <cstdlib>  // brings the C library's __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xlr {

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Setting either also ends the library's own adjusting of the two as blocks come and go.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

}  // namespace xlr
