// String comparers for dictionaries and sorting: ordinal (optionally ignoring case)
// and the case-insensitive comparer of sheet names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xlr {

class TXlrOrdinalStringComparer {
public:
  explicit constexpr TXlrOrdinalStringComparer(bool caseSensitive = true) : CaseSensitive(caseSensitive) {}
  // Byte-wise over the UTF-16LE images of the common prefix, then the length difference.
  int Compare(std::u16string_view a, std::u16string_view b) const;
  bool Equals(std::u16string_view a, std::u16string_view b) const;
  int32_t GetHashCode(std::u16string_view s) const;

  bool CaseSensitive;
};

class TCaseInsensitiveStringComparer {
public:
  // ASCII letters compared without case, then code units.
  int Compare(std::u16string_view a, std::u16string_view b) const;
  // Invariant case-insensitive equality.
  bool Equals(std::u16string_view a, std::u16string_view b) const;
  int32_t GetHashCode(std::u16string_view s) const;
};

struct TXlrStringComparer {
  static const TXlrOrdinalStringComparer Ordinal;  // case-sensitive
};
struct TXlrIStringComparer {
  static const TXlrOrdinalStringComparer Ordinal;  // case-insensitive
};
struct StringComparer {
  static const TXlrOrdinalStringComparer& InvariantCulture() { return TXlrStringComparer::Ordinal; }
  static const TXlrOrdinalStringComparer& InvariantCultureIgnoreCase() { return TXlrIStringComparer::Ordinal; }
  static const TXlrOrdinalStringComparer& OrdinalIgnoreCase() { return TXlrIStringComparer::Ordinal; }
};

}  // namespace xlr
