/*
 * Applies the words that change an element's frame, and works out where to place one element
 * against another. `apply` resolves an amount through `calculate`, adds the shift to coordinates
 * measured on the full view, and writes the changed rectangle back; the axis helpers decide which
 * coordinates get that shift. `place` follows a separate path: it answers a rectangle and doesn't
 * write it to the target, so that is left to the caller. In both, `up` tells whether the vertical
 * axis grows upwards.
 */
#include "libs/diruzirev/FrameWords.h"

namespace DiruziRev::frame_words {

namespace {

using pf::Value;

// Whether a single side is measured on the full view's size.
bool from_full_size(const Value& side) {
  // `full` and a text with a percent sign, such as `50%`, count as measured on the full view;
  // numbers don't.
  return is_sym(side, "full") ||
         (side.is_string() && side.as_string().find('%') != std::string::npos);
}

struct Axes {
  bool x = false;
  bool y = false;
};

// Which coordinates of a position amount come from the full view's size.
Axes position_axes(const Value& amount) {
  if (is_sym(amount, "center")) return {true, true};
  if (amount.is_array()) {
    const pf::Array& a = amount.as_array();
    // Short lists are allowed: a missing coordinate counts as not measured on the full view.
    // `["50%", 10]` marks x alone.
    return {a.size() > 0 && from_full_size(a[0]), a.size() > 1 && from_full_size(a[1])};
  }
  if (!amount.is_dictionary()) return {};
  const pf::Dictionary& d = amount.as_dictionary();
  if (is_set(entry(d, "relative"))) return {from_full_size(entry(d, "x")), from_full_size(entry(d, "y"))};
  // The far side wins as soon as its key is present: `{right: 10, x: "50%"}` is judged by `right`
  // and gives false. Without it, the coordinate is used when set, and the near side otherwise.
  auto axis = [&](const char* far, const char* coordinate, const char* near) {
    if (d.contains(far)) return from_full_size(entry(d, far));
    if (d.contains(coordinate) || d.contains(near))
      return from_full_size(is_set(entry(d, coordinate)) ? entry(d, coordinate) : entry(d, near));
    return false;
  };
  return {axis("right", "x", "left"), axis("bottom", "y", "top")};
}

// The same for the position part of a frame amount (as the frame calculator takes it apart).
Axes frame_axes(const Value& amount) {
  if (is_sym(amount, "full") || is_sym(amount, "center")) return {true, true};
  if (amount.is_array()) {
    const pf::Array& a = amount.as_array();
    // Two entries are a position and a size, four are x, y, width and height. Only the position
    // matters here, so `[["50%", 5], [100, 20]]` marks x alone.
    if (a.size() == 2) return position_axes(a[0]);
    if (a.size() == 4) return position_axes(Value(pf::Array{a[0], a[1]}));
    return {};
  }
  if (!amount.is_dictionary()) return {};
  const pf::Dictionary& d = amount.as_dictionary();
  if (d.contains("center")) return position_axes(entry(d, "center"));
  if (is_set(entry(d, "origin"))) return position_axes(entry(d, "origin"));
  return position_axes(amount);
}

double number(const Value& v) {
  return to_float(v);
}

}  // namespace

// Only a relative dictionary gets the flag; other amounts pass through unchanged. A `flipped`
// entry already there is replaced, in the copy and not in the caller's amount.
Value fix_frame_value(const Value& amount, const Value& flipped) {
  if (!amount.is_dictionary() || !is_set(entry(amount.as_dictionary(), "relative"))) return amount;
  pf::Dictionary copy = amount.as_dictionary();
  copy.set("flipped", flipped);
  return Value(std::move(copy));
}

Value apply(std::string_view word, const Value& amount, const Access& a) {
  const bool shifted = a.shift.x != 0 || a.shift.y != 0;
  if (word == "frame") {
    ak::Rect r = as_rect(calculate(a.element, "frame", amount, a.full_view));
    if (shifted) {
      Axes axes = frame_axes(amount);
      if (axes.x) r.origin.x += a.shift.x;
      if (axes.y) r.origin.y += a.shift.y;
    }
    a.write(r);
    // Read back after the write, so the answer is the frame the element reports and not the one
    // asked for.
    return ak::to_value(a.read());
  }
  // Read before any change, because the words below replace one part and write the whole rectangle
  // back: setting x must keep y, width and height.
  ak::Rect f = a.read();
  const bool horizontal = word == "x" || word == "right" || word == "center_x" || word == "width";
  const bool vertical = word == "y" || word == "bottom" || word == "top" || word == "center_y" ||
                        word == "height";
  if (horizontal || vertical) {
    // Positions are resolved as lengths along their own axis: x, right and center_x as a width,
    // the vertical words as a height.
    double r = number(calculate(a.element, horizontal ? "width" : "height", amount, a.full_view));
    // Width and height are lengths, which a shift of the origin doesn't alter, so only positions
    // can receive it.
    if (word != "width" && word != "height" && from_full_size(amount))
      r += horizontal ? a.shift.x : a.shift.y;
    const double w = f.size.width;
    const double h = f.size.height;
    if (word == "x") {
      f.origin.x = r;
      a.write(f);
      return Value(f.min_x());
    }
    if (word == "right") {
      // The size stays and the origin moves: with r = 300 and a width of 80, x becomes 220.
      f.origin.x = r - w;
      a.write(f);
      return Value(f.max_x());
    }
    if (word == "center_x") {
      f.origin.x = r - w / 2;
      a.write(f);
      return Value(a.read().mid_x());
    }
    if (word == "y") {
      f.origin.y = r;
      a.write(f);
      return Value(f.min_y());
    }
    if (word == "bottom") {
      // When y grows upwards, the bottom edge is the origin itself. With r = 300 and a height of
      // 40, y becomes 300 if `up` and 260 otherwise; `top` is the mirror case.
      f.origin.y = a.up ? r : r - h;
      a.write(f);
      const ak::Rect back = a.read();
      return Value(a.up ? back.min_y() : back.max_y());
    }
    if (word == "top") {
      f.origin.y = a.up ? r - h : r;
      a.write(f);
      return Value(a.up ? f.max_y() : f.min_y());
    }
    if (word == "center_y") {
      f.origin.y = r - h / 2;
      a.write(f);
      return Value(a.read().mid_y());
    }
    if (word == "width") {
      f.size.width = r;
      a.write(f);
      return Value(f.width());
    }
    f.size.height = r;
    a.write(f);
    return Value(f.height());
  }
  if (word == "origin" || word == "center") {
    Value resolved = calculate(a.element, word, amount, a.full_view);
    ak::Point p = as_point(resolved);
    if (shifted) {
      Axes axes = position_axes(amount);
      if (axes.x) p.x += a.shift.x;
      if (axes.y) p.y += a.shift.y;
      resolved = ak::to_value(p);
    }
    if (word == "origin") {
      f.origin = p;
      a.write(f);
      return ak::to_value(a.read().origin);
    }
    // Turns the centre into an origin using the current size: (100, 50) with a size of 40 by 20
    // gives (80, 40). The answer is the resolved centre, shift included, not a value read back.
    f.origin = ak::Point{p.x - f.size.width / 2, p.y - f.size.height / 2};
    a.write(f);
    return resolved;
  }
  if (word == "size") {
    f.size = as_size(calculate(a.element, "size", amount, a.full_view));
    a.write(f);
    return ak::to_value(a.read().size);
  }
  throw pf::NoMethodError(word, "the frame words");
}

std::pair<Value, Value> corner_arguments(const pf::Args& args) {
  Value from = args.size() > 0 ? args[0] : Value();
  Value f = args.size() > 1 ? args[1] : Value();
  // A dictionary in first place is the frame description with no reference element, and it
  // replaces any second argument.
  if (from.is_dictionary()) {
    f = from;
    from = Value();
  }
  if (!is_set(f)) f = Value(pf::Dictionary{});
  return {from, f};
}

void check_arguments(const pf::Args& args, size_t least, size_t most, std::string_view name) {
  if (args.size() < least || args.size() > most)
    throw std::invalid_argument("wrong number of arguments for " + std::string(name) + " (given " +
                                std::to_string(args.size()) + ", expected " +
                                std::to_string(least) +
                                (most == least ? "" : ".." + std::to_string(most)) + ")");
}

Value reference_element(BaseLayout& layout, const Value& given) {
  // An id is looked up first, and its element must then pass the same object test as one given
  // directly. Messages show `given`, since `from` may have been replaced by then.
  Value from = given;
  if (from.is_symbol()) {
    from = layout.get_view(from);
    if (!is_set(from))
      throw std::runtime_error("Cannot place against " + inspect(given) +
                               ": no element has that id");
  }
  if (!from.is_object())
    throw std::runtime_error("Cannot place against " + inspect(given) + ": it has no frame");
  return from;
}

Value placement(const char* x, const char* y) {
  return Value(pf::Dictionary{{"x", sym(x)}, {"y", sym(y)}});
}

ak::Rect place(const Value& description, const Reference& reference, const Value& relative_to,
               const Value& target,
               const std::function<Value(const ak::Size&)>& make_scratch, const Value& flipped,
               bool up) {
  // Kept as a named local because how_x and how_y are references that may point into it.
  const pf::Dictionary options =
      relative_to.is_dictionary() ? relative_to.as_dictionary() : pf::Dictionary{};
  const Value& how_x = entry(options, "x");
  const Value& how_y = entry(options, "y");
  Value calculation = target;
  // A `reset` on one axis is enough to make the whole calculation, for both axes, use a scratch
  // element made from the target's size instead of the target.
  if (is_sym(how_x, "reset") || is_sym(how_y, "reset"))
    calculation = make_scratch(frame_of(target).size);
  Value f = description;
  if (f.is_dictionary()) {
    pf::Dictionary copy = f.as_dictionary();
    copy.set("relative", true);
    copy.set("flipped", flipped);
    f = Value(std::move(copy));
  }
  Value resolved = calculate(calculation, "frame", f, reference.element);
  auto rect = resolved.object_as<ak::RectValue>();
  if (!rect)
    throw std::runtime_error("The frame description " + inspect(description) +
                             " resolves to no frame but to " + inspect(resolved));
  ak::Rect r = rect->rect;
  // The description was resolved against the reference element, so adding the reference's origin
  // moves the result into the coordinates that origin is given in.
  r.origin.x += reference.origin.x;
  r.origin.y += reference.origin.y;
  const double w = r.size.width, h = r.size.height;
  const double W = reference.size.width, H = reference.size.height;
  auto refuse = [](const Value& how, const char* axis) {
    throw std::runtime_error("Cannot place along " + std::string(axis) + " by " + inspect(how));
  };
  // With W = 200 and w = 50, `mid` adds 75, `max` adds 150, `before` takes away 50 and `after`
  // adds 200. A number is added as it is, and anything else throws.
  if (is_sym(how_x, "min") || is_sym(how_x, "reset")) {
  } else if (is_sym(how_x, "mid")) {
    r.origin.x += (W - w) / 2.0;
  } else if (is_sym(how_x, "max")) {
    r.origin.x += W - w;
  } else if (is_sym(how_x, "before")) {
    r.origin.x -= w;
  } else if (is_sym(how_x, "after")) {
    r.origin.x += W;
  } else if (how_x.is_number()) {
    r.origin.x += how_x.as_number();
  } else {
    refuse(how_x, "x");
  }
  // `min` aligns with the bottom edge and `max` with the top, whichever way y grows. With H = 100
  // and h = 20, `min` adds 80 only when y grows downwards, `max` adds 80 only when `up`, and `mid`
  // adds 40 either way.
  if (is_sym(how_y, "reset")) {
  } else if (is_sym(how_y, "min")) {
    if (!up) r.origin.y += H - h;
  } else if (is_sym(how_y, "mid")) {
    r.origin.y += (H - h) / 2.0;
  } else if (is_sym(how_y, "max")) {
    if (up) r.origin.y += H - h;
  } else if (is_sym(how_y, "above")) {
    r.origin.y += up ? H : -(H + h);
  } else if (is_sym(how_y, "below")) {
    if (up) r.origin.y -= h;
  } else if (how_y.is_number()) {
    r.origin.y += how_y.as_number();
  } else {
    refuse(how_y, "y");
  }
  return r;
}

}  // namespace DiruziRev::frame_words
