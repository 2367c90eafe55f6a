/*
 * Checks the thread count that read options start with, and how CGroupCores turns a control
 * group's CPU quota into a core count. Each quota case builds a fresh fixture tree under the build
 * directory: a cgroup file naming the process's group, and a quota file under a v1 or v2 root. It
 * then compares CGroupCores' answer with the expected count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "xlr/core/ReadOptions.h"

using namespace xlr;

namespace {

// Missing parent directories are created first, so a fixture path is written in one call. The
// stream is a temporary, so the text is flushed and closed by the end of the statement.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(ReadOptions, ByDefaultOneThread) { EXPECT_EQ(TReadOptions().Threads, 1); }

TEST(ReadOptions, UsableCoresAreAtLeastOne) { EXPECT_GE(UsableCores(), 1); }

TEST(ReadOptions, TheControlGroupsQuotaIsReadAsCores) {
  const std::filesystem::path root = std::filesystem::path(QV_BINARY_DIR) / "cgroup-fixture";
  std::filesystem::remove_all(root);
  const std::string v2 = (root / "v2").string(), v1 = (root / "v1").string();
  // A fractional quota is rounded up: 250000 over a period of 100000 is 2.5, read as 3. No quota,
  // an unreadable one or no cgroup file gives 0. When the named group has no quota file, the
  // root's own is read.
  struct Case {
    const char* what;
    std::string cgroup;  // the process's cgroup file
    std::string file;    // a quota file under the root
    std::string text;
    int cores;
  } cases[] = {
      {"v2, 2.5 CPUs", "0::/app\n", v2 + "/app/cpu.max", "250000 100000\n", 3},
      {"v2, no quota", "0::/app\n", v2 + "/app/cpu.max", "max 100000\n", 0},
      {"v2, the root's", "0::/gone\n", v2 + "/cpu.max", "100000 100000\n", 1},
      {"v2, unreadable", "0::/app\n", v2 + "/app/cpu.max", "many\n", 0},
      {"v1, 4 CPUs", "5:cpu,cpuacct:/job\n3:memory:/job\n", v1 + "/cpu,cpuacct/job/cpu.cfs_quota_us", "400000\n", 4},
      {"v1, none", "5:cpu,cpuacct:/job\n", v1 + "/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n", 0},
      {"no cgroup file", "", "", "", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    // Each case gets a new cgroup file name, and remove_all clears the quota files, so no case
    // reads what another left.
    const std::filesystem::path cgroup = root / ("cgroup" + std::to_string(n++));
    if (!c.cgroup.empty()) Write(cgroup, c.cgroup);
    if (!c.file.empty()) {
      Write(c.file, c.text);
      const std::filesystem::path period = std::filesystem::path(c.file).parent_path() / "cpu.cfs_period_us";
      // Only v1 quota files get a cpu.cfs_period_us of 100000 beside them, so 400000 reads as 4
      // cores.
      if (c.file.find("cfs_quota") != std::string::npos) Write(period, "100000\n");
    }
    // The v1 root is passed only when the case's quota file lies under it. The case with no cgroup
    // file has an empty path, so it gets v2.
    EXPECT_EQ(CGroupCores(cgroup.string(), c.file.find("/v1/") != std::string::npos ? v1 : v2), c.cores);
  }
  std::filesystem::remove_all(root);
}
