// The application's source files reach each other in one direction only: a unit (X.h with
// X.cpp) never includes a header whose unit includes it back, directly or through others.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

TEST(Includes, NoUnitOfTheApplicationIncludesItselfBack) {
  const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
  // Unit "app/ui/Main" -> the units whose headers its files include.
  std::map<std::string, std::set<std::string>> uses;
  const std::regex include(R"(^\s*#\s*include\s*"(app/[^"]+)\.h")");
  for (const auto& e : fs::recursive_directory_iterator(src / "app")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string unit = fs::relative(e.path(), src).replace_extension().generic_string();
    std::ifstream in(e.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, include) && m[1] != unit) uses[unit].insert(m[1]);
  }
  ASSERT_GT(uses.size(), 10u);

  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::vector<std::string> cycles;
  std::function<void(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    for (const std::string& v : uses[u]) {
      if (state[v] == 1) {
        std::string c;
        for (auto it = std::find(path.begin(), path.end(), v); it != path.end(); ++it) c += *it + " -> ";
        cycles.push_back(c + v);
      } else if (state[v] == 0) {
        visit(v);
      }
    }
    path.pop_back();
    state[u] = 2;
  };
  for (const auto& [u, _] : uses)
    if (state[u] == 0) visit(u);
  EXPECT_EQ(cycles, std::vector<std::string>());
}

}  // namespace
