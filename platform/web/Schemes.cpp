#include "platform/web/Schemes.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

#include <cstdlib>
#include <mutex>

namespace platform::web {

void register_schemes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The engine shares its drawing context with the widgets; this must be known before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without this the engine ends the process when the first page is shown as root.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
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
