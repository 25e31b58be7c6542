/*
 * Makes root views, places child views among their siblings and sets priorities, resizing masks
 * and constraints on view targets. A `constraints` call on a layout without an open context opens
 * one on the root and calls itself again; inside a context the word is passed on by name through
 * `apply`. The view helper then prepares the view at once but defers the block, which first
 * collects its words in a `ConstraintsTarget` and only afterwards has them applied. The other
 * words act immediately on the current target.
 */
#include "libs/diruzirev/Layout.h"

#include "libs/diruzirev/Constraint.h"
#include "libs/diruzirev/ConstraintsTarget.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/Log.h"

namespace DiruziRev {

pf::ClassInfo& Layout::klass() {
  static pf::ClassInfo& c = layout_class<Layout>("DiruziRev::Layout", TreeLayout::klass());
  return c;
}

// The registered class may make something that is no view; it is then answered as made, without
// the frame reset.
Element Layout::default_root() {
  pf::Value made = registered_class_or(default_view_class()).send("new");
  if (auto view = made.object_as<ak::View>()) view->set_frame(ak::Rect());
  return made;
}

pf::Value Layout::constraints(const pf::Value& view, const Body& body) {
  if (has_context()) return apply("constraints", {view}, to_block(body));
  Element root = this->view();
  // The second call finds the context open and takes the `apply` branch, so it does not recurse
  // further. `this->` is needed above because the parameter `view` hides the method.
  return context(root, [this, view, body] { constraints(view, body); });
}

pf::ClassInfo& NSViewHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSViewHelpers>("DiruziRev::NSViewHelpers", Layout::klass());
  return c;
}

namespace {

std::shared_ptr<ak::View> view_or_throw(const pf::Value& v, const char* operation) {
  if (auto view = v.object_as<ak::View>()) return view;
  throw pf::NoMethodError::with_message(
      operation, "undefined method `" + std::string(operation) + "' for " + inspect(v));
}

}  // namespace

// When a layout's root is no view, the error shows that root rather than the layout.
std::shared_ptr<ak::View> child_view(const Element& child, const char* operation) {
  if (auto layout = child.object_as<TreeLayout>()) return view_or_throw(layout->view(), operation);
  return view_or_throw(child, operation);
}

void add_child_view(ak::View& parent, const Element& child, const pf::Dictionary& options) {
  // A layout whose root is no view fails in `child_view` with a NoMethodError; any other child
  // that is no view falls through to the invalid_argument below.
  auto view = child.object_as<TreeLayout>() ? child_view(child, "addSubview:")
                                            : child.object_as<ak::View>();
  if (!view) throw std::invalid_argument("addSubview: " + inspect(child) + " is not a view");
  // A false or nil option counts as absent. The branches exclude each other, so `z_index` is
  // looked at only when neither sibling option is set. The sibling must be a view itself, as a
  // layout is not unwrapped here.
  if (const pf::Value behind = options.get("behind"); behind.truthy()) {
    parent.add_subview(view, ak::WindowOrderingMode::Below,
                       view_or_throw(behind, "addSubview:positioned:relativeTo:").get());
  } else if (const pf::Value front = options.get("in_front_of"); front.truthy()) {
    parent.add_subview(view, ak::WindowOrderingMode::Above,
                       view_or_throw(front, "addSubview:positioned:relativeTo:").get());
  } else if (options.get("z_index").truthy()) {
    pf::Log::nslog("Warning! :z_index option not supported in OS X when adding a child view");
  } else {
    parent.add_subview(view);
  }
}

pf::Value NSViewHelpers::add_child(const Element& child, const pf::Dictionary& options) {
  add_child_view(*view_or_throw(target(), "addSubview:"), child, options);
  return pf::Value();
}

pf::Value NSViewHelpers::remove_child(const Element& child) {
  child_view(child, "removeFromSuperview")->remove_from_superview();
  return pf::Value();
}

namespace {

// Sends a priority setter of the natural size to the target view; answers the view.
pf::Value set_priority(NSViewHelpers& helper, const char* setter, const pf::Value& priority,
                       const pf::Value& orientation) {
  // The setter's name is used both for the type check and as the message sent, which lets one
  // function serve both priorities.
  pf::Value t = helper.target();
  ak::perform(*view_or_throw(t, setter), setter,
              {priority, Constraint::orientation_lookup(orientation)});
  return t;
}

}  // namespace

pf::Value NSViewHelpers::content_hugging_priority(const pf::Value& priority,
                                                  const pf::Value& orientation) {
  return set_priority(*this, "setContentHuggingPriority:forOrientation:", priority, orientation);
}

pf::Value NSViewHelpers::content_compression_resistance_priority(const pf::Value& priority,
                                                                 const pf::Value& orientation) {
  return set_priority(*this, "setContentCompressionResistancePriority:forOrientation:", priority,
                      orientation);
}

namespace {

// A word of the resizing mask and the sum of the flags it stands for: `fill_top` is 10, flexible
// width (2) plus flexible bottom (8). `toggles` selects exclusive or instead of or.
struct MaskWord {
  const char* word;
  bool toggles;
  int64_t flags;
};

// Named after an unflipped view: the minimum-y margin (8) is the bottom one, the maximum-y
// margin (32) the top one.
constexpr MaskWord kMaskWords[] = {
    {"flexible_left", false, 1},
    {"flexible_width", false, 2},
    {"flexible_right", false, 4},
    {"flexible_top", false, 32},
    {"flexible_height", false, 16},
    {"flexible_bottom", false, 8},
    {"rigid_left", true, 1},
    {"rigid_width", true, 2},
    {"rigid_right", true, 4},
    {"rigid_top", true, 32},
    {"rigid_height", true, 16},
    {"rigid_bottom", true, 8},
    {"fill", false, 18},
    {"fill_top", false, 10},
    {"fill_bottom", false, 34},
    {"fill_width", false, 42},
    {"fill_left", false, 20},
    {"fill_right", false, 17},
    {"fill_height", false, 21},
    {"pin_to_top_left", false, 12},
    {"pin_to_top", false, 13},
    {"pin_to_top_right", false, 9},
    {"pin_to_left", false, 44},
    {"pin_to_center", false, 45},
    {"pin_to_middle", false, 45},
    {"pin_to_right", false, 41},
    {"pin_to_bottom_left", false, 36},
    {"pin_to_bottom", false, 37},
    {"pin_to_bottom_right", false, 33},
};

}  // namespace

// Words apply from left to right, so a `rigid_` word belongs after the word it trims: `fill`,
// `rigid_width` gives 18, then 18 ^ 2 = 16, while the reverse order gives 2, then 2 | 18 = 18. No
// words at all give 0, which clears the view's mask.
pf::Value NSViewHelpers::autoresizing_mask(const pf::Args& words) {
  int64_t mask = 0;
  for (const pf::Value& w : words) {
    const MaskWord* known = nullptr;
    // An unknown symbol leaves `known` null and, being no integer either, ends in the error below.
    if (w.is_symbol())
      for (const MaskWord& m : kMaskWords)
        if (w.as_symbol().name == m.word) known = &m;
    if (known) {
      mask = known->toggles ? (mask ^ known->flags) : (mask | known->flags);
    } else if (w.is_integer()) {
      mask |= w.as_integer();
    } else {
      throw pf::ValueTypeError("no implicit conversion of " + inspect(w) + " into Integer");
    }
  }
  // The target is touched only after every word was accepted, so a bad word cannot leave a
  // half-built mask on the view.
  auto view = view_or_throw(target(), "setAutoresizingMask:");
  view->set_autoresizing_mask(static_cast<unsigned>(mask));
  return pf::Value(mask);
}

pf::Value NSViewHelpers::constraints(const pf::Value& given, const Body& body) {
  pf::Value v = given.truthy() ? given : target();
  // A symbol is taken as an element id; nil or false has already fallen back to the current
  // target.
  if (v.is_symbol()) v = get_view(v);
  auto view = view_or_throw(v, "setTranslatesAutoresizingMaskIntoConstraints:");
  // Left on, the platform would turn the resizing mask into constraints of its own, which can
  // conflict with those of the block.
  view->set_translates_autoresizing_mask_into_constraints(false);
  auto constraints_target = std::make_shared<ConstraintsTarget>(view);
  auto helper = std::static_pointer_cast<NSViewHelpers>(self());
  // The block runs after this method has returned, so the closure holds shared pointers to the
  // helper, the collector and the view, and its own copy of `body`.
  deferred(pf::Value(std::static_pointer_cast<pf::Object>(constraints_target)),
           [helper, constraints_target, body, view] {
             // Inside the block the collector is the current target in place of the view, so the
             // constraint words reach it. Applying must come second, since the collector is filled
             // only once the block has run.
             helper->context(pf::Value(std::static_pointer_cast<pf::Object>(constraints_target)),
                             body);
             constraints_target->apply_all_constraints(*helper, view);
           });
  return pf::Value(std::static_pointer_cast<pf::Object>(helper));
}

}  // namespace DiruziRev
