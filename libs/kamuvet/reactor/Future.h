#pragma once
// `future`: takes a value or a computation, runs the computation at once, and when the outcome is
// a deferrable attaches success and failure closures to it; answers the outcome either way.
// Nothing runs in the background.
//
// `Future` is a base class over `Object` (virtually, so that it combines with `Deferrable` and
// `KVO`); its operations keep no state and are static, so they can be called from anywhere as
// `Future::future(...)`. A computation is a callable; a deferrable is recognised by its class.

#include <memory>
#include <type_traits>

#include "libs/kamuvet/reactor/Deferrable.h"

namespace Kamuvet::Reactor {

class Future : public virtual pf::Object {
 public:
  // With a success or a failure closure: the success closure is registered with `callback`, the
  // failure closure with `errback` (each when given) and `block` is not used; with neither, a
  // given `block` is registered with `callback`. Closures registered on a deferrable that is
  // already settled run (or are dropped) inside this call, and their exceptions reach the caller.
  template <class D>
  requires std::is_base_of_v<Deferrable, D>
  static std::shared_ptr<D> future(std::shared_ptr<D> deferrable, CallableRef success = nullptr,
                                   CallableRef failure = nullptr, CallableRef block = nullptr) {
    attach(*deferrable, std::move(success), std::move(failure), std::move(block));
    return deferrable;
  }
  // A value: when it holds a deferrable, the closures are attached to it; answered unchanged.
  static pf::Value future(const pf::Value& value, CallableRef success = nullptr,
                          CallableRef failure = nullptr, CallableRef block = nullptr);
  // A computation: called once with no arguments, here; its result is taken as the value above.
  static pf::Value future(const CallableRef& computation, CallableRef success = nullptr,
                          CallableRef failure = nullptr, CallableRef block = nullptr);

 private:
  static void attach(Deferrable& deferrable, CallableRef success, CallableRef failure,
                     CallableRef block);
};

}  // namespace Kamuvet::Reactor
