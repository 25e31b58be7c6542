/*
 * Attaches callbacks to a deferrable, given directly, held in a value, or produced by a
 * computation run on the spot.
 */
#include "libs/kamuvet/reactor/Future.h"

namespace Kamuvet::Reactor {

void Future::attach(Deferrable& deferrable, CallableRef success, CallableRef failure,
                    CallableRef block) {
  if (success || failure) {
    if (success) deferrable.callback(std::move(success));
    if (failure) deferrable.errback(std::move(failure));
  } else if (block) {
    deferrable.callback(std::move(block));
  }
}

pf::Value Future::future(const pf::Value& value, CallableRef success, CallableRef failure,
                         CallableRef block) {
  // With a value that holds anything else, the closures are dropped uncalled.
  if (auto deferrable = value.object_as<Deferrable>())
    attach(*deferrable, std::move(success), std::move(failure), std::move(block));
  return value;
}

pf::Value Future::future(const CallableRef& computation, CallableRef success, CallableRef failure,
                         CallableRef block) {
  // An exception from the computation reaches the caller before anything is attached. A null
  // computation counts as an empty value.
  pf::Value outcome = computation ? computation->call({}) : pf::Value();
  return future(outcome, std::move(success), std::move(failure), std::move(block));
}

}  // namespace Kamuvet::Reactor
