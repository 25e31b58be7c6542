/*
 * Loads a controller's view on first request, turns Qt show and hide events of that view's widget
 * into appearance hooks, keeps the parent and child links, and swaps child views at once or with
 * an animation. The helper objects belong to Qt widgets and point back to the controller with a
 * raw pointer, so each side has to clear the link when it goes first. Events reach
 * visibility_changed through the watcher, which drops repeats and runs the hooks in pairs. An
 * animated swap registers itself in transition_ and clears that field when it finishes or is
 * destroyed.
 */
#include "platform/appkit/ViewController.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QPointer>
#include <QVariantAnimation>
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
    // The widget is both the watched object and the watcher's parent, so the watcher goes with the
    // widget and may outlive the controller. That is why the controller calls forget_controller
    // before it lets go.
    widget->installEventFilter(this);
  }
  void forget_controller() { controller_ = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (controller_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
      // The widget's state decides, not the event type: minimizing a window sends a hide event
      // while isVisible stays true, so the controller does not disappear then.
      const bool visible = static_cast<QWidget*>(watched)->isVisible();
      controller_->visibility_changed(visible);
    }
    return false;
  }

 private:
  ViewController* controller_;
};

// One animated swap of two child views inside their superview (the holder). It lives on the
// holder's widget, so it dies with it; it holds the three views weakly and touches none that has
// gone. Positions are worked out on every frame from the holder's current bounds, so a resize
// meanwhile is followed, and the end frame is the old view's frame grown or shrunk by as much as
// the holder was.
class ChildTransition : public QObject {
 public:
  // The old view's frame and the holder's size are taken here, before start moves anything; every
  // later frame is worked out from these two.
  ChildTransition(ViewController* owner, const std::shared_ptr<View>& holder,
                  const std::shared_ptr<View>& old_view, const std::shared_ptr<View>& new_view,
                  unsigned options, std::function<void()> completion)
      : QObject(holder->widget()),
        owner_(owner),
        holder_(holder),
        old_(old_view),
        new_(new_view),
        holder_widget_(holder->widget()),
        start_frame_(old_view->frame()),
        start_bounds_(holder->bounds().size),
        options_(options),
        completion_(std::move(completion)) {}

  // Stopped before its end (its holder went): views that are still there are drawn at their own
  // alpha again.
  ~ChildTransition() override {
    // After finish, owner_ is already null and done_ is set, so nothing more happens here.
    // Otherwise the controller's pointer is cleared, which makes is_transitioning false again.
    if (owner_) owner_->transition_ = nullptr;
    if (done_) return;
    qApp->removeEventFilter(this);
    if (fades_)
      for (const auto& view : {old_.lock(), new_.lock()})
        if (view) view->set_transition_opacity(1);
  }

  void detach_owner() { owner_ = nullptr; }

  void start() {
    const auto holder = holder_.lock();
    const auto old_view = old_.lock();
    const auto new_view = new_.lock();
    // The new view has to be in the holder before apply(0), because apply moves a view only while
    // the holder is its superview.
    holder->add_subview(new_view, WindowOrderingMode::Above, old_view.get());
    new_view->set_hidden(false);
    // A cross-fade moves the views' opacity (each drawn at its alpha times it).
    fades_ = (options_ & kTransitionCrossfade) != 0;
    // The filter sits on the application, since input goes straight to the holder's descendants
    // and a filter on the holder alone would not see it.
    if (!(options_ & kTransitionAllowUserInteraction)) qApp->installEventFilter(this);
    // Puts both views at their starting places now, so that neither is drawn elsewhere before the
    // animation's first value.
    apply(0);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(static_cast<int>(kTransitionDurationSeconds * 1000));
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(value.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, [this] { finish(); });
    animation_->start();
  }

  // The end state now; the object goes with the next turn of the event loop.
  void finish(bool run_completion = true) {
    // The end can be reached from the animation, from finish_transition and from the controller's
    // destructor; done_ lets the first call do the work and turns later ones into nothing.
    if (done_) return;
    done_ = true;
    if (animation_) {
      // Disconnected before it is stopped, so no late value can call apply and move the views out
      // of their end state.
      animation_->disconnect(this);
      animation_->stop();
    }
    qApp->removeEventFilter(this);
    const auto holder = holder_.lock();
    if (auto old_view = old_.lock()) {
      if (fades_) old_view->set_transition_opacity(1);
      // The old view gets back the frame it started with, undoing the slide, so it can be put to
      // use again later.
      old_view->set_frame(start_frame_);
      if (old_view->superview() == holder.get() && holder) old_view->remove_from_superview();
    }
    if (auto new_view = new_.lock()) {
      if (fades_) new_view->set_transition_opacity(1);
      if (holder && new_view->superview() == holder.get()) new_view->set_frame(end_frame(*holder));
    }
    // The controller is released before the completion runs, so a completion may ask for another
    // transition without finding this one still registered.
    if (owner_) owner_->transition_ = nullptr;
    owner_ = nullptr;
    // finish may be running inside the animation's own signal, and the animation is a child of
    // this object, so deletion waits for the event loop.
    deleteLater();
    if (completion_ && run_completion) {
      try {
        completion_();
      } catch (const std::exception& e) {
        pf::Logger("appkit", "ViewController")
            .error(std::string("A transition's completion failed: ") + e.what());
      }
    }
  }

 protected:
  // Input to the holder's widgets is dropped while the animation runs.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
        break;
      default:
        return false;
    }
    if (!watched->isWidgetType() || !holder_widget_) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Returning true swallows the event. The holder itself and widgets below it are covered; the
    // rest of the window keeps its input.
    return widget == holder_widget_ || holder_widget_->isAncestorOf(widget);
  }

 private:
  // A 200 by 100 start frame in a holder that went from 300 by 200 to 350 by 180 ends as 250 by
  // 80. The origin stays, and a size never drops below zero.
  Rect end_frame(const View& holder) const {
    const Size now = holder.bounds().size;
    return Rect(start_frame_.origin.x, start_frame_.origin.y,
                std::max(0.0, start_frame_.size.width + now.width - start_bounds_.width),
                std::max(0.0, start_frame_.size.height + now.height - start_bounds_.height));
  }

  // The direction the content moves in, in the holder's coordinates.
  std::pair<double, double> direction(const View& holder) const {
    double dx = 0, dy = 0;
    const unsigned slide = options_ & 0x1F0u;
    const bool right_to_left = holder.widget()->layoutDirection() == Qt::RightToLeft;
    // Forward and backward are compared as whole values before the single bits are tested. Forward
    // is 0x140 and contains the left bit 0x40, so testing bits first would send it left even in a
    // right-to-left layout.
    if (slide == kTransitionSlideForward)
      dx = right_to_left ? 1 : -1;
    else if (slide == kTransitionSlideBackward)
      dx = right_to_left ? -1 : 1;
    else if (slide & kTransitionSlideLeft)
      dx = -1;
    else if (slide & kTransitionSlideRight)
      dx = 1;
    else if (slide & kTransitionSlideUp)
      dy = -1;
    else if (slide & kTransitionSlideDown)
      dy = 1;
    // The table above takes y as growing downward; a holder that is not flipped has y growing
    // upward, so the sign turns.
    if (!holder.is_flipped()) dy = -dy;
    return {dx, dy};
  }

  // The two views travel side by side. Sliding left with a width of 200 at t = 0.25 puts the old
  // view at -50 and the new one at 150 from the end frame's x. With a cross-fade alone, dx and dy
  // are 0 and both stay on the end frame.
  void apply(double t) {
    const auto holder = holder_.lock();
    if (!holder) return;
    const Rect end = end_frame(*holder);
    const auto [dx, dy] = direction(*holder);
    if (fades_) {
      if (auto old_view = old_.lock()) old_view->set_transition_opacity(1 - t);
      if (auto new_view = new_.lock()) new_view->set_transition_opacity(t);
    }
    const double w = end.size.width, h = end.size.height;
    if (auto old_view = old_.lock(); old_view && old_view->superview() == holder.get())
      old_view->set_frame(Rect(end.origin.x + dx * w * t, end.origin.y + dy * h * t, w, h));
    if (auto new_view = new_.lock(); new_view && new_view->superview() == holder.get())
      new_view->set_frame(
          Rect(end.origin.x - dx * w * (1 - t), end.origin.y - dy * h * (1 - t), w, h));
  }

  ViewController* owner_;
  std::weak_ptr<View> holder_, old_, new_;
  QPointer<QWidget> holder_widget_;
  Rect start_frame_;
  Size start_bounds_;
  unsigned options_;
  std::function<void()> completion_;
  QVariantAnimation* animation_ = nullptr;
  bool fades_ = false;
  bool done_ = false;
};

namespace {

// Whether the options ask for something to be animated.
bool is_animated(unsigned options) {
  // Allowing user interaction alone does not count, so such a swap happens at once.
  return (options & (kTransitionCrossfade | 0x1F0u)) != 0;
}

// Walks up the parent links from the second controller. The walk ends because
// add_child_view_controller refuses to form a cycle.
bool is_ancestor_or_self(const ViewController* candidate, const ViewController* of) {
  for (const ViewController* c = of; c; c = c->parent_view_controller())
    if (c == candidate) return true;
  return false;
}

// A hook's exception is logged and stops here, so it does not travel through Qt's event delivery
// and the second hook of a pair still runs.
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
  if (transition_) {
    // The views may outlive their controller: they are left as the end would leave them.
    ChildTransition* running = transition_;
    // The completion is skipped because the controller is being destroyed. The transition object
    // is still valid on the next line, as finish merely schedules its deletion.
    running->finish(false);
    running->detach_owner();
    transition_ = nullptr;
  }
  // The view may have been given to another controller meanwhile; that newer link is left alone.
  if (view_ && view_->view_controller_ == this) view_->view_controller_ = nullptr;
  if (auto* w = static_cast<ViewVisibilityWatcher*>(watcher_)) {
    w->forget_controller();
    if (view_ && view_->widget()) view_->widget()->removeEventFilter(w);
  }
  // Children held by someone else live on, and their raw parent pointer must not outlast this
  // object.
  for (auto& child : children_) child->parent_ = nullptr;
}

pf::ClassInfo& ViewController::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSViewController", &PlatformObject::klass());
  return c;
}

// loading_ guards against recursion: a load_view that asks for the view before setting one gets
// std::logic_error. If load_view throws, the flag is cleared and the next request tries again.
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
    // Covers a load_view that returned without calling set_view. view_did_load comes after this,
    // so it can call view() and get the finished view.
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
    // Deleted later, because a hook called from this watcher's own event filter may be what
    // replaces the view.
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
  // List and parent link are both in place before did_add_child_view_controller runs, so an
  // override sees the finished relation.
  children_.push_back(child);
  child->parent_ = this;
  did_add_child_view_controller(child);
}

void ViewController::remove_child_view_controller_at(size_t index) {
  if (index >= children_.size())
    throw std::out_of_range("removeChildViewControllerAtIndex: no child at that index");
  // Erasing may drop the last reference; this one keeps the child alive until its parent link is
  // cleared. The child's view stays wherever it is.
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
  // Ends a running swap before the frames are read, so the new one starts from views at rest. The
  // earlier completion runs inside this call.
  finish_transition();
  last_transition_options_ = options;
  // Asking for the views loads them if needed, so load_view and view_did_load of either child may
  // run here.
  const std::shared_ptr<View> old_view = from->view();
  const std::shared_ptr<View> new_view = to->view();
  if (old_view != new_view) {
    if (auto holder = old_view->superview_ref()) {
      if (is_animated(options)) {
        auto* running = new ChildTransition(this, holder, old_view, new_view, options, completion);
        transition_ = running;
        running->start();
        return;
      }
      const Rect frame = old_view->frame();
      holder->add_subview(new_view, WindowOrderingMode::Above, old_view.get());
      new_view->set_frame(frame);
      old_view->remove_from_superview();
    }
  }
  // Also reached when both controllers share a view or the old view has no superview, where
  // nothing is swapped. An exception goes to the caller here, while the animated path logs it.
  if (completion) completion();
}

void ViewController::finish_transition() {
  if (transition_) transition_->finish();
}

void ViewController::visibility_changed(bool visible) {
  if (visible == appeared_) return;
  // Keep the controller alive while its hooks run: a hook may drop the last other reference.
  std::shared_ptr<pf::Object> keep;
  try {
    keep = shared_from_this();
  } catch (const std::bad_weak_ptr&) {
  }
  // Set before the hooks, so a hook that changes the visibility again is compared with the new
  // state.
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
