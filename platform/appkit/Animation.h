#pragma once
// Animation groups: changes made through the context of a group (a view's alpha, a split view's
// first divider) run over its duration along its timing function, and the group's completion runs
// once when the group has ended, always: also when nothing was animated or an animated view went
// away meanwhile. Views are held weakly by a running group.
//
// A group moves along its timing function (TimingFunction.h), given as one or by the platform's
// name; a group without one moves linearly.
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
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/TimingFunction.h"

namespace platform::appkit {

class SplitView;
class View;
class Window;

class AnimationContext {
 public:
  // The duration of the group being set up, in seconds (0.25 unless set).
  double duration() const { return duration_; }
  void set_duration(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }
  // The group's timing function; by name, std::invalid_argument for an unknown one.
  const MediaTimingFunction& timing_function() const { return timing_; }
  void set_timing_function(const MediaTimingFunction& function) { timing_ = function; }
  void set_timing_function(const std::string& name);
  // The view's alpha moves from its value now to `alpha` over the group's duration.
  void animate_alpha_value(const std::shared_ptr<View>& view, double alpha);
  // The split view's first divider moves from where it is to `position`.
  void animate_first_divider(const std::shared_ptr<SplitView>& split_view, double position);

  // ---- Windows and fading in ----
  // The window's frame moves from where it is to `frame`. A later group that moves the same
  // window's frame takes it over: this group moves it no more, and its completion still runs
  // when its own time is up.
  void animate_window_frame(const std::shared_ptr<Window>& window, const Rect& frame);
  // Shows a hidden view by fading it in: it is shown at once with alpha 0 and its alpha moves to
  // 1. A later group that moves the same view's alpha takes it over (as for window frames).
  void fade_in(const std::shared_ptr<View>& view);

  static void run_animation_group(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completion = {});
  // How many groups are running.
  static size_t running_groups();

  static void set_manual_clock_for_testing(bool manual);
  static void advance_for_testing(double seconds);
  // No group runs, their completions never (they belong to a test that is over), and the clock is
  // the real one again.
  static void reset_for_testing();

 private:
  friend struct AnimationDriver;
  double duration_ = 0.25;
  MediaTimingFunction timing_ = MediaTimingFunction::function_with_name(kMediaTimingFunctionLinear);
  struct Change {
    std::weak_ptr<View> view;  // a split view when `divider`
    bool divider;
    double from;
    double to;
    // A window's frame moving from `frame_from` to `frame_to` (then `view` is unused).
    bool moves_window = false;
    std::weak_ptr<Window> window = {};
    Rect frame_from = {};
    Rect frame_to = {};
  };
  std::vector<Change> changes_;
};

}  // namespace platform::appkit
