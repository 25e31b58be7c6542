#pragma once
// A mutex of four bytes, for objects made by the ten thousand (a std::mutex takes forty): an
// uncontended lock or unlock is one atomic operation, a waiter sleeps in the kernel (the atomic's
// wait, a futex on Linux). Not recursive; meets the standard Lockable requirements, so
// std::lock_guard and std::unique_lock take it.

#include <atomic>
#include <cstdint>

namespace platform::foundation {

class CompactMutex {
 public:
  CompactMutex() = default;
  CompactMutex(const CompactMutex&) = delete;
  CompactMutex& operator=(const CompactMutex&) = delete;

  void lock() {
    uint32_t seen = kUnlocked;
    if (state_.compare_exchange_strong(seen, kLocked, std::memory_order_acquire)) return;
    // Contended: mark that someone waits, and sleep until the holder lets go.
    if (seen != kContended) seen = state_.exchange(kContended, std::memory_order_acquire);
    while (seen != kUnlocked) {
      state_.wait(kContended, std::memory_order_relaxed);
      seen = state_.exchange(kContended, std::memory_order_acquire);
    }
  }

  bool try_lock() {
    uint32_t seen = kUnlocked;
    return state_.compare_exchange_strong(seen, kLocked, std::memory_order_acquire);
  }

  void unlock() {
    if (state_.exchange(kUnlocked, std::memory_order_release) == kContended) state_.notify_one();
  }

 private:
  static constexpr uint32_t kUnlocked = 0;
  static constexpr uint32_t kLocked = 1;     // held, nobody waits
  static constexpr uint32_t kContended = 2;  // held, someone may wait
  std::atomic<uint32_t> state_{kUnlocked};
};

}  // namespace platform::foundation
