// How the process keeps the memory it frees.
#pragma once

namespace xlr {

// A reading takes its cells, strings and read-ahead in blocks of a few hundred KB, and
// the catalogue builds a new reading while the one before is still shown, then frees the
// old one. By default the C library maps every block of 128 KB or more on its own and
// unmaps it when freed: each block is zeroed and mapped anew, and every map and unmap
// stops the process's other threads at their next page fault (on a virtual machine up to
// a few milliseconds a megabyte, a good part of a reading). From this call on, the
// process takes blocks of up to 32 MB from its own heaps and keeps what it frees, up to
// 512 MB, for its next blocks. For programs, not for the library: called once at the
// start of main, before any thread.
void KeepFreedMemory();

}  // namespace xlr
