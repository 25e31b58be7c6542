#pragma once
// The URL schemes of the web layer. They must be known to the web engine before the application
// object exists: every executable that shows pages (the application, the web tests, the web
// benchmarks) calls `register_schemes` first thing in `main`.
//
// - "radodora-page" (host syntax): our pages, their resources and the images they show, served by
//   the page server from memory and disk. The host of a page's address is a token that names one
//   load; addresses of withdrawn tokens serve nothing. The scheme has no access to "file:";
//   requests to it from scripts follow the web's cross-origin rules (nothing answers another
//   origin).
// - "x-coredata" (path syntax): the object links of library nodes in pages. Known to the engine
//   only so that navigations to them reach the view's navigation policy instead of the desktop's
//   URL handlers; nothing is ever served for them. The engine's URLs give hosts in lower case,
//   so the store identity in such a link reaches the view with its letters lowered.

#include <string>
#include <string_view>

namespace platform::web {

inline constexpr const char* kPageScheme = "radodora-page";
inline constexpr const char* kObjectLinkScheme = "x-coredata";

// Registers both schemes with the web engine and sets what else the engine must know before the
// QApplication is made: the shared drawing context, and, for a process running as root (whose
// sandbox the engine refuses to start), no sandbox; and, whenever the sandbox is off, no zygote
// (`engine_flags`). Idempotent.
void register_schemes();

// The engine's command-line switches (`flags`, as in QTWEBENGINE_CHROMIUM_FLAGS) with
// "--no-zygote" added when the sandbox is off (`sandbox_disabled`, or "--no-sandbox" among the
// switches) and the switch is not there yet. The zygote cannot be left out of a sandboxed engine.
std::string engine_flags(std::string_view flags, bool sandbox_disabled);

}  // namespace platform::web
