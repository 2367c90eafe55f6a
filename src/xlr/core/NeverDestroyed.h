// A process-wide object that is made before any code runs and never destroyed.
#pragma once

#include <utility>

namespace xlr {

// Holds a T made by a constant expression (declare the holder constinit), so that start-up
// code of any file finds it whole, and never runs its destructor, so that a thread still
// reading while the program exits does too. (The compiler may still register this holder's
// empty destructor at start-up: that touches nothing.)
template <class T>
class TNeverDestroyed {
public:
  template <class... Args>
  constexpr explicit TNeverDestroyed(Args&&... args) : FValue(std::forward<Args>(args)...) {}
  TNeverDestroyed(const TNeverDestroyed&) = delete;
  TNeverDestroyed& operator=(const TNeverDestroyed&) = delete;
  ~TNeverDestroyed() {}

  T& operator*() { return FValue; }
  const T& operator*() const { return FValue; }
  T* operator->() { return &FValue; }
  const T* operator->() const { return &FValue; }

private:
  union {
    T FValue;
  };
};

}  // namespace xlr
