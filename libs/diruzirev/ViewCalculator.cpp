// The calculate entry and the size, origin and frame calculators. Only shares of the full view
// (and `full`) are rounded, to whole numbers with halves away from zero; nothing else rounds.
#include <cmath>

#include "libs/diruzirev/Calculator.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/Window.h"

namespace DiruziRev {

namespace {

using pf::Value;

Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

std::string describe(const Value& element) {
  return element.is_object() ? element.as_object()->description() : inspect(element);
}

// The element's container: a layer's superlayer, a view's superview; nil for anything else.
Value container_of(const Value& element) {
  // Amounts measured against a container need one; a value that is no object has none, and
  // `percent` then raises its own error unless a full view was given.
  if (!element.is_object()) return Value();
  if (auto view = element.object_as<ak::View>()) return boxed(view->superview_ref());
  pf::Object& o = *element.as_object();
  // Asked before "superview", so an object that answers both is measured against its superlayer.
  if (ak::answers(o, "superlayer")) return ak::perform(o, "superlayer");
  if (ak::answers(o, "superview")) return ak::perform(o, "superview");
  return Value();
}

double side_of(const ak::Size& s, std::string_view dimension) {
  if (dimension == "width") return s.width;
  if (dimension == "height") return s.height;
  throw pf::NoMethodError(dimension, "CGSize " + ak::to_string(s));
}

Value percent(const Value& view, std::string_view dimension, const Value& amount,
              const Value& full_view) {
  // A given full view replaces the container, so a share can be computed for a view that has no
  // superview.
  Value full = is_set(full_view) ? full_view : container_of(view);
  if (!is_set(full))
    throw NoSuperviewError("Cannot calculate " + inspect(amount) + " of :" +
                           std::string(dimension) + " because view " + describe(view) +
                           " has no superview.");
  auto parsed = Calculator::scan(amount.as_string());
  if (dimension != "width" && dimension != "height")
    throw std::runtime_error("Unknown dimension " + std::string(dimension));
  const double e = side_of(frame_of(full).size, dimension);
  // The side of the container times the factor, plus the constant. With a width of 375, a factor
  // of 0.5 and a constant of 5 this is 192.5, which is rounded to 193 below; the constant is part
  // of what gets rounded.
  const double v = e * to_float(parsed->factor()) + parsed->constant();
  // Checked before rounding, because `llround` gives no defined result for infinity or NaN.
  if (!std::isfinite(v))
    throw std::runtime_error("Cannot calculate " + inspect(amount) + " of :" +
                             std::string(dimension) + ": the result is not finite");
  return Value(static_cast<int64_t>(std::llround(v)));
}

// Being marked as not returning lets `calculate_frame_from_symbol` end with this call and no
// return value.
[[noreturn]] void unrecognized(const Value& name, const char* where) {
  throw std::runtime_error("Unrecognized amount symbol " + inspect(name) + " in DiruziRev#" +
                           where);
}

// Goes through the full entry, so one side of a size or point may itself be a callable, a
// percentage, `full` or `auto`.
Value width_of(const Value& view, const Value& amount, const Value& full_view) {
  return ViewCalculator::calculate(view, "width", amount, full_view);
}
Value height_of(const Value& view, const Value& amount, const Value& full_view) {
  return ViewCalculator::calculate(view, "height", amount, full_view);
}

// A side of a size: a number, else a type error naming it.
double size_side(const Value& v) {
  // This is where a missing side surfaces: the array [10] gives a nil height, which passes through
  // `calculate` unchanged and is refused here. A string without "%" ends the same way.
  if (!v.is_number()) throw pf::ValueTypeError("can't convert " + inspect(v) + " into Float");
  return v.as_number();
}

}  // namespace

bool is_set(const Value& v) {
  return v.truthy();
}

// A missing key and a key holding nil look alike here; code that must tell them apart uses
// `contains`. A found value is returned by reference into the dictionary, so it is valid just as
// long as that entry is.
const Value& entry(const pf::Dictionary& d, std::string_view key) {
  const Value* found = d.find(key);
  return found ? *found : Value::nil_value();
}

ak::Point as_point(const Value& v) {
  // Unboxes without converting: an array of two numbers is not accepted as a point. `as_size` and
  // `as_rect` are equally strict.
  if (auto p = v.object_as<ak::PointValue>()) return p->point;
  throw pf::ValueTypeError(inspect(v) + " is not a point");
}

ak::Size as_size(const Value& v) {
  if (auto s = v.object_as<ak::SizeValue>()) return s->size;
  throw pf::ValueTypeError(inspect(v) + " is not a size");
}

ak::Rect as_rect(const Value& v) {
  if (auto r = v.object_as<ak::RectValue>()) return r->rect;
  throw pf::ValueTypeError(inspect(v) + " is not a rectangle");
}

pf::ClassInfo& Callable::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("Proc");
  return c;
}

Value callable(Callable::Function fn) {
  return Value(std::static_pointer_cast<pf::Object>(std::make_shared<Callable>(std::move(fn))));
}

ak::Rect frame_of(const Value& element) {
  // Views, windows and screens are read directly; another object, such as a layer, is asked by
  // name and must answer a rectangle.
  if (auto view = element.object_as<ak::View>()) return view->frame();
  if (auto window = element.object_as<ak::Window>()) return window->frame();
  if (auto screen = element.object_as<ak::Screen>()) return screen->frame();
  if (!element.is_object())
    throw pf::NoMethodError::with_message("frame", "undefined method `frame' for " +
                                                       inspect(element));
  return as_rect(ak::perform(*element.as_object(), "frame"));
}

Value calculate(const Value& view, std::string_view dimension, const Value& amount,
                const Value& full_view) {
  return ViewCalculator::calculate(view, dimension, amount, full_view);
}

// ---- The calculate entry ------------------------------------------------------------------------

Value ViewCalculator::calculate(const Value& view, std::string_view dimension,
                                const Value& amount, const Value& full_view) {
  // Tested before the dimension, so a callable can supply a value of whatever kind. Its answer is
  // returned as it is, without a further round of calculation.
  if (auto fn = amount.object_as<Callable>()) return fn->call(view);
  if (dimension == "origin" || dimension == "center")
    return calculate_origin(view, dimension, amount, std::nullopt, full_view);
  if (dimension == "size") return calculate_size(view, amount, full_view);
  if (dimension == "frame") return calculate_frame(view, amount, full_view);
  // Rewritten as a percentage, so that `full` is measured and rounded just like a written share.
  if (is_sym(amount, "full")) return calculate(view, dimension, Value("100%"), full_view);
  if (is_sym(amount, "auto")) return Value(side_of(intrinsic_size(view), dimension));
  if (amount.is_string() && amount.as_string().find('%') != std::string::npos)
    return percent(view, dimension, amount, full_view);
  // Plain numbers, and whatever else matched no rule, pass through unchanged; the callers that
  // need a number or a point check the type themselves.
  return amount;
}

ak::Size ViewCalculator::intrinsic_size(const Value& element) {
  auto view = element.object_as<ak::View>();
  // A natural size exists here for views alone, so `auto` and `scale` fail for a layer.
  if (!view) throw pf::NoMethodError("intrinsicContentSize", describe(element));
  return intrinsic_size(*view);
}

// ---- Sizes --------------------------------------------------------------------------------------

Value ViewCalculator::calculate_size(const Value& view, const Value& amount,
                                     const Value& full_view) {
  if (amount.is_array() || amount.is_dictionary())
    return calculate_size_from_multiple(view, amount, full_view);
  if (is_sym(amount, "full")) {
    // Each side is computed as a share, so both come out as whole numbers.
    Value w = width_of(view, Value("100%"), full_view);
    Value h = height_of(view, Value("100%"), full_view);
    return ak::to_value(ak::Size{size_side(w), size_side(h)});
  }
  if (is_sym(amount, "auto")) return ak::to_value(intrinsic_size(view));
  // `full` and `auto` are handled above, so a symbol that gets here is refused instead of being
  // passed on as a size.
  if (amount.is_symbol()) unrecognized(amount, "calculate_size");
  return amount;
}

Value ViewCalculator::calculate_size_from_multiple(const Value& view, const Value& amount,
                                                   const Value& full_view) {
  auto [w, h] = resolve_width_and_height(view, amount);
  // Handled before the sides are calculated: `calculate` would let the symbol `scale` through
  // unchanged, and `size_side` would then refuse it.
  if (is_sym(w, "scale") || is_sym(h, "scale")) {
    std::tie(w, h) = calculate_scaled_width_height(w, h, view, full_view);
  } else {
    w = width_of(view, w, full_view);
    h = height_of(view, h, full_view);
  }
  return ak::to_value(ak::Size{size_side(w), size_side(h)});
}

std::pair<Value, Value> ViewCalculator::resolve_width_and_height(const Value& view,
                                                                 const Value& amount) {
  if (amount.is_dictionary()) {
    const pf::Dictionary& d = amount.as_dictionary();
    // The short key wins over the long one, and a side with neither keeps its current length: "w"
    // 100 on a frame of 50 by 40 gives 100 and 40. `current` is a function, so the frame is read
    // just when a side is missing.
    auto pick = [&](const char* short_key, const char* long_key, auto current) {
      if (is_set(entry(d, short_key))) return entry(d, short_key);
      if (is_set(entry(d, long_key))) return entry(d, long_key);
      return Value(current());
    };
    Value w = pick("w", "width", [&] { return frame_of(view).size.width; });
    Value h = pick("h", "height", [&] { return frame_of(view).size.height; });
    return {w, h};
  }
  const pf::Array& a = amount.as_array();
  // A short array is filled up with nil and extra entries are ignored.
  return {a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value()};
}

std::pair<Value, Value> ViewCalculator::calculate_scaled_width_height(const Value& w,
                                                                      const Value& h,
                                                                      const Value& view,
                                                                      const Value& full_view) {
  const bool scale_w = is_sym(w, "scale");
  const bool scale_h = is_sym(h, "scale");
  if (scale_w && scale_h)
    throw std::runtime_error("Either width or height can be :scale, but not both");
  auto refuse = [&](const char* side) {
    throw std::runtime_error("Cannot scale " + inspect(Value(pf::Array{w, h})) +
                             ": the natural " + side + " of " + describe(view) + " is 0");
  };
  if (scale_w) {
    // The given side is calculated first, so it may be a percentage or a callable, and the other
    // side follows from it.
    Value height = height_of(view, h, full_view);
    ak::Size s = intrinsic_size(view);
    // Guards the division in the next step.
    if (s.height == 0) refuse("height");
    return {Value(to_float(height) * s.width / s.height), height};
  }
  if (scale_h) {
    Value width = width_of(view, w, full_view);
    ak::Size s = intrinsic_size(view);
    if (s.width == 0) refuse("width");
    // Keeps the natural proportions: a width of 100 for a view whose natural size is 40 by 20
    // gives 100 * 20 / 40 = 50. The result is not rounded.
    return {width, Value(to_float(width) * s.height / s.width)};
  }
  return {w, h};
}

// ---- Origins ------------------------------------------------------------------------------------

Value ViewCalculator::calculate_origin(const Value& view, std::string_view dimension,
                                       const Value& amount, std::optional<ak::Size> my_size,
                                       const Value& full_view) {
  // Frame calculations pass the size they have just worked out; without one, the view's present
  // size is used. It matters for centring and for placing by the right or bottom edge.
  const ak::Size size = my_size ? *my_size : frame_of(view).size;
  if (is_sym(amount, "center")) return calculate_from_center(view, dimension, size, full_view);
  if (amount.is_array() || amount.is_dictionary())
    return calculate_from_hash_array(view, dimension, amount, size, full_view);
  return amount;
}

Value ViewCalculator::calculate_from_center(const Value& view, std::string_view dimension,
                                            const ak::Size& my_size, const Value& full_view) {
  // The midpoint is rounded before half the size is taken off. In a container 375 wide it is 188,
  // so a view 100 wide starts at 138 and one 101 wide at 137.5. The container's own origin plays
  // no part.
  const double cx = to_float(width_of(view, Value("50%"), full_view));
  const double cy = to_float(height_of(view, Value("50%"), full_view));
  if (dimension == "center") return ak::to_value(ak::Point{cx, cy});
  return ak::to_value(ak::Point{cx - my_size.width / 2.0, cy - my_size.height / 2.0});
}

Value ViewCalculator::calculate_from_hash_array(const Value& view, std::string_view dimension,
                                                const Value& amount, const ak::Size& my_size,
                                                const Value& full_view) {
  // Amount and offset are kept apart because the amount may still be a percentage, while the
  // offset is added after it is resolved. For "right" at "100%" and a view 80 wide in a container
  // of 320, this gives 320 - 80 = 240.
  Placement p = calculate_from_hash(view, dimension, amount, my_size);
  auto offset = [](const Value& v) { return v.is_nil() ? Value(0) : v; };
  Value x = add(width_of(view, p.x, full_view), offset(p.x_offset));
  Value y = add(height_of(view, p.y, full_view), offset(p.y_offset));
  return ak::to_value(ak::Point{to_float(x), to_float(y)});
}

ViewCalculator::Placement ViewCalculator::calculate_from_hash(const Value& view,
                                                              std::string_view dimension,
                                                              const Value& amount,
                                                              const ak::Size& my_size) {
  if (amount.is_array()) {
    const pf::Array& a = amount.as_array();
    // An array has no offsets and is read as plain x and y; relative placement needs a dictionary.
    return {a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value(), Value(), Value()};
  }
  const pf::Dictionary& d = amount.as_dictionary();
  if (is_set(entry(d, "relative"))) return calculate_relative_from_hash(view, dimension, d, my_size);
  return calculate_absolute_from_hash(view, dimension, d, my_size);
}

ViewCalculator::Placement ViewCalculator::calculate_absolute_from_hash(const Value& view,
                                                                       std::string_view dimension,
                                                                       const pf::Dictionary& d,
                                                                       const ak::Size& my_size) {
  Placement p;
  // Each axis: the far edge first, then the coordinate or the near edge, then where it is now.
  auto axis = [&](const char* far, const char* coordinate, const char* near, double extent,
                  auto current, Value& amount, Value& offset) {
    // The presence of the key decides, not its value. For an origin, "right" 300 with a width of
    // 80 becomes 300 with the offset -80, which places the left edge at 220.
    if (d.contains(far)) {
      amount = entry(d, far);
      offset = Value(-extent);
    } else if (d.contains(coordinate) || d.contains(near)) {
      amount = is_set(entry(d, coordinate)) ? entry(d, coordinate) : entry(d, near);
    } else if (dimension == "center") {
      // With no key for this axis the present midpoint is kept: an origin of 20 and an extent of
      // 50 give 45.
      amount = Value(current() + extent / 2);
    } else {
      amount = Value(current());
    }
  };
  // The precedence on this axis is "right", then "x", then "left"; the vertical axis follows the
  // same pattern with "bottom", "y" and "top".
  axis("right", "x", "left", my_size.width, [&] { return frame_of(view).origin.x; }, p.x,
       p.x_offset);
  axis("bottom", "y", "top", my_size.height, [&] { return frame_of(view).origin.y; }, p.y,
       p.y_offset);
  return p;
}

ViewCalculator::Placement ViewCalculator::calculate_relative_from_hash(const Value& view,
                                                                       std::string_view dimension,
                                                                       const pf::Dictionary& d,
                                                                       const ak::Size& my_size) {
  Placement p;
  auto axis = [&](const char* coordinate, const char* forward, const char* back, double extent,
                  auto current, Value& amount, Value& offset) {
    // A coordinate given beside "relative" replaces the present position as the base, and the
    // offsets still apply to it.
    if (is_set(entry(d, coordinate)))
      amount = entry(d, coordinate);
    else
      amount = Value(current() + (dimension == "center" ? extent / 2.0 : 0.0));
    offset = Value(0);
    if (d.contains(forward)) offset = entry(d, forward);
    // Written last, so the backward key wins when both are present: "right" 10 with "left" 3 gives
    // -3, not 7. Alone, "right" 10 moves a view at 20 to 30.
    if (d.contains(back)) offset = negate(entry(d, back));
  };
  axis("x", "right", "left", my_size.width, [&] { return frame_of(view).origin.x; }, p.x,
       p.x_offset);
  axis("y", "down", "up", my_size.height, [&] { return frame_of(view).origin.y; }, p.y,
       p.y_offset);
  // Reverses the vertical offset alone, so "down" 10 becomes -10, as needed where y grows upward;
  // a base given by "y" is not changed. The nil check covers a "down" key that holds nil.
  if (is_set(entry(d, "flipped"))) p.y_offset = negate(p.y_offset.is_nil() ? Value(0) : p.y_offset);
  return p;
}

// ---- Frames -------------------------------------------------------------------------------------

Value ViewCalculator::calculate_frame(const Value& view, const Value& amount,
                                      const Value& full_view) {
  if (amount.is_symbol()) return calculate_frame_from_symbol(view, amount, full_view);
  if (amount.is_array()) return calculate_frame_from_array(view, amount, full_view);
  if (amount.is_dictionary()) return calculate_frame_from_hash(view, amount, full_view);
  // A finished rectangle passes through untouched.
  return amount;
}

Value ViewCalculator::calculate_frame_from_symbol(const Value& view, const Value& amount,
                                                  const Value& full_view) {
  if (is_sym(amount, "full") || is_sym(amount, "auto")) {
    ak::Size size = as_size(calculate_size(view, amount, full_view));
    // The size comes from the symbol and the origin is the default point, so the view's present
    // position is not kept.
    return ak::to_value(ak::Rect(ak::Point{}, size));
  }
  if (is_sym(amount, "center")) {
    // Centring keeps the present size. The midpoint is asked for as a "center", so it comes back
    // without the half size taken off, and that is done once below.
    const ak::Size size = frame_of(view).size;
    ak::Point mid = as_point(calculate_origin(view, "center", Value(pf::Array{"50%", "50%"}),
                                              size, full_view));
    return ak::to_value(
        ak::Rect(mid.x - size.width / 2.0, mid.y - size.height / 2.0, size.width, size.height));
  }
  unrecognized(amount, "calculate_frame");
}

Value ViewCalculator::calculate_frame_from_array(const Value& view, const Value& amount,
                                                 const Value& full_view) {
  const pf::Array& a = amount.as_array();
  Value size_amount, position;
  // Two entries are position, then size; four are x, y, width, height. So [10, 20, 100, 50] is
  // regrouped as the size [100, 50] and the position [10, 20], and both forms continue on one
  // path.
  if (a.size() == 2) {
    size_amount = a[1];
    position = a[0];
  } else if (a.size() == 4) {
    size_amount = Value(pf::Array{a[2], a[3]});
    position = Value(pf::Array{a[0], a[1]});
  } else {
    throw std::runtime_error("Don't know what to do with frame value " + inspect(amount));
  }
  // The size comes first because the origin may depend on it: a centred position, or one given by
  // the right edge, must use the new size and not the one the view still has.
  ak::Size size = as_size(calculate_size(view, size_amount, full_view));
  ak::Point origin = as_point(calculate_origin(view, "origin", position, size, full_view));
  return ak::to_value(ak::Rect(origin, size));
}

Value ViewCalculator::calculate_frame_from_hash(const Value& view, const Value& amount,
                                                const Value& full_view) {
  const pf::Dictionary& d = amount.as_dictionary();
  const Value& size_entry = entry(d, "size");
  // Without a "size" entry the whole dictionary is read for "w", "width", "h" and "height", and a
  // side it does not name stays as it is.
  ak::Size size =
      as_size(calculate_size(view, is_set(size_entry) ? size_entry : amount, full_view));
  ak::Point origin;
  // Takes precedence over "origin" and over loose keys such as "x" or "right".
  if (d.contains("center")) {
    ak::Point mid = as_point(calculate_origin(view, "center", entry(d, "center"), size, full_view));
    // Turns the midpoint into an origin using the new size: a centre at 100 with a width of 80
    // gives 60.
    origin = ak::Point{mid.x - size.width / 2, mid.y - size.height / 2};
  } else {
    const Value& origin_entry = entry(d, "origin");
    // Without an "origin" entry the whole dictionary is read again, now for its position keys, so
    // "right" 300 with "w" 80 gives x 220. With no position key the view stays where it is.
    origin = as_point(calculate_origin(view, "origin", is_set(origin_entry) ? origin_entry : amount,
                                       size, full_view));
  }
  return ak::to_value(ak::Rect(origin, size));
}

}  // namespace DiruziRev
