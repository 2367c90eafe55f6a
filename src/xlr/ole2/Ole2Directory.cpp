/*
 * Copies one directory entry out of a sector buffer and reads its name as little-endian UTF-16.
 */
#include "xlr/ole2/Ole2Directory.h"

#include <algorithm>

namespace xlr {

TOle2Directory::TOle2Directory(const uint8_t* data) {
  std::copy(data, data + EntrySize, Data.begin());
  ulSize = xulSize();
}

int32_t TOle2Directory::NameSize() const {
  const int32_t n = Data[64];
  // The stored length counts the terminating zero: 10 gives 8 bytes, so Name returns 4 characters.
  return n >= 2 && n <= 64 ? n - 2 : 0;
}

std::u16string TOle2Directory::Name() const {
  const int32_t chars = NameSize() / 2;
  std::u16string name(static_cast<size_t>(chars), u'\0');
  for (int32_t i = 0; i < chars; ++i)
    name[size_t(i)] = static_cast<char16_t>(Data[size_t(2 * i)] | (Data[size_t(2 * i + 1)] << 8));
  return name;
}

}  // namespace xlr
