// A value the library makes while the program loads, or earlier when asked for earlier.
#pragma once

#include <pthread.h>

#include <new>

namespace xlr {

// A function-local static with a dynamic initializer is made on its first use behind a
// guard, and the guard is a lock that a fork can leave held: a child forked while another
// thread makes the value would wait for it for ever. A namespace-scope object is made at
// load, but the language leaves the order between files open, so another file's start-up
// code (a caller's, with threads of its own) could find it unmade.
//
// So Make() is called once, by the first thread that asks (pthread_once: threads that ask
// meanwhile wait, and a child forked while it runs makes the value again, as glibc starts
// an unfinished pthread_once over in a child). The file that owns the value asks for it at
// load (a namespace-scope initializer calling Get), so that in a program that does not read
// before main it is made on the one thread that loads the program. Both holders are
// constant initialized; the value is never destroyed: a thread still reading while the
// program exits finds it whole. What can be a constant is one instead (see NeverDestroyed.h).
template <class T, auto Make>
class TMadeAtLoad {
public:
  static T& Get() {
    pthread_once(&FOnce, [] { ::new (static_cast<void*>(FBytes)) T(Make()); });
    return *std::launder(reinterpret_cast<T*>(FBytes));
  }

private:
  static constinit inline pthread_once_t FOnce = PTHREAD_ONCE_INIT;
  alignas(T) static constinit inline unsigned char FBytes[sizeof(T)] = {};
};

}  // namespace xlr
