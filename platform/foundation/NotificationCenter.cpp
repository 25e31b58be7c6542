/*
 * Keeps a locked list of observations and hands a posted notification to those whose name and
 * object match. A post copies the matches under the lock, then delivers with the lock released,
 * inline or through the observation's queue. The active flag is read just before the block is
 * called, so ending an observation also stops deliveries already collected or queued.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/Log.h"

namespace platform::foundation {

class NotificationCenter::Observation {
 public:
  std::string name;
  Value object;
  std::shared_ptr<DispatchQueue> queue;
  Block block;
  // Atomic because post and queued deliveries read it without the centre's mutex.
  std::atomic<bool> active{true};
  const NotificationCenter* center = nullptr;

  bool matches(const Notification& n) const {
    if (!name.empty() && name != n.name) return false;
    if (object.is_nil()) return true;
    // An object on either side calls for identity, so a mixed pair never matches: an observer of
    // the value 5 ignores a post whose sender is an object.
    if (object.is_object() || n.object.is_object())
      return n.object.is_object() && object.is_object() &&
             n.object.as_object() == object.as_object();
    return object == n.object;
  }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() {
  std::lock_guard lock(mutex_);
  // Queued deliveries hold their observation and can outlive the centre; the cleared flag makes
  // them do nothing.
  for (auto& o : observers_)
    o->active = false;
}

NotificationCenter& NotificationCenter::default_center() {
  // Never deleted, so code running during static destruction can still post.
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

NotificationCenter::ObserverToken NotificationCenter::add_observer(
    std::string name, Value object, std::shared_ptr<DispatchQueue> queue, Block block) {
  auto token = std::make_shared<Observation>();
  token->name = std::move(name);
  token->object = std::move(object);
  token->queue = std::move(queue);
  token->block = std::move(block);
  token->center = this;
  std::lock_guard lock(mutex_);
  observers_.push_back(token);
  return token;
}

void NotificationCenter::remove_observer(const ObserverToken& token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  auto it = std::find(observers_.begin(), observers_.end(), token);
  if (it == observers_.end()) return;
  (*it)->active = false;
  observers_.erase(it);
}

void NotificationCenter::remove_all_observers_for_testing() {
  std::vector<ObserverToken> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(observers_);
    for (auto& o : gone)
      o->active = false;
  }
  // The blocks (and what they hold) go outside the lock: their captures may post or observe.
}

size_t NotificationCenter::observer_count() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

void NotificationCenter::post(Notification notification) {
  // The copies let a block add, remove or post without locking the mutex twice. If A's block
  // removes B, which comes later, B is still in targets but its flag is false, so it is skipped.
  std::vector<ObserverToken> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_)
      if (o->matches(notification)) targets.push_back(o);
  }
  if (targets.empty()) return;
  auto shared_note = std::make_shared<const Notification>(std::move(notification));
  for (const auto& o : targets) {
    if (!o->queue || o->queue->is_current()) {
      if (o->active) deliver(*o, *shared_note);
    } else {
      o->queue->async([o, shared_note] {
        if (o->active) deliver(*o, *shared_note);
      });
    }
  }
}

void NotificationCenter::deliver(const Observation& observation, const Notification& notification) {
  // An observer's failure is its own: it never reaches the poster or the other observers.
  try {
    observation.block(notification);
  } catch (const std::exception& e) {
    Logger("notifications", "NotificationCenter")
        .error("An observer of " + notification.name + " failed: " + e.what());
  } catch (...) {
    Logger("notifications", "NotificationCenter")
        .error("An observer of " + notification.name + " failed");
  }
}

}  // namespace platform::foundation
