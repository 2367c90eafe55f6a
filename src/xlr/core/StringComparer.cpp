/*
 * Implements the ordinal comparer, which with CaseSensitive false lowers both strings with
 * String_ToLowerInvariant before comparing, equating or hashing, and the case-insensitive comparer
 * that passes its work to CompareText, String_Equals and an upper-cased hash.
 */
#include "xlr/core/StringComparer.h"

#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrStrings.h"

namespace xlr {

const TXlrOrdinalStringComparer TXlrStringComparer::Ordinal(true);
const TXlrOrdinalStringComparer TXlrIStringComparer::Ordinal(false);

int TXlrOrdinalStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
  // Declared outside the branch because a and b are made to view these lowered copies, which must
  // live until the comparison ends.
  std::u16string la, lb;
  if (!CaseSensitive) {
    la = String_ToLowerInvariant(a);
    lb = String_ToLowerInvariant(b);
    a = la;
    b = lb;
  }
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // Little-endian byte images: the low byte comes first.
    const int lo = (a[i] & 0xFF) - (b[i] & 0xFF);
    // Low byte first: 0x0100 against 0x00FF gives 0x00 - 0xFF = -255, so it sorts first although
    // its code unit is larger.
    if (lo != 0) return lo;
    return (a[i] >> 8) - (b[i] >> 8);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool TXlrOrdinalStringComparer::Equals(std::u16string_view a, std::u16string_view b) const {
  if (CaseSensitive) return a == b;
  return a.size() == b.size() && String_ToLowerInvariant(a) == String_ToLowerInvariant(b);
}

int32_t TXlrOrdinalStringComparer::GetHashCode(std::u16string_view s) const {
  if (CaseSensitive) return static_cast<int32_t>(XlrHash(s));
  return static_cast<int32_t>(XlrHash(String_ToLowerInvariant(s)));
}

int TCaseInsensitiveStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
  return CompareText(a, b);
}

bool TCaseInsensitiveStringComparer::Equals(std::u16string_view a, std::u16string_view b) const {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

int32_t TCaseInsensitiveStringComparer::GetHashCode(std::u16string_view s) const {
  return HashCoder::Hash(std::u16string_view(String_ToUpperInvariant(s)));
}

}  // namespace xlr
