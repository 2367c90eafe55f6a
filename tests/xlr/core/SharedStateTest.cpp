// The reader's process-wide state, used from two threads at once: what one thread holds
// stays whole while another replaces it (AddressSanitizer and ThreadSanitizer see it
// otherwise), the code-page converters are opened once per thread, not per string, and
// without a lock held.
#include <dlfcn.h>
#include <iconv.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "xlr/ForkWhileUsed.h"
#include "xlr/core/Convert.h"
#include "xlr/core/FormatSettings.h"
#include "xlr/core/XlrConsts.h"
#include "xlr/core/XlrEncoding.h"
#include "xlr/core/XlrTrace.h"

using namespace xlr;

namespace {

std::atomic<int> gConvertersOpened{0};
// Set while iconv_open is asked for code page 12345 (no page iconv knows): whether another
// thread could look up an encoding meanwhile, or found the cache locked.
std::atomic<bool> gCacheFreeDuringOpen{false};

// Runs change on this thread while use runs on another, until change is done.
template <class Change, class Use>
void WhileUsed(Change change, Use use) {
  std::atomic<bool> done{false};
  std::thread user([&] {
    while (!done) use();
  });
  change();
  done = true;
  user.join();
}

}  // namespace

// Every converter this test program opens is counted, then opened by the C library.
extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using TOpen = iconv_t (*)(const char*, const char*);
  static const TOpen real = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "iconv_open"));
  ++gConvertersOpened;
  if (std::string_view(from) == "CP12345") {
    // The other thread is left to finish by itself should the cache stay locked, once the
    // lookup that called us lets go of it.
    auto found = std::make_shared<std::promise<void>>();
    std::future<void> done = found->get_future();
    std::thread([found] {
      TXlrEncoding::GetEncoding(1251);
      found->set_value();
    }).detach();
    gCacheFreeDuringOpen = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  }
  return real(to, from);
}

// The encodings' cache is not locked while iconv is asked about a page: a fork then would
// leave the child's lock held for ever.
TEST(SharedState, EncodingCacheNotLockedWhileIconvOpens) {
  EXPECT_EQ(TXlrEncoding::GetEncoding(12345), nullptr);
  EXPECT_TRUE(gCacheFreeDuringOpen);
}

// The worksheet limits are constants, fixed for every thread.
static_assert(TXlrConsts::Get_Max_Rows() == 0xFFFFF && TXlrConsts::Get_MaxColCount() == 0x4000 &&
              !TXlrConsts::KeepMaxRowsAndColumnsWhenUpdating);

TEST(SharedState, CurrentCultureReplacedWhileAnotherThreadFormats) {
  const TXlrFormatSettings italian = TXlrFormatSettings::FromLocaleName(u"it-IT");
  const TXlrFormatSettings english = TXlrFormatSettings::FromLocaleName(u"en-US");
  std::atomic<int> wrong{0};
  WhileUsed(
      [&] {
        for (int i = 0; i < 3000; ++i)
          TXlrFormatSettings::SetCurrentFormatGlobal(
              std::make_shared<const TXlrFormatSettings>(i % 2 ? italian : english));
      },
      [&] {
        const std::u16string text = Convert::ToString(1.5, Convert::CurrentCulture);
        if (text != u"1.5" && text != u"1,5") ++wrong;
      });
  TXlrFormatSettings::SetCurrentFormatGlobal(nullptr);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(SharedState, TraceListenerReplacedWhileAnotherThreadWrites) {
  std::atomic<int> heard{0};
  WhileUsed(
      [&] {
        for (int i = 0; i < 20000; ++i) {
          // A listener holding heap memory of its own, freed when it is replaced.
          const std::string name(100, char('a' + i % 26));
          TXlrTrace::OnError = [&heard, name](const TXlrErrorInfo&) {
            const std::string copy = name;
            heard += copy.size() == 100 ? 1 : 0;
          };
          TXlrTrace::Enabled = i % 8 != 0;
        }
      },
      [&] {
        if (TXlrTrace::Get_HasListeners())
          TXlrTrace::Write(std::make_unique<TXlrErrorInfo>(TXlrError::RecoveryInvalidFormat, u"m"));
      });
  TXlrTrace::OnError = nullptr;
  TXlrTrace::Enabled = true;
  EXPECT_FALSE(TXlrTrace::Get_HasListeners());
}

TEST(SharedState, DoubleByteTextConvertedWithOneConverterPerThread) {
  const TXlrEncoding* shiftJis = TXlrEncoding::GetEncoding(932);
  ASSERT_TRUE(shiftJis);
  const std::vector<uint8_t> text = {0x93, 0xFA, 0x96, 0x7B, 'A'};  // "日本A"
  auto convertMany = [&] {
    for (int i = 0; i < 500; ++i) ASSERT_EQ(shiftJis->GetString(text), u"\u65E5\u672CA");
  };
  const int before = gConvertersOpened;
  convertMany();
  EXPECT_LE(gConvertersOpened - before, 1);
  std::thread(convertMany).join();
  EXPECT_LE(gConvertersOpened - before, 2);
  // A stateful page starts each string in its initial state.
  const TXlrEncoding* jis = TXlrEncoding::GetEncoding(50220);
  ASSERT_TRUE(jis);
  const std::vector<uint8_t> shifted = {0x1B, '$', 'B', 0x46, 0x7C};  // "日", left shifted
  const std::vector<uint8_t> plain = {0x46, 0x7C};
  EXPECT_EQ(jis->GetString(shifted), u"\u65E5");
  EXPECT_EQ(jis->GetString(plain), u"F|");
}

// A child forked while another thread is in the code-page cache or one of the shared slots
// still reads: the lock it needs is free in the child, and what it guards is whole.
TEST(SharedState, ForkedChildReadsWhileAnotherThreadTakesEachLock) {
  SKIP_WHERE_FORKED_CHILDREN_HANG_IN_MALLOC();
  const std::vector<uint8_t> bytes = {'a', 0xE9};
  const TXlrFormatSettings italian = TXlrFormatSettings::FromLocaleName(u"it-IT");
  int n = 0;
  const struct {
    const char* name;
    std::function<void()> use;
    std::function<bool()> read;
  } cases[] = {
      {"code-page cache", [] { TXlrEncoding::GetEncoding(1251); },
       [&] { return TXlrEncoding::GetEncodingOrThrow(1252).GetString(bytes) == u"a\u00E9"; }},
      // Readers take the slots' locks as often as writers.
      {"culture",
       [&] {
         TXlrFormatSettings::SetCurrentFormatGlobal(std::make_shared<const TXlrFormatSettings>(italian));
         for (int i = 0; i < 10; ++i) TXlrFormatSettings::Current();
       },
       [] { return Convert::ToString(1.5, Convert::CurrentCulture) == u"1,5"; }},
      {"trace listener",
       [&] {
         TXlrTrace::OnError = [&n](const TXlrErrorInfo&) { ++n; };
         for (int i = 0; i < 10; ++i) TXlrTrace::Get_HasListeners();
       },
       [&] {
         TXlrTrace::Write(std::make_unique<TXlrErrorInfo>(TXlrError::RecoveryInvalidFormat, u"m"));
         return n == 1;
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(xlr::test::ForkWhileUsed(c.use, c.read), 0) << c.name;
  TXlrFormatSettings::SetCurrentFormatGlobal(nullptr);
  TXlrTrace::OnError = nullptr;
}
