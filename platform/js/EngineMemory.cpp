#include "platform/js/EngineMemory.h"

#include <dlfcn.h>

#include "platform/foundation/Dispatch.h"

namespace pf = platform::foundation;

namespace platform::js {

// ---- IdleRelease --------------------------------------------------------------------------------

IdleRelease::IdleRelease(std::function<void()> action, double delay_seconds)
    : state_(std::make_shared<State>()) {
  state_->action = std::move(action);
  state_->delay = delay_seconds;
  state_->queue = pf::DispatchQueue::create("IdleRelease");
}

// A look already on its way finds the state gone (it holds it weakly) and does nothing.
IdleRelease::~IdleRelease() = default;

void IdleRelease::arm(const std::shared_ptr<State>& state) {
  std::weak_ptr<State> weak = state;
  pf::DispatchTimer::start(state->queue, state->delay, [weak] {
    if (auto s = weak.lock()) look(s);
  });
}

void IdleRelease::look(const std::shared_ptr<State>& state) {
  const uint64_t uses = state->uses.load();
  if (uses != state->seen) {
    state->seen = uses;
    arm(state);
    return;
  }
  state->armed.store(false);
  // A use that came in between saw the timer armed and left it: look again for it.
  if (state->uses.load() != uses && !state->armed.exchange(true)) {
    arm(state);
    return;
  }
  state->action();
}

// ---- The engine's free memory -------------------------------------------------------------------

namespace engine_memory {

namespace {

using Call = void (*)();

// Neither call is part of the engine's public interface (its own tests and tools use them); both
// are looked up by name, and where either is missing the engine keeps handing pages back itself.
struct Calls {
  Call disable_background = nullptr;
  Call release = nullptr;
};

const Calls& calls() {
  static const Calls found = [] {
    Calls c;
    c.disable_background =
        reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, "_ZN3WTF20fastDisableScavengerEv"));
    c.release =
        reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, "pas_scavenger_run_synchronously_now"));
    return c;
  }();
  return found;
}

std::atomic<bool> taken_over{false};

IdleRelease& idle() {
  static auto* release = new IdleRelease(release_now, 1.0);  // lives as long as the process
  return *release;
}

}  // namespace

bool take_over_release() {
  static const bool taken = [] {
    const Calls& c = calls();
    if (!c.disable_background || !c.release) return false;
    c.disable_background();
    return true;
  }();
  taken_over.store(taken);
  return taken;
}

void release_now() {
  if (const Call release = calls().release) release();
}

void note_use() {
  if (taken_over.load(std::memory_order_relaxed)) idle().note_use();
}

}  // namespace engine_memory

}  // namespace platform::js
