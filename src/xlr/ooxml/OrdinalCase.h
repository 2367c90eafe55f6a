// Case-insensitive ordinal keys for part and member names.
#pragma once

#include <string>
#include <string_view>

namespace xlr {

// Upper-cases the letters of the common alphabets (Latin, Greek, Cyrillic) one code unit at
// a time, so that two names that differ only in case give the same key.
std::u16string OrdinalUpper(std::u16string_view s);

}  // namespace xlr
