#include "xlr/xml/XmlStreamReader.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xlr/core/XlrMessages.h"

namespace xlr {

void TXmlStreamReader::ThrowEof() { throw EXlrException(u"Reached the end of the xml file."); }

TXmlStreamReader::TXmlStreamReader(TStream& stream)
    : FStream(stream), StreamBuff(StreamBuffSize), Buffer(StreamBuffSize + 2 + ScanPadding) {
  DetectXMLEncoding();
}

namespace {
size_t ReadFull(TStream& s, uint8_t* dst, size_t count, bool& eof) {
  size_t got = 0;
  while (got < count) {
    const size_t n = s.Read(dst + got, count - got);
    if (n == 0) {
      eof = true;
      break;
    }
    got += n;
  }
  return got;
}
}  // namespace

void TXmlStreamReader::DetectXMLEncoding() {
  StreamBuffLen = ReadFull(FStream, StreamBuff.data(), StreamBuffSize, EofReached);
  if (StreamBuffLen == 0) {
    FEncodingType = TXMLEncodingType::UTF8;
    return;
  }
  if (StreamBuffLen < 3) throw EXlrException(u"Invalid XML file.");
  const uint8_t b0 = StreamBuff[0];
  const uint8_t b1 = StreamBuff[1];
  size_t skip = 0;
  if (b0 == 0xEF) {
    FEncodingType = TXMLEncodingType::UTF8;
    skip = 3;  // the mark is taken as read, whatever its other two bytes are
  } else if (b0 == 0xFE) {
    FEncodingType = TXMLEncodingType::BigEndianUTF16;
    skip = 2;
  } else if (b0 == 0xFF) {
    FEncodingType = TXMLEncodingType::UTF16;
    skip = 2;
  } else if (b0 == 0x00) {
    FEncodingType = TXMLEncodingType::BigEndianUTF16;
  } else if (b1 == 0x00) {
    FEncodingType = TXMLEncodingType::UTF16;
  } else {
    FEncodingType = TXMLEncodingType::UTF8;
  }
  std::memmove(StreamBuff.data(), StreamBuff.data() + skip, StreamBuffLen - skip);
  StreamBuffLen -= skip;
}

void TXmlStreamReader::Backup(char16_t c) {
  if (BuffPos > 1) {
    --BuffPos;
    Buffer[BuffPos] = c;
  } else {
    Buffer[0] = c;
    BuffPos = 0;
  }
}

std::u16string TXmlStreamReader::NextString(size_t count) {
  std::u16string out;
  while (out.size() < count) {
    const int c = NextCharNotEOF();
    if (c < 0) break;
    out += static_cast<char16_t>(c);
  }
  return out;
}

bool TXmlStreamReader::Fill() {
  if (FBeforeFill) FBeforeFill();
  const bool more = Decode();
  Buffer[BuffLen] = 0;
  return more;
}

bool TXmlStreamReader::Decode() {
  BuffPos = 1;
  BuffLen = 1;
  // UTF-8 is read where the stream holds it once no more than a cut sequence waits here
  // (the first block, read to find the encoding, is decoded from here).
  if (FEncodingType == TXMLEncodingType::UTF8 && StreamBuffLen < 4 && !EofReached) return DecodeView();
  for (;;) {
    if (!EofReached && StreamBuffLen < StreamBuffSize) {
      StreamBuffLen += ReadFull(FStream, StreamBuff.data() + StreamBuffLen, StreamBuffSize - StreamBuffLen, EofReached);
    }
    if (StreamBuffLen == 0) return false;
    size_t used = 0;
    switch (FEncodingType) {
      case TXMLEncodingType::UTF16: used = DecodeUtf16(StreamBuffLen, false); break;
      case TXMLEncodingType::BigEndianUTF16: used = DecodeUtf16(StreamBuffLen, true); break;
      default: used = DecodeUtf8(StreamBuff.data(), StreamBuffLen, EofReached); break;
    }
    std::memmove(StreamBuff.data(), StreamBuff.data() + used, StreamBuffLen - used);
    StreamBuffLen -= used;
    if (BuffLen > 1) return true;
    if (EofReached) {
      // An odd byte at the end of UTF-16 input is no character: the input ends here.
      StreamBuffLen = 0;
      return false;
    }
  }
}

size_t TXmlStreamReader::DecodeUtf16(size_t count, bool bigEndian) {
  const size_t n = count & ~size_t(1);
  const uint8_t* src = StreamBuff.data();
  char16_t* dst = Buffer.data() + 1;
  if (bigEndian) {
    for (size_t i = 0; i < n; i += 2) *dst++ = static_cast<char16_t>((src[i] << 8) | src[i + 1]);
  } else {
    for (size_t i = 0; i < n; i += 2) *dst++ = static_cast<char16_t>(src[i] | (src[i + 1] << 8));
  }
  BuffLen = 1 + n / 2;
  return n;
}

namespace {

// Decodes the one character at src[i] (i < n), of any kind, and moves past it. A byte that
// starts no character, a sequence cut short, an overlong form, a surrogate or a value past
// U+10FFFF gives one U+FFFD for the lead and the continuation bytes that fitted.
inline void DecodeOneUtf8(const uint8_t* src, size_t n, size_t& i, char16_t*& dst) {
  const uint8_t b = src[i];
  if (b < 0x80) {
    *dst++ = b;
    ++i;
    return;
  }
  uint32_t cp;
  size_t len;
  uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    cp = b & 0x1F; len = 2; min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    cp = b & 0x0F; len = 3; min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    cp = b & 0x07; len = 4; min = 0x10000;
  } else {
    *dst++ = 0xFFFD;
    ++i;
    return;
  }
  size_t k = 1;
  for (; k < len && i + k < n && (src[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (src[i + k] & 0x3F);
  if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *dst++ = 0xFFFD;
    i += k;
    return;
  }
  if (cp >= 0x10000) {
    cp -= 0x10000;
    *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *dst++ = static_cast<char16_t>(cp);
  }
  i += len;
}

}  // namespace

bool TXmlStreamReader::DecodeView() {
  // A view of at most this many bytes, and a sequence of at most 4 completed in front of
  // it, fit the buffer; a stream that holds no bytes of its own copies them behind the
  // cut sequence.
  constexpr size_t ViewBytes = StreamBuffSize - 4;
  for (;;) {
    const uint8_t* data = nullptr;
    const size_t n = FStream.ReadView(data, ViewBytes, StreamBuff.data() + 4);
    if (n == 0) {
      EofReached = true;
      if (StreamBuffLen > 0) DecodeUtf8(StreamBuff.data(), StreamBuffLen, true);
      StreamBuffLen = 0;
      return BuffLen > 1;
    }
    size_t taken = 0;
    if (StreamBuffLen > 0) {
      // The sequence cut by the last view's end takes the continuation bytes it still
      // needs, and is decoded as it would have been in one piece: whole, or cut short by a
      // byte that does not continue it.
      const uint8_t lead = StreamBuff[0];
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      while (StreamBuffLen < need && taken < n && (data[taken] & 0xC0) == 0x80) StreamBuff[StreamBuffLen++] = data[taken++];
      if (StreamBuffLen < need && taken == n) continue;  // still cut: the next view goes on with it
      DecodeUtf8(StreamBuff.data(), StreamBuffLen, true);
      StreamBuffLen = 0;
    }
    const size_t used = taken + DecodeUtf8(data + taken, n - taken, false);
    StreamBuffLen = n - used;
    std::memmove(StreamBuff.data(), data + used, StreamBuffLen);
    if (BuffLen > 1) return true;
  }
}

size_t TXmlStreamReader::DecodeUtf8(const uint8_t* src, size_t count, bool last) {
  size_t n = count;
  if (!last) {
    // Hold back a sequence cut by the end of the block for the next fill.
    size_t i = n;
    int cont = 0;
    while (i > 0 && cont < 3 && (src[i - 1] & 0xC0) == 0x80) {
      --i;
      ++cont;
    }
    if (i > 0 && src[i - 1] >= 0xC0) {
      const uint8_t lead = src[i - 1];
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (n - (i - 1) < need) n = i - 1;
    }
  }
  char16_t* dst = Buffer.data() + BuffLen;
  size_t i = 0;
  // Sixteen bytes from i on are there to read while i < end16, thirty-two while i < end32.
  const size_t end16 = n >= 15 ? n - 15 : 0;
#if defined(__SSE2__)
  const size_t end32 = n >= 31 ? n - 31 : 0;
#endif
  while (i < end16) {
    // ASCII is widened in runs, sixteen bytes at a time. Up to its next other byte it is
    // widened in the same step: all sixteen are stored (no more characters than bytes
    // come before them, so they fit) and only the ASCII ones are kept.
    size_t ascii;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, zero));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (high == 0) {
      dst += 16;
      i += 16;
      // A long run goes on thirty-two bytes a step.
      while (i < end32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 24), _mm_unpackhi_epi8(b, zero));
        dst += 32;
        i += 32;
      }
      continue;
    }
    ascii = static_cast<size_t>(std::countr_zero(high));
#else
    uint64_t w[2];
    std::memcpy(w, src + i, 16);
    for (int k = 0; k < 16; ++k) dst[k] = src[i + k];
    if (((w[0] | w[1]) & 0x8080808080808080ull) == 0) {
      dst += 16;
      i += 16;
      continue;
    }
    ascii = 0;
    while (src[i + ascii] < 0x80) ++ascii;
#endif
    dst += ascii;
    i += ascii;
    // Then the characters other than ASCII, one after another while they last, the usual
    // ones told by one look at their four bytes.
    while (i < end16) {
      uint32_t w;
      std::memcpy(&w, src + i, 4);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
      if ((w & 0xC0C0F0) == 0x8080E0 && (w & 0x200F) != 0 && (w & 0x200F) != 0x200D) {
        // Three bytes, neither overlong (E0 before 80..9F) nor a surrogate (ED before A0..BF).
        *dst++ = static_cast<char16_t>((w & 0x0F) << 12 | (w >> 2 & 0xFC0) | (w >> 16 & 0x3F));
        i += 3;
      } else if ((w & 0xC0E0) == 0x80C0 && (w & 0x1E) != 0) {
        // Two bytes, the lead not C0 or C1 (overlong).
        *dst++ = static_cast<char16_t>((w & 0x1F) << 6 | (w >> 8 & 0x3F));
        i += 2;
      } else if ((w & 0x80) == 0) {
        break;  // back to the ASCII runs
      } else {
        DecodeOneUtf8(src, n, i, dst);
      }
    }
  }
  while (i < n) DecodeOneUtf8(src, n, i, dst);
  BuffLen = static_cast<size_t>(dst - Buffer.data());
  return n;
}

}  // namespace xlr
