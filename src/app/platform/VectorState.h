// Some drawing code of the system's libraries leaves the upper halves of the AVX registers
// in use on x86-64. Until they are cleared, every SSE instruction of that thread runs at a
// fraction of its speed, and a thread started from it inherits the state: reading a table
// after the window had painted took twice as long as without the window.
#pragma once

namespace qv {

// Clears the upper halves of the AVX registers of the calling thread (nothing elsewhere).
void ClearUpperVectorState();

}  // namespace qv
