#pragma once
// A split view whose first divider position is a property that can be animated: `split_position`
// reads the first pane's far edge and writes divider 0 (the other dividers stay); through the
// animator (`animate_split_position`) the divider moves with the key's default animation, half a
// second easing in and out. `is_animating` is a flag for callers, false until set.
//
// For panes side by side the position is the first pane's maximum x; for stacked panes its
// maximum y.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/appkit/SplitView.h"

class AnimatableSplitView : public platform::appkit::SplitView {
 public:
  static std::shared_ptr<AnimatableSplitView> make(const platform::appkit::Rect& frame = {});
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // What the animator uses when a key changes: a duration and a timing function's name.
  struct Animation {
    double duration;
    std::string timing_function;
  };
  // "splitPosition": 0.5 seconds, "easeInEaseOut", a new one on every call; any other key: the
  // split view's own default (the animation context's defaults).
  static Animation default_animation_for_key(std::string_view key);

  double split_position() const;
  void set_split_position(double position);
  // Moves divider 0 to the position with the default animation of "splitPosition"; the completion
  // runs when it has ended.
  void animate_split_position(double position, std::function<void()> completion = {});

  bool is_animating() const { return animating_; }
  void set_is_animating(bool animating) { animating_ = animating; }

 private:
  bool animating_ = false;
};
