// The widget tests need one QApplication for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// clang 14's AddressSanitizer follows the dynamic TLS that dlopen()ed libraries (here Qt's image
// plugins and what they load) hand out through __tls_get_addr, and with Debian 12's glibc it
// can record a range that is no memory at all. The leak check at exit then scans it, and its
// tracer dies with SIGSEGV or hangs, after every test passed. Leaks are still found in the heap,
// the stacks and the static TLS.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
#endif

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
