#pragma once
// A debugging aid: prints the responder chain from a responder on, on standard output, the
// heading "--- Responder Chain" and then each responder through the pretty-printer, in chain
// order, ending with the one that has no next responder. A value that is no responder is
// refused with std::invalid_argument before anything is printed.

#include "platform/appkit/NextResponder.h"

namespace ResponderCategories {

void show_responders(const platform::appkit::ResponderLink& from);

// By name on every responder of the chain ("NSView", "NSViewController", "NSWindow",
// "NSWindowController" and the application's stand-ins): "show_responders:" from the responder
// given (nil: the receiver), "show_responders" from the receiver; both answer nil.
void register_operations();

}  // namespace ResponderCategories
