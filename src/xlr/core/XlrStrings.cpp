/*
 * Implements the UTF-16 string helpers: case mapping and character classes use a UTF-8 C locale
 * when one can be made and ASCII rules otherwise, and the comparison, search, edit, split and
 * GUID-formatting functions are built on std::u16string. Case-insensitive comparison and search
 * upper-case both sides through MapChars, which maps a surrogate pair as one code point and leaves
 * lone surrogates alone. Positions are 0-based code units and -1 means not found. An out-of-range
 * start is rejected by some functions and clamped by others, as noted at each.
 */
#include "xlr/core/XlrStrings.h"

#include <locale.h>
#include <wctype.h>

#include <cmath>
#include <cstdio>

#include "xlr/core/MadeAtLoad.h"
#include "xlr/core/Utf.h"

namespace xlr {

namespace {

// A UTF-8 character-type locale for the C library's Unicode tables; ASCII rules without one.
locale_t MakeUnicodeLocale() {
  // The names are tried in order and the first one newlocale accepts is kept; if none is accepted
  // the result is null, which each caller in this file treats as "use ASCII rules".
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
  return static_cast<locale_t>(nullptr);
}

locale_t UnicodeLocale() { return TMadeAtLoad<locale_t, MakeUnicodeLocale>::Get(); }

// Calls UnicodeLocale during static initialization, so the locale is requested before main rather
// than on the first string call.
[[maybe_unused]] const locale_t gUnicodeLocaleAtLoad = UnicodeLocale();

template <class F>
std::u16string MapChars(std::u16string_view s, F f) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    // A high surrogate followed by a low one is joined into one code point, mapped, and re-encoded
    // by Char_ConvertFromUtf32; the index then skips the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out += Char_ConvertFromUtf32(f(Char_ConvertToUtf32(c, s[i + 1])));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone or out-of-order surrogate has no code point to map, so it is copied unchanged.
      out.push_back(c);
    } else {
      const char32_t m = f(c);
      // Keep the length: a mapping that leaves the BMP is not applied.
      out.push_back(m <= 0xFFFF ? static_cast<char16_t>(m) : c);
    }
  }
  return out;
}

int Ordinal(std::u16string_view a, std::u16string_view b) {
  // compare only promises a sign, so the result is narrowed to -1, 0 or 1.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IgnoreCaseKind(StringComparison k) {
  return k == StringComparison::InvariantCultureIgnoreCase || k == StringComparison::CurrentCultureIgnoreCase ||
         k == StringComparison::OrdinalIgnoreCase;
}

}  // namespace

char32_t Char_ToUpperInvariant(char32_t c) {
  if (locale_t l = UnicodeLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
  // Without a locale only a-z change, by the 32 that separates the ASCII cases; for example U'q'
  // (0x71) becomes 0x51.
  return c >= U'a' && c <= U'z' ? c - 32 : c;
}

char32_t Char_ToLowerInvariant(char32_t c) {
  if (locale_t l = UnicodeLocale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
  return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

std::u16string String_ToUpperInvariant(std::u16string_view s) { return MapChars(s, Char_ToUpperInvariant); }
std::u16string String_ToLowerInvariant(std::u16string_view s) { return MapChars(s, Char_ToLowerInvariant); }

bool Char_IsLetter(char32_t c) {
  // A character the locale calls both alphabetic and a digit does not count as a letter here.
  if (locale_t l = UnicodeLocale()) return iswalpha_l(static_cast<wint_t>(c), l) && !iswdigit_l(static_cast<wint_t>(c), l);
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool Char_IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool Char_IsLetterOrDigit(char32_t c) { return Char_IsLetter(c) || Char_IsDigit(c); }
bool Char_IsWhitespace(char32_t c) {
  // This fixed set (space, tab through carriage return, 0x85, 0xA0) counts as white space even
  // when no locale could be made.
  if (c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
  if (locale_t l = UnicodeLocale()) return iswspace_l(static_cast<wint_t>(c), l);
  return false;
}
bool Char_IsSurrogatePair0(std::u16string_view s, size_t index) {
  return index + 1 < s.size() && s[index] >= 0xD800 && s[index] <= 0xDBFF && s[index + 1] >= 0xDC00 &&
         s[index + 1] <= 0xDFFF;
}
char32_t Char_ConvertToUtf32(char16_t high, char16_t low) {
  // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}
std::u16string Char_ConvertFromUtf32(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  // Example: 0x1F600 - 0x10000 = 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF =
  // 0x200 gives 0xDE00.
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

int String_Compare(std::u16string_view a, std::u16string_view b, StringComparison kind) {
  switch (kind) {
    // The culture kinds compare ordinally too, so all three case-sensitive kinds give the same
    // result.
    case StringComparison::InvariantCulture:
    case StringComparison::CurrentCulture:
    case StringComparison::Ordinal:
      return Ordinal(a, b);
    case StringComparison::InvariantCultureIgnoreCase:
    case StringComparison::CurrentCultureIgnoreCase:
    case StringComparison::OrdinalIgnoreCase:
      // Both sides are upper-cased with the invariant mapping, then compared ordinally.
      return Ordinal(String_ToUpperInvariant(a), String_ToUpperInvariant(b));
  }
  return 0;
}

bool String_Equals(std::u16string_view a, std::u16string_view b, StringComparison kind) {
  return String_Compare(a, b, kind) == 0;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    // The result is the raw code-unit difference, not -1/0/1; "abc" against "ABD" gives 'C' (67) -
    // 'D' (68) = -1.
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
  // When one text is a prefix of the other, the length difference decides, so the shorter one
  // sorts first.
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int32_t IndexOf0(std::u16string_view s, std::u16string_view what, int32_t start, int32_t count, StringComparison kind) {
  if (start < 0 || static_cast<size_t>(start) > s.size()) return -1;
  size_t end = s.size();
  // The haystack is cut at start + count, so a match must end inside the window. Example: s =
  // "abcabc", what = "bc", start 2, count 3 gives end 5, and the "bc" at 4 crosses it, so the
  // result is -1.
  if (count >= 0 && static_cast<size_t>(start) + static_cast<size_t>(count) < end) end = static_cast<size_t>(start) + static_cast<size_t>(count);
  // The empty check comes after the start check, so an empty search text with an invalid start
  // still gives -1.
  if (what.empty()) return start;
  std::u16string hay(s.substr(0, end)), needle(what);
  if (IgnoreCaseKind(kind)) {
    hay = String_ToUpperInvariant(hay);
    needle = String_ToUpperInvariant(needle);
  }
  const size_t p = hay.find(needle, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int32_t>(p);
}

int32_t IndexOf0(std::u16string_view s, char16_t what, int32_t start) {
  if (start < 0 || static_cast<size_t>(start) > s.size()) return -1;
  const size_t p = s.find(what, static_cast<size_t>(start));
  return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

int32_t IndexOf0Invariant(std::u16string_view s, std::u16string_view what, int32_t start) {
  return IndexOf0(s, what, start, -1, StringComparison::Ordinal);
}

int32_t LastIndexOf0(std::u16string_view s, std::u16string_view what, int32_t start, int32_t count, StringComparison kind) {
  if (s.empty()) return what.empty() ? 0 : -1;
  // An out-of-range start is clamped to the last index instead of being rejected, unlike IndexOf0.
  if (start < 0 || static_cast<size_t>(start) >= s.size()) start = static_cast<int32_t>(s.size()) - 1;
  const int32_t lowest = count < 0 ? 0 : std::max<int32_t>(0, start - count + 1);
  if (what.empty()) return start;
  std::u16string hay(s), needle(what);
  if (IgnoreCaseKind(kind)) {
    hay = String_ToUpperInvariant(hay);
    needle = String_ToUpperInvariant(needle);
  }
  // The match must lie within [lowest, start].
  const int32_t lastStart = start - static_cast<int32_t>(needle.size()) + 1;
  if (lastStart < lowest) return -1;
  const size_t p = hay.rfind(needle, static_cast<size_t>(lastStart));
  // rfind can return a position below lowest, so that case is checked as well.
  return p == std::u16string::npos || static_cast<int32_t>(p) < lowest ? -1 : static_cast<int32_t>(p);
}

int32_t IndexOfAny0(std::u16string_view s, std::u16string_view anyOf, int32_t start, int32_t count) {
  // A start past the end needs no check because the loop then runs zero times.
  if (start < 0) return -1;
  size_t end = s.size();
  if (count >= 0 && static_cast<size_t>(start) + static_cast<size_t>(count) < end) end = static_cast<size_t>(start) + static_cast<size_t>(count);
  for (size_t i = static_cast<size_t>(start); i < end; ++i)
    if (anyOf.find(s[i]) != std::u16string_view::npos) return static_cast<int32_t>(i);
  return -1;
}

int32_t LastIndexOfAny0(std::u16string_view s, std::u16string_view anyOf, int32_t start, int32_t count) {
  if (s.empty()) return -1;
  if (start < 0 || static_cast<size_t>(start) >= s.size()) start = static_cast<int32_t>(s.size()) - 1;
  // Example: length 10 with start -1 and count 3 gives start 9 and lowest 7, so indexes 9, 8 and 7
  // are tested.
  const int32_t lowest = count < 0 ? 0 : std::max<int32_t>(0, start - count + 1);
  for (int32_t i = start; i >= lowest; --i)
    if (anyOf.find(s[static_cast<size_t>(i)]) != std::u16string_view::npos) return i;
  return -1;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix, StringComparison kind) {
  if (prefix.size() > s.size()) return false;
  // Only the ignore-case part of kind matters; the culture kinds fall back to the ordinal rules.
  return String_Compare(s.substr(0, prefix.size()), prefix, IgnoreCaseKind(kind) ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal) == 0;
}

bool EndsWith(std::u16string_view s, std::u16string_view suffix, StringComparison kind) {
  if (suffix.size() > s.size()) return false;
  return String_Compare(s.substr(s.size() - suffix.size()), suffix, IgnoreCaseKind(kind) ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal) == 0;
}

std::u16string Substring0(std::u16string_view s, int32_t start, int32_t count) {
  if (start < 0 || static_cast<size_t>(start) > s.size()) return {};
  // A start equal to the length gives an empty result, and a count running past the end is clipped
  // by substr.
  return std::u16string(s.substr(static_cast<size_t>(start), count < 0 ? std::u16string_view::npos : static_cast<size_t>(count)));
}

std::u16string String_Remove(std::u16string_view s, int32_t start, int32_t count) {
  std::u16string out(s);
  if (start < 0 || static_cast<size_t>(start) > out.size()) return out;
  // erase clips a count that runs past the end, and a start past the end returns the copy
  // unchanged.
  out.erase(static_cast<size_t>(start), count < 0 ? std::u16string::npos : static_cast<size_t>(count));
  return out;
}

std::u16string String_Insert(std::u16string_view s, int32_t start, std::u16string_view what) {
  std::u16string out(s);
  if (start < 0) start = 0;
  // The start is clamped into 0..size, so a start out of range inserts at the nearer end.
  if (static_cast<size_t>(start) > out.size()) start = static_cast<int32_t>(out.size());
  out.insert(static_cast<size_t>(start), what);
  return out;
}

std::u16string String_Replace(std::u16string_view s, std::u16string_view from, std::u16string_view to) {
  // An empty from would match at every position without moving pos forward, so the text is
  // returned as a copy.
  if (from.empty()) return std::u16string(s);
  std::u16string out;
  size_t pos = 0;
  for (;;) {
    const size_t p = s.find(from, pos);
    if (p == std::u16string_view::npos) break;
    out.append(s.substr(pos, p - pos));
    out.append(to);
    // The search resumes after the replaced match, so matches never overlap: "aaa" with "aa"
    // replaced by "b" gives "ba".
    pos = p + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::u16string PadLeft(std::u16string_view s, int32_t totalLength, char16_t pad) {
  std::u16string out(s);
  // Example: "7" padded to 3 with u'0' gives "007"; a text already as long, or a total of 0 or
  // less, is unchanged.
  if (totalLength > 0 && out.size() < static_cast<size_t>(totalLength)) out.insert(0, static_cast<size_t>(totalLength) - out.size(), pad);
  return out;
}

std::u16string String_Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Char_IsWhitespace(s[a])) ++a;
  while (b > a && Char_IsWhitespace(s[b - 1])) --b;
  return std::u16string(s.substr(a, b - a));
}

std::vector<std::u16string> StrSplit(std::u16string_view s, std::u16string_view delimiters, bool removeEmpty) {
  std::vector<std::u16string> out;
  auto isDelim = [&](char16_t c) {
    // With removeEmpty false, an empty delimiter set matches nothing, so the whole text comes back
    // as one piece.
    if (removeEmpty && delimiters.empty()) return Char_IsWhitespace(c);
    return delimiters.find(c) != std::u16string_view::npos;
  };
  std::u16string piece;
  for (char16_t c : s) {
    if (isDelim(c)) {
      // Example: "a,,b" split on "," gives "a", "", "b", or "a", "b" with removeEmpty.
      if (!removeEmpty || !piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!removeEmpty || !piece.empty() || (s.empty() && !removeEmpty)) out.push_back(piece);
  // An empty s always yields one empty piece, whatever removeEmpty is.
  if (s.empty() && out.empty()) out.push_back(u"");
  return out;
}

// std::to_string gives only ASCII digits and '-', so the conversion produces one code unit per
// character.
std::u16string IntToString(int64_t v) { return Utf8ToUtf16(std::to_string(v)); }

std::u16string GuidToStringD(const TGuid& g) {
  char buf[64];
  // Lower-case hex, zero-padded into 8-4-4-4-12 groups: D1, D2 and D3 fill the first three, and
  // D4's eight bytes fill the last two.
  std::snprintf(buf, sizeof buf, "%.8x-%.4x-%.4x-%.2x%.2x-%.2x%.2x%.2x%.2x%.2x%.2x", g.D1, g.D2, g.D3, g.D4[0], g.D4[1],
                g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return Utf8ToUtf16(buf);
}

std::u16string GuidToStringB(const TGuid& g) {
  std::u16string s(1, u'{');  // not "{" + text: g++ 12 -O3 warns falsely (-Wrestrict)
  s += GuidToStringD(g);
  s += u'}';
  return s;
}

// True for both infinities, false for NaN and every finite value.
bool IsInfinity(double v) { return std::isinf(v); }

}  // namespace xlr
