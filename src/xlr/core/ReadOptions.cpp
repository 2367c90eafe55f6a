#include "xlr/core/ReadOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace xlr {

namespace {

// The lines of a small file (plain C reads: a program asks this before anything else, and
// the streams library would first set up its locale), empty when it cannot be read.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return lines;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (1u << 20);) text.append(chunk, n);
  std::fclose(f);
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The first line of a file, empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::vector<std::string> lines = Lines(path);
  return lines.empty() ? std::string() : std::move(lines.front());
}

// The CPUs a quota of quota microseconds every period allows (rounded up), 0 for none.
int QuotaCores(double quota, double period) {
  if (!(quota > 0) || !(period > 0)) return 0;
  return static_cast<int>(std::min(std::ceil(quota / period), 1e6));
}

}  // namespace

int CGroupCores(const std::string& cgroupFile, const std::string& root) {
  // The cgroup file: "0::/path" under cgroup v2, "N:cpu,cpuacct:/path" lines under v1.
  int cores = 0;
  const auto tighten = [&](int n) {
    if (n > 0) cores = cores ? std::min(cores, n) : n;
  };
  for (const std::string& line : Lines(cgroupFile)) {
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    const std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      // v2: "max 100000" or "200000 100000"; the group's own file, else the root's.
      for (const std::string& dir : {root + path, root}) {
        const std::string max = FirstLine(dir + "/cpu.max");
        char quota[32];
        double period = 0;
        if (std::sscanf(max.c_str(), "%31s %lf", quota, &period) == 2) {
          if (std::strcmp(quota, "max") != 0) tighten(QuotaCores(std::atof(quota), period));
          break;
        }
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const std::string& dir : {root + "/cpu,cpuacct" + path, root + "/cpu" + path, root + "/cpu,cpuacct",
                                     root + "/cpu"}) {
        const std::string quota = FirstLine(dir + "/cpu.cfs_quota_us");
        if (quota.empty()) continue;
        tighten(QuotaCores(std::atof(quota.c_str()), std::atof(FirstLine(dir + "/cpu.cfs_period_us").c_str())));
        break;
      }
    }
  }
  return cores;
}

int UsableCores() {
  int cores = 0;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  if (const int quota = CGroupCores("/proc/self/cgroup", "/sys/fs/cgroup"); quota > 0) cores = std::min(cores, quota);
  return std::max(cores, 1);
}

}  // namespace xlr
