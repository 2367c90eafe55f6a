// Record-level mutation of binary workbook streams, shared by the targets that fuzz one
// record stream: the stream is taken apart into records and one body, one id or the
// record order is changed, so that the loader, not the container, meets the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace qvfuzz {

// The input as a record stream: a compound file gives the first of `names` it holds (none
// of them, or a broken container, gives an empty stream); anything else is taken as it is.
std::vector<uint8_t> StreamOf(const uint8_t* data, size_t size, std::initializer_list<const char16_t*> names);

// One mutation of the record stream that StreamOf finds in `data`, written back into
// `data`; libFuzzer's byte mutation where there is no record or the result does not fit.
// `ids` are the record ids the loader treats specially, for id changes.
size_t MutateRecords(uint8_t* data, size_t size, size_t maxSize, unsigned int seed,
                     std::initializer_list<const char16_t*> names, std::span<const uint16_t> ids);

}  // namespace qvfuzz
