// The real-file corpus, for the test cases that read it. Such a case sits in
// "#ifdef QV_SHARED_DIR": the build defines QV_SHARED_DIR only when it has the corpus, and
// leaves those cases out (and says so) when it has not.
#pragma once

#ifdef QV_SHARED_DIR
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qv::test {

// The path of a corpus file (its name under corpus/files/); a file that is not there is a
// failure naming it.
inline std::string CorpusFile(const std::string& localName) {
  const std::string path = std::string(QV_SHARED_DIR) + "/corpus/files/" + localName;
  if (!std::filesystem::is_regular_file(path)) ADD_FAILURE() << "corpus file missing: " << path;
  return path;
}

// The corpus's folder of files; a corpus without it is a failure.
inline std::filesystem::path CorpusFilesDir() {
  const std::filesystem::path dir = std::filesystem::path(QV_SHARED_DIR) / "corpus" / "files";
  if (!std::filesystem::is_directory(dir)) ADD_FAILURE() << "corpus folder missing: " << dir.string();
  return dir;
}

}  // namespace qv::test
#endif
