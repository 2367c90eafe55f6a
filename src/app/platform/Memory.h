// How the process keeps the memory it frees.
#pragma once

namespace qv {

// Every reading builds a new catalogue while the one before is still shown, and then frees
// the old one. By default the C library hands large freed blocks back to the system at
// once, and the next reading asks for them again, every page zeroed and mapped anew (on a
// virtual machine up to a few milliseconds a megabyte, a good part of a reading). From
// this call on, the process keeps what it frees, up to 512 MB, for its next blocks, and
// takes blocks of up to 32 MB from its own heaps, where freed ones can serve again. Called
// once at the start, before any thread.
void KeepFreedMemory();

}  // namespace qv
