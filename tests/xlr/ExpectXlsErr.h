// Expecting an XlsErr from a piece of reader code, shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

namespace xlr::test {

// Runs f and expects it to throw the XlsErr `code`; `what` names the case in a failure.
template <class F>
void ExpectXlsErr(TXlsErr code, F&& f, const std::string& what = "") {
  try {
    f();
    ADD_FAILURE() << "no exception: " << what;
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), code) << what << ": " << Utf16ToUtf8(e.Message());
  } catch (const std::exception& e) {
    ADD_FAILURE() << "other exception: " << e.what() << ": " << what;
  }
}

}  // namespace xlr::test
