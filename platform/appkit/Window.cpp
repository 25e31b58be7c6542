#include "platform/appkit/Window.h"

#include <QLayout>
#include <QWidget>

#include <cmath>
#include <sstream>

#include "platform/appkit/View.h"

namespace platform::appkit {

// The window widget's layout: it has no items of its own; it gives the content view the whole
// area and lets the view tree's engine place everything inside.
class WindowContentLayout : public QLayout {
 public:
  WindowContentLayout(QWidget* parent, Window& window) : QLayout(parent), window_(window) {
    setContentsMargins(0, 0, 0, 0);
  }
  void addItem(QLayoutItem* item) override { delete item; }
  int count() const override { return 0; }
  QLayoutItem* itemAt(int) const override { return nullptr; }
  QLayoutItem* takeAt(int) override { return nullptr; }
  QSize sizeHint() const override {
    const auto& cv = window_.content_view();
    if (!cv) return QSize(0, 0);
    return QSize(static_cast<int>(std::lround(cv->frame().size.width)),
                 static_cast<int>(std::lround(cv->frame().size.height)));
  }
  QSize minimumSize() const override {
    return QSize(static_cast<int>(std::ceil(window_.min_size_.width)),
                 static_cast<int>(std::ceil(window_.min_size_.height)));
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    window_.content_area_resized(
        Size{static_cast<double>(rect.width()), static_cast<double>(rect.height())});
  }

 private:
  Window& window_;
};

Window::Window() : widget_(std::make_unique<QWidget>()) {
  layout_ = new WindowContentLayout(widget_.get(), *this);
}

Window::~Window() {
  if (content_view_) {
    content_view_->window_ = nullptr;
    content_view_->widget()->setParent(nullptr);
  }
}

std::shared_ptr<Window> Window::make(const Rect& content_rect, unsigned style_mask) {
  auto w = std::make_shared<Window>();
  w->style_mask_ = style_mask;
  Qt::WindowFlags flags = Qt::Window;
  if (!(style_mask & kWindowStyleTitled)) flags |= Qt::FramelessWindowHint;
  if (style_mask & kWindowStyleTitled) flags |= Qt::WindowTitleHint;
  if (style_mask & kWindowStyleClosable) flags |= Qt::WindowCloseButtonHint;
  if (style_mask & kWindowStyleMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
  if (style_mask & kWindowStyleResizable) flags |= Qt::WindowMaximizeButtonHint;
  w->widget_->setWindowFlags(flags);
  w->set_content_view(View::make(Rect(0, 0, content_rect.size.width, content_rect.size.height)));
  w->set_frame(content_rect, false);
  return w;
}

pf::ClassInfo& Window::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSWindow", &PlatformObject::klass());
  return c;
}

std::string Window::description() const {
  std::ostringstream os;
  os << '<' << object_class().name() << ": " << static_cast<const void*>(this)
     << "; frame = " << to_string(frame()) << "; title = \"" << title() << "\">";
  return os.str();
}

void Window::set_content_view(const std::shared_ptr<View>& view) {
  if (content_view_ == view) return;
  if (content_view_) {
    content_view_->window_ = nullptr;
    content_view_->widget()->setParent(nullptr);
  }
  content_view_ = view;
  if (!view) return;
  if (view->superview()) view->remove_from_superview();
  view->window_ = this;
  view->set_translates_autoresizing_mask_into_constraints(true);
  view->set_autoresizing_mask(kViewWidthSizable | kViewHeightSizable);
  view->widget()->setParent(widget_.get());
  view->set_frame(Rect(0, 0, widget_->width(), widget_->height()));
  view->widget()->setVisible(!view->is_hidden());
  view->set_needs_layout();
}

std::string Window::title() const {
  QString t = widget_->windowTitle();
  if (t.endsWith(QStringLiteral("[*]"))) t.chop(3);
  return t.toStdString();
}

// The title carries Qt's placeholder for the edited mark at its end; the title read back is the
// one that was set.
void Window::set_title(const std::string& title) {
  widget_->setWindowTitle(QString::fromStdString(title) + QStringLiteral("[*]"));
}

bool Window::is_document_edited() const {
  return widget_->isWindowModified();
}

void Window::set_document_edited(bool edited) {
  if (!widget_->windowTitle().endsWith(QStringLiteral("[*]")))
    widget_->setWindowTitle(widget_->windowTitle() + QStringLiteral("[*]"));
  widget_->setWindowModified(edited);
}

bool Window::make_first_responder(View* view) {
  if (view && view->window() != this && !widget_->isAncestorOf(view->widget())) return false;
  first_responder_ = view;
  if (view) view->widget()->setFocus(Qt::OtherFocusReason);
  return true;
}

Rect Window::frame() const {
  QRect g = widget_->geometry();
  return Rect(g.x(), g.y(), g.width(), g.height());
}

void Window::set_frame(const Rect& frame, bool display) {
  widget_->setGeometry(static_cast<int>(std::lround(frame.origin.x)),
                       static_cast<int>(std::lround(frame.origin.y)),
                       static_cast<int>(std::lround(frame.size.width)),
                       static_cast<int>(std::lround(frame.size.height)));
  // A hidden widget gets no resize event: give the content its size directly.
  content_area_resized(
      Size{static_cast<double>(widget_->width()), static_cast<double>(widget_->height())});
  if (display && widget_->isVisible()) widget_->update();
}

Size Window::content_size() const {
  return Size{static_cast<double>(widget_->width()), static_cast<double>(widget_->height())};
}

void Window::set_content_size(const Size& size) {
  Rect f = frame();
  set_frame(Rect(f.origin, size), true);
}

void Window::set_content_min_size(const Size& size) {
  min_size_ = size;
  widget_->setMinimumSize(static_cast<int>(std::ceil(size.width)),
                          static_cast<int>(std::ceil(size.height)));
  layout_->invalidate();
}

void Window::make_key_and_order_front() {
  order_front();
  widget_->activateWindow();
}

void Window::order_front() {
  widget_->show();
  widget_->raise();
}

void Window::order_out() {
  widget_->hide();
}

void Window::close() {
  widget_->close();
}

bool Window::is_visible() const {
  return widget_->isVisible();
}

void Window::layout_if_needed() {
  if (content_view_) content_view_->layout_subtree_if_needed();
}

void Window::content_area_resized(const Size& size) {
  if (!content_view_) return;
  content_view_->set_frame(Rect(Point{}, size));
  content_view_->layout_subtree_if_needed();
}

}  // namespace platform::appkit
