#pragma once
// The drawing context the web engine shares with the widgets. Qt makes it while the application
// object is made, which on a display loads the system's whole graphics stack (on a machine
// without a graphics card, the software renderer and its compiler: tens of milliseconds) before
// the first window can appear, although no window needs it before the first web view. The
// application defers it to the first web view or page profile; everything else keeps Qt's order.
//
// On an X display that offers no direct rendering, OpenGL runs on the processor (Mesa's software
// renderer): there the application does without it, and the engine and its views draw in
// software, as they do offscreen. Composing the engine's pages through emulated OpenGL cost the
// restored page of a relaunch ≈ 100 ms (loading the graphics stack and its compiler, making the
// context, the first frames of the engine's view on the main thread) and a first launch's page
// ≈ 250 ms, for the same pixels on the screen.

#include <optional>
#include <string>

namespace platform::web {

// Called before the QApplication is made (after `register_schemes`): the shared context is put in
// place uncreated, so that neither Qt nor the web engine makes it at the application's start.
// Idempotent; does nothing once an application object or a shared context exists.
void defer_shared_drawing_context();

// Called right after the QApplication is made, before any page: where the context was deferred
// and the display is an X display without direct rendering (none of the DRI3, DRI2 and NV-GLX
// extensions; or Mesa told to render in software by LIBGL_ALWAYS_SOFTWARE=1), the engine and its
// views draw in software and OpenGL is never loaded. A choice the user made through Qt's own
// variables (QT_XCB_GL_INTEGRATION, QT_QUICK_BACKEND, QSG_RHI_BACKEND) stands.
void draw_in_software_without_direct_rendering();

// Whether `draw_in_software_without_direct_rendering` chose software drawing.
bool is_drawing_in_software();

// Whether the X display of that name offers direct rendering (nothing when it cannot be reached).
std::optional<bool> display_offers_direct_rendering(const std::string& display);

// Makes the deferred context, on the main thread, before the web engine's first use. Idempotent;
// does nothing where the context was not deferred or the engine draws in software.
void make_shared_drawing_context();

// Whether the shared context was deferred and is not made yet.
bool is_shared_drawing_context_pending();

}  // namespace platform::web
