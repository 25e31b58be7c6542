#include "platform/appkit/ViewController.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

// Tells its controller when the view's widget is shown or hidden. Qt sends these events for every
// change of what is visible: the widget's own, its ancestors' and its window's.
class ViewVisibilityWatcher : public QObject {
 public:
  ViewVisibilityWatcher(ViewController* controller, QWidget* widget)
      : QObject(widget), controller_(controller) {
    widget->installEventFilter(this);
  }
  void forget_controller() { controller_ = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (controller_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
      const bool visible = static_cast<QWidget*>(watched)->isVisible();
      controller_->visibility_changed(visible);
    }
    return false;
  }

 private:
  ViewController* controller_;
};

namespace {

bool is_ancestor_or_self(const ViewController* candidate, const ViewController* of) {
  for (const ViewController* c = of; c; c = c->parent_view_controller())
    if (c == candidate) return true;
  return false;
}

void run_hook(const char* name, const std::function<void()>& hook) {
  try {
    hook();
  } catch (const std::exception& e) {
    pf::Logger("appkit", "ViewController").error(std::string(name) + " failed: " + e.what());
  } catch (...) {
    pf::Logger("appkit", "ViewController").error(std::string(name) + " failed");
  }
}

}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
  if (view_ && view_->view_controller_ == this) view_->view_controller_ = nullptr;
  if (auto* w = static_cast<ViewVisibilityWatcher*>(watcher_)) {
    w->forget_controller();
    if (view_ && view_->widget()) view_->widget()->removeEventFilter(w);
  }
  for (auto& child : children_) child->parent_ = nullptr;
}

pf::ClassInfo& ViewController::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSViewController", &PlatformObject::klass());
  return c;
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_ && !loading_) {
    loading_ = true;
    try {
      load_view();
    } catch (...) {
      loading_ = false;
      throw;
    }
    loading_ = false;
    if (!view_) set_view(View::make());
    view_did_load();
  }
  if (!view_) throw std::logic_error("ViewController: the view was asked for while it loads");
  return view_;
}

void ViewController::load_view() { set_view(View::make()); }

void ViewController::set_view(const std::shared_ptr<View>& view) {
  if (view_ == view) return;
  if (auto* w = static_cast<ViewVisibilityWatcher*>(watcher_)) {
    w->forget_controller();
    if (view_ && view_->widget()) view_->widget()->removeEventFilter(w);
    w->deleteLater();
    watcher_ = nullptr;
  }
  if (view_ && view_->view_controller_ == this) view_->view_controller_ = nullptr;
  view_ = view;
  if (view_) {
    view_->view_controller_ = this;
    watch_view();
  }
}

void ViewController::watch_view() {
  watcher_ = new ViewVisibilityWatcher(this, view_->widget());
  // A view that is already visible counts as shown from now on.
  if (view_->widget()->isVisible()) visibility_changed(true);
}

Window* ViewController::window() const { return view_ ? view_->window() : nullptr; }

void ViewController::add_child_view_controller(const std::shared_ptr<ViewController>& child) {
  if (!child) throw std::invalid_argument("addChildViewController: no controller");
  if (is_ancestor_or_self(child.get(), this))
    throw std::invalid_argument("addChildViewController: a controller cannot be its own child");
  if (child->parent_ == this) return;
  if (child->parent_) child->remove_from_parent_view_controller();
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::remove_child_view_controller_at(size_t index) {
  if (index >= children_.size())
    throw std::out_of_range("removeChildViewControllerAtIndex: no child at that index");
  std::shared_ptr<ViewController> keep = children_[index];
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  keep->parent_ = nullptr;
}

void ViewController::remove_from_parent_view_controller() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& c) { return c.get() == this; });
  if (it != siblings.end())
    parent_->remove_child_view_controller_at(static_cast<size_t>(it - siblings.begin()));
  parent_ = nullptr;
}

void ViewController::transition_from_view_controller(const std::shared_ptr<ViewController>& from,
                                                     const std::shared_ptr<ViewController>& to,
                                                     unsigned options,
                                                     const std::function<void()>& completion) {
  if (!from || !to || from->parent_ != this || to->parent_ != this)
    throw std::invalid_argument(
        "transitionFromViewController: both controllers must be children of the receiver");
  last_transition_options_ = options;
  const auto& old_view = from->view();
  const auto& new_view = to->view();
  if (old_view != new_view) {
    if (auto holder = old_view->superview_ref()) {
      const Rect frame = old_view->frame();
      holder->add_subview(new_view, WindowOrderingMode::Above, old_view.get());
      new_view->set_frame(frame);
      old_view->remove_from_superview();
    }
  }
  if (completion) completion();
}

void ViewController::visibility_changed(bool visible) {
  if (visible == appeared_) return;
  // Keep the controller alive while its hooks run: a hook may drop the last other reference.
  std::shared_ptr<pf::Object> keep;
  try {
    keep = shared_from_this();
  } catch (const std::bad_weak_ptr&) {
  }
  appeared_ = visible;
  if (visible) {
    run_hook("viewWillAppear", [this] { view_will_appear(); });
    run_hook("viewDidAppear", [this] { view_did_appear(); });
  } else {
    run_hook("viewWillDisappear", [this] { view_will_disappear(); });
    run_hook("viewDidDisappear", [this] { view_did_disappear(); });
  }
}

}  // namespace platform::appkit
