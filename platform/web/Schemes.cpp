#include "platform/web/Schemes.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

#include <cstdlib>
#include <mutex>
#include <string>

namespace platform::web {

namespace {

bool has_switch(std::string_view flags, std::string_view name) {
  for (size_t at = flags.find(name); at != std::string_view::npos; at = flags.find(name, at + 1)) {
    const size_t end = at + name.size();
    const bool starts = at == 0 || flags[at - 1] == ' ' || flags[at - 1] == '\t';
    const bool ends =
        end == flags.size() || flags[end] == ' ' || flags[end] == '\t' || flags[end] == '=';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

std::string engine_flags(std::string_view flags, bool sandbox_disabled) {
  std::string out(flags);
  const bool unsandboxed = sandbox_disabled || has_switch(flags, "--no-sandbox");
  if (unsandboxed && !has_switch(flags, "--no-zygote")) {
    if (!out.empty()) out += ' ';
    out += "--no-zygote";
  }
  return out;
}

void register_schemes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The engine shares its drawing context with the widgets; this must be known before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without this the engine ends the process when the first page is shown as root.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Without a sandbox the engine's zygote only forks page processes from a copy of itself made
    // at the engine's start: a process more to start before the first page, and every page
    // process a copy of its page tables, which costs more than starting the process anew where
    // page faults are dear (a launch's restored page came 60-90 ms sooner without it).
    const char* set = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string flags = set ? set : "";
    const std::string wanted =
        engine_flags(flags, std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr);
    if (wanted != flags) ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", wanted.c_str(), 1);
    QWebEngineUrlScheme page(kPageScheme);
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Neither local nor allowed local access: pages of this scheme cannot reach "file:" URLs.
    // Requests of a page's own scripts to its own origin follow the rules of web requests.
    page.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(page);

    QWebEngineUrlScheme object_link(kObjectLinkScheme);
    object_link.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    object_link.setFlags(QWebEngineUrlScheme::Flags());
    QWebEngineUrlScheme::registerScheme(object_link);
  });
}

}  // namespace platform::web
