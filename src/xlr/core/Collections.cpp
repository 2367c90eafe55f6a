/*
 * Shared helpers for the container code: exception raisers, growth sizes for lists and hash
 * tables, and hash codes for text, doubles and mixed value lists. GetHashObj folds each value's
 * hash into a running total with GetHash, so the order of the values changes the result.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <variant>

#include "xlr/core/Dictionary.h"
#include "xlr/core/Lists.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrStrings.h"

namespace xlr {

void RaiseIndexOutOfBounds() { throw EXlrArgumentOutOfRange(u"Index out of bounds"); }
void RaiseDuplicatedKey() { throw EXlrException(u"Duplicated key in uDictionary"); }
void RaiseKeyNotFound() { throw EXlrException(u"Key not found in uDictionary"); }

// Below 1000 the capacity doubles; from 1000 on it grows by 1000: 0 gives 4, 300 gives 600, 5000
// gives 6000.
int32_t GetNextCapacity(int64_t n) {
  int64_t r;
  if (n <= 0) r = 4;
  else if (n < 1000) r = 2 * n;
  else r = n + 1000;
  if (r > INT32_MAX) throw EXlrOverflowError();
  return static_cast<int32_t>(r);
}

// About one and a half times n, never below 17: 5 gives 17, and 21 gives 32 because 32.5 rounds to
// even.
int32_t CalcPrime(int32_t n) {
  const double r = std::nearbyint(static_cast<double>(n) * 1.5 + 1.0);  // halves to even
  if (r > INT32_MAX) throw EXlrOverflowError();
  return r < 17 ? 17 : static_cast<int32_t>(r);
}

int32_t HashCoder::HashCaseInsensitive(std::u16string_view text) {
  return text.empty() ? 0 : static_cast<int32_t>(XlrHash(String_ToLowerInvariant(text)));
}

// Hashes the bytes of the frexp mantissa, then the exponent bytes seeded with that result; both
// zeros hash alike.
int32_t HashCoder::Hash(double value) {
  int exp = 0;
  double mant = std::frexp(value, &exp);
  if (mant == 0) {
    mant = 0;  // -0 counts as 0
    exp = 0;
  }
  uint8_t m[8], e[4];
  std::memcpy(m, &mant, 8);
  const int32_t e32 = exp;
  std::memcpy(e, &e32, 4);
  const uint32_t seed = XlrHash(m, 8, 0);
  return static_cast<int32_t>(XlrHash(e, 4, seed));
}

int32_t HashCoder::GetHashObj(std::initializer_list<THashValue> values) {
  int32_t r = 0;
  for (const auto& v : values) {
    const int32_t h = std::visit(
        [](const auto& x) -> int32_t {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, int32_t>) return x;
          else if constexpr (std::is_same_v<T, bool>) return x ? 1 : 0;
          else if constexpr (std::is_same_v<T, std::u16string>) return HashCoder::Hash(std::u16string_view(x));
          else if constexpr (std::is_same_v<T, double>) return HashCoder::Hash(x);
          else return HashCoder::Hash(static_cast<int64_t>(x));
        },
        v);
    r = GetHash(r, h);
  }
  return r;
}

}  // namespace xlr
