#include "xlr/core/BlockMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace xlr {

namespace {
size_t RoundUp(size_t bytes, size_t to) {
  if (bytes > SIZE_MAX - (to - 1)) throw std::bad_alloc();
  return (bytes + to - 1) & ~(to - 1);
}

// Under the sanitizers the heap stands in for mappings, so that they watch every block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMapHuge = false;
#else
constexpr bool kMapHuge = true;
#endif
}  // namespace

void* AllocateHuge(size_t bytes) {
  bytes = RoundUp(bytes == 0 ? 1 : bytes, HugeChunkBytes);
#if defined(__linux__)
  if constexpr (kMapHuge) {
    // Map one chunk more than asked and cut the ends off, which leaves the rest on a
    // chunk boundary: huge pages need it.
    if (bytes > SIZE_MAX - HugeChunkBytes) throw std::bad_alloc();
    const size_t span = bytes + HugeChunkBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + HugeChunkBytes - 1) & ~uintptr_t(HugeChunkBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + span;
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    void* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE);  // only a wish: without huge pages it still works
#endif
    return p;
  }
#endif
  void* p = ::operator new(bytes, std::align_val_t{HugeChunkBytes});
  std::memset(p, 0, bytes);
  return p;
}

void FreeHuge(void* p, size_t bytes) noexcept {
  if (!p) return;
  bytes = RoundUp(bytes == 0 ? 1 : bytes, HugeChunkBytes);
#if defined(__linux__)
  if constexpr (kMapHuge) {
    munmap(p, bytes);
    return;
  }
#endif
  ::operator delete(p, std::align_val_t{HugeChunkBytes});
}

TZeroedMemory::TZeroedMemory(size_t bytes) : FBytes(bytes) {
  if (bytes >= HugeChunkBytes) {
    FPtr = AllocateHuge(bytes);
    return;
  }
  // calloc: the zeros of fresh pages come from the system, not from a pass over them.
  FPtr = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!FPtr) throw std::bad_alloc();
}

TZeroedMemory::~TZeroedMemory() {
  if (FBytes >= HugeChunkBytes) FreeHuge(FPtr, FBytes);
  else std::free(FPtr);
}

void* TBlockMemory::Take(size_t bytes, size_t align) {
  if (bytes == 0) bytes = 1;
  if (align == 0 || (align & (align - 1)) != 0 || align > HugeChunkBytes) throw std::bad_alloc();
  if (FTaken < HeapBytes) {
    FHeap.reserve(FHeap.size() + 1);
    void* p = ::operator new(bytes, std::align_val_t{align});
    FHeap.push_back({p, align});
    FTaken += bytes;
    return p;
  }
  const size_t pad = (align - (reinterpret_cast<uintptr_t>(FPos) & (align - 1))) & (align - 1);
  if (FPos == nullptr || pad > FLeft || bytes > FLeft - pad) {
    FMappings.reserve(FMappings.size() + 1);
    const size_t mapped = RoundUp(bytes, HugeChunkBytes);
    void* chunk = AllocateHuge(mapped);
    FMappings.push_back({chunk, mapped});
    FTaken += bytes;
    if (mapped - bytes > FLeft) {
      // What is left of the new mapping is where the next blocks go, unless the current
      // chunk has more room.
      FPos = static_cast<unsigned char*>(chunk) + bytes;
      FLeft = mapped - bytes;
    }
    return chunk;
  }
  unsigned char* p = FPos + pad;
  FPos = p + bytes;
  FLeft -= pad + bytes;
  FTaken += bytes;
  return p;
}

void TBlockMemory::Clear() noexcept {
  for (const THeapBlock& b : FHeap) ::operator delete(b.Ptr, std::align_val_t{b.Align});
  for (const TMapping& m : FMappings) FreeHuge(m.Ptr, m.Bytes);
  FHeap.clear();
  FMappings.clear();
  FPos = nullptr;
  FLeft = 0;
  FTaken = 0;
}

}  // namespace xlr
