/*
 * Turns a left press on a view's widget into a window move run by the window manager. The
 * constructor installs an event filter on the widget, and the filter asks the view and looks up
 * the window at each press. When a test fails it returns false, so the widget still receives the
 * event.
 */
#include "macos/app/views/MainView.h"

#include <QMouseEvent>
#include <QWidget>

#include "platform/appkit/Window.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

// Starts the window manager's move on a left press that reached the view's own widget.
class MoveOnPress : public QObject {
 public:
  MoveOnPress(MainView& view, QWidget* widget) : QObject(widget), view_(view) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (!view_.mouse_down_can_move_window()) return false;
    auto* window = ak::Window::window_for_widget(static_cast<QWidget*>(watched));
    if (!window) return false;
    window->begin_system_move();
    return true;
  }

 private:
  MainView& view_;
};

}  // namespace

MainView::MainView() {
  // The widget is the filter's QObject parent and deletes it, so the pointer needs no keeping
  // here.
  new MoveOnPress(*this, widget());
}

std::shared_ptr<MainView> MainView::make(const ak::Rect& frame) {
  auto view = std::make_shared<MainView>();
  view->set_frame(frame);
  return view;
}

pf::ClassInfo& MainView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("MainView", &ak::View::klass());
  return c;
}
