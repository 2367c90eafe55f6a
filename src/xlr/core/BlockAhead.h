// Memory made ready ahead of need on a thread of its own: a large block that a loader will
// fill next is allocated there and its pages faulted in, so that the loading thread does
// not stop for each fresh page when it gets there.
#pragma once

#include <cstddef>
#include <memory>

namespace xlr {

// Faults in the whole pages of [p, p + bytes) writable in one system call where the system
// has one (else by reading and writing back a byte of each page); the bytes stay as they
// are. A table read before it is written (zeroed by the system, as calloc leaves a large
// one) otherwise takes two faults a page, the second to copy the shared zero page.
void FaultInForWrite(void* p, size_t bytes);

class TBlockAhead {
public:
  // Blocks smaller than this are not worth a thread's work.
  static constexpr size_t MinBytes = 256 * 1024;

  // Blocks are taken and freed with plain operator new and delete.
  TBlockAhead() = default;
  // A block made ahead and not taken is freed (when it is ready).
  ~TBlockAhead();
  TBlockAhead(TBlockAhead&& other) noexcept : FState(std::move(other.FState)) {}
  TBlockAhead& operator=(TBlockAhead&& other) noexcept {
    if (this != &other) {
      Drop();
      FState = std::move(other.FState);
    }
    return *this;
  }

  // Starts making a block of `bytes` for a later Take, where it pays (a block of MinBytes or
  // more, a second core); one made before and not taken is dropped.
  void Prepare(size_t bytes);
  // The block made ahead when it holds `bytes` or more (waiting until it is ready), owned by
  // the caller from then on; null when there is none, or it is smaller (it stays for later).
  void* Take(size_t bytes);
  // A block is being made or waits to be taken.
  bool Pending() const { return FState != nullptr; }
  // Frees the block made ahead, if any (once it is ready).
  void Drop() noexcept;

  struct TState;

private:
  std::shared_ptr<TState> FState;
};

}  // namespace xlr
