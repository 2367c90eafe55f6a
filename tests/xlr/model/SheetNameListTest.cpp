// Sheet names compared ignoring case, on a system without the "C.UTF-8" locale: the names
// fold with the same fallback locale as every other comparison of the reader.
#include <dlfcn.h>
#include <locale.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "xlr/ExpectXlsErr.h"
#include "xlr/core/XlrStrings.h"
#include "xlr/model/BoundSheet.h"

using namespace xlr;

namespace {

using TNewLocale = locale_t (*)(int, const char*, locale_t);

TNewLocale RealNewLocale() {
  static const TNewLocale real = reinterpret_cast<TNewLocale>(dlsym(RTLD_NEXT, "newlocale"));
  return real;
}

}  // namespace

// This test program runs as on a system whose C library lacks "C.UTF-8" by that name: the
// reader opens its character tables once, on first use, so this holds for every test here.
extern "C" locale_t newlocale(int mask, const char* name, locale_t base) {
  if (name && std::strcmp(name, "C.UTF-8") == 0) {
    errno = ENOENT;
    return static_cast<locale_t>(nullptr);
  }
  return RealNewLocale()(mask, name, base);
}

TEST(SheetNameList, NamesFoldWithTheFallbackLocale) {
  bool fallback = false;
  for (const char* name : {"C.utf8", "en_US.UTF-8"})
    if (locale_t l = RealNewLocale()(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
      freelocale(l);
      fallback = true;
    }
  if (!fallback) GTEST_SKIP() << "no UTF-8 locale here besides \"C.UTF-8\": names fold ASCII only";
  ASSERT_EQ(Char_ToUpperInvariant(U'\u00E9'), U'\u00C9');  // the other comparisons fall back

  TBoundSheetRecordList list;
  TSheetNameList names;
  names.Add(list, 0, 0, u"\u00DCbersicht");
  names.Add(list, 1, 1, u"\u0434\u0430\u043D\u043D\u044B\u0435");  // "данные"
  EXPECT_EQ(names.Get_Item(u"\u00FCBERSICHT"), 0);
  EXPECT_EQ(names.Get_Item(u"\u0414\u0410\u041D\u041D\u042B\u0415"), 1);
  xlr::test::ExpectXlsErr(TXlsErr::ErrDuplicatedSheetName, [&] { names.Add(list, 2, 2, u"\u00FCbersicht"); },
                          "the same name in other letter case");
}
