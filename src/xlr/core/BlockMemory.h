// Memory for the large tables a workbook builds while it loads (cell slots, numbers,
// shared strings and their look-up): taken in blocks, freed all together.
//
// A fresh page costs a fault when it is first touched, and filling a table of tens of
// megabytes is then mostly faults (on a virtual machine, more so). Large blocks are
// therefore mapped on 2 MB boundaries and the system is asked to back them with huge
// pages: one fault per 2 MB instead of one per 4 KB. Small tables never get there, so a
// small workbook holds no more memory than before.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace xlr {

// The size and alignment of a huge page, and of the chunks cut into blocks.
inline constexpr size_t HugeChunkBytes = size_t(2) << 20;

// bytes rounded up to HugeChunkBytes, zero-filled, aligned to HugeChunkBytes, huge pages
// asked for. Throws std::bad_alloc. Free it with FreeHuge and the same byte count.
void* AllocateHuge(size_t bytes);
void FreeHuge(void* p, size_t bytes) noexcept;

// A zero-filled buffer of a fixed size: from the heap when small, a huge mapping when it
// is at least a chunk. Throws std::bad_alloc.
class TZeroedMemory {
public:
  TZeroedMemory() = default;
  explicit TZeroedMemory(size_t bytes);
  TZeroedMemory(const TZeroedMemory&) = delete;
  TZeroedMemory& operator=(const TZeroedMemory&) = delete;
  TZeroedMemory(TZeroedMemory&& other) noexcept
      : FPtr(std::exchange(other.FPtr, nullptr)), FBytes(std::exchange(other.FBytes, 0)) {}
  TZeroedMemory& operator=(TZeroedMemory&& other) noexcept {
    TZeroedMemory gone(std::move(other));
    std::swap(FPtr, gone.FPtr);
    std::swap(FBytes, gone.FBytes);
    return *this;
  }
  ~TZeroedMemory();
  void* Get() const { return FPtr; }

private:
  void* FPtr = nullptr;
  size_t FBytes = 0;
};

// Blocks handed out front to back and freed together by Clear or the destructor. The
// first HeapBytes come from the heap a block at a time; after them, blocks are cut from
// huge chunks (a block that does not fit in what is left of the chunk starts a new one;
// one larger than a chunk gets a mapping of its own). Block contents are not initialised.
class TBlockMemory {
public:
  static constexpr size_t HeapBytes = size_t(1) << 20;

  TBlockMemory() = default;
  TBlockMemory(const TBlockMemory&) = delete;
  TBlockMemory& operator=(const TBlockMemory&) = delete;
  TBlockMemory(TBlockMemory&& other) noexcept { Swap(other); }
  TBlockMemory& operator=(TBlockMemory&& other) noexcept {
    TBlockMemory gone(std::move(other));
    Swap(gone);
    return *this;
  }
  ~TBlockMemory() { Clear(); }

  // bytes of storage aligned to align (a power of two, at most HugeChunkBytes).
  void* Take(size_t bytes, size_t align = alignof(std::max_align_t));
  void Clear() noexcept;
  // Everything handed out so far.
  size_t Taken() const { return FTaken; }

private:
  void Swap(TBlockMemory& other) noexcept {
    FHeap.swap(other.FHeap);
    FMappings.swap(other.FMappings);
    std::swap(FPos, other.FPos);
    std::swap(FLeft, other.FLeft);
    std::swap(FTaken, other.FTaken);
  }
  struct THeapBlock {
    void* Ptr;
    size_t Align;
  };
  struct TMapping {
    void* Ptr;
    size_t Bytes;
  };
  std::vector<THeapBlock> FHeap;
  std::vector<TMapping> FMappings;
  unsigned char* FPos = nullptr;  // the free rest of the last chunk
  size_t FLeft = 0;
  size_t FTaken = 0;
};

}  // namespace xlr
