#pragma once
// The drawing context the web engine shares with the widgets. Qt makes it while the application
// object is made, which on a display loads the system's whole graphics stack (on a machine
// without a graphics card, the software renderer and its compiler: tens of milliseconds) before
// the first window can appear, although no window needs it before the first web view. The
// application defers it to the first web view or page profile; everything else keeps Qt's order.

namespace platform::web {

// Called before the QApplication is made (after `register_schemes`): the shared context is put in
// place uncreated, so that neither Qt nor the web engine makes it at the application's start.
// Idempotent; does nothing once an application object or a shared context exists.
void defer_shared_drawing_context();

// Makes the deferred context, on the main thread, before the web engine's first use. Idempotent;
// does nothing where the context was not deferred.
void make_shared_drawing_context();

// Whether the shared context was deferred and is not made yet.
bool is_shared_drawing_context_pending();

}  // namespace platform::web
