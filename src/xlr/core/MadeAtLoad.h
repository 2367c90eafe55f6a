// A value the library makes while the program loads, before any of its threads runs.
#pragma once

#include <new>

namespace xlr {

// A function-local static with a dynamic initializer is made on its first use behind a
// guard, and the guard is a lock: a child forked while another thread makes the value would
// wait for it for ever. A namespace-scope object is made at load, but the language leaves
// the order between files open, so another file's load-time code could find it unmade.
// This is made by the first call of Get, and the file that owns it makes that call at load
// (a namespace-scope initializer calling it), so it is made once, on the one thread that
// loads the program, whichever file asks first; later calls only read. It is never
// destroyed: a thread still reading while the program exits finds it whole.
template <class T>
class TMadeAtLoad {
public:
  constexpr TMadeAtLoad() noexcept = default;
  TMadeAtLoad(const TMadeAtLoad&) = delete;
  TMadeAtLoad& operator=(const TMadeAtLoad&) = delete;

  template <class Make>
  T& Get(Make make) {
    if (!FMade) {
      ::new (static_cast<void*>(FBytes)) T(make());
      FMade = true;
    }
    return *std::launder(reinterpret_cast<T*>(FBytes));
  }

private:
  alignas(T) unsigned char FBytes[sizeof(T)]{};
  bool FMade = false;
};

}  // namespace xlr
