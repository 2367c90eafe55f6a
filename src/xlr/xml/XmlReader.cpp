#include "xlr/xml/XmlReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xlr/core/Convert.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

[[noreturn]] void InvalidXml() { throw EXlrException(u"Invalid XML file."); }
[[noreturn]] void NamespaceNotFound() { throw EXlrException(u"Namespace not found."); }
[[noreturn]] void NotAnInteger(std::u16string_view text) { ThrowNotValid(text, u"integer"); }

inline bool IsWhitespace(int c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x10; }
// Characters from 'A' up never end a name, so most characters cost one comparison.
inline bool IsNameEnd(char16_t c) { return c < 0x41 && (IsWhitespace(c) || c == u'/' || c == u'=' || c == u'>'); }

// Classes of the characters below 0x80 for the fast scanning loops. The 0 that ends the
// decoded run is in every stop class (as is a 0 in the text: the fast paths leave such
// text to the general reader).
enum : uint8_t { ClsSpace = 1, ClsNameStop = 2, ClsValueStop = 4, ClsTextStop = 8 };
constexpr std::array<uint8_t, 128> MakeClasses() {
  std::array<uint8_t, 128> t{};
  for (char16_t c : {0x20, 0x09, 0x0A, 0x0D, 0x10}) t[c] |= ClsSpace | ClsNameStop;
  for (char16_t c : {u'/', u'=', u'>', u':', u'\0'}) t[c] |= ClsNameStop;
  for (char16_t c : {u'"', u'\'', u'&', u'_', u'\0'}) t[c] |= ClsValueStop;
  for (char16_t c : {u'<', u'&', u'_', u'\r', u'\0'}) t[c] |= ClsTextStop;
  return t;
}
constexpr std::array<uint8_t, 128> kClasses = MakeClasses();
inline bool Is(char16_t c, uint8_t cls) { return c < 128 && (kClasses[c] & cls) != 0; }

// Past the characters that are not of cls; stops at the 0 after the run at the latest.
inline const char16_t* SkipUntil(const char16_t* p, uint8_t cls) {
  while (!Is(*p, cls)) ++p;
  return p;
}
inline const char16_t* SkipSpace(const char16_t* p) {
  while (Is(*p, ClsSpace)) ++p;
  return p;
}

#if defined(__SSE2__)
// The first of the characters a to e at or after p, eight at a time: the 0 after the run
// must be among them, which ends the search in time; the reads past it stay in the run's
// padding.
inline const char16_t* FindAny(const char16_t* p, char16_t a, char16_t b, char16_t c, char16_t d, char16_t e) {
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c)), vd = _mm_set1_epi16(static_cast<short>(d));
  const __m128i ve = _mm_set1_epi16(static_cast<short>(e));
  for (;; p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                     _mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd))),
        _mm_cmpeq_epi16(v, ve));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
}
#endif

// A quoted value at p (just past the quote): its end quote, or null when the value ends
// the run or holds a reference or an escape.
inline const char16_t* ValueEnd(const char16_t* p, char16_t quote) {
  for (;;) {
#if defined(__SSE2__)
    p = FindAny(p, quote, u'&', u'_', 0, 0);
#else
    p = SkipUntil(p, ClsValueStop);
#endif
    if (*p == quote) return p;
    if (*p != u'"' && *p != u'\'') return nullptr;
    ++p;  // the other quote is text
  }
}

// After an attribute's name: blanks, "=", blanks and a quoted value. Gives the closing
// quote (null when the attribute is not well formed) and the value's first character.
inline const char16_t* AttValue(const char16_t* p, const char16_t*& value) {
  p = SkipSpace(p);
  if (*p != u'=') return nullptr;
  p = SkipSpace(p + 1);
  if (*p != u'"' && *p != u'\'') return nullptr;
  value = p + 1;
  return ValueEnd(value, *p);
}

// Element text at p: up to the next "<", or to what needs decoding (a reference, an
// escape, a CR), or to the end of the run. Texts can be long: sixteen characters a step.
inline const char16_t* TextEnd(const char16_t* p) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16(u'<'), amp = _mm_set1_epi16(u'&'), under = _mm_set1_epi16(u'_');
  const __m128i cr = _mm_set1_epi16(u'\r'), zero = _mm_setzero_si128();
  const auto stops = [&](__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, amp)),
                                     _mm_or_si128(_mm_cmpeq_epi16(v, under), _mm_cmpeq_epi16(v, cr))),
                        _mm_cmpeq_epi16(v, zero));
  };
  for (;; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    // One bit a character: the lanes' masks (all ones or zero) packed to bytes.
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(stops(a), stops(b))));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#else
  return SkipUntil(p, ClsTextStop);
#endif
}

// Tag and attribute names repeat from one tag to the next: the string is rewritten only
// when the name differs from the one it holds.
inline void SetName(std::u16string& s, const char16_t* p, size_t n) {
  if (s.size() == n) {
    const char16_t* const held = s.data();
    size_t k = 0;
    while (k < n && held[k] == p[k]) ++k;
    if (k == n) return;
  }
  s.assign(p, n);
}

inline int HexValue(int c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// Digits only (decimal, or hexadecimal with hex set); the value, or -1 when not a number.
int64_t ParseDigits(std::u16string_view s, bool hex) {
  if (s.empty()) return -1;
  int64_t v = 0;
  for (char16_t c : s) {
    const int d = hex ? HexValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
    if (d < 0) return -1;
    v = v * (hex ? 16 : 10) + d;
    if (v > 0x7FFFFFFF) return 0x80000000;  // beyond any character; the caller refuses it
  }
  return v;
}

void AppendHex4(std::u16string& out, char16_t c) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  out += u"_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 15];
  out += u'_';
}

bool IsEscapeAt(std::u16string_view s, size_t i) {
  if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_') return false;
  for (size_t k = 2; k < 6; ++k) {
    if (HexValue(s[i + k]) < 0) return false;
  }
  return true;
}

void AppendEscapedAttValue(std::u16string& out, std::u16string_view v) {
  for (size_t i = 0; i < v.size(); ++i) {
    const char16_t c = v[i];
    switch (c) {
      case u'"': out += u"&quot;"; break;
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'\n': out += u"&#xA;"; break;
      default:
        if ((c < 0x20 && c != u'\t') || c > 0xFFFD || (c == u'_' && IsEscapeAt(v, i))) {
          AppendHex4(out, c);
        } else {
          out += c;
        }
    }
  }
}

void AddUnique(std::vector<std::u16string>& list, std::u16string_view s) {
  if (std::find(list.begin(), list.end(), s) == list.end()) list.emplace_back(s);
}

std::u16string_view PrefixOf(std::u16string_view name) {
  const size_t colon = name.rfind(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
}

}  // namespace

TXmlReader::TXmlReader(TStream& stream)
    : FReader(std::make_unique<TXmlStreamReader>(stream)), FNamespaceStack(std::make_unique<TNamespaceStack>()) {}

TXmlReader::~TXmlReader() = default;

bool TXmlReader::Eof() { return FReader->Eof(); }

// ---- scanning helpers -------------------------------------------------------------------

void TXmlReader::SkipWhitespace() {
  TXmlStreamReader& r = *FReader;
  for (;;) {
    const char16_t* p = r.Cur();
    const char16_t* e = r.End();
    while (p < e && IsWhitespace(*p)) ++p;
    r.SetCur(p);
    if (p < e) return;
    if (!r.Fill()) InvalidXml();
  }
}

void TXmlReader::ReadName(std::u16string& out) {
  TXmlStreamReader& r = *FReader;
  out.clear();
  for (;;) {
    const char16_t* p = r.Cur();
    const char16_t* e = r.End();
    const char16_t* q = p;
    while (q < e && !IsNameEnd(*q)) ++q;
    out.append(p, static_cast<size_t>(q - p));
    r.SetCur(q);
    if (q < e) return;
    if (!r.Fill()) InvalidXml();
  }
}

void TXmlReader::SplitName() {
  const size_t colon = FTagName.rfind(u':');
  FHasPrefix = colon != std::u16string::npos;
  if (!FHasPrefix) {
    FRawNamespace.clear();
  } else {
    FLocalName.assign(FTagName, colon + 1, std::u16string::npos);
    FRawNamespace.assign(FTagName, 0, colon);
  }
}

bool TXmlReader::TagEnds() {
  TXmlStreamReader& r = *FReader;
  const int c = r.PeekCharNotEOF();
  if (c < 0) InvalidXml();
  if (c == u'>') {
    r.MoveNext();
    return true;
  }
  if (c == u'/') {
    r.MoveNext();
    if (r.NextCharNotEOF() != u'>') InvalidXml();
    FIsEmpty = true;
    if (!FEndTag) FNamespaceStack->DecLevel();
    return true;
  }
  return false;
}

void TXmlReader::SkipComment() {
  // After "<!-": the second hyphen, then up to "-->"; "--" elsewhere is an error.
  TXmlStreamReader& r = *FReader;
  if (r.NextChar() != u'-') InvalidXml();
  for (;;) {
    if (r.NextChar() != u'-') continue;
    if (r.NextChar() != u'-') continue;
    if (r.NextChar() != u'>') InvalidXml();
    return;
  }
}

void TXmlReader::SkipCData(std::u16string* out) {
  // After "<![": "CDATA[", then the content up to "]]>".
  TXmlStreamReader& r = *FReader;
  for (char16_t expected : std::u16string_view(u"CDATA[")) {
    if (r.NextChar() != expected) InvalidXml();
  }
  int brackets = 0;
  for (;;) {
    const char16_t c = r.NextChar();
    if (c == u'>' && brackets >= 2) {
      if (out) out->append(static_cast<size_t>(brackets - 2), u']');
      return;
    }
    if (c == u']') {
      ++brackets;
      continue;
    }
    if (out) {
      out->append(static_cast<size_t>(brackets), u']');
      *out += c;
    }
    brackets = 0;
  }
}

void TXmlReader::SkipProcessingInstruction() {
  TXmlStreamReader& r = *FReader;
  bool question = false;
  for (;;) {
    const char16_t c = r.NextChar();
    if (c == u'>' && question) return;
    question = c == u'?';
  }
}

void TXmlReader::AppendReference(std::u16string& out) {
  // After "&": up to ";", at most 11 characters with the ";".
  TXmlStreamReader& r = *FReader;
  char16_t name[11];
  size_t len = 0;
  for (;;) {
    const char16_t c = r.NextChar();
    if (c == u';') break;
    if (len == 10) InvalidXml();
    name[len++] = c;
  }
  const std::u16string_view n(name, len);
  if (n == u"amp") out += u'&';
  else if (n == u"lt") out += u'<';
  else if (n == u"gt") out += u'>';
  else if (n == u"quot") out += u'"';
  else if (n == u"apos") out += u'\'';
  else if (len >= 2 && n[0] == u'#') {
    const bool hex = n[1] == u'x';
    const int64_t v = ParseDigits(n.substr(hex ? 2 : 1), hex);
    if (v < 0) NotAnInteger(n.substr(1));
    if (v > 0x10FFFF) InvalidXml();
    AppendCodePoint(out, static_cast<uint32_t>(v));
  } else {
    InvalidXml();
  }
}

void TXmlReader::AppendEscape(std::u16string& out) {
  // After "_": "x", four hex digits and "_" make one character; a broken sequence stays text.
  TXmlStreamReader& r = *FReader;
  if (r.PeekChar() != u'x') {
    out += u'_';
    return;
  }
  r.MoveNext();
  char16_t digits[4];
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const char16_t c = r.PeekChar();
    const int d = HexValue(c);
    if (d < 0) {
      out += u"_x";
      out.append(digits, static_cast<size_t>(i));
      return;
    }
    r.MoveNext();
    digits[i] = c;
    value = value * 16 + d;
  }
  if (r.PeekChar() != u'_') {
    out += u"_x";
    out.append(digits, 4);
    return;
  }
  r.MoveNext();
  out += static_cast<char16_t>(value);
}

// ---- tags and attributes ----------------------------------------------------------------



bool TXmlReader::Read() {
  ClearAttributes();
  FEndTag = false;
  FIsEmpty = false;
  TXmlStreamReader& r = *FReader;
  for (;;) {
    // Text between tags is passed over.
    for (;;) {
      const char16_t* p = r.Cur();
      const char16_t* e = r.End();
      const char16_t* lt = std::find(p, e, u'<');
      if (lt < e) {
        r.SetCur(lt + 1);
        break;
      }
      r.SetCur(e);
      if (!r.Fill()) return false;
    }
    const int c = r.PeekCharNotEOF();
    if (c < 0) InvalidXml();
    if (c == u'!') {
      r.MoveNext();
      const int c2 = r.NextCharNotEOF();
      if (c2 == u'-') SkipComment();
      else if (c2 == u'[') SkipCData(nullptr);
      else InvalidXml();  // document type declarations among them
      continue;
    }
    if (c == u'?') {
      r.MoveNext();
      SkipProcessingInstruction();
      continue;
    }
    if (c == u'/') {
      r.MoveNext();
      FEndTag = true;
      FNamespaceStack->DecLevel();
    } else {
      FNamespaceStack->IncLevel();
    }
    ReadTagAfterLt();
    return true;
  }
}

// The usual tag, read straight from the decoded run: it stands whole in the buffer, has
// no more attributes than the fixed slots, declares no namespace and has no reference or
// escape in its values. Anything else (errors among it) returns false with the position
// unchanged, and the general reader below takes the tag from its start.
bool TXmlReader::TryReadTagFast() {
  TXmlStreamReader& r = *FReader;
  const char16_t* p = r.Cur();
  const char16_t* const name = p;
  const char16_t* colon = nullptr;
  for (;;) {
    p = SkipUntil(p, ClsNameStop);
    if (*p != u':') break;
    colon = p++;
  }
  if (*p == 0) return false;
  SetName(FTagName, name, static_cast<size_t>(p - name));
  FHasPrefix = colon != nullptr;
  if (FHasPrefix) {
    SetName(FRawNamespace, name, static_cast<size_t>(colon - name));
    SetName(FLocalName, colon + 1, static_cast<size_t>(p - colon - 1));
  } else {
    FRawNamespace.clear();
  }
  size_t count = 0;
  for (;;) {
    p = SkipSpace(p);
    if (*p == u'>') {
      r.SetCur(p + 1);
      break;
    }
    if (*p == u'/') {
      if (p[1] != u'>') return false;
      r.SetCur(p + 2);
      FIsEmpty = true;
      if (!FEndTag) FNamespaceStack->DecLevel();
      break;
    }
    if (*p == 0 || count == FAttsBase.size()) return false;
    const char16_t* const attName = p;
    const char16_t* attColon = nullptr;
    for (;;) {
      p = SkipUntil(p, ClsNameStop);
      if (*p != u':') break;
      attColon = p++;
    }
    const char16_t* const attNameEnd = p;
    const char16_t* value = nullptr;
    p = AttValue(p, value);
    if (!p) return false;
    const std::u16string_view prefix =
        attColon ? std::u16string_view(attName, static_cast<size_t>(attColon - attName)) : std::u16string_view();
    const char16_t* const localStart = attColon ? attColon + 1 : attName;
    const std::u16string_view local(localStart, static_cast<size_t>(attNameEnd - localStart));
    if (prefix == u"xmlns" || (prefix.empty() && local == u"xmlns")) return false;
    TXmlAtt& att = FAttsBase[count++];
    SetName(att.Name, local.data(), local.size());
    if (attColon) SetName(att.Prefix, prefix.data(), prefix.size());
    else att.Prefix.clear();
    att.Value.assign(value, static_cast<size_t>(p - value));
    ++p;
  }
  FAttsBaseLen = static_cast<int32_t>(count);
  return true;
}

bool TXmlReader::TryReadCell(TXmlCell& cell) {
  TXmlStreamReader& r = *FReader;
  // Text before a tag is passed over, as Read does.
  const char16_t* p = r.Cur();
  if (*p != u'<') p = std::find(p, r.End(), u'<');
  if (p[0] != u'<' || p[1] != u'c' || !IsNameEnd(p[2])) return false;
  p += 2;
  cell.R = {};
  cell.S = {};
  cell.T = {};
  cell.V = {};
  bool hasR = false, hasS = false, hasT = false;
  size_t count = 0;
  for (;;) {
    // The usual form first: one space, r, s or t, and ="value".
    if (p[0] == u' ' && (p[1] == u'r' || p[1] == u's' || p[1] == u't') && p[2] == u'=' && p[3] == u'"') {
      if (++count > FAttsBase.size()) return false;
      const char16_t* const value = p + 4;
      const char16_t* const end = ValueEnd(value, u'"');
      if (!end) return false;
      const std::u16string_view v(value, static_cast<size_t>(end - value));
      switch (p[1]) {
        case u'r': if (!hasR) { cell.R = v; hasR = true; } break;
        case u's': if (!hasS) { cell.S = v; hasS = true; } break;
        default: if (!hasT) { cell.T = v; hasT = true; } break;
      }
      p = end + 1;
      continue;
    }
    p = SkipSpace(p);
    if (*p == u'>' || *p == u'/') break;
    if (*p == 0 || ++count > FAttsBase.size()) return false;
    const char16_t* const name = p;
    if (p[1] == u'=' && !Is(p[0], ClsNameStop)) {
      ++p;  // the usual one-letter name
    } else {
      p = SkipUntil(p, ClsNameStop);
      if (*p == u':' || *p == 0) return false;
    }
    const size_t nameLen = static_cast<size_t>(p - name);
    const char16_t* value = nullptr;
    p = AttValue(p, value);
    if (!p) return false;
    const std::u16string_view v(value, static_cast<size_t>(p - value));
    ++p;
    if (nameLen == 1) {
      // The first of equal names counts, as GetAttribute finds it.
      switch (*name) {
        case u'r': if (!hasR) { cell.R = v; hasR = true; } break;
        case u's': if (!hasS) { cell.S = v; hasS = true; } break;
        case u't': if (!hasT) { cell.T = v; hasT = true; } break;
        default: break;
      }
    } else if (nameLen == 5 && std::u16string_view(name, 5) == u"xmlns") {
      return false;
    }
  }
  cell.HasV = false;
  cell.HasInline = false;
  cell.IsEmptyElement = *p == u'/';
  if (cell.IsEmptyElement) {
    if (p[1] != u'>') return false;
    p += 2;
  } else {
    ++p;
    if (*p != u'<') p = std::find(p, r.End(), u'<');
    if (p[0] != u'<') return false;
    if (p[1] == u'v' && p[2] == u'>') {
      const char16_t* const text = p + 3;
      p = TextEnd(text);
      // The 0 at the end of the run stops each comparison in time.
      if (p[0] != u'<' || p[1] != u'/' || p[2] != u'v' || p[3] != u'>') return false;
      cell.V = std::u16string_view(text, static_cast<size_t>(p - text));
      cell.HasV = true;
      p += 4;
      if (*p != u'<') p = std::find(p, r.End(), u'<');
      if (p[0] != u'<') return false;
    } else if (p[1] == u'i' && p[2] == u's' && p[3] == u'>') {
      // An inline string of one plain text: <is><t>text</t></is>, the text element with
      // no attribute or just xml:space="preserve" (which changes nothing read here).
      p += 4;
      if (*p != u'<') p = std::find(p, r.End(), u'<');
      if (p[0] != u'<' || p[1] != u't') return false;
      static constexpr std::u16string_view kPreserve = u" xml:space=\"preserve\">";
      if (p[2] == u'>') {
        p += 3;
      } else if (std::u16string_view(p + 2, static_cast<size_t>(r.End() - (p + 2))).starts_with(kPreserve)) {
        p += 2 + kPreserve.size();
      } else {
        return false;
      }
      const char16_t* const text = p;
      p = TextEnd(text);
      if (p[0] != u'<' || p[1] != u'/' || p[2] != u't' || p[3] != u'>') return false;
      cell.V = std::u16string_view(text, static_cast<size_t>(p - text));
      p += 4;
      if (*p != u'<') p = std::find(p, r.End(), u'<');
      if (p[0] != u'<' || p[1] != u'/' || p[2] != u'i' || p[3] != u's' || p[4] != u'>') return false;
      p += 5;
      if (*p != u'<') p = std::find(p, r.End(), u'<');
      if (p[0] != u'<') return false;
      cell.HasInline = true;
    }
    if (p[1] != u'/' || p[2] != u'c' || p[3] != u'>') return false;
    p += 4;
  }
  LandAfterFastElements(p, u"c");
  return true;
}

const char16_t* TXmlReader::PlainTextEnd(const char16_t* p) { return TextEnd(p); }

void TXmlReader::LandAfterFastElements(const char16_t* p, std::u16string_view name) {
  FReader->SetCur(p);
  ClearAttributes();
  FEndTag = true;
  FIsEmpty = false;
  if (FTagName != name) FTagName.assign(name);
  FHasPrefix = false;
  FRawNamespace.clear();
  // The levels as reading the start and the end tag leave them; the elements declare
  // nothing.
  FNamespaceStack->IncLevel();
  FNamespaceStack->DecLevel();
}

bool TXmlReader::TryReadTextChild(char16_t child, std::u16string_view& text) {
  if (FEndTag || FIsEmpty) return false;
  TXmlStreamReader& r = *FReader;
  const char16_t* p = r.Cur();
  if (*p != u'<') p = std::find(p, r.End(), u'<');
  if (p[0] != u'<' || p[1] != child || !IsNameEnd(p[2])) return false;
  p += 2;
  // The child's attributes are passed over; they must not declare a namespace.
  for (size_t count = 0;; ++count) {
    p = SkipSpace(p);
    if (*p == u'>') break;
    if (*p == 0 || *p == u'/' || count == FAttsBase.size()) return false;
    const char16_t* const name = p;
    const char16_t* colon = nullptr;
    for (;;) {
      p = SkipUntil(p, ClsNameStop);
      if (*p != u':') break;
      colon = p++;
    }
    const std::u16string_view prefix = colon ? std::u16string_view(name, static_cast<size_t>(colon - name)) : std::u16string_view();
    const char16_t* const localStart = colon ? colon + 1 : name;
    if (prefix == u"xmlns" || (!colon && std::u16string_view(localStart, static_cast<size_t>(p - localStart)) == u"xmlns"))
      return false;
    const char16_t* value = nullptr;
    p = AttValue(p, value);
    if (!p) return false;
    ++p;
  }
  const char16_t* const start = p + 1;
  p = TextEnd(start);
  if (p[0] != u'<' || p[1] != u'/' || p[2] != child || p[3] != u'>') return false;
  text = std::u16string_view(start, static_cast<size_t>(p - start));
  p += 4;
  if (*p != u'<') p = std::find(p, r.End(), u'<');
  // The element's own end tag, named as its start tag was.
  if (p[0] != u'<' || p[1] != u'/') return false;
  p += 2;
  for (char16_t c : FTagName) {
    if (*p != c) return false;
    ++p;
  }
  if (*p != u'>') return false;
  r.SetCur(p + 1);
  ClearAttributes();
  FEndTag = true;
  // The levels as reading the child's tags and the end tag leave them.
  FNamespaceStack->IncLevel();
  FNamespaceStack->DecLevel();
  FNamespaceStack->DecLevel();
  return true;
}

void TXmlReader::ReadTagAfterLt() {
  if (TryReadTagFast()) return;
  ReadName(FTagName);
  SplitName();
  SkipWhitespace();
  if (!TagEnds()) ReadAttributes();
}

// Kept out of line so that ClearAttributes stays small enough to be inlined everywhere.
__attribute__((noinline)) void TXmlReader::ClearExtraAttributes() {
  FAttsExtraList.clear();
  FAttsExtra.clear();
}

TXmlAtt& TXmlReader::NewAttribute() {
  if (FAttsBaseLen < static_cast<int32_t>(FAttsBase.size())) return FAttsBase[static_cast<size_t>(FAttsBaseLen)];
  FAttsExtraList.emplace_back();
  return FAttsExtraList.back();
}

void TXmlReader::ReadAttValue(char16_t quote, std::u16string& out) {
  TXmlStreamReader& r = *FReader;
  out.clear();
  for (;;) {
    const char16_t* p = r.Cur();
    const char16_t* e = r.End();
    const char16_t* q = p;
    while (q < e && *q != quote && *q != u'&' && *q != u'_') ++q;
    out.append(p, static_cast<size_t>(q - p));
    r.SetCur(q);
    if (q == e) {
      if (!r.Fill()) InvalidXml();
      continue;
    }
    r.MoveNext();
    if (*q == quote) return;
    if (*q == u'&') AppendReference(out);
    else AppendEscape(out);
  }
}

void TXmlReader::ReadAttributes() {
  TXmlStreamReader& r = *FReader;
  do {
    SkipWhitespace();
    ReadName(FScratch);
    SkipWhitespace();
    if (r.NextCharNotEOF() != u'=') InvalidXml();
    SkipWhitespace();
    const int quote = r.NextCharNotEOF();
    if (quote != u'"' && quote != u'\'') InvalidXml();
    const bool isBase = FAttsBaseLen < static_cast<int32_t>(FAttsBase.size());
    TXmlAtt& att = NewAttribute();
    att.Name.swap(FScratch);  // the name read above; no copy in the common case
    ReadAttValue(static_cast<char16_t>(quote), att.Value);
    const size_t colon = att.Name.rfind(u':');
    if (colon == std::u16string::npos) {
      att.Prefix.clear();
    } else {
      att.Prefix.assign(att.Name, 0, colon);
      att.Name.erase(0, colon + 1);
    }
    if (att.Prefix == u"xmlns" || (att.Prefix.empty() && att.Name == u"xmlns")) {
      FNamespaceStack->Add(att.Prefix.empty() ? std::u16string_view() : std::u16string_view(att.Name), att.Value);
      if (!isBase) FAttsExtraList.pop_back();
    } else if (isBase) {
      ++FAttsBaseLen;
    } else {
      // A repeated local name among the extra attributes replaces the earlier one.
      auto [it, added] = FAttsExtra.try_emplace(att.Name, FAttsExtraList.size() - 1);
      if (!added) {
        FAttsExtraList[it->second] = std::move(att);
        FAttsExtraList.pop_back();
      }
    }
    SkipWhitespace();
  } while (!TagEnds());
  if (!FAttsExtraList.empty()) RekeyExtraAttributes();
}

void TXmlReader::RekeyExtraAttributes() {
  FAttsExtra.clear();
  for (size_t i = 0; i < FAttsExtraList.size(); ++i) {
    const TXmlAtt& att = FAttsExtraList[i];
    std::u16string key = att.Prefix.empty() ? std::u16string() : FindNamespace(att.Prefix);
    key += u':';
    key += att.Name;
    FAttsExtra[key] = i;
  }
}

const std::u16string& TXmlReader::GetAttribute(std::u16string_view name) const {
  for (int32_t i = 0; i < FAttsBaseLen; ++i) {
    if (FAttsBase[static_cast<size_t>(i)].Name == name) return FAttsBase[static_cast<size_t>(i)].Value;
  }
  if (!FAttsExtra.empty()) {
    std::u16string key(u":");
    key += name;
    auto it = FAttsExtra.find(key);
    if (it != FAttsExtra.end()) return FAttsExtraList[it->second].Value;
  }
  return FEmpty;
}

const std::u16string& TXmlReader::GetAttribute(std::u16string_view name, std::u16string_view namespaceUri) {
  for (int32_t i = 0; i < FAttsBaseLen; ++i) {
    const TXmlAtt& att = FAttsBase[static_cast<size_t>(i)];
    if (att.Name == name && LookupNamespace(att.Prefix) == namespaceUri) return att.Value;
  }
  if (!FAttsExtra.empty()) {
    std::u16string key(namespaceUri);
    key += u':';
    key += name;
    auto it = FAttsExtra.find(key);
    if (it != FAttsExtra.end()) return FAttsExtraList[it->second].Value;
  }
  return FEmpty;
}

int32_t TXmlReader::AttributeCount() const {
  return FAttsBaseLen + static_cast<int32_t>(FAttsExtraList.size());
}

std::vector<TXmlAtt> TXmlReader::GetAttributes() const {
  std::vector<TXmlAtt> out(FAttsBase.begin(), FAttsBase.begin() + FAttsBaseLen);
  out.insert(out.end(), FAttsExtraList.begin(), FAttsExtraList.end());
  return out;
}

// ---- namespaces -------------------------------------------------------------------------

const std::u16string& TXmlReader::GetNamespace() { return FindNamespace(FRawNamespace); }

const std::u16string& TXmlReader::FindNamespace(std::u16string_view prefix) {
  const std::u16string* uri = FNamespaceStack->TryGetValue(prefix);
  if (!uri) NamespaceNotFound();
  return *uri;
}

const std::u16string& TXmlReader::FindAttNamespace(std::u16string_view prefix) {
  return prefix.empty() ? FEmpty : FindNamespace(prefix);
}

const std::u16string& TXmlReader::LookupNamespace(std::u16string_view prefix) {
  if (prefix.empty()) return FEmpty;
  const std::u16string* uri = FNamespaceStack->TryGetValue(prefix);
  return uri ? *uri : FEmpty;
}

// ---- element content --------------------------------------------------------------------

bool TXmlReader::TryReadElementContentAsString(std::u16string& text) {
  text.clear();
  if (FIsEmpty || FEndTag) return true;
  TXmlStreamReader& r = *FReader;
  for (;;) {
    const char16_t* p = r.Cur();
    const char16_t* e = r.End();
    // Up to what ends or interrupts the text, sixteen characters at a time; a 0 before the
    // run's end is a character of the text.
    const char16_t* q = TextEnd(p);
    while (q < e && *q == 0) q = TextEnd(q + 1);
    text.append(p, static_cast<size_t>(q - p));
    r.SetCur(q);
    if (q == e) {
      if (!r.Fill()) InvalidXml();
      continue;
    }
    const char16_t c = *q;
    r.MoveNext();
    if (c == u'&') {
      AppendReference(text);
    } else if (c == u'_') {
      AppendEscape(text);
    } else if (c == u'\r') {
      text += u'\n';
      if (r.PeekCharNotEOF() == u'\n') r.MoveNext();
    } else {  // '<'
      const int c2 = r.PeekCharNotEOF();
      if (c2 < 0) InvalidXml();
      if (c2 == u'!') {
        r.MoveNext();
        const int c3 = r.NextCharNotEOF();
        if (c3 == u'-') SkipComment();
        else if (c3 == u'[') SkipCData(&text);
        else InvalidXml();
      } else if (c2 == u'?') {
        r.MoveNext();
        SkipProcessingInstruction();
      } else if (c2 == u'/') {
        r.MoveNext();
        ClearAttributes();
        FEndTag = true;
        FIsEmpty = false;
        FNamespaceStack->DecLevel();
        ReadTagAfterLt();
        return true;
      } else {
        // A child element: leave it for the next Read.
        r.Backup(u'<');
        text.clear();
        return false;
      }
    }
  }
}

void TXmlReader::ReadElementContentAsString(std::u16string& text) {
  if (FIsEmpty) {
    text.clear();
    Read();
    return;
  }
  if (!TryReadElementContentAsString(text)) InvalidXml();
  Read();
}

std::u16string TXmlReader::ReadElementContentAsString() {
  std::u16string text;
  ReadElementContentAsString(text);
  return text;
}

int32_t TXmlReader::ReadElementContentAsInt() {
  ReadElementContentAsString(FScratch);
  std::u16string_view s(FScratch);
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  std::u16string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+')) {
    negative = digits[0] == u'-';
    digits.remove_prefix(1);
  }
  int64_t v = ParseDigits(digits, false);
  if (v < 0 || v > 0x80000000LL || (!negative && v > 0x7FFFFFFF)) NotAnInteger(s);
  return static_cast<int32_t>(negative ? -v : v);
}

void TXmlReader::ReadStartElement(std::u16string_view name) {
  if (FTagName != name) InvalidXml();
  Read();
}

// ---- skipping and raw content -----------------------------------------------------------

void TXmlReader::LandOnEndTag() {
  ClearAttributes();
  FEndTag = true;
  FIsEmpty = false;
  FNamespaceStack->DecLevel();
}

// Passes over the content of the current start tag, counting every start and end tag (a
// "</x>" inside a comment or CDATA section is no tag), and stops on the matching end tag.
void TXmlReader::ScanToCloseTag(std::u16string* raw, std::vector<std::u16string>* usedPrefixes,
                                std::vector<std::u16string>* declaredPrefixes) {
  TXmlStreamReader& r = *FReader;
  auto next = [&]() -> char16_t {
    const char16_t c = r.NextChar();
    if (raw) *raw += c;
    return c;
  };
  int depth = 1;
  std::u16string name;
  for (;;) {
    // Text: copied in runs up to the next "<".
    size_t mark = 0;
    for (;;) {
      const char16_t* p = r.Cur();
      const char16_t* e = r.End();
      const char16_t* lt = std::find(p, e, u'<');
      if (raw) raw->append(p, static_cast<size_t>(lt - p));
      if (lt < e) {
        r.SetCur(lt);
        break;
      }
      r.SetCur(e);
      if (!r.Fill()) TXmlStreamReader::ThrowEof();
    }
    if (raw) mark = raw->size();
    next();  // '<'
    const char16_t c = next();
    if (c == u'!') {
      const char16_t c2 = next();
      if (c2 == u'-') {
        if (next() != u'-') InvalidXml();
        for (int hyphens = 0;;) {
          const char16_t x = next();
          if (x == u'>' && hyphens >= 2) break;
          hyphens = x == u'-' ? hyphens + 1 : 0;
        }
      } else if (c2 == u'[') {
        for (int brackets = 0;;) {
          const char16_t x = next();
          if (x == u'>' && brackets >= 2) break;
          brackets = x == u']' ? brackets + 1 : 0;
        }
      } else {
        InvalidXml();
      }
      continue;
    }
    if (c == u'?') {
      for (bool question = false;;) {
        const char16_t x = next();
        if (x == u'>' && question) break;
        question = x == u'?';
      }
      continue;
    }
    if (c == u'/') {
      name.clear();
      char16_t x = next();
      while (x != u'>' && !IsWhitespace(x)) {
        name += x;
        x = next();
      }
      while (x != u'>') x = next();
      if (--depth == 0) {
        if (raw) raw->resize(mark);
        FTagName = name;
        SplitName();
        LandOnEndTag();
        return;
      }
      continue;
    }
    // A start tag: its name, then attributes up to ">" or "/>", quotes respected.
    name.assign(1, c);
    char16_t x = next();
    while (!IsNameEnd(x)) {
      name += x;
      x = next();
    }
    if (usedPrefixes) AddUnique(*usedPrefixes, PrefixOf(name));
    std::u16string attName;
    bool empty = false;
    for (;;) {
      if (x == u'>') break;
      if (x == u'/') {
        x = next();
        if (x == u'>') {
          empty = true;
          break;
        }
        continue;
      }
      if (x == u'"' || x == u'\'') {
        const char16_t quote = x;
        while (next() != quote) {
        }
      } else if (x == u'=') {
        if (usedPrefixes && declaredPrefixes) {
          const std::u16string_view a(attName);
          if (a.substr(0, 6) == u"xmlns:") AddUnique(*declaredPrefixes, a.substr(6));
          else if (a == u"xmlns") AddUnique(*declaredPrefixes, u"");
          else if (!PrefixOf(a).empty()) AddUnique(*usedPrefixes, PrefixOf(a));
        }
        attName.clear();
      } else if (IsWhitespace(x)) {
        // names end at whitespace; "a = 'v'" keeps the name until "="
      } else {
        attName += x;
      }
      x = next();
    }
    if (!empty) ++depth;
  }
}

void TXmlReader::Skip() {
  if (!FIsEmpty && !FEndTag) ScanToCloseTag(nullptr, nullptr, nullptr);
  Read();
}

std::u16string TXmlReader::ReadUntilCloseTag() {
  std::u16string raw;
  if (!FIsEmpty && !FEndTag) ScanToCloseTag(&raw, nullptr, nullptr);
  return raw;
}

std::u16string TXmlReader::ReadOuterXml() {
  if (FEndTag) return {};
  const std::u16string tagName = FTagName;
  const bool isEmpty = FIsEmpty;
  const std::vector<TXmlAtt> atts = GetAttributes();
  std::u16string out(u"<");
  out += tagName;
  // Declarations made on this element, then those it needs from further out.
  std::vector<std::u16string> written;
  for (const auto& e : FNamespaceStack->Entries()) {
    if (e.Level == FNamespaceStack->GlobalLevel() && &e != &FNamespaceStack->Entries()[0] &&
        &e != &FNamespaceStack->Entries()[1]) {
      AddUnique(written, e.Pref);
    }
  }
  out += FNamespaceStack->GetPrefixes();

  std::vector<std::u16string> used;
  std::vector<std::u16string> declaredInside;
  AddUnique(used, PrefixOf(tagName));
  for (const TXmlAtt& a : atts) {
    if (!a.Prefix.empty()) AddUnique(used, a.Prefix);
  }
  std::u16string content;
  if (!isEmpty) ScanToCloseTag(&content, &used, &declaredInside);
  for (const std::u16string& prefix : used) {
    if (prefix == u"xml" || std::find(written.begin(), written.end(), prefix) != written.end()) continue;
    if (std::find(declaredInside.begin(), declaredInside.end(), prefix) != declaredInside.end()) continue;
    const std::u16string* uri = FNamespaceStack->TryGetValue(prefix);
    if (!uri || (prefix.empty() && uri->empty())) continue;
    out += u" xmlns";
    if (!prefix.empty()) {
      out += u':';
      out += prefix;
    }
    out += u" = \"";
    AppendEscapedAttValue(out, *uri);
    out += u'"';
  }
  for (const TXmlAtt& a : atts) {
    out += u' ';
    if (!a.Prefix.empty()) {
      out += a.Prefix;
      out += u':';
    }
    out += a.Name;
    out += u" = \"";
    AppendEscapedAttValue(out, a.Value);
    out += u'"';
  }
  if (isEmpty) out += u" /";
  out += u'>';
  if (!isEmpty) {
    out += content;
    out += u"</";
    out += tagName;
    out += u'>';
  }
  Read();
  return out;
}

}  // namespace xlr
