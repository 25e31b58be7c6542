#pragma once
// When the script engine's free memory goes back to the system.
//
// The engine's allocator has a thread of its own that hands free pages back every few
// milliseconds while an engine allocates. A page build frees and takes again megabytes each time,
// so that work came straight back as page faults, with every core's address cache flushed at each
// hand-back: about a tenth of a small page's build. Where the engine lets us hand its pages back
// ourselves, its thread is switched off and the pages go back once no engine has run for a while
// (`IdleRelease`), and at once after a long text (`Context::collect_garbage`).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::foundation {
class DispatchQueue;
}

namespace platform::js {

namespace engine_memory {

// Switches the allocator's own thread off, once, when the engine has the calls that hand its free
// pages back on request; answers whether the pages are now ours to hand back.
bool take_over_release();
// Hands the engine allocator's free pages back now (nothing where the engine lacks the call).
void release_now();
// Tells that an engine has just been used; its free pages go back once none has been used for the
// idle delay (1 s). Cheap enough for every call into an engine.
void note_use();

}  // namespace engine_memory

// Runs an action once a thing has not been used for a delay: uses only count up; a timer on a
// queue of its own looks each delay whether there was a use since it last looked, and runs the
// action when there was none. Nothing is armed while no use comes.
class IdleRelease {
 public:
  IdleRelease(std::function<void()> action, double delay_seconds);
  ~IdleRelease();
  IdleRelease(const IdleRelease&) = delete;
  IdleRelease& operator=(const IdleRelease&) = delete;

  void note_use() {
    state_->uses.fetch_add(1, std::memory_order_relaxed);
    if (!state_->armed.load(std::memory_order_relaxed) && !state_->armed.exchange(true))
      arm(state_);
  }

 private:
  struct State {
    std::function<void()> action;
    double delay = 0;
    std::atomic<uint64_t> uses{0};
    std::atomic<bool> armed{false};
    std::shared_ptr<platform::foundation::DispatchQueue> queue;
    uint64_t seen = 0;  // read and written on the queue only
  };
  static void arm(const std::shared_ptr<State>& state);
  static void look(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace platform::js
