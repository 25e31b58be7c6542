/*
 * Treats the position of the first divider as a plain number that can be read, set at once or
 * moved over time. C++ callers use the methods directly, while `klass` registers wrappers under
 * runtime names that forward to those same methods. The animated move and the registered
 * `defaultAnimationForKey:` both take their timing from `default_animation_for_key`, so they
 * cannot disagree. The animating flag is independent of all this: starting or ending a move does
 * not touch it.
 */
#include "macos/app/views/AnimatableSplitView.h"

#include <stdexcept>

#include "platform/appkit/Animation.h"
#include "platform/appkit/Bindings.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

std::shared_ptr<AnimatableSplitView> AnimatableSplitView::make(const ak::Rect& frame) {
  auto v = std::make_shared<AnimatableSplitView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& AnimatableSplitView::klass() {
  // A function-local static, so the class is defined and its methods are registered once, on the
  // first call; later calls return the same reference.
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    auto& cls = pf::ClassRegistry::define("AnimatableSplitView", &ak::SplitView::klass());
    namespace b = ak::bind;
    b::method<AnimatableSplitView>(
        cls, "splitPosition", 0,
        [](AnimatableSplitView& v, const pf::Args&) { return pf::Value(v.split_position()); });
    b::method<AnimatableSplitView>(cls, "setSplitPosition:", 1,
                                   [](AnimatableSplitView& v, const pf::Args& a) {
                                     v.set_split_position(b::number(a[0], "setSplitPosition:"));
                                     return pf::Value();
                                   });
    b::method<AnimatableSplitView>(
        cls, "is_animating", 0,
        [](AnimatableSplitView& v, const pf::Args&) { return pf::Value(v.is_animating()); });
    b::method<AnimatableSplitView>(cls, "is_animating=", 1,
                                   [](AnimatableSplitView& v, const pf::Args& a) {
                                     v.set_is_animating(a[0].truthy());
                                     return pf::Value();
                                   });
    // The animator's defaults by key, class-level as the platform has them: the duration and
    // the timing function's name.
    cls.define_singleton_method(
        "defaultAnimationForKey:",
        [](pf::ClassInfo&, const pf::Args& a, const pf::Block&) -> pf::Value {
          b::expect_args(a, 1, "defaultAnimationForKey:");
          // The key may be a string or a symbol, and both lead to the same lookup by text. Any
          // other kind of value throws before the lookup.
          if (!a[0].is_string() && !a[0].is_symbol())
            throw std::invalid_argument("defaultAnimationForKey: the key must be a text");
          const auto animation = default_animation_for_key(
              a[0].is_string() ? a[0].as_string() : a[0].as_symbol().name);
          return pf::Value(
              pf::Dictionary{{"duration", pf::Value(animation.duration)},
                             {"timingFunction", pf::Value(animation.timing_function)}});
        });
    return cls;
  }();
  return c;
}

AnimatableSplitView::Animation AnimatableSplitView::default_animation_for_key(
    std::string_view key) {
  if (key == "splitPosition") return {0.5, ak::kMediaTimingFunctionEaseInEaseOut};
  // A freshly constructed context supplies the defaults, so values set on a running animation
  // group's context are not what is read here.
  const ak::AnimationContext defaults;
  return {defaults.duration(), defaults.timing_function().name()};
}

double AnimatableSplitView::split_position() const {
  const auto& panes = arranged_subviews();
  if (panes.empty()) return 0;
  const ak::Rect& f = panes.front()->frame();
  // The far edge is the origin plus the extent along the split direction. A first pane at x 0 and
  // 240 wide gives 240; a stacked one at y 0 and 150 high gives 150. Without panes the answer is
  // 0.
  return is_vertical() ? f.origin.x + f.size.width : f.origin.y + f.size.height;
}

void AnimatableSplitView::set_split_position(double position) {
  // One pane or none means there is no divider 0 to move, so the call does nothing.
  if (arranged_subviews().size() < 2) return;
  set_position_of_divider(position, 0);
}

void AnimatableSplitView::animate_split_position(double position,
                                                 std::function<void()> completion) {
  const Animation animation = default_animation_for_key("splitPosition");
  // `shared_from_this` needs the view to be owned by a `shared_ptr` already, as `make` arranges;
  // on a view without such an owner it throws.
  auto self = std::static_pointer_cast<AnimatableSplitView>(shared_from_this());
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& context) {
        // The group's duration and curve are set before the move is requested, so that the move is
        // made under them.
        context.set_duration(animation.duration);
        context.set_timing_function(animation.timing_function);
        context.animate_first_divider(self, position);
      },
      std::move(completion));
}
