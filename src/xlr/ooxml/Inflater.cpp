#include "xlr/ooxml/Inflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef XLR_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "xlr/core/XlrMessages.h"

namespace xlr {

#ifdef XLR_HAVE_ISAL
namespace {
// ISA-L inflates into a buffer of its own and the caller is served from it: where the
// output stops (and where broken data is noticed) then follows from the data alone, not
// from how much each caller asks for at a time. A caller with room for a whole buffer, and
// nothing left to serve, is inflated into directly, given exactly a buffer's room: ISA-L
// sees the same calls either way, and the copy is saved.
constexpr unsigned kFastBuffer = TInflater::Step;
}  // namespace
#endif

struct TInflater::TState {
  bool Fast = false;
  z_stream Z{};
#ifdef XLR_HAVE_ISAL
  std::unique_ptr<inflate_state> Isal;
  std::unique_ptr<uint8_t[]> Out;
  unsigned OutPos = 0, OutLen = 0;
  int After = Z_OK;  // what comes once Out is given out: Z_STREAM_END, Z_DATA_ERROR or more

  // One call of ISA-L with a buffer's room at out: how many bytes it made. After tells
  // when the data ended or broke.
  unsigned Step(uint8_t*& in, unsigned& inLength, uint8_t* out) {
    inflate_state& s = *Isal;
    s.next_in = in;
    s.avail_in = inLength;
    s.next_out = out;
    s.avail_out = kFastBuffer;
    const int r = isal_inflate(&s);
    in = s.next_in;
    inLength = s.avail_in;
    if (r != ISAL_DECOMP_OK) After = Z_DATA_ERROR;
    else if (s.block_state == ISAL_BLOCK_FINISH) After = Z_STREAM_END;
    return kFastBuffer - s.avail_out;
  }
  // The code of a call that gave bytes or took input (progress) or did neither. Broken
  // data is reported by a call that gives nothing, after every byte before it.
  int Code(bool progress) const {
    if (OutPos == OutLen && After == Z_STREAM_END) return Z_STREAM_END;
    if (progress) return Z_OK;
    return OutPos == OutLen && After == Z_DATA_ERROR ? Z_DATA_ERROR : Z_BUF_ERROR;
  }
#endif
};

TInflater::TInflater(TEngine engine) : FState(std::make_unique<TState>()) {
#ifdef XLR_HAVE_ISAL
  if (engine == TEngine::Fast) {
    FState->Fast = true;
    FState->Isal = std::make_unique<inflate_state>();
    FState->Out = std::make_unique_for_overwrite<uint8_t[]>(kFastBuffer);
    isal_inflate_init(FState->Isal.get());
    FState->Isal->crc_flag = ISAL_DEFLATE;
    return;
  }
#else
  (void)engine;
#endif
  if (inflateInit2(&FState->Z, -15) != Z_OK) throw EXlrException(u"Invalid zip file.");
}

TInflater::~TInflater() {
  if (!FState->Fast) inflateEnd(&FState->Z);
}

void TInflater::Reset() {
  next_in = nullptr;
  avail_in = 0;
#ifdef XLR_HAVE_ISAL
  if (FState->Fast) {
    isal_inflate_reset(FState->Isal.get());
    FState->Isal->crc_flag = ISAL_DEFLATE;
    FState->OutPos = FState->OutLen = 0;
    FState->After = Z_OK;
    return;
  }
#endif
  inflateReset(&FState->Z);
}

bool TInflater::Buffered() const {
#ifdef XLR_HAVE_ISAL
  return FState->Fast;
#else
  return false;
#endif
}

int TInflater::InflateView(const uint8_t*& data, unsigned& size, unsigned max) {
  size = 0;
#ifdef XLR_HAVE_ISAL
  if (FState->Fast) {
    TState& t = *FState;
    const unsigned inBefore = avail_in;
    if (t.OutPos == t.OutLen && t.After == Z_OK) {
      // Inflate's call for a caller without room for a whole buffer.
      t.OutLen = t.Step(next_in, avail_in, t.Out.get());
      t.OutPos = 0;
    }
    size = std::min(max, t.OutLen - t.OutPos);
    data = t.Out.get() + t.OutPos;
    t.OutPos += size;
    return t.Code(size > 0 || avail_in != inBefore);
  }
#else
  (void)data;
  (void)max;
#endif
  throw std::logic_error("TInflater::InflateView without a buffer of its own");
}

int TInflater::Inflate() {
#ifdef XLR_HAVE_ISAL
  if (FState->Fast) {
    TState& t = *FState;
    const unsigned inBefore = avail_in;
    unsigned given = 0;
    for (;;) {
      if (t.OutPos < t.OutLen) {
        const unsigned n = std::min(avail_out, t.OutLen - t.OutPos);
        std::memcpy(next_out, t.Out.get() + t.OutPos, n);
        next_out += n;
        avail_out -= n;
        t.OutPos += n;
        given += n;
        if (avail_out == 0) break;
        continue;
      }
      if (t.After != Z_OK) break;
      const bool direct = avail_out >= kFastBuffer;
      const unsigned made = t.Step(next_in, avail_in, direct ? next_out : t.Out.get());
      if (direct) {
        next_out += made;
        avail_out -= made;
        given += made;
        t.OutPos = t.OutLen = 0;
      } else {
        t.OutPos = 0;
        t.OutLen = made;
      }
      if (t.After == Z_OK && made == 0) break;  // more input needed
      if (direct && avail_out == 0) break;
    }
    return t.Code(given > 0 || avail_in != inBefore);
  }
#endif
  z_stream& z = FState->Z;
  z.next_in = next_in;
  z.avail_in = avail_in;
  z.next_out = next_out;
  z.avail_out = avail_out;
  int r = inflate(&z, Z_NO_FLUSH);
  next_in = z.next_in;
  avail_in = z.avail_in;
  next_out = z.next_out;
  avail_out = z.avail_out;
  // Whatever else zlib reports (a need for a dictionary, which raw deflate never asks for
  // honestly; broken state) is broken data to the reader.
  if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) r = Z_DATA_ERROR;
  return r;
}

}  // namespace xlr
