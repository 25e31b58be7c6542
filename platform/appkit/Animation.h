#pragma once
// Animation groups: changes made through the context of a group run over its duration (the
// default curve: linear), and the group's completion runs once when the group has ended, always:
// also when nothing was animated or an animated view went away meanwhile. Views are held weakly
// by a running group.
//
//   ak::AnimationContext::run_animation_group(
//       [&](ak::AnimationContext& context) {
//         context.set_duration(0.4);
//         context.animate_alpha_value(overlay, 1.0);
//       },
//       [weak] { ... });
//
// Groups are driven by a timer of the main event loop. Tests stop the clock and move it
// themselves (set_manual_clock_for_testing, advance_for_testing): every frame and completion
// that falls due then runs inside advance_for_testing, in time order.

#include <functional>
#include <memory>
#include <vector>

namespace platform::appkit {

class View;

class AnimationContext {
 public:
  // The duration of the group being set up, in seconds (0.25 unless set).
  double duration() const { return duration_; }
  void set_duration(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }
  // The view's alpha moves from its value now to `alpha` over the group's duration.
  void animate_alpha_value(const std::shared_ptr<View>& view, double alpha);

  static void run_animation_group(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completion = {});
  // How many groups are running.
  static size_t running_groups();

  static void set_manual_clock_for_testing(bool manual);
  static void advance_for_testing(double seconds);

 private:
  friend struct AnimationDriver;
  double duration_ = 0.25;
  struct Change {
    std::weak_ptr<View> view;
    double from;
    double to;
  };
  std::vector<Change> changes_;
};

}  // namespace platform::appkit
