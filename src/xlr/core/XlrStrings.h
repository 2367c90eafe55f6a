// String operations of the reader: positions are 0-based, in UTF-16 code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xlr {

enum class StringComparison : int {
  InvariantCulture = 0,
  InvariantCultureIgnoreCase = 1,
  CurrentCulture = 2,
  CurrentCultureIgnoreCase = 3,
  Ordinal = 4,
  OrdinalIgnoreCase = 5,
};

// Case mapping (full Unicode simple case mapping of the C library's UTF-8 tables).
char32_t Char_ToUpperInvariant(char32_t c);
char32_t Char_ToLowerInvariant(char32_t c);
inline char32_t Char_ToUpper(char32_t c) { return Char_ToUpperInvariant(c); }
inline char32_t Char_ToLower(char32_t c) { return Char_ToLowerInvariant(c); }
std::u16string String_ToUpperInvariant(std::u16string_view s);
std::u16string String_ToLowerInvariant(std::u16string_view s);
// kind 0: invariant rules, 1: current locale.
inline std::u16string String_ToUpper(std::u16string_view s, int = 0) { return String_ToUpperInvariant(s); }
inline std::u16string String_ToLower(std::u16string_view s, int = 0) { return String_ToLowerInvariant(s); }
inline std::u16string ToUpper(std::u16string_view s) { return String_ToUpperInvariant(s); }

bool Char_IsLetter(char32_t c);
bool Char_IsDigit(char32_t c);
bool Char_IsLetterOrDigit(char32_t c);
bool Char_IsWhitespace(char32_t c);
bool Char_IsSurrogatePair0(std::u16string_view s, size_t index);
char32_t Char_ConvertToUtf32(char16_t high, char16_t low);
std::u16string Char_ConvertFromUtf32(char32_t c);

// Three-way comparison; a kind above 5 compares as equal.
int String_Compare(std::u16string_view a, std::u16string_view b, StringComparison kind);
bool String_Equals(std::u16string_view a, std::u16string_view b, StringComparison kind);
// ASCII-only case-insensitive ordinal comparison.
int CompareText(std::u16string_view a, std::u16string_view b);

// -1 when absent; an empty search text is found at start.
int32_t IndexOf0(std::u16string_view s, std::u16string_view what, int32_t start = 0, int32_t count = -1,
                 StringComparison kind = StringComparison::Ordinal);
int32_t IndexOf0(std::u16string_view s, char16_t what, int32_t start = 0);
int32_t IndexOf0Invariant(std::u16string_view s, std::u16string_view what, int32_t start = 0);
// Searches backwards from start (default: the end) over count characters.
int32_t LastIndexOf0(std::u16string_view s, std::u16string_view what, int32_t start = -1, int32_t count = -1,
                     StringComparison kind = StringComparison::Ordinal);
int32_t IndexOfAny0(std::u16string_view s, std::u16string_view anyOf, int32_t start = 0, int32_t count = -1);
int32_t LastIndexOfAny0(std::u16string_view s, std::u16string_view anyOf, int32_t start = -1, int32_t count = -1);
bool StartsWith(std::u16string_view s, std::u16string_view prefix, StringComparison kind = StringComparison::Ordinal);
bool EndsWith(std::u16string_view s, std::u16string_view suffix, StringComparison kind = StringComparison::Ordinal);

std::u16string Substring0(std::u16string_view s, int32_t start, int32_t count = -1);
std::u16string String_Remove(std::u16string_view s, int32_t start, int32_t count = -1);
std::u16string String_Insert(std::u16string_view s, int32_t start, std::u16string_view what);
std::u16string String_Replace(std::u16string_view s, std::u16string_view from, std::u16string_view to);
std::u16string PadLeft(std::u16string_view s, int32_t totalLength, char16_t pad = u' ');
inline bool String_IsNullOrEmpty(std::u16string_view s) { return s.empty(); }
std::u16string String_Trim(std::u16string_view s);

// Splits at any delimiter; removeEmpty drops empty pieces and an empty delimiter set means white space.
std::vector<std::u16string> StrSplit(std::u16string_view s, std::u16string_view delimiters, bool removeEmpty);

std::u16string IntToString(int64_t v);
struct TGuid {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {};
  bool operator==(const TGuid&) const = default;
};
std::u16string GuidToStringD(const TGuid& g);
std::u16string GuidToStringB(const TGuid& g);
inline bool SameGuid(const TGuid& a, const TGuid& b) { return a == b; }
bool IsInfinity(double v);

enum class TUriKind : int { RelativeOrAbsolute = 0, Absolute = 1, Relative = 2 };
struct TUri {
  std::u16string Value;
  TUriKind UriKind = TUriKind::RelativeOrAbsolute;
  TUri() = default;
  TUri(std::u16string value, TUriKind kind) : Value(std::move(value)), UriKind(kind) {}
};

}  // namespace xlr
