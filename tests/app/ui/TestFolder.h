// The folder a widget test's window works in.
#pragma once

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include "FakePlatform.h"

namespace qv::test {

// An empty folder of the running test's own, test-output/app-ui/ + prefix + the test's name
// (ctest runs tests side by side), set as the fake's home and program folder, with the roaming
// folder in its "config".
inline QString UseTestFolder(TFakeFolders& folders, const char* prefix) {
  const QString dir = QStringLiteral(QV_BINARY_DIR "/test-output/app-ui/") + QString::fromUtf8(prefix) +
                      QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  folders.Roaming = dir + QStringLiteral("/config");
  folders.Home = dir;
  folders.Program = dir;
  return dir;
}

}  // namespace qv::test
