#pragma once
// The responder chain link by link, in the order actions travel it: a view, the controller whose
// view it is (if any), the enclosing view and its controller, and so on up to the top view; then
// the window, its window controller, the application object and the application responder (the
// delegate). Each link answers the next one; the last answers none.
//
// Views take part as views (they are no responders of their own here); everything after them is
// a Responder. By name, "nextResponder" on "NSView", "NSViewController", "NSWindow" and
// "NSWindowController" answers the next link; an application object or delegate that is no
// object of its own answers as a stand-in ("NSApplication", "NSResponder") whose own
// "nextResponder" goes on from there, so the chain by name runs to its end (nil).

#include "platform/appkit/Responder.h"
#include "platform/foundation/Value.h"

namespace platform::appkit {

class View;

struct ResponderLink {
  const View* view = nullptr;
  Responder* responder = nullptr;
  explicit operator bool() const { return view || responder; }
  bool operator==(const ResponderLink&) const = default;
};

ResponderLink next_responder(const ResponderLink& link);

// A link as it reads by name (an object, or the stand-in of a responder that is none), and the
// link a value stands for (none for a value that stands for no link of the chain).
pf::Value responder_value(const ResponderLink& link);
ResponderLink responder_link(const pf::Value& value);

void register_next_responder();

}  // namespace platform::appkit
