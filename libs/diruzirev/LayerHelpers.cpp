/*
 * Attaches, detaches, frames and colours layers for the tree layout. The absolute words run from
 * `register_frame_words` through `frame_word` to the shared `apply`, which reads and writes the
 * target's frame through two closures. The placement words end in `calculate_frame`, which only
 * answers a frame, so the caller must pass the answer to a word such as `frame` for the layer to
 * move. Both paths take percentages from `percent_base`, and both need the current target to
 * resolve to a layer first.
 */
#include "libs/diruzirev/LayerHelpers.h"

#include "libs/diruzirev/Calculator.h"
#include "libs/diruzirev/FrameWords.h"
#include "libs/diruzirev/Parent.h"
#include "platform/appkit/Layer.h"

namespace DiruziRev {

namespace {

using pf::Value;

// A layout is replaced by its root and checked again, so a layout whose root is another layout
// resolves too. `operation` serves only the error text, which shows the innermost value that was
// no layer.
std::shared_ptr<ak::Layer> layer_or_throw(const Value& v, const char* operation) {
  if (auto layer = v.object_as<ak::Layer>()) return layer;
  if (auto tree = v.object_as<TreeLayout>()) return layer_or_throw(tree->view(), operation);
  throw pf::NoMethodError::with_message(
      operation, "undefined method `" + std::string(operation) + "' for " + inspect(v));
}

Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

}  // namespace

// The static is built once, on the first call. Naming the parent's `klass()` as an argument makes
// sure the superclass exists before this class is made.
pf::ClassInfo& CALayerHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<CALayerHelpers>("DiruziRev::CALayerHelpers", TreeLayout::klass());
  return c;
}

pf::ClassInfo& CAGradientLayerHelpers::klass() {
  static pf::ClassInfo& c = layout_class<CAGradientLayerHelpers>(
      "DiruziRev::CAGradientLayerHelpers", CALayerHelpers::klass());
  return c;
}

Element CALayerHelpers::default_root() {
  return registered_class_or(ak::Layer::klass()).send("layer");
}

Value CALayerHelpers::add_child(const Element& child, const pf::Dictionary&) {
  // Both sides are resolved before the call, so a child that is no layer throws with the tree
  // unchanged.
  layer_or_throw(target(), "addSublayer:")->add_sublayer(layer_or_throw(child, "addSublayer:"));
  return Value();
}

Value CALayerHelpers::remove_child(const Element& child) {
  layer_or_throw(child, "removeFromSuperlayer")->remove_from_superlayer();
  return Value();
}

Value CALayerHelpers::percent_base() {
  auto layer = layer_or_throw(target(), "superlayer");
  if (auto super = layer->superlayer_ref()) return boxed(super);
  const auto& proxy = parent_layout()->parent();
  // The proxy itself is answered, not its element; with neither a superlayer nor a set element the
  // answer is nil.
  if (proxy && is_set(proxy->element())) return Value(std::static_pointer_cast<pf::Object>(proxy));
  return Value();
}

Value CALayerHelpers::frame_word(std::string_view word, const Value& amount) {
  auto layer = layer_or_throw(target(), "frame");
  frame_words::Access access;
  access.element = Value(std::static_pointer_cast<pf::Object>(layer));
  access.full_view = percent_base();
  access.up = false;
  // The closures share ownership of the layer, and the frame is read when `apply` asks for it, not
  // here.
  access.read = [layer] { return layer->frame(); };
  access.write = [layer](const ak::Rect& r) { layer->set_frame(r); };
  return frame_words::apply(word, amount, access);
}

Value CALayerHelpers::calculate_frame(const Value& description, const Value& given_from,
                                      const Value& relative_to) {
  auto layer = layer_or_throw(target(), "frame");
  const Value from = frame_words::reference_element(*this, given_from);
  auto reference = from.object_as<ak::Layer>();
  if (!reference)
    throw std::runtime_error("Cannot place against " + inspect(given_from) + ": it is no layer");
  const ak::Size reference_size = reference->frame().size;
  // The reference's own (0, 0) seen from the target's superlayer, so the two need not be siblings.
  // The superlayer as reference gives (0, 0); a plain sibling lying at (30, 40) gives (30, 40).
  const ak::Point reference_origin =
      reference->convert_point_to_layer(ak::Point{}, layer->superlayer());
  // A layer of the target's size at the origin stands in for the target, so that the target
  // itself is never read or changed.
  auto scratch = ak::Layer::make(ak::Rect(ak::Point{}, layer->frame().size));
  // The flag goes on a copy, which leaves the caller's options as they were; a description that is
  // no keyed record is resolved as given.
  Value options = description;
  if (options.is_dictionary()) {
    pf::Dictionary copy = options.as_dictionary();
    copy.set("relative", true);
    options = Value(std::move(copy));
  }
  // Shares are taken of the target's percent base, not of the reference, whose size counts only
  // for the anchoring below.
  const Value resolved = calculate(Value(std::static_pointer_cast<pf::Object>(scratch)), "frame",
                                   options, percent_base());
  auto rect = resolved.object_as<ak::RectValue>();
  if (!rect)
    throw std::runtime_error("The frame description " + inspect(description) +
                             " resolves to no frame but to " + inspect(resolved));
  ak::Rect f = rect->rect;
  f.origin.x += reference_origin.x;
  f.origin.y += reference_origin.y;
  const pf::Dictionary anchors =
      relative_to.is_dictionary() ? relative_to.as_dictionary() : pf::Dictionary{};
  // The shift along one axis, for a reference of length `extent` and a frame of length `own`. With
  // 200 and 50: `min` 0, `mid` 75, `max` 150, `before` -50, `after` 200; a number is the shift
  // itself. The two outside names are passed in per axis, so `above` on x is refused.
  auto anchor = [](const Value& how, double extent, double own, const char* before,
                   const char* after) -> double {
    if (is_sym(how, "min") || is_sym(how, "reset")) return 0;
    if (is_sym(how, "mid")) return (extent - own) / 2.0;
    if (is_sym(how, "max")) return extent - own;
    if (is_sym(how, before)) return -own;
    if (is_sym(how, after)) return extent;
    if (how.is_number()) return how.as_number();
    throw pf::ValueTypeError(inspect(how) + " can't be coerced into Float");
  };
  const double dx =
      anchor(entry(anchors, "x"), reference_size.width, f.size.width, "before", "after");
  const double dy =
      anchor(entry(anchors, "y"), reference_size.height, f.size.height, "above", "below");
  // The shift adds to what the description and the reference gave. `below` a 200 by 100 reference
  // at (30, 40), with a description resolving to origin (0, 8), ends at (30, 40 + 8 + 100) = (30,
  // 148).
  f.origin.x += dx;
  f.origin.y += dy;
  return ak::to_value(f);
}

void CALayerHelpers::register_frame_words(pf::ClassInfo& cls) {
  using H = CALayerHelpers;
  // The amounts pass unchanged because the layer words fix the direction of y themselves, and
  // `kLayerCorners` replaces the default view table for the same reason. `frame` is held to one
  // argument, so `a[0]` is the whole input.
  frame_words::register_words<H>(
      cls, [](H&, const Value& v) { return v; },
      [](H& h, const std::string& word, const pf::Args& a) { return h.frame_word(word, a[0]); }, 1,
      [](H& h, const Value& f, const Value& from, const Value& how) {
        return h.calculate_frame(f, from, how);
      },
      [](H& h) { return boxed(layer_or_throw(h.target(), "superlayer")->superlayer_ref()); },
      frame_words::kLayerCorners);
}

Value CAGradientLayerHelpers::colors(const Value& list) {
  Value t = target();
  if (!list.is_array()) throw pf::ValueTypeError("undefined method `map' for " + inspect(list));
  pf::Array converted;
  // The target receives nothing until the whole list is converted, and the caller's list is not
  // modified.
  for (const Value& c : list.as_array()) {
    if (c.is_object() && c.as_object()->is_kind_of(color_class()))
      converted.push_back(ak::perform(*c.as_object(), "CGColor"));
    else
      converted.push_back(c);
  }
  if (!t.is_object())
    throw pf::NoMethodError::with_message("setColors:",
                                          "undefined method `setColors:' for " + inspect(t));
  ak::perform(*t.as_object(), "setColors:", {Value(converted)});
  return Value(std::move(converted));
}

}  // namespace DiruziRev
