/*
 * Runs groups of timed changes to view opacity, split view dividers and window frames. A caller's
 * closure records changes in a context; run_animation_group then drops older changes to the same
 * targets and hands the group to one shared driver. On each tick the driver sets interpolated
 * values, removes finished groups and calls their completions. Time comes from the steady clock
 * and a Qt timer, or from a manual clock that tests advance. Views and windows are held weakly, so
 * an animation does not keep them alive.
 */
#include "platform/appkit/Animation.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/appkit/SplitView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

void AnimationContext::set_timing_function(const std::string& name) {
  timing_ = MediaTimingFunction::function_with_name(name);
}

void AnimationContext::animate_alpha_value(const std::shared_ptr<View>& view, double alpha) {
  if (!view) return;
  // The starting value is read now, while the change is being recorded, so a view caught halfway
  // through another fade continues from its present opacity.
  changes_.push_back({view, false, view->alpha_value(), alpha});
}

void AnimationContext::animate_first_divider(const std::shared_ptr<SplitView>& split_view,
                                             double position) {
  // A divider exists only between two arranged subviews. The driver checks this again on each
  // step, since a subview may be removed while the group runs.
  if (!split_view || split_view->arranged_subviews().size() < 2) return;
  changes_.push_back({split_view, true, split_view->position_of_divider(0), position});
}

void AnimationContext::animate_window_frame(const std::shared_ptr<Window>& window,
                                            const Rect& frame) {
  if (!window) return;
  Change c{{}, false, 0, 1};
  // The flag tells a window change whose window has since been destroyed from a view change, as
  // both then have an empty window pointer.
  c.moves_window = true;
  c.window = window;
  c.frame_from = window->frame();
  c.frame_to = frame;
  changes_.push_back(c);
}

void AnimationContext::fade_in(const std::shared_ptr<View>& view) {
  if (!view) return;
  // A view still fading in from an earlier group ends opaque too.
  const double alpha = 1;
  // Opacity goes to zero before the view is unhidden, so it cannot show at its old opacity before
  // the first step.
  view->set_alpha_value(0);
  view->set_hidden(false);
  changes_.push_back({view, false, 0, alpha});
}

// Holds the running groups and the clock they are measured against. Start times and durations are
// in seconds.
struct AnimationDriver {
  struct Group {
    double start;
    double duration;
    MediaTimingFunction timing;
    std::vector<AnimationContext::Change> changes;
    std::function<void()> completion;
  };
  std::vector<Group> groups;
  bool manual = false;
  double manual_now = 0;
  QTimer* timer = nullptr;

  double now() const {
    if (manual) return manual_now;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // Applies every group at the time now; ends those that are due, in the order they end.
  void tick() {
    // The clock is read once, so all groups in this tick are judged at the same moment.
    const double t = now();
    for (auto& g : groups)
      apply(g, t);
    // The search starts over after each completion, because a completion may start a new group and
    // so invalidate iterators into the vector. For the same reason the completion is moved out and
    // its group erased before the call.
    for (;;) {
      auto due = std::find_if(groups.begin(), groups.end(),
                              [t](const Group& g) { return g.start + g.duration <= t; });
      if (due == groups.end()) break;
      auto completion = std::move(due->completion);
      groups.erase(due);
      if (completion) {
        // An exception is logged here so that the other groups that are due still end.
        try {
          completion();
        } catch (const std::exception& e) {
          platform::foundation::Log::nslog(std::string("An animation's completion failed: ") +
                                           e.what());
        }
      }
    }
    if (groups.empty() && timer) timer->stop();
  }

  static void apply(const Group& g, double t) {
    // At or past the end exactly the end value, whatever rounding the division would bring.
    const double progress = g.duration <= 0 || t >= g.start + g.duration
                                ? 1.0
                                : std::clamp((t - g.start) / g.duration, 0.0, 1.0);
    // A group started at 10 s for 0.25 s has progress 0.4 at 10.1 s. If the curve answers 0.3
    // there, an opacity going from 1 to 0 is set to 0.7.
    const double f = progress >= 1 ? 1.0 : g.timing.value_at(progress);
    for (const auto& c : g.changes) {
      if (auto window = c.window.lock()) {
        const auto mix = [f](double a, double b) { return a + (b - a) * f; };
        window->set_frame(Rect(mix(c.frame_from.origin.x, c.frame_to.origin.x),
                               mix(c.frame_from.origin.y, c.frame_to.origin.y),
                               mix(c.frame_from.size.width, c.frame_to.size.width),
                               mix(c.frame_from.size.height, c.frame_to.size.height)),
                          true);
        continue;
      }
      if (c.moves_window) continue;  // the window is gone
      auto view = c.view.lock();
      if (!view) continue;
      const double value = c.from + (c.to - c.from) * f;
      if (!c.divider)
        view->set_alpha_value(value);
      else if (auto* split = dynamic_cast<SplitView*>(view.get());
               split && split->arranged_subviews().size() >= 2)
        split->set_position_of_divider(value, 0);
    }
  }

  void start_timer() {
    if (manual) return;
    if (!timer) {
      timer = new QTimer();
      // About 60 steps a second. Progress is computed from the clock, not by counting ticks, so
      // late ticks make the motion coarser but not longer.
      timer->setInterval(16);
      QObject::connect(timer, &QTimer::timeout, [this] { tick(); });
    }
    if (!timer->isActive()) timer->start();
  }
};

namespace {
AnimationDriver& driver() {
  static AnimationDriver d;
  return d;
}
}  // namespace

void AnimationContext::run_animation_group(const std::function<void(AnimationContext&)>& changes,
                                           std::function<void()> completion) {
  AnimationContext context;
  if (changes) changes(context);
  auto& d = driver();
  // A window's frame, and a view's alpha, are moved by the newest group that moves them.
  for (const auto& change : context.changes_) {
    // Older groups lose only the overlapping changes; they keep their duration and still call
    // their completion, even when no change is left. Divider changes are not removed from older
    // groups.
    if (auto window = change.window.lock()) {
      for (auto& g : d.groups)
        std::erase_if(g.changes, [&](const Change& old) { return old.window.lock() == window; });
    } else if (auto view = change.view.lock(); view && !change.divider && !change.moves_window) {
      for (auto& g : d.groups)
        std::erase_if(g.changes, [&](const Change& old) {
          return !old.divider && !old.moves_window && old.view.lock() == view;
        });
    }
  }
  d.groups.push_back({d.now(), context.duration_, context.timing_, std::move(context.changes_),
                      std::move(completion)});
  d.start_timer();
  // Under the manual clock no timer would finish a group without duration, so it is applied and
  // completed within this call. Otherwise it ends at the next timer tick.
  if (context.duration_ <= 0 && d.manual) d.tick();
}

// A group is erased just before its completion runs, so a completion that asks does not count its
// own group.
size_t AnimationContext::running_groups() {
  return driver().groups.size();
}

void AnimationContext::set_manual_clock_for_testing(bool manual) {
  auto& d = driver();
  d.manual = manual;
  if (manual && d.timer) d.timer->stop();
  if (!manual && !d.groups.empty()) d.start_timer();
}

void AnimationContext::reset_for_testing() {
  auto& d = driver();
  const auto gone = std::move(d.groups);  // their completions go after the driver is clear
  // A moved-from vector has no guaranteed content, hence the explicit clear. The completions are
  // destroyed without being called.
  d.groups.clear();
  d.manual = false;
  d.manual_now = 0;
  if (d.timer) d.timer->stop();
}

void AnimationContext::advance_for_testing(double seconds) {
  auto& d = driver();
  double remaining = seconds;
  // Step to each group's end in turn, so that a completion that starts the next group starts it
  // at the right moment.
  for (;;) {
    // With no group running this stays infinite, and the else branch below spends the whole time
    // in one step.
    double next = std::numeric_limits<double>::infinity();
    for (const auto& g : d.groups)
      next = std::min(next, g.start + g.duration);
    const double gap = std::max(0.0, next - d.manual_now);
    // Take a 0.2 s group whose completion starts one of 0.3 s, advanced by 0.5: the first step
    // reaches 0.2 and leaves 0.3, the second group starts at 0.2, and the next step ends it at
    // 0.5. The small tolerance keeps rounding from missing such an exact end.
    if (gap <= remaining + 1e-9) {
      d.manual_now = std::max(d.manual_now, next);  // exactly the end, not a sum near it
      remaining = std::max(0.0, remaining - gap);
    } else {
      d.manual_now += remaining;
      remaining = 0;
    }
    d.tick();
    if (remaining <= 1e-12 || d.groups.empty()) break;
  }
  // Time left over after the last group still moves the clock, so it advances by the full amount
  // asked for.
  if (d.groups.empty()) d.manual_now += std::max(0.0, remaining);
}

}  // namespace platform::appkit
