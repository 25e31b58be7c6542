/*
 * Backs a window with one top-level Qt widget and places the menu bar, toolbar, banner and content
 * view in it. Size changes from Qt's layout, set_frame, the strips and full screen meet in
 * content_area_resized, which computes the whole arrangement anew. Events on the widget come back
 * through an event filter that saves the frame, answers close requests, ends the wait for the
 * first drawing and starts window moves. A property on the widget holds a raw pointer to the
 * window, which is how a Qt widget is traced back to it. The views are shared with other holders,
 * so their widgets are unparented before the window's widget can delete them.
 */
#include "platform/appkit/Window.h"

#include "platform/appkit/TabViewController.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/WindowList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QShortcut>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <filesystem>
#include <locale>
#include <sstream>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/Toolbar.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/EventWait.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace platform::appkit {

// The window widget's layout: it has no items of its own; it gives the content view the whole
// area and lets the view tree's engine place everything inside.
class WindowContentLayout : public QLayout {
 public:
  WindowContentLayout(QWidget* parent, Window& window) : QLayout(parent), window_(window) {
    setContentsMargins(0, 0, 0, 0);
  }
  // QLayout hands ownership of an added item to the layout; as none is kept, it is deleted at
  // once.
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
  // Rounded up, so a fractional minimum is never undercut: a width of 100.2 gives 101.
  QSize minimumSize() const override {
    return QSize(static_cast<int>(std::ceil(window_.min_size_.width)),
                 static_cast<int>(std::ceil(window_.min_size_.height)));
  }
  // Qt calls this when the window widget is resized, which makes it the way a user's resize
  // reaches the views.
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    window_.content_area_resized(
        Size{static_cast<double>(rect.width()), static_cast<double>(rect.height())});
  }

 private:
  Window& window_;
};

// What the window widget tells its window: moves and resizes (for the autosave), close requests,
// and presses on the background (to move the window).
class WindowEvents : public QObject {
 public:
  WindowEvents(Window& window, QWidget* widget) : QObject(widget), window_(window) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        window_.save_frame();
        break;
      case QEvent::Paint:
        window_.drawn_ = true;
        // draw_wait_ is set while order_front_regardless is waiting; this lets it return.
        if (window_.draw_wait_) window_.draw_wait_->end();
        if (window_.first_display_) {
          // The handler is moved out and the member cleared before the call, so it runs once and
          // may itself install another. The filter sees the event ahead of the widget, so it runs
          // just before the window widget paints.
          auto handler = std::move(window_.first_display_);
          window_.first_display_ = nullptr;
          try {
            handler();
          } catch (const std::exception& e) {
            pf::Logger("appkit", "Window")
                .error(std::string("A display handler failed: ") + e.what());
          }
        }
        break;
      case QEvent::Hide:
        // A hidden window gets no paint event, so without this the wait would last until its time
        // limit.
        if (window_.draw_wait_) window_.draw_wait_->end();
        break;
      case QEvent::Close:
        // An ignored close event makes QWidget::close give up, and returning true keeps the event
        // from the widget, which would otherwise handle it.
        if (!window_.should_close()) {
          event->ignore();
          return true;
        }
        break;
      case QEvent::WindowStateChange:
        // Catches changes that did not come through toggle_full_screen, such as one made by the
        // window system; full_screen_changed itself drops repeats.
        window_.full_screen_changed();
        break;
      case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press arrives here when it hits the bare window or when the child widgets under the
        // pointer left it unhandled, so controls keep their own clicks.
        if (window_.movable_by_background_ && press->button() == Qt::LeftButton)
          if (window_.widget_->windowHandle()) {
            window_.begin_system_move();
            return true;
          }
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  Window& window_;
};

// The auto-hidden toolbar strip in full screen: a thin edge along the window's top brings it out
// when the pointer reaches it; the pointer entering anything of the window outside the strip (or
// leaving the strip) puts it away again.
class ToolbarReveal : public QObject {
 public:
  explicit ToolbarReveal(Window& window) : QObject(window.widget()), window_(window) {
    edge_ = new QWidget(window.widget());
    edge_->setObjectName("toolbar_reveal_edge");
    edge_->setAttribute(Qt::WA_NoSystemBackground);
    edge_->hide();
    edge_->installEventFilter(this);
  }
  ~ToolbarReveal() override { qApp->removeEventFilter(this); }
  QWidget* edge() const { return edge_; }
  void watch_strip(QWidget* strip) {
    // Called on every layout pass, so an unchanged strip returns early and a changed one moves the
    // filter over.
    if (strip_ == strip) return;
    if (strip_) strip_->removeEventFilter(this);
    strip_ = strip;
    if (strip_) strip_->installEventFilter(this);
  }
  // While the strip is out, where the pointer goes is watched.
  void set_watching(bool watching) {
    // An application-wide filter sees every event of the program, so it is installed just for the
    // time the strip is out.
    if (watching == watching_) return;
    watching_ = watching;
    if (watching)
      qApp->installEventFilter(this);
    else
      qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edge_) {
      if (event->type() == QEvent::Enter) window_.set_toolbar_revealed(true);
      return false;
    }
    if (watched == strip_ && event->type() == QEvent::Leave) {
      window_.set_toolbar_revealed(false);
      return false;
    }
    if (watching_ && event->type() == QEvent::Enter && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      const bool in_strip = strip_ && (widget == strip_ || strip_->isAncestorOf(widget));
      // A menu opened from the strip is a window of its own, so the pointer entering it does not
      // put the strip away.
      if (!in_strip && widget->window() == window_.widget()) window_.set_toolbar_revealed(false);
    }
    return false;
  }

 private:
  Window& window_;
  QWidget* edge_ = nullptr;
  // The strip belongs to its view and may be destroyed first; the pointer then becomes null by
  // itself.
  QPointer<QWidget> strip_;
  bool watching_ = false;
};

namespace {
// The property that links a window's widget back to its window.
constexpr const char* kWindowProperty = "radodora_window";
}  // namespace

Window::Window() : widget_(std::make_unique<QWidget>()) {
  layout_ = new WindowContentLayout(widget_.get(), *this);
  events_ = new WindowEvents(*this, widget_.get());
  widget_->setProperty(kWindowProperty, QVariant::fromValue<void*>(this));
  // Listed last, when the widget, its layout, its event filter and the link back are in place.
  WindowList::window_did_appear_in_list(this);
}

Window::~Window() {
  WindowList::window_will_leave_list(this);
  // Cleared so that window_for_widget cannot return this window while the rest of it is torn down.
  widget_->setProperty(kWindowProperty, QVariant());
  for (const auto& view : {content_view_, toolbar_view_, banner_view_}) {
    if (!view) continue;
    view->window_ = nullptr;
    // Each view owns its place outside the window too; unparenting keeps Qt from deleting its
    // widget together with the window's.
    view->widget()->setParent(nullptr);
  }
}

std::shared_ptr<Window> Window::make(const Rect& content_rect, unsigned style_mask) {
  auto w = std::make_shared<Window>();
  w->init_with_content_rect(content_rect, style_mask);
  return w;
}

void Window::init_with_content_rect(const Rect& content_rect, unsigned style_mask) {
  Window* w = this;
  // Hinted afresh whatever the mask was.
  w->style_mask_ = ~style_mask & kWindowStyleStandard;
  // The mask goes in before the frame, because set_frame pins the size of a window that cannot be
  // resized.
  w->set_style_mask(style_mask);
  w->set_content_view(View::make(Rect(0, 0, content_rect.size.width, content_rect.size.height)));
  w->set_frame(content_rect, false);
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
    // The old view may still be held by its owner, so its widget leaves the window instead of
    // being deleted with it.
    content_view_->widget()->setParent(nullptr);
  }
  content_view_ = view;
  if (!view) return;
  // Done before window_ is set, so the view leaves its former tree first and then joins this
  // window as a root.
  if (view->superview()) view->remove_from_superview();
  view->window_ = this;
  view->set_translates_autoresizing_mask_into_constraints(true);
  view->set_autoresizing_mask(kViewWidthSizable | kViewHeightSizable);
  view->widget()->setParent(widget_.get());
  view->set_frame(Rect(0, 0, widget_->width(), widget_->height()));
  // Qt hides a widget whenever its parent changes, so a view that is not hidden has to be shown
  // again explicitly.
  view->widget()->setVisible(!view->is_hidden());
  view->set_needs_layout();
}

std::string Window::title() const {
  return title_;
}

// The title carries Qt's placeholder for the edited mark at its end; the title read back is the
// one that was set.
void Window::set_title(const std::string& title) {
  title_ = title;
  apply_title();
}

void Window::apply_title() {
  std::string shown = title_;
  // The separator is used when both parts have text; a subtitle without a title stands alone.
  if (!subtitle_.empty()) shown += (shown.empty() ? "" : " \xE2\x80\x94 ") + subtitle_;
  widget_->setWindowTitle(QString::fromStdString(shown) + QStringLiteral("[*]"));
}

void Window::set_subtitle(const std::string& subtitle) {
  subtitle_ = subtitle;
  apply_title();
}

void Window::set_title_with_represented_filename(const std::string& path) {
  set_represented_filename(path);
  // The title is the last path component: /tmp/a.txt gives a.txt.
  set_title(std::filesystem::path(path).filename().string());
}

void Window::set_toolbar(const std::shared_ptr<Toolbar>& toolbar) {
  toolbar_ = toolbar;
  if (!toolbar) {
    set_toolbar_view(nullptr, 0);
    return;
  }
  // Compactness is set before the height is read, so the strip is sized for the style in force.
  toolbar->set_compact(toolbar_style_ == kWindowToolbarStyleUnifiedCompact);
  toolbar->load_default_items();
  set_toolbar_view(toolbar, toolbar->height());
}

void Window::set_toolbar_style(WindowToolbarStyle style) {
  toolbar_style_ = style;
  if (!toolbar_) return;
  toolbar_->set_compact(style == kWindowToolbarStyleUnifiedCompact);
  set_toolbar_view(toolbar_, toolbar_->height());
}

bool Window::is_document_edited() const {
  return widget_->isWindowModified();
}

void Window::set_document_edited(bool edited) {
  // Qt shows the modified state through the placeholder, so a title set without it gets one here;
  // the test keeps it from being added twice.
  if (!widget_->windowTitle().endsWith(QStringLiteral("[*]")))
    widget_->setWindowTitle(widget_->windowTitle() + QStringLiteral("[*]"));
  widget_->setWindowModified(edited);
}

bool Window::make_first_responder(View* view) {
  // Refuses a view that belongs to another window. A null view passes and clears the first
  // responder, without moving Qt's keyboard focus.
  if (view && view->window() != this && !widget_->isAncestorOf(view->widget())) return false;
  first_responder_ = view;
  if (view) view->widget()->setFocus(Qt::OtherFocusReason);
  return true;
}

std::string Window::represented_filename() const {
  return widget_->windowFilePath().toStdString();
}

void Window::set_represented_filename(const std::string& path) {
  widget_->setWindowFilePath(QString::fromStdString(path));
}

void Window::set_appearance(std::optional<std::string> name) {
  appearance_ = std::move(name);
  // Without a name, a default QPalette is set, which specifies nothing, so the widget takes its
  // colours from the application again.
  widget_->setPalette(appearance_ ? palette_for_appearance(*appearance_) : QPalette());
  widget_->update();
}

Rect Window::frame() const {
  // geometry leaves out the title bar and borders the window system draws, so the frame is the
  // area inside them, converted to the platform's screen coordinates.
  QRect g = widget_->geometry();
  return Screen::from_window_system(Rect(g.x(), g.y(), g.width(), g.height()));
}

void Window::set_frame(const Rect& frame, bool display) {
  const Rect placed = Screen::to_window_system(frame);
  // The fixed size has to change first; otherwise the old limits would hold setGeometry to the
  // previous size.
  if (!(style_mask_ & kWindowStyleResizable))
    widget_->setFixedSize(static_cast<int>(std::lround(frame.size.width)),
                          static_cast<int>(std::lround(frame.size.height)));
  widget_->setGeometry(static_cast<int>(std::lround(placed.origin.x)),
                       static_cast<int>(std::lround(placed.origin.y)),
                       static_cast<int>(std::lround(frame.size.width)),
                       static_cast<int>(std::lround(frame.size.height)));
  // A hidden widget gets no resize event: give the content its size directly.
  content_area_resized(
      Size{static_cast<double>(widget_->width()), static_cast<double>(widget_->height())});
  if (display && widget_->isVisible()) widget_->update();
  // A hidden window gets no move or resize event either: keep its new frame now.
  save_frame();
}

std::shared_ptr<Screen> Window::screen() const {
  return Screen::showing(frame());
}

Size Window::content_size() const {
  return Size{static_cast<double>(widget_->width()), static_cast<double>(widget_->height())};
}

void Window::set_content_size(const Size& size) {
  // The origin is kept, so the lower left corner stays in place and a taller window grows upward.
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

bool Window::is_miniaturized() const {
  return widget_->isMinimized();
}

void Window::deminiaturize() {
  if (!widget_->isMinimized()) return;
  // Clears just the minimized bit, so a window that was maximized before comes back maximized.
  widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  widget_->show();
}

void Window::order_front() {
  widget_->show();
  widget_->raise();
}

void Window::order_front_regardless() {
  order_front();
  // The wait happens for the first drawing alone; once a paint event has been seen, drawn_ makes
  // later calls return at once.
  if (drawn_ || !widget_->isVisible()) return;
  // Ended by the first paint, or by the window's hiding.
  pf::EventWait wait;
  draw_wait_ = &wait;
  // User input and sockets are left out, so their handlers cannot run in the middle of this call.
  // kDrawWait bounds the wait if no paint arrives.
  wait.run(kDrawWait, QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  // The wait object lives on this stack frame, and the event filter uses the pointer, so it is
  // cleared before returning.
  draw_wait_ = nullptr;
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

void Window::set_menu_bar_widget(QWidget* bar) {
  if (bar == menu_bar_) return;
  // The window owns the bar it was given, so the former one is destroyed here; the same bar passed
  // again was already turned away above.
  delete menu_bar_;
  menu_bar_ = bar;
  if (bar) {
    bar->setParent(widget_.get());
    bar->show();
  }
  content_area_resized(content_size());
}

// Stacks everything from the top down. With a height of 600, a menu bar of 25, a toolbar of 50 and
// a banner of 40, the content starts at 115 and is 485 high. Call it after any change to a strip,
// its height or the full-screen state.
void Window::content_area_resized(const Size& size) {
  // The menu bar takes the very top.
  const double bar =
      menu_bar_ ? std::min(static_cast<double>(menu_bar_->sizeHint().height()), size.height) : 0;
  if (menu_bar_)
    menu_bar_->setGeometry(0, 0, static_cast<int>(std::lround(size.width)),
                           static_cast<int>(std::lround(bar)));
  // The toolbar strip comes under it unless the window is in full screen.
  const bool strip_shown = !widget_->isFullScreen() || toolbar_revealed_;
  // Limited to what the menu bar leaves, so the heights never add up to more than the window has.
  const double strip =
      toolbar_view_ && strip_shown ? std::min(toolbar_height_, size.height - bar) : 0;
  if (auto* reveal = toolbar_reveal_) {
    // The edge stands above everything while the strip is away, and goes when it is out.
    const bool edge = widget_->isFullScreen() && toolbar_view_ && !toolbar_revealed_ &&
                      (presentation_options_ & kPresentationAutoHideToolbar);
    reveal->edge()->setGeometry(0, 0, static_cast<int>(std::lround(size.width)), 2);
    reveal->edge()->setVisible(edge);
    if (edge) reveal->edge()->raise();
    // Repeated on each pass because the toolbar view can be replaced while the reveal object
    // stays.
    reveal->watch_strip(toolbar_view_ ? toolbar_view_->widget() : nullptr);
  }
  if (toolbar_view_) {
    toolbar_view_->set_hidden(strip == 0);
    toolbar_view_->set_frame(Rect(0, bar, size.width, strip));
    toolbar_view_->layout_subtree_if_needed();
  }
  // The banner comes under it, leaving the content at least as much room as it takes.
  const double top = bar + strip;
  // At a height of 120 with 75 taken above, 45 remain: a banner of 40 is cut to 22.5 and the
  // content gets the other 22.5.
  const double banner =
      banner_view_ ? std::min(banner_height_, std::max(0.0, (size.height - top) / 2)) : 0;
  if (banner_view_) {
    banner_view_->set_frame(Rect(0, top, size.width, banner));
    banner_view_->layout_subtree_if_needed();
  }
  if (!content_view_) return;
  content_view_->set_frame(Rect(0, top + banner, size.width, size.height - top - banner));
  content_view_->layout_subtree_if_needed();
}

// Swaps one strip view for another in the given slot. The same view passes through untouched, and
// placing it is left to the caller, who sets the height and lays the window out.
void Window::attach_strip(std::shared_ptr<View>& current, const std::shared_ptr<View>& view) {
  if (current && current != view) {
    current->window_ = nullptr;
    current->widget()->hide();
    current->widget()->setParent(nullptr);
  }
  if (view && current != view) {
    if (view->superview()) view->remove_from_superview();
    view->window_ = this;
    view->widget()->setParent(widget_.get());
    view->widget()->show();
  }
  current = view;
}

void Window::set_toolbar_view(const std::shared_ptr<View>& view, double height) {
  // The height is compared as well, so the same toolbar with a new height still leads to a new
  // layout.
  if (toolbar_view_ == view && toolbar_height_ == height) return;
  attach_strip(toolbar_view_, view);
  toolbar_height_ = std::max(0.0, height);
  content_area_resized(content_size());
}

void Window::set_banner_view(const std::shared_ptr<View>& view, double height) {
  if (banner_view_ == view && banner_height_ == height) return;
  attach_strip(banner_view_, view);
  banner_height_ = std::max(0.0, height);
  content_area_resized(content_size());
}

Window* Window::window_for_widget(const QWidget* widget) {
  if (!widget) return nullptr;
  // The property sits on the top-level widget, so the search starts from the widget's window. One
  // that was not made here lacks the property and gives null.
  const QVariant v = widget->window()->property(kWindowProperty);
  return v.isValid() ? static_cast<Window*>(v.value<void*>()) : nullptr;
}

Window* Window::key_window() {
  return window_for_widget(QApplication::activeWindow());
}

bool Window::responds_to_action(const std::string& action) const {
  return action == actions::kPerformClose || action == actions::kPerformMiniaturize ||
         action == actions::kPerformZoom || action == actions::kToggleFullScreen;
}

// Tells whether an action is available now, from the style mask and the window's state. An action
// not handled here is refused, in line with responds_to_action.
bool Window::validate_user_interface_item(UserInterfaceItem& item) {
  const std::string& action = item.action();
  if (action == actions::kPerformClose) return (style_mask_ & kWindowStyleClosable) != 0;
  if (action == actions::kPerformMiniaturize)
    return (style_mask_ & kWindowStyleMiniaturizable) != 0 && !widget_->isMinimized();
  if (action == actions::kPerformZoom)
    return (style_mask_ & kWindowStyleResizable) != 0 && !widget_->isFullScreen();
  if (action == actions::kToggleFullScreen) {
    // The item says what choosing it will do.
    item.set_title(widget_->isFullScreen() ? "Exit Full Screen" : "Enter Full Screen");
    return (style_mask_ & kWindowStyleResizable) != 0;
  }
  return false;
}

void Window::perform_action(const std::string& action, UserInterfaceItem&) {
  if (action == actions::kPerformClose) {
    perform_close();
  } else if (action == actions::kPerformMiniaturize) {
    widget_->showMinimized();
  } else if (action == actions::kPerformZoom) {
    if (widget_->isMaximized())
      widget_->showNormal();
    else
      widget_->showMaximized();
  } else if (action == actions::kToggleFullScreen) {
    toggle_full_screen();
  }
}

bool Window::should_close() {
  if (should_close_) {
    bool close = true;
    try {
      // If the handler throws, close keeps its starting value of true and closing goes on as
      // though the handler had agreed.
      close = should_close_();
    } catch (const std::exception& e) {
      pf::Logger("appkit", "Window").error(std::string("Closing the window failed: ") + e.what());
    }
    if (!close) return false;
  }
  if (!is_last_open_window()) return true;
  auto* app = pf::Application::shared();
  auto* delegate = app ? app->delegate() : nullptr;
  // The window simply closes when there is no delegate, when the delegate wants the program to
  // live on, or when quitting is already under way, which avoids a second terminate.
  if (!delegate || !delegate->application_should_terminate_after_last_window_closed() ||
      app->is_terminating())
    return true;
  // Asked before the window goes: while the delegate asks the user (a sheet on this window, or on
  // another it brings back) the window stays, and it stays when quitting is cancelled.
  try {
    app->terminate();
  } catch (const std::exception& e) {
    pf::Logger("appkit", "Window").error(std::string("Quitting failed: ") + e.what());
  }
  // True while quitting goes ahead, so the window closes with it; a cancelled quit gives false,
  // and the close event is ignored.
  return app->is_terminating();
}

bool Window::is_last_open_window() const {
  // Closing a window that is not showing never counts as closing the last one. Minimized windows
  // are still visible to Qt and so keep the program open.
  if (!widget_->isVisible()) return false;
  for (const auto& other : WindowList::windows())
    if (other.get() != this && other->is_visible()) return false;
  return true;
}

void Window::perform_close() {
  // Through the close event, so the should-close handler decides.
  widget_->close();
}

bool Window::is_full_screen() const {
  return widget_->isFullScreen();
}

void Window::toggle_full_screen() {
  if (widget_->isFullScreen())
    widget_->showNormal();
  else
    widget_->showFullScreen();
  // Called directly so the layout is right on return; the state event that Qt also sends finds
  // nothing left to change.
  full_screen_changed();
}

void Window::full_screen_changed() {
  const bool full = widget_->isFullScreen();
  // in_full_screen_ holds the last state dealt with, which reduces several notifications of one
  // change to a single pass.
  if (full == in_full_screen_) return;
  in_full_screen_ = full;
  toolbar_revealed_ = false;
  if (toolbar_reveal_) toolbar_reveal_->set_watching(false);
  presentation_options_ = kPresentationDefault;
  if (full) {
    // Stored before the override is asked, so the proposed options stay in force if it throws.
    presentation_options_ = kProposedFullScreenOptions;
    try {
      presentation_options_ = will_use_full_screen_presentation_options(kProposedFullScreenOptions);
    } catch (const std::exception& e) {
      pf::Logger("appkit", "Window").error(std::string("Full-screen options failed: ") + e.what());
    }
    // Made on the first entry into full screen and kept afterwards; outside full screen the layout
    // pass hides its edge.
    if (!toolbar_reveal_) toolbar_reveal_ = new ToolbarReveal(*this);
  }
  content_area_resized(content_size());
}

void Window::set_toolbar_revealed(bool revealed) {
  // Bringing the strip out is refused outside full screen or without auto-hide, while a request to
  // put it away goes through in any state.
  if (revealed &&
      !(widget_->isFullScreen() && (presentation_options_ & kPresentationAutoHideToolbar)))
    revealed = false;
  if (toolbar_revealed_ == revealed) return;
  toolbar_revealed_ = revealed;
  if (toolbar_reveal_) toolbar_reveal_->set_watching(revealed);
  content_area_resized(content_size());
}

bool Window::begin_system_move() {
  // Counts attempts, including those where there is no native window yet or the window system
  // declines the move.
  ++system_moves_begun_;
  QWindow* handle = widget_->windowHandle();
  return handle && handle->startSystemMove();
}

void Window::set_style_mask(unsigned mask) {
  constexpr unsigned kHinted = kWindowStyleStandard;
  // Changing window flags makes Qt hide and set up the window again, so it is done just when one
  // of the standard bits differs.
  const bool rehint = (mask & kHinted) != (style_mask_ & kHinted);
  style_mask_ = mask;
  apply_resizability();
  if (!rehint) return;
  Qt::WindowFlags flags = Qt::Window;
  if (!(mask & kWindowStyleTitled)) flags |= Qt::FramelessWindowHint;
  if (mask & kWindowStyleTitled) flags |= Qt::WindowTitleHint;
  if (mask & kWindowStyleClosable) flags |= Qt::WindowCloseButtonHint;
  if (mask & kWindowStyleMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
  if (mask & kWindowStyleResizable) flags |= Qt::WindowMaximizeButtonHint;
  // Read before setWindowFlags, which hides the widget; without the show below, a visible window
  // would vanish.
  const bool shown = widget_->isVisible();
  widget_->setWindowFlags(flags);
  if (shown) widget_->show();
}

// ---- Frame autosave ----------------------------------------------------------------------------

namespace {

std::string whole(double v) {
  return std::to_string(static_cast<long long>(std::lround(v)));
}

// The usable area of the screen that shows most of the frame (the main one when none does).
Rect screen_area_for(const Rect& frame) {
  std::shared_ptr<Screen> best = Screen::showing(frame);
  if (!best) best = Screen::main();
  return best ? best->visible_frame() : Rect();
}

}  // namespace

// Writes eight whole numbers, the frame and then the screen area, as in 100 200 800 600 0 0 1920
// 1080.
std::string Window::frame_descriptor(const Rect& frame, const Rect& screen) {
  return whole(frame.origin.x) + " " + whole(frame.origin.y) + " " + whole(frame.size.width) + " " +
         whole(frame.size.height) + " " + whole(screen.origin.x) + " " + whole(screen.origin.y) +
         " " + whole(screen.size.width) + " " + whole(screen.size.height);
}

std::optional<Rect> Window::parse_frame_descriptor(const std::string& text) {
  std::istringstream in(text);
  // The classic locale keeps the user's number format from changing how a stored frame is read.
  in.imbue(std::locale::classic());
  double v[4];
  // Four numbers are needed and any after them are ignored, so the screen part is not used.
  // Missing or non-finite values, like a zero width or height, give no frame.
  for (double& x : v)
    if (!(in >> x) || !std::isfinite(x)) return std::nullopt;
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return Rect(v[0], v[1], v[2], v[3]);
}

bool Window::set_frame_autosave_name(const std::string& name) {
  // The name is stored first, so later moves and the set_frame call below save under it. The
  // result is true just when a stored frame was applied.
  autosave_name_ = name;
  if (name.empty()) return false;
  const pf::Value kept = pf::UserDefaults::standard()->object_for_key(frame_autosave_key(name));
  if (!kept.is_string()) {
    // Nothing usable is stored under this name yet, so the present frame becomes the first entry.
    save_frame();
    return false;
  }
  const auto frame = parse_frame_descriptor(kept.as_string());
  // A stored frame that lies on no present screen is not applied, and the window stays where it
  // is.
  if (!frame || !Screen::showing(*frame)) return false;
  set_frame(*frame, true);
  return true;
}

void Window::save_frame() {
  // Full-screen and minimized states are skipped, so the last ordinary frame is what a later start
  // restores.
  if (autosave_name_.empty() || widget_->isFullScreen() || widget_->isMinimized()) return;
  const Rect f = frame();
  if (f.size.width <= 0 || f.size.height <= 0) return;
  pf::UserDefaults::standard()->set_object(pf::Value(frame_descriptor(f, screen_area_for(f))),
                                           frame_autosave_key(autosave_name_));
}

void Window::add_key_equivalent(const std::string& keys, std::function<void()> block) {
  // The shortcut is a child of the window's widget and goes with it, so the block must not count
  // on outliving the window.
  auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(keys)), widget_.get());
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, [block = std::move(block), keys] {
    try {
      block();
    } catch (const std::exception& e) {
      pf::Logger("appkit", "Window").error("The command of " + keys + " failed: " + e.what());
    }
  });
}

// ---- Windows made for a view controller ---------------------------------------------------------

std::shared_ptr<Window> Window::with_content_view_controller(
    const std::shared_ptr<ViewController>& controller) {
  const std::shared_ptr<View>& view = controller->view();
  const Rect f = view->frame();
  // Where a new window goes: its top-left corner a third across the main screen's usable area
  // and a sixth down from its top, so that a window that grows down and to the right from
  // there stays on the screen.
  Rect placed(0, 0, std::max(1.0, f.size.width), std::max(1.0, f.size.height));
  // In an area of 1500 by 900 at the origin, a 600 by 400 view lands at x = 500 and y = 750 - 400
  // = 350. Its top edge is at 750, which is 150 below the area's top. Without a screen the origin
  // stays 0, 0.
  if (auto screen = Screen::main()) {
    const Rect area = screen->visible_frame();
    placed.origin = Point{area.origin.x + area.size.width / 3,
                          area.origin.y + area.size.height * 5 / 6 - placed.size.height};
  }
  auto w = make(placed, kWindowStyleStandard);
  // The window holds the controller, which keeps it alive for as long as its view is shown here.
  w->content_view_controller_ = controller;
  if (auto* tabs = dynamic_cast<TabViewController*>(controller.get()))
    if (tabs->tab_style() == TabViewController::TabStyle::Toolbar)
      w->set_toolbar_view(tabs->toolbar_strip(), tabs->toolbar_strip_height());
  w->set_content_view(view);
  return w;
}

// Counts the menu bar and toolbar at their full heights, without the limits the layout applies;
// the banner is not included.
double Window::strips_height() const {
  const double bar = menu_bar_ ? static_cast<double>(menu_bar_->sizeHint().height()) : 0;
  return bar + (toolbar_view_ ? toolbar_height_ : 0);
}

// With a menu bar of 25 and a toolbar of 50, a content of 800 by 600 needs a frame of 800 by 675.
Rect Window::frame_rect_for_content_rect(const Rect& content) const {
  return Rect(content.origin.x, content.origin.y, content.size.width,
              content.size.height + strips_height());
}

void Window::apply_resizability() {
  if (style_mask_ & kWindowStyleResizable) {
    widget_->setMinimumSize(static_cast<int>(std::ceil(min_size_.width)),
                            static_cast<int>(std::ceil(min_size_.height)));
    // setFixedSize sets both limits, so becoming resizable again needs the maximum lifted as well
    // as the minimum restored.
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    widget_->setFixedSize(widget_->size());
  }
}

}  // namespace platform::appkit
