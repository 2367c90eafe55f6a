#include "xlr/core/ReadOptions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace xlr {

namespace {

// The first line of a file, empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

// The CPUs a quota of quota microseconds every period allows (rounded up), 0 for none.
int QuotaCores(double quota, double period) {
  if (!(quota > 0) || !(period > 0)) return 0;
  return static_cast<int>(std::min(std::ceil(quota / period), 1e6));
}

// The CPU quota of the process's control group, 0 when none is set or none can be read.
int CGroupCores() {
  // /proc/self/cgroup: "0::/path" under cgroup v2, "N:cpu,cpuacct:/path" lines under v1.
  std::ifstream cgroups("/proc/self/cgroup");
  std::string line;
  int cores = 0;
  const auto tighten = [&](int n) {
    if (n > 0) cores = cores ? std::min(cores, n) : n;
  };
  while (std::getline(cgroups, line)) {
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    const std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      // v2: "max 100000" or "200000 100000"; the group's own file, else the root's.
      for (const std::string& dir : {"/sys/fs/cgroup" + path, std::string("/sys/fs/cgroup")}) {
        std::istringstream max(FirstLine(dir + "/cpu.max"));
        std::string quota;
        double period = 0;
        if (max >> quota >> period) {
          if (quota != "max") tighten(QuotaCores(std::atof(quota.c_str()), period));
          break;
        }
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const std::string& dir : {"/sys/fs/cgroup/cpu,cpuacct" + path, "/sys/fs/cgroup/cpu" + path,
                                     std::string("/sys/fs/cgroup/cpu,cpuacct"), std::string("/sys/fs/cgroup/cpu")}) {
        const std::string quota = FirstLine(dir + "/cpu.cfs_quota_us");
        if (quota.empty()) continue;
        tighten(QuotaCores(std::atof(quota.c_str()), std::atof(FirstLine(dir + "/cpu.cfs_period_us").c_str())));
        break;
      }
    }
  }
  return cores;
}

}  // namespace

int UsableCores() {
  int cores = 0;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  if (const int quota = CGroupCores(); quota > 0) cores = std::min(cores, quota);
  return std::max(cores, 1);
}

}  // namespace xlr
