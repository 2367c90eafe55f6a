// UTF-8 <-> UTF-16 conversion at the library's edges (file names, what(), tools).
#pragma once

#include <string>
#include <string_view>

namespace xlr {

// Invalid sequences become U+FFFD; never throws.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace xlr
