#pragma once
// The responder chain link by link, in the order actions travel it: a view, the controller whose
// view it is (if any), the enclosing view and its controller, and so on up to the top view; then
// the window, its window controller, the application object and the application responder (the
// delegate). Each link answers the next one; the last answers none.
//
// Views take part as views (they are no responders of their own here); everything after them is
// a Responder. By name, "nextResponder" on "NSView", "NSViewController" and "NSWindow" answers
// the next link when it is an object (nil otherwise).

#include "platform/appkit/Responder.h"

namespace platform::appkit {

class View;

struct ResponderLink {
  const View* view = nullptr;
  Responder* responder = nullptr;
  explicit operator bool() const { return view || responder; }
  bool operator==(const ResponderLink&) const = default;
};

ResponderLink next_responder(const ResponderLink& link);

void register_next_responder();

}  // namespace platform::appkit
