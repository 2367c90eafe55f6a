#include "xlr/core/Background.h"
#include "xlr/core/SpinWait.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace xlr {

int UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

bool TSpinWait::Spins() {
  // Another core may make the change meanwhile; alone, a spin only delays it.
  static const bool spins = UsableCores() >= 2;
  return spins;
}

}  // namespace xlr
