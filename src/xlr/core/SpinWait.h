// A condition to wait for between threads, waited for with a short spin before sleeping:
// a thread put to sleep costs the one that wakes it a system call and itself a trip
// through the scheduler, far more than the microseconds of a spin on a virtual machine,
// where a sleeping core is woken through the host. Changes are made under the mutex and
// announced with Changed(); waiting without a second core only sleeps.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace xlr {

class TSpinWait {
public:
  // Announces a change made under the lock, waking the waiters.
  void Changed() {
    FEvents.fetch_add(1, std::memory_order_release);
    FCondition.notify_all();
  }
  // Waits until ready() holds (checked under the lock, which is held on return).
  template <class Ready>
  void Wait(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (Spin(lock, std::chrono::steady_clock::now() + SpinTime, ready)) return;
    FCondition.wait(lock, ready);
  }
  // The same, giving up at the deadline: whether ready() holds.
  template <class Ready>
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline, Ready ready) {
    if (Spin(lock, std::min(std::chrono::steady_clock::now() + SpinTime, deadline), ready)) return true;
    return FCondition.wait_until(lock, deadline, ready);
  }

private:
  // Checks ready() and, where spinning pays, spins until it holds or until passes; the
  // lock is held on return.
  template <class Ready>
  bool Spin(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until, Ready& ready) {
    if (ready()) return true;
    if (!Spins()) return false;
    uint32_t seen = FEvents.load(std::memory_order_acquire);
    lock.unlock();
    for (uint32_t i = 1;; ++i) {
      Relax();
      if (FEvents.load(std::memory_order_acquire) != seen) {
        lock.lock();
        if (ready()) return true;
        seen = FEvents.load(std::memory_order_acquire);
        lock.unlock();
      }
      if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    lock.lock();
    return false;
  }

  static constexpr std::chrono::microseconds SpinTime{100};
  static bool Spins();
  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::condition_variable FCondition;
  std::atomic<uint32_t> FEvents{0};
};

}  // namespace xlr
