// Code page 437 (the original IBM PC character set), as zip names without the UTF-8 flag use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace xlr {

// Every byte maps to exactly one UTF-16 unit; never throws.
std::u16string Cp437ToUtf16(std::span<const uint8_t> bytes);

}  // namespace xlr
