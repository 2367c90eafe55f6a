// MD5 (RFC 1321) through libcrypto, for the RC4 key schedule of binary workbooks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace xlr {

using TMd5Digest = std::array<uint8_t, 16>;

TMd5Digest Md5(std::span<const uint8_t> data);

}  // namespace xlr
