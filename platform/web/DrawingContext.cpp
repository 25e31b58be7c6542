#include "platform/web/DrawingContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the shared context (exported by Qt GUI for the web engine, which uses it the
// same way; there is no public one).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform::web {

namespace {

QOpenGLContext* deferred = nullptr;
bool made = false;

void release_deferred() {
  if (QOpenGLContext::globalShareContext() == deferred) qt_gl_set_global_share_context(nullptr);
  delete deferred;
  deferred = nullptr;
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

void make_shared_drawing_context() {
  if (!deferred || made) return;
  made = true;
  deferred->setScreen(QGuiApplication::primaryScreen());
  deferred->setFormat(QSurfaceFormat::defaultFormat());
  deferred->create();
}

bool is_shared_drawing_context_pending() {
  return deferred && !made;
}

}  // namespace platform::web
