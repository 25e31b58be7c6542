/*
 * Pairs stored items with waiting closures, kept in two deques that change only in steps submitted
 * through `schedule`. A step moves the pairs it makes into a local vector under the mutex, and
 * `hand_over` then calls the closures. Steps may run at once, so two separate pushes can store
 * their items in either order, while one push inserts its items together.
 */
#include "libs/kamuvet/reactor/Queue.h"

#include "libs/kamuvet/reactor/Reactor.h"

namespace Kamuvet::Reactor {

std::shared_ptr<Queue> Queue::create() {
  return std::make_shared<Queue>();
}

bool Queue::is_empty() const {
  std::lock_guard lock(mutex_);
  return items_.empty();
}

size_t Queue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

size_t Queue::waiting() const {
  std::lock_guard lock(mutex_);
  return popq_.size();
}

void Queue::match(std::vector<std::pair<Taker, pf::Value>>& out) {
  // With items 1, 2, 3 stored and closures a, b waiting, a gets 1, b gets 2, and 3 stays stored.
  while (!items_.empty() && !popq_.empty()) {
    Taker taker = std::move(popq_.front());
    popq_.pop_front();
    out.emplace_back(std::move(taker), std::move(items_.front()));
    items_.pop_front();
  }
}

void Queue::hand_over(std::vector<std::pair<Taker, pf::Value>> pairs) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto& [taker, item] = pairs[i];
    pf::Args args{item};
    args.insert(args.end(), taker.second.begin(), taker.second.end());
    const bool ok = run_at_boundary("A reactor queue's closure", [&] {
      if (taker.first) taker.first->call(args);
    });
    if (ok) continue;
    // The pairs not handed over stay stored, oldest first, for a later step.
    std::lock_guard lock(mutex_);
    // Runs backwards because each push_front lands ahead of the one before. If pair 0 of three
    // fails, pair 2 goes back first and then pair 1, which ends up in front. The failed pair
    // itself is not put back.
    for (size_t j = pairs.size(); j-- > i + 1;) {
      popq_.push_front(std::move(pairs[j].first));
      items_.push_front(std::move(pairs[j].second));
    }
    return;
  }
}

void Queue::push(pf::Args items) {
  // Keeps the queue alive until the step has run. This needs a queue owned by a shared_ptr, as
  // `create` gives.
  auto self = shared_from_this();
  schedule([self, items = std::move(items)] {
    std::vector<std::pair<Taker, pf::Value>> pairs;
    {
      std::lock_guard lock(self->mutex_);
      self->items_.insert(self->items_.end(), items.begin(), items.end());
      self->match(pairs);
    }
    self->hand_over(std::move(pairs));
  });
}

void Queue::pop(CallableRef closure, pf::Args further) {
  auto self = shared_from_this();
  schedule([self, taker = Taker(std::move(closure), std::move(further))]() mutable {
    std::vector<std::pair<Taker, pf::Value>> pairs;
    {
      std::lock_guard lock(self->mutex_);
      if (self->items_.empty()) {
        self->popq_.push_back(std::move(taker));
        return;
      }
      pairs.emplace_back(std::move(taker), std::move(self->items_.front()));
      self->items_.pop_front();
    }
    self->hand_over(std::move(pairs));
  });
}

}  // namespace Kamuvet::Reactor
