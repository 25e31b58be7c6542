#pragma once
// A debugging aid: prints the responder chain from a responder on, on standard output, the
// heading "--- Responder Chain" and then each responder through the pretty-printer, in chain
// order, ending with the one that has no next responder.

#include "platform/appkit/NextResponder.h"

namespace ResponderCategories {

void show_responders(const platform::appkit::ResponderLink& from);

}  // namespace ResponderCategories
