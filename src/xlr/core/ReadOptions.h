// How a workbook is read, chosen by the caller before it opens one.
#pragma once

#include <cstdint>
#include <string>

namespace xlr {

struct TReadOptions {
  // The threads a read may keep busy, the caller's own among them. With 1 (the default)
  // everything is read in line on the caller's thread and no thread is started.
  int Threads = 1;
  // With 2 or more, a compressed part of a package of this many bytes or more (inflated)
  // is inflated on a worker of the open while the caller's thread reads what came out
  // before; with 3 or more, a shared-strings part of eight times this size (0 and below
  // as they are) is also read on a worker while the caller's thread fills the table.
  int64_t ReadAheadMinBytes = int64_t(1) << 20;
};

// The CPUs this process may run on: its affinity mask, bounded by the CPU quota of its
// control group (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us over cpu.cfs_period_us),
// at least 1. For programs choosing TReadOptions::Threads: the reader never asks.
int UsableCores();
// The CPUs the quota of the process's control group allows (rounded up), 0 when none is
// set or none can be read: cgroupFile is the process's /proc/self/cgroup, root where the
// hierarchy is mounted (/sys/fs/cgroup).
int CGroupCores(const std::string& cgroupFile, const std::string& root);

}  // namespace xlr
