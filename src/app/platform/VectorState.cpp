#include "app/platform/VectorState.h"

namespace qv {

// Not inlined: across a call the caller keeps nothing in the vector registers.
__attribute__((noinline)) void ClearUpperVectorState() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

}  // namespace qv
