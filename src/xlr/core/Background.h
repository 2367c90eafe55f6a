// Work beside the reading thread: how many cores there are for it.
#pragma once

namespace xlr {

// The CPUs this process may run on (its affinity), at least 1. A worker thread pays only
// where another core runs it: on one it would only take turns with the reader.
int UsableCores();

}  // namespace xlr
