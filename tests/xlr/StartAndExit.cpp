// Uses the reader before the library's own start-up code has run and after main has
// returned: from the start-up code of an object linked before the library (this program's
// own, which the linker places first), from its exit code, and on a thread still reading
// while main returns. Only a fresh process shows either, so the test runs this program once
// per trial.
//
//   xlr-start-and-exit threads FILE...        at start, 8 threads each open every FILE
//   xlr-start-and-exit start FILE PASSWORD    at start, opens FILE with PASSWORD
//   xlr-start-and-exit exit FILE PASSWORD     at exit, opens FILE with PASSWORD
//   xlr-start-and-exit reading FILE PASSWORD  a thread opens FILE again and again while main
//                                            returns, twice at least after the library's statics
//                                            would have been run down
//
// Exits 0 and says nothing when every open read the file; 1 when one failed (saying why),
// 2 when the arguments are wrong. OpenSSL's own clean-up at exit is switched off first, as a program
// that reads at exit must do: it is OpenSSL's, not the reader's.
#include <openssl/crypto.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

using namespace xlr;

namespace {

constexpr int Threads = 8;
std::atomic<int> gOpened{0};  // by the reading thread

// Opens file (with password when given); what went wrong, or nothing.
std::string Read(const std::string& file, const std::string& password) {
  try {
    TXlsFile xls;
    if (!password.empty()) xls.Protection().Set_OpenPassword(Utf8ToUtf16(password));
    xls.Open(Utf8ToUtf16(file));
    if (xls.Get_SheetCount() < 1) return file + ": no sheet";
    return {};
  } catch (const EXlrException& e) {
    return file + ": " + Utf16ToUtf8(e.Message());
  } catch (const std::exception& e) {
    return file + ": " + e.what();
  }
}

// The arguments, read before main has them.
std::vector<std::string> Arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    args.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  return args;
}

class TEarlyAndLate {
public:
  TEarlyAndLate() : FArgs(Arguments()) {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    if (Mode("threads")) {
      std::vector<std::string> failures(Threads);
      std::vector<std::thread> threads;
      for (int t = 0; t < Threads; ++t)
        threads.emplace_back([this, &failures, t] {
          for (size_t i = 2; i < FArgs.size() && failures[size_t(t)].empty(); ++i) failures[size_t(t)] = Read(FArgs[i], "");
        });
      for (auto& t : threads) t.join();
      for (const auto& f : failures)
        if (!f.empty() && FFailure.empty()) FFailure = f;
    } else if (Mode("start") && FArgs.size() == 4) {
      FFailure = Read(FArgs[2], FArgs[3]);
    }
  }
  // Made first, so run down last: after the library's statics would have been.
  ~TEarlyAndLate() {
    if (Mode("reading")) {
      // The reading thread opens the file twice more from here on.
      const int from = gOpened;
      for (int ms = 0; gOpened < from + 2; ++ms) {
        if (ms == 10000) {
          std::fprintf(stderr, "at exit: the reading thread did not read on\n");
          _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return;
    }
    if (!Mode("exit") || FArgs.size() != 4) return;
    const std::string failure = Read(FArgs[2], FArgs[3]);
    if (failure.empty()) return;
    std::fprintf(stderr, "at exit: %s\n", failure.c_str());
    _exit(1);
  }

  bool Mode(const char* mode) const { return FArgs.size() > 2 && FArgs[1] == mode; }
  const std::vector<std::string>& Args() const { return FArgs; }
  const std::string& Failure() const { return FFailure; }

private:
  std::vector<std::string> FArgs;
  std::string FFailure;
};

TEarlyAndLate gEarlyAndLate;

}  // namespace

int main() {
  const auto& args = gEarlyAndLate.Args();
  const bool withPassword = args.size() == 4;
  if (!gEarlyAndLate.Mode("threads") && !(withPassword && (gEarlyAndLate.Mode("start") || gEarlyAndLate.Mode("exit") ||
                                                           gEarlyAndLate.Mode("reading")))) {
    std::fprintf(stderr, "usage: %s threads FILE... | start|exit|reading FILE PASSWORD\n",
                 args.empty() ? "xlr-start-and-exit" : args[0].c_str());
    return 2;
  }
  if (!gEarlyAndLate.Failure().empty()) {
    std::fprintf(stderr, "at start: %s\n", gEarlyAndLate.Failure().c_str());
    return 1;
  }
  if (gEarlyAndLate.Mode("reading")) {
    // Reads on after main returns, until the process ends: every static the reader uses must
    // still be whole then. A failed read is reported and ends the process.
    std::thread([file = args[2], password = args[3]] {
      for (;;) {
        const std::string failure = Read(file, password);
        if (!failure.empty()) {
          std::fprintf(stderr, "while exiting: %s\n", failure.c_str());
          _exit(1);
        }
        ++gOpened;
      }
    }).detach();
    while (gOpened < 2) std::this_thread::yield();
  }
  return 0;
}
