// The widget tests need one QApplication for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

namespace {
QtMessageHandler qtHandler = nullptr;

// The offscreen platform cannot hand a window's size limits on, and says so each time a
// test sets them: that line alone is left out of the output.
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  qtHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  // Headless unless a display is asked for (screenshots under Xvfb).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(withoutSizeHintNotes);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
