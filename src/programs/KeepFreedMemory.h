// How a program keeps the memory it frees: a setting of the whole process, so it is the
// programs' (the browser, xlr-dump, the benches), never the reader library's.
#pragma once

#include <cstdlib>  // brings the C library's __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace programs {

// A reading takes its cells, strings and read-ahead in blocks of a few hundred KB, and
// the catalogue builds a new reading while the one before is still shown, then frees the
// old one. By default the C library maps every block of 128 KB or more on its own and
// unmaps it when freed: each block is zeroed and mapped anew, and every map and unmap
// stops the process's other threads at their next page fault (on a virtual machine up to
// a few milliseconds a megabyte, a good part of a reading). From this call on, the
// process takes blocks of up to 32 MB from its own heaps and keeps what it frees, up to
// 512 MB, for its next blocks. Called once at the start of main, before any thread.
inline void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Setting either also ends the library's own adjusting of the two as blocks come and go.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

}  // namespace programs
