#pragma once
// The notification centre. Observers registered with a queue run on that queue; for the main
// queue a post made on the main thread runs them synchronously, a post from another thread queues
// them (the notification, and so its object, is kept alive until they have run). Observers
// registered without a queue run on the posting thread. An exception that leaves an observer's
// block is logged; it never reaches the poster or the other observers.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

struct Notification {
  std::string name;
  Value object;     // the sender, or nil
  Value user_info;  // a dictionary, or nil
};

class NotificationCenter {
 public:
  class Observation;
  using ObserverToken = std::shared_ptr<Observation>;
  using Block = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& default_center();

  // An empty name observes every name; a nil object observes every sender. A given object
  // matches by identity for objects and by equality for other values.
  ObserverToken add_observer(std::string name, Value object, std::shared_ptr<DispatchQueue> queue,
                             Block block);
  // Ends the observation: its block is not called for any later delivery, queued ones included.
  void remove_observer(const ObserverToken& token);
  void post(Notification notification);
  void post(std::string name, Value object = {}, Value user_info = {}) {
    post(Notification{std::move(name), std::move(object), std::move(user_info)});
  }
  size_t observer_count() const;
  // Ends every observation, queued deliveries included: a test's observers (and what their blocks
  // hold) never reach the next test.
  void remove_all_observers_for_testing();

 private:
  static void deliver(const Observation& observation, const Notification& notification);

  mutable std::mutex mutex_;
  std::vector<ObserverToken> observers_;
};

}  // namespace platform::foundation
