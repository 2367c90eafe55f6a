// A process-wide value set and read from any thread, handed out as a shared owner.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "xlr/core/ForkSafeMutex.h"
#include "xlr/core/NeverDestroyed.h"

namespace xlr {

// Holds one shared value: a reader keeps the value it got, so that one replaced meanwhile
// stays whole for as long as that reader holds it. Constant initialized and never destroyed
// (nor is the value it holds at exit): a thread may still read while the program exits.
template <class T>
class TSharedSlot {
public:
  constexpr TSharedSlot() noexcept = default;

  std::shared_ptr<const T> Get() const {
    const std::lock_guard<TForkSafeMutex> lock(FLock);
    return *FValue;
  }
  // Replaces the value (nullptr empties the slot); the one replaced is freed outside the lock.
  void Set(std::shared_ptr<const T> value) {
    const std::lock_guard<TForkSafeMutex> lock(FLock);
    FValue->swap(value);
  }

private:
  mutable TForkSafeMutex FLock;  // a forked child reads the slot too
  TNeverDestroyed<std::shared_ptr<const T>> FValue;
};

}  // namespace xlr
