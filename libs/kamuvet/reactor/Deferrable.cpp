#include "libs/kamuvet/reactor/Deferrable.h"

namespace Kamuvet::Reactor {

const Deferrable::Status& Deferrable::succeeded() {
  static const Status s("succeeded");
  return s;
}
const Deferrable::Status& Deferrable::failed() {
  static const Status s("failed");
  return s;
}
const Deferrable::Status& Deferrable::unknown() {
  static const Status s("unknown");
  return s;
}

Deferrable::~Deferrable() {
  cancel_timeout();
}

pf::Value Deferrable::register_block(CallableRef block, bool success) {
  if (!block) return pf::Value();
  const Status& runs_now = success ? succeeded() : failed();
  const Status& drops = success ? failed() : succeeded();
  {
    std::lock_guard lock(mutex_);
    if (!status_) status_ = unknown();
    if (*status_ == drops) return pf::Value();
    if (*status_ != runs_now) {
      auto& list = success ? callbacks_ : errbacks_;
      if (!list) list.emplace();
      list->push_back(std::move(block));
      return pf::Value();
    }
  }
  return execute_block(std::move(block));
}

pf::Value Deferrable::callback(CallableRef block) {
  return register_block(std::move(block), true);
}

pf::Value Deferrable::errback(CallableRef block) {
  return register_block(std::move(block), false);
}

void Deferrable::succeed(pf::Args values) {
  set_deferred_status(succeeded(), std::move(values));
}

void Deferrable::fail(pf::Args values) {
  set_deferred_status(failed(), std::move(values));
}

void Deferrable::set_deferred_success(pf::Args values) {
  Deferrable::succeed(std::move(values));
}

void Deferrable::set_deferred_failure(pf::Args values) {
  Deferrable::fail(std::move(values));
}

void Deferrable::set_deferred_status(const Status& status, pf::Args values) {
  cancel_timeout();
  {
    std::lock_guard lock(mutex_);
    status_ = status;
    args_ = std::move(values);
  }
  const bool success = status == succeeded();
  if (!success && status != failed()) return;
  auto& running = success ? callbacks_ : errbacks_;
  auto& dropped = success ? errbacks_ : callbacks_;
  for (;;) {
    CallableRef next;
    {
      // Read afresh at every step: a closure that sets another status empties this list.
      std::lock_guard lock(mutex_);
      if (!running || running->empty()) break;
      next = std::move(running->front());
      running->pop_front();
    }
    execute_block(std::move(next));
  }
  std::deque<CallableRef> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  if (dropped) released.swap(*dropped);
}

std::shared_ptr<Timer> Deferrable::timeout(double seconds) {
  cancel_timeout();
  // The time-out holds the deferrable weakly (one that goes away cancels it in its destructor);
  // one not owned by a shared pointer is reached directly, guarded by that cancel alone.
  std::weak_ptr<pf::Object> weak = weak_from_this();
  Deferrable* direct = weak.expired() ? this : nullptr;
  auto timer = Timer::create(seconds, nullptr, closure([weak, direct] {
                               if (direct) {
                                 direct->fail();
                               } else if (auto self = weak.lock()) {
                                 dynamic_cast<Deferrable&>(*self).fail();
                               }
                             }));
  std::shared_ptr<Timer> replaced;
  {
    std::lock_guard lock(mutex_);
    replaced = std::exchange(timeout_, timer);
  }
  if (replaced) replaced->cancel();  // a time-out set meanwhile on another thread
  return timer;
}

void Deferrable::cancel_timeout() {
  std::shared_ptr<Timer> pending;
  {
    std::lock_guard lock(mutex_);
    pending = std::move(timeout_);
    timeout_.reset();
  }
  if (pending) pending->cancel();
}

Deferrable& Deferrable::callback_delegate(std::shared_ptr<Deferrable> other) {
  callback(closure([other](const pf::Args& values) {
    other->succeed(values);
    return pf::Value();
  }));
  return *this;
}

Deferrable& Deferrable::errback_delegate(std::shared_ptr<Deferrable> other) {
  errback(closure([other](const pf::Args& values) {
    other->fail(values);
    return pf::Value();
  }));
  return *this;
}

Deferrable& Deferrable::delegate(std::shared_ptr<Deferrable> other) {
  callback_delegate(other);
  errback_delegate(std::move(other));
  return *this;
}

Deferrable::Status Deferrable::deferred_status() {
  std::lock_guard lock(mutex_);
  if (!status_) status_ = unknown();
  return *status_;
}

bool Deferrable::has_status() const {
  std::lock_guard lock(mutex_);
  return status_.has_value();
}

std::optional<pf::Args> Deferrable::deferred_args() const {
  std::lock_guard lock(mutex_);
  return args_;
}

namespace {
std::optional<std::vector<CallableRef>> listed(const std::optional<std::deque<CallableRef>>& l) {
  if (!l) return std::nullopt;
  return std::vector<CallableRef>(l->begin(), l->end());
}
}  // namespace

std::optional<std::vector<CallableRef>> Deferrable::callbacks() const {
  std::lock_guard lock(mutex_);
  return listed(callbacks_);
}

std::optional<std::vector<CallableRef>> Deferrable::errbacks() const {
  std::lock_guard lock(mutex_);
  return listed(errbacks_);
}

pf::Value Deferrable::execute_block(CallableRef block) {
  if (!block) return pf::Value();
  return block->call(deferred_args().value_or(pf::Args{}));
}

pf::ClassInfo& DefaultDeferrable::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("Kamuvet::Reactor::DefaultDeferrable");
  return c;
}

// ---- Thread-aware -----------------------------------------------------------------------------

pf::ClassInfo& ThreadAwareDeferrable::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("Kamuvet::Reactor::ThreadAwareDeferrable",
                                                      &DefaultDeferrable::klass());
  return c;
}

pf::Value ThreadAwareDeferrable::callback(CallableRef block) {
  if (!block) return pf::Value();
  cache_block_queue(block);
  return Deferrable::callback(std::move(block));
}

pf::Value ThreadAwareDeferrable::errback(CallableRef block) {
  if (!block) return pf::Value();
  cache_block_queue(block);
  return Deferrable::errback(std::move(block));
}

std::shared_ptr<pf::DispatchQueue> ThreadAwareDeferrable::cache_block_queue(
    const CallableRef& block) {
  if (!block) return nullptr;
  auto queue = pf::DispatchQueue::current();
  Entry replaced;  // released outside the lock
  std::lock_guard lock(cache_mutex_);
  Entry& entry = queue_cache_[block.get()];
  replaced = std::exchange(entry, Entry{block, queue});
  return queue;
}

size_t ThreadAwareDeferrable::cached_queues() const {
  std::lock_guard lock(cache_mutex_);
  return queue_cache_.size();
}

pf::Value ThreadAwareDeferrable::execute_block(CallableRef block) {
  if (!block) return pf::Value();
  std::shared_ptr<pf::DispatchQueue> queue;
  {
    std::lock_guard lock(cache_mutex_);
    auto it = queue_cache_.find(block.get());
    if (it == queue_cache_.end()) return pf::Value();
    queue = std::move(it->second.queue);
    queue_cache_.erase(it);
  }
  // The task reads the values when it runs, so it keeps the deferrable until then; one not owned
  // by a shared pointer hands over the values it holds now.
  std::shared_ptr<pf::Object> keep = weak_from_this().lock();
  std::optional<pf::Args> now = keep ? std::nullopt : deferred_args();
  queue->async([this, keep, now, block = std::move(block)] {
    const pf::Args args = now ? *now : deferred_args().value_or(pf::Args{});
    run_at_boundary("A deferrable's block", [&] { block->call(args); });
  });
  return pf::Value();
}

// ---- Dependent --------------------------------------------------------------------------------

pf::ClassInfo& DependentDeferrable::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("Kamuvet::Reactor::DependentDeferrable",
                                                      &DefaultDeferrable::klass());
  return c;
}

void DependentDeferrable::watch(std::vector<std::shared_ptr<Deferrable>> children) {
  children_ = std::move(children);
  std::weak_ptr<DependentDeferrable> weak =
      std::dynamic_pointer_cast<DependentDeferrable>(shared_from_this());
  for (const auto& child : children_) {
    child->callback(closure([weak](const pf::Args&) {
      auto self = weak.lock();
      if (!self) return pf::Value();
      pf::Args values;
      for (const auto& c : self->children_) {
        if (c->deferred_status() != succeeded()) return pf::Value();
        values.push_back(pf::Value(c->deferred_args().value_or(pf::Args{})));
      }
      self->succeed(std::move(values));
      return pf::Value();
    }));
    std::weak_ptr<Deferrable> weak_child = child;
    child->errback(closure([weak, weak_child](const pf::Args&) {
      auto self = weak.lock();
      auto failed_child = weak_child.lock();
      if (self && failed_child) self->fail(failed_child->deferred_args().value_or(pf::Args{}));
      return pf::Value();
    }));
  }
}

}  // namespace Kamuvet::Reactor
