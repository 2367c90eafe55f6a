// Raw deflate (no header, window bits -15) for the zip reader, called the way zlib is:
// the caller sets next_in/avail_in and next_out/avail_out, Inflate moves them on and
// answers with zlib's codes. Built with ISA-L, the fast engine is ISA-L's inflater (some
// twice zlib's speed); without it, and on request, zlib. Both give the same bytes for the
// same data; broken data fails in either.
#pragma once

#include <cstdint>
#include <memory>

namespace xlr {

class TInflater {
public:
  enum class TEngine { Fast, Zlib };
  explicit TInflater(TEngine engine = TEngine::Fast);
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Output is made in steps of this size: room for a whole step is written into directly,
  // smaller room is served from a buffer of the inflater's own. ISA-L copies its 32 KB
  // window aside at the end of every call; large steps keep that copy a small share.
  static constexpr unsigned Step = 256 * 1024;

  // zlib's Z_OK (progress), Z_STREAM_END (the data ended, all given out), Z_BUF_ERROR (no
  // progress possible: input or output space needed) or Z_DATA_ERROR (broken data).
  int Inflate();
  // Inflate for a caller that reads the output where the inflater made it: up to max
  // bytes from data on, size set to how many (valid until the next call), with Inflate's
  // codes, the engine called as Inflate calls it for less room than a step. Only for the
  // fast engine, which keeps its output in a buffer of its own (Buffered()).
  int InflateView(const uint8_t*& data, unsigned& size, unsigned max);
  bool Buffered() const;
  // Ready for a new stream; the input is dropped.
  void Reset();

  uint8_t* next_in = nullptr;
  unsigned avail_in = 0;
  uint8_t* next_out = nullptr;
  unsigned avail_out = 0;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace xlr
