// Hex helpers and password set-up for the crypto tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "xlr/crypt/EncryptionData.h"

namespace xlr::test {

inline std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> r;
  int hi = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (hi < 0) hi = v;
    else {
      r.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return r;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

inline std::vector<uint8_t> TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The passwords of an open: `given` is set before it and, with `handler`, a handler
// answers `answer`; it counts its calls in `calls` and is asked with no password filled in.
inline void SetOpenPasswords(TProtection& protection, const std::u16string& given, bool handler,
                             const std::u16string& answer, int& calls) {
  protection.Set_OpenPassword(given);
  if (!handler) return;
  protection.OnPassword = [&calls, answer](TOnPasswordEventArgs& args) {
    ++calls;
    EXPECT_TRUE(args.Password.empty());
    args.Password = answer;
  };
}

}  // namespace xlr::test
