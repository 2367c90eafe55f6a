// "Lettura" benchmark: reads a catalogue .xlsx through the main window (the button, its
// worker thread and event pump, the grids and the panel filled) and the same load headless
// (the load procedure on the calling thread), in alternating rounds.
// Prints per side the median wall and CPU seconds, and the window/headless ratio.
// usage: lettura-bench CATALOGUE.xlsx [ROUNDS [MODE]]   (run with a display, e.g. under
//        xvfb-run, or QT_QPA_PLATFORM=offscreen). One mode alone is for profiling: window,
//        headless, host (the load alone with the window as its host), thread (headless, the
//        work on a thread while this one runs the event loop every 15 ms).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "../tests/app/ui/FakePlatform.h"
#include "app/core/catalogue/LoadProcedure.h"
#include "app/core/catalogue/WorkbookReader.h"
#include "app/platform/VectorState.h"
#include "app/ui/AppWindows.h"
#include "app/ui/CatalogueUi.h"
#include "app/ui/Main.h"
#include "programs/KeepFreedMemory.h"

using namespace qv;

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TTimes {
  std::vector<double> Wall, Cpu, Main;  // Main: CPU of the calling (window's) thread
  void Add(double w, double c) {
    Wall.push_back(w);
    Cpu.push_back(c);
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
void Time(TTimes& t, F&& work) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds(), m0 = ThreadCpuSeconds();
  work();
  t.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(), CpuSeconds() - c0);
  t.Main.push_back(ThreadCpuSeconds() - m0);
}

struct TInlineHost : ILoadHost {
  bool OnThread = false;  // the work on a thread of its own while this one runs the event loop
  void Messaggio(const QString&) override {}
  void MessaggioStart(const QString&) override {}
  void MessaggioEnd(const QString&) override {}
  void StatusText(const QString&) override {}
  void ShowInformation(const QString&) override {}
  bool FileExists(const QString& f) override { return !f.isEmpty() && std::filesystem::exists(f.toStdString()); }
  void RunLong(const std::function<void()>& work, TReadProgress&) override {
    if (!OnThread) return work();
    std::atomic<bool> done{false};
    std::thread t([&] {
      work();
      done = true;
    });
    while (!done) {
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    t.join();
  }
};

}  // namespace

int main(int argc, char** argv) {
  programs::KeepFreedMemory();  // as the program does
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: lettura-bench CATALOGUE.xlsx [ROUNDS]\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string only = argc > 3 ? argv[3] : "";
  const QString dir = QDir::tempPath() + QStringLiteral("/lettura-bench");
  test::TFakePlatform fake;
  fake.Folders.Roaming = dir + QStringLiteral("/config");
  fake.Folders.Home = dir;
  fake.Folders.Program = dir;
  std::unique_ptr<TfrmMain> w = CreateApplicationWindows(fake.Services());
  w->show();
  QApplication::processEvents();

  TTimes window, headless;
  size_t rows = 0;
  for (int round = 0; round < rounds; ++round) {
    if (only.empty() || only == "window") Time(window, [&] {
      w->FilenameEdit1->setText(file);
      w->FilenameEdit2->clear();
      w->sbLoad->click();
      QApplication::processEvents();  // the grids painted
    });
    if (only == "host") {  // the load alone with the window as its host: worker thread and event pump
      Time(window, [&] {
        TLoadInput in;
        in.DataFile = file;
        const TLoadResult r = LoadCatalogue(in, OpenWorkbook, w->CatalogueUi());
        rows = r.Ok ? size_t(r.Catalogue->ProductCount()) : 0;
      });
      continue;
    }
    // The window's painting leaves the vector registers in a state that slows this thread
    // down (see VectorState.h): the headless side starts clean, as a program without a window.
    ClearUpperVectorState();
    if (only != "window") Time(headless, [&] {
      TInlineHost host;
      host.OnThread = only == "thread";
      TLoadInput in;
      in.DataFile = file;
      const TLoadResult r = LoadCatalogue(in, OpenWorkbook, host);
      rows = r.Ok ? size_t(r.Catalogue->ProductCount()) : 0;
    });
  }
  for (size_t i = 0; i < std::max(window.Wall.size(), headless.Wall.size()); ++i)
    std::fprintf(stderr, "round %zu: window %.2f s wall %.2f s cpu (%.2f s its own thread), headless %.2f s wall %.2f s cpu\n", i + 1,
                 i < window.Wall.size() ? window.Wall[i] : 0.0, i < window.Cpu.size() ? window.Cpu[i] : 0.0,
                 i < window.Main.size() ? window.Main[i] : 0.0,
                 i < headless.Wall.size() ? headless.Wall[i] : 0.0, i < headless.Cpu.size() ? headless.Cpu[i] : 0.0);
  if (!fake.Msg.Shown.isEmpty()) std::fprintf(stderr, "window said: %s\n", qPrintable(fake.Msg.Shown.join(u'\n')));
  if (!only.empty()) {
    const TTimes& t = only == "headless" || only == "thread" ? headless : window;
    std::printf("%s only: wall %.2f s  cpu %.2f s  (%.2f s on the calling thread)\n", only.c_str(), TTimes::Median(t.Wall),
                TTimes::Median(t.Cpu), TTimes::Median(t.Main));
    return 0;
  }
  const double ww = TTimes::Median(window.Wall), wc = TTimes::Median(window.Cpu);
  const double hw = TTimes::Median(headless.Wall), hc = TTimes::Median(headless.Cpu);
  std::printf("%zu products, medians of %d alternating rounds\n", rows, rounds);
  std::printf("window    wall %.2f s  cpu %.2f s\n", ww, wc);
  std::printf("headless  wall %.2f s  cpu %.2f s\n", hw, hc);
  std::printf("window / headless: %.2fx wall, %.2fx cpu\n", ww / hw, wc / hc);
  return 0;
}
