#pragma once
// Named events: handlers registered under an event key with `on`, removed with `off`, run in
// registration order with `trigger`. A handler is a closure (compared by identity) or a bound
// method (a receiver and an operation name, compared by both).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace Kamuvet::Reactor {

namespace pf = platform::foundation;

class Callable {
 public:
  virtual ~Callable();
  virtual pf::Value call(const pf::Args& args) = 0;
  // Bound methods answer their receiver and name; closures answer null and "".
  virtual const void* receiver() const { return nullptr; }
  virtual std::string name() const { return {}; }
};
using CallableRef = std::shared_ptr<Callable>;

// A closure object: its identity is the object.
CallableRef closure(std::function<pf::Value(const pf::Args&)> body);
CallableRef closure(std::function<void()> body);
// A bound method: sends `name` to `receiver` through its operation table.
CallableRef method(std::shared_ptr<pf::Object> receiver, std::string name);

// A callback given with its owner (the object the closure was written in). While the library
// setting `use_weak_callbacks` reads on, the callback runs only as long as the owner lives;
// otherwise (always, in this application) it is answered unchanged and held strongly.
CallableRef weak_callback(CallableRef callback, std::weak_ptr<const void> owner);

// Runs work handed to a queue or a timer: an exception it raises is logged with `what` and ends
// there, so that it never reaches the queue. Answers whether the work returned normally.
bool run_at_boundary(std::string_view what, const std::function<void()>& work);

using HandlerList = std::vector<CallableRef>;

class Eventable {
 public:
  virtual ~Eventable();
  // Appends the method when given, else the closure; answers the event's list (the same list
  // object that stays registered).
  std::shared_ptr<HandlerList> on(const std::string& event, CallableRef method,
                                  CallableRef closure = nullptr);
  // With a method: removes every handler of the same receiver and name. With a closure: removes
  // every entry of that closure. With neither: the event gets a new empty list. Answers the
  // closure given.
  CallableRef off(const std::string& event, CallableRef method = nullptr,
                  CallableRef closure = nullptr);
  // Runs the handlers of a copy of the list, in order; answers their results. A handler that
  // throws ends the triggering and the exception reaches the caller.
  pf::Array trigger(const std::string& event, const pf::Args& args = {});

 protected:
  std::map<std::string, std::shared_ptr<HandlerList>>& events_table();
  std::shared_ptr<HandlerList> events_for_key(const std::string& event);

 private:
  std::unique_ptr<std::map<std::string, std::shared_ptr<HandlerList>>> events_;
};

}  // namespace Kamuvet::Reactor
