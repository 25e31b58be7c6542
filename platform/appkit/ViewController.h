#pragma once
// A view controller: the owner of one view and of child controllers.
//
// The view is made on first request: `view()` calls `load_view` (by default an empty view) and
// then `view_did_load`, once. Appearance follows what the user can see: the controller "appears"
// when its view becomes visible in a window (added to a shown window's tree, shown again after
// being hidden, its window shown) and "disappears" when it stops being visible (taken out of the
// tree, hidden, its window closed or ordered out). Each change calls `view_will_appear` and
// `view_did_appear`, or `view_will_disappear` and `view_did_disappear`, in that order and exactly
// once per change; a controller that is already in a state is not told again. Containers that
// hide and show their children (split views, transitions) therefore need no calls of their own.
//
// Children are held by their parent; a child knows its parent without holding it.
//
// A controller is a responder: actions sent along the chain from inside its view reach it right
// after its view (see Responder.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Messaging.h"
#include "platform/appkit/Responder.h"

class QObject;

namespace platform::appkit {

class View;
class Window;

// The platform's transition options between child controllers (the options of the last
// transition are kept, `last_transition_options`). A slide is one of the four directions or
// forward/backward (left or right by the container's layout direction); cross-fade may be
// combined with a slide; allowing user interaction lets input reach the container meanwhile.
enum ViewControllerTransitionOptions : unsigned {
  kTransitionNone = 0x0,
  kTransitionCrossfade = 0x1,
  kTransitionSlideUp = 0x10,
  kTransitionSlideDown = 0x20,
  kTransitionSlideLeft = 0x40,
  kTransitionSlideRight = 0x80,
  kTransitionSlideForward = 0x140,
  kTransitionSlideBackward = 0x180,
  kTransitionAllowUserInteraction = 0x1000,
};

// How long an animated transition between child controllers takes.
inline constexpr double kTransitionDurationSeconds = 0.25;

class ChildTransition;

class ViewController : public PlatformObject, public Responder {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The view, loaded on first request.
  const std::shared_ptr<View>& view();
  bool is_view_loaded() const { return view_ != nullptr; }
  // Gives the controller its view (without `view_did_load`); a controller that loads its view
  // itself calls this from `load_view`.
  void set_view(const std::shared_ptr<View>& view);
  // The view if it is loaded, without loading it.
  const std::shared_ptr<View>& view_if_loaded() const { return view_; }

  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }

  // ---- Children ----
  ViewController* parent_view_controller() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& child_view_controllers() const {
    return children_;
  }
  // Adds the child last (taking it from its former parent first); nothing when it is a child
  // already. std::invalid_argument for the controller itself or one of its ancestors.
  void add_child_view_controller(const std::shared_ptr<ViewController>& child);
  void remove_child_view_controller_at(size_t index);
  void remove_from_parent_view_controller();
  // Puts `to`'s view in the place of `from`'s (same superview); both must be children of this
  // controller (std::invalid_argument otherwise). Without a cross-fade or a slide among the
  // options the swap happens at once; with one it is animated on the toolkit's animation clock
  // (kTransitionDurationSeconds): both views stand in the superview meanwhile, and at the end the
  // old view leaves it and the new one takes the old one's frame, grown or shrunk by as much as
  // the superview was meanwhile. Unless the options allow user interaction, mouse and key input
  // to the superview and everything in it is dropped while the animation runs. A transition
  // asked for while another runs ends that one at once first. The completion runs at the end (not
  // when the superview is destroyed meanwhile, which stops the animation).
  void transition_from_view_controller(const std::shared_ptr<ViewController>& from,
                                       const std::shared_ptr<ViewController>& to,
                                       unsigned options,
                                       const std::function<void()>& completion = {});
  unsigned last_transition_options() const { return last_transition_options_; }
  // Whether an animated transition of this controller's children runs.
  bool is_transitioning() const { return transition_ != nullptr; }
  // Ends a running transition at once, in the state its end would leave.
  void finish_transition();

  // ---- Appearance ----
  // Whether the controller has appeared and not disappeared since.
  bool is_appeared() const { return appeared_; }
  // The window its view is in, if any.
  Window* window() const;

 protected:
  // Makes the view; the default is an empty view. Subclasses call `set_view`.
  virtual void load_view();
  virtual void view_did_load() {}
  virtual void view_will_appear() {}
  virtual void view_did_appear() {}
  virtual void view_will_disappear() {}
  virtual void view_did_disappear() {}

  // Told after a child was added (containers that show their children make room for it).
  virtual void did_add_child_view_controller(const std::shared_ptr<ViewController>& /*child*/) {}

 private:
  friend class ViewVisibilityWatcher;
  friend class ChildTransition;
  // Called when the view's visibility changed; runs the hooks when the state really changes.
  void visibility_changed(bool visible);
  void watch_view();

  std::shared_ptr<View> view_;
  std::string title_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  bool appeared_ = false;
  bool loading_ = false;
  unsigned last_transition_options_ = kTransitionNone;
  QObject* watcher_ = nullptr;             // owned by the view's widget
  ChildTransition* transition_ = nullptr;  // owned by the superview's widget; tells when it goes
};

}  // namespace platform::appkit
