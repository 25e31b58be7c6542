#pragma once
// The reactor queue (`EM::Queue`): a first-in, first-out queue of items whose changes run as
// steps on the reactor's concurrent queue. `push` stores items, `pop` asks for the next one with
// a closure, which waits when nothing is stored until a later `push` brings an item. Neither does
// its work at the call: each schedules one step and returns at once.
//
// A step changes the stored items and the waiting closures as one unit, under the queue's lock,
// and calls the closures it hands items to after letting go of it, so that a closure may use its
// own queue (`size`, `push`, `pop`) freely. An exception from such a closure is logged; the pairs
// of that step not yet handed over go back to the front of the queue for a later step.

#include <deque>
#include <memory>
#include <mutex>

#include "libs/kamuvet/reactor/Eventable.h"

namespace Kamuvet::Reactor {

class Queue : public std::enable_shared_from_this<Queue> {
 public:
  static std::shared_ptr<Queue> create();

  // The stored items (not the waiting closures), as the last finished step left them.
  bool is_empty() const;
  size_t size() const;
  // The closures waiting for an item.
  size_t waiting() const;

  void push(pf::Args items);
  // The closure receives the item, then the further arguments.
  void pop(CallableRef closure, pf::Args further = {});

  Queue() = default;

 private:
  using Taker = std::pair<CallableRef, pf::Args>;
  // Hands stored items to waiting closures while both are there; under the lock.
  void match(std::vector<std::pair<Taker, pf::Value>>& out);
  void hand_over(std::vector<std::pair<Taker, pf::Value>> pairs);
  mutable std::mutex mutex_;
  std::deque<pf::Value> items_;
  std::deque<Taker> popq_;
};

}  // namespace Kamuvet::Reactor
