// A stream over another (not owned) that counts the bytes read from it: what a reader
// takes from its file. The tests and the benchmarks that measure that share it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xlr/core/XlrStream.h"

namespace xlr::test {

class TCountingStream final : public TStream {
public:
  explicit TCountingStream(TStream& stream) : FStream(stream) {}
  size_t Read(void* buffer, size_t count) override {
    const size_t n = FStream.Read(buffer, count);
    Bytes += n;
    return n;
  }
  int64_t Position() const override { return FStream.Position(); }
  void SetPosition(int64_t pos) override { FStream.SetPosition(pos); }
  int64_t Size() const override { return FStream.Size(); }
  uint64_t Bytes = 0;

private:
  TStream& FStream;
};

}  // namespace xlr::test
