/*
 * Keeps handler lists keyed by event name and supplies the two kinds of callable they hold. A list
 * is created when its event is first named and is shared by pointer, so `on`, `off` and `trigger`
 * all reach it through `events_for_key`. `trigger` lets a handler's exception through, whereas
 * `run_at_boundary` catches and logs it for work started by a queue or timer.
 */
#include "libs/kamuvet/reactor/Eventable.h"

#include <algorithm>

#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/Log.h"

namespace Kamuvet::Reactor {

Callable::~Callable() = default;
Eventable::~Eventable() = default;

namespace {
class Closure final : public Callable {
 public:
  explicit Closure(std::function<pf::Value(const pf::Args&)> body) : body_(std::move(body)) {}
  // An empty function answers an empty value here instead of raising std::bad_function_call.
  pf::Value call(const pf::Args& args) override { return body_ ? body_(args) : pf::Value(); }

 private:
  std::function<pf::Value(const pf::Args&)> body_;
};

class BoundMethod final : public Callable {
 public:
  BoundMethod(std::shared_ptr<pf::Object> receiver, std::string name)
      : receiver_(std::move(receiver)), name_(std::move(name)) {}
  pf::Value call(const pf::Args& args) override { return receiver_->send(name_, args); }
  const void* receiver() const override { return receiver_.get(); }
  std::string name() const override { return name_; }

 private:
  // Must not be null, since `call` dereferences it. Held strongly, so a registered method keeps
  // its receiver alive.
  std::shared_ptr<pf::Object> receiver_;
  std::string name_;
};
}  // namespace

CallableRef closure(std::function<pf::Value(const pf::Args&)> body) {
  return std::make_shared<Closure>(std::move(body));
}

CallableRef closure(std::function<void()> body) {
  return std::make_shared<Closure>([body = std::move(body)](const pf::Args&) {
    if (body) body();
    return pf::Value();
  });
}

CallableRef method(std::shared_ptr<pf::Object> receiver, std::string name) {
  return std::make_shared<BoundMethod>(std::move(receiver), std::move(name));
}

CallableRef weak_callback(CallableRef callback, std::weak_ptr<const void> owner) {
  const std::weak_ptr<const void> none;
  // The ordering compares control blocks, not liveness, so an owner that has already died still
  // counts as given. Testing `expired()` would mix it up with no owner at all, and the callback
  // would then run after its owner's death.
  const bool has_owner = owner.owner_before(none) || none.owner_before(owner);
  if (!callback || !has_owner || !Kamuvet::is_use_weak_callbacks().truthy()) return callback;
  // The wrapper is a new object, so `off` given the original callback does not match it.
  return closure([callback, owner = std::move(owner)](const pf::Args& args) {
    if (auto alive = owner.lock()) return callback->call(args);
    return pf::Value();
  });
}

bool run_at_boundary(std::string_view what, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    pf::Logger("reactor", "Reactor").error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    pf::Logger("reactor", "Reactor").error(std::string(what) + " failed");
  }
  return false;
}

std::map<std::string, std::shared_ptr<HandlerList>>& Eventable::events_table() {
  if (!events_) events_ = std::make_unique<std::map<std::string, std::shared_ptr<HandlerList>>>();
  return *events_;
}

std::shared_ptr<HandlerList> Eventable::events_for_key(const std::string& event) {
  auto& slot = events_table()[event];
  if (!slot) slot = std::make_shared<HandlerList>();
  return slot;
}

std::shared_ptr<HandlerList> Eventable::on(const std::string& event, CallableRef method,
                                           CallableRef closure) {
  auto list = events_for_key(event);
  // When both are given, the closure is ignored.
  CallableRef handler = method ? method : closure;
  if (handler) list->push_back(std::move(handler));
  return list;
}

CallableRef Eventable::off(const std::string& event, CallableRef method, CallableRef closure) {
  auto list = events_for_key(event);
  if (method) {
    const void* receiver = method->receiver();
    const std::string name = method->name();
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const CallableRef& h) {
                                 // Closures have no receiver, so they never match a method.
                                 return h->receiver() != nullptr && h->receiver() == receiver &&
                                        h->name() == name;
                               }),
                list->end());
  } else if (closure) {
    list->erase(std::remove(list->begin(), list->end(), closure), list->end());
  } else {
    // Replacing the list instead of clearing it leaves a list obtained earlier from `on` with its
    // handlers, but no longer registered.
    events_table()[event] = std::make_shared<HandlerList>();
  }
  return closure;
}

pf::Array Eventable::trigger(const std::string& event, const pf::Args& args) {
  // The copy lets handlers call `on` or `off` for this event without invalidating the loop; such
  // changes show from the next `trigger`. With handlers a and b, b still runs in this round even
  // if a removes it.
  const HandlerList copy = *events_for_key(event);
  pf::Array results;
  results.reserve(copy.size());
  for (const auto& h : copy)
    results.push_back(h->call(args));
  return results;
}

}  // namespace Kamuvet::Reactor
