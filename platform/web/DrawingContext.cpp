#include "platform/web/DrawingContext.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <cstdlib>
#include <cstring>
#include <memory>

// Qt's own setter of the shared context (exported by Qt GUI for the web engine, which uses it the
// same way; there is no public one).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform::web {

namespace {

QOpenGLContext* deferred = nullptr;
bool made = false;
bool software = false;

void release_deferred() {
  if (QOpenGLContext::globalShareContext() == deferred) qt_gl_set_global_share_context(nullptr);
  delete deferred;
  deferred = nullptr;
}

// The X extensions through which a client draws OpenGL on the graphics card itself: the DRI
// protocols of Mesa's drivers and NVIDIA's own.
bool offers_direct_rendering(xcb_connection_t* connection) {
  static constexpr const char* kNames[] = {"DRI3", "DRI2", "NV-GLX"};
  xcb_query_extension_cookie_t cookies[std::size(kNames)];
  for (size_t i = 0; i < std::size(kNames); ++i)
    cookies[i] = xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(kNames[i])),
                                     kNames[i]);
  bool offered = false;
  for (auto cookie : cookies) {
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->present) offered = true;
  }
  return offered;
}

// Mesa reads its switch as a yes or no: anything else leaves the driver's own choice.
bool mesa_renders_in_software() {
  const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (!value) return false;
  for (const char* yes : {"1", "true", "y", "yes"})
    if (std::strcmp(value, yes) == 0) return true;
  return false;
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

void defer_shared_drawing_context() {
  if (deferred || QCoreApplication::instance() || QOpenGLContext::globalShareContext()) return;
  // The engine shares its drawing context with the widgets: the attribute stays set, as the web
  // engine and the widgets that draw with it read it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  deferred = new QOpenGLContext;
  qt_gl_set_global_share_context(deferred);
  // Gone with the application object, as the context Qt or the engine would have made.
  qAddPostRoutine(release_deferred);
}

std::optional<bool> display_offers_direct_rendering(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  std::optional<bool> offered;
  if (!xcb_connection_has_error(connection)) offered = offers_direct_rendering(connection);
  xcb_disconnect(connection);
  return offered;
}

void draw_in_software_without_direct_rendering() {
  if (!deferred || made || software || QGuiApplication::platformName() != "xcb") return;
  // Whatever the user chose for Qt's drawing stands.
  for (const char* chosen : {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND",
                             "QMLSCENE_DEVICE"})
    if (is_set(chosen)) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  if (!mesa_renders_in_software() && offers_direct_rendering(x11->connection())) return;
  software = true;
  // Qt's X integration looks for its OpenGL once, when first asked whether it can draw with it
  // (the engine asks at its start): asked here with OpenGL turned off, it never loads it. The
  // variable is taken away at once: no page process or program started later inherits it.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  QOpenGLContext::supportsThreadedOpenGL();
  qunsetenv("QT_XCB_GL_INTEGRATION");
  // The engine's views draw with Qt Quick's software renderer, and the engine, seeing no OpenGL,
  // composes its pages in software, as it does offscreen.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool is_drawing_in_software() {
  return software;
}

void make_shared_drawing_context() {
  if (!deferred || made) return;
  made = true;
  // Drawing in software, the engine reads only the context's format: it stays uncreated.
  if (software) return;
  deferred->setScreen(QGuiApplication::primaryScreen());
  deferred->setFormat(QSurfaceFormat::defaultFormat());
  deferred->create();
}

bool is_shared_drawing_context_pending() {
  return deferred && !made;
}

}  // namespace platform::web
