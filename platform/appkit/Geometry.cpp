/*
 * Boxes points, sizes and rectangles as objects that fit in a `pf::Value`, and reads them back
 * from loosely shaped values. The `to_value` overloads copy the geometry into a new shared box.
 * The readers try the box first, then an array, then a dictionary, and give nothing when no shape
 * yields all its numbers; `rect_from` hands its nested shapes to the point and size readers.
 * `register_geometry_classes` adds the methods that answer a box's parts by name, so it must run
 * before such a lookup.
 */
#include "platform/appkit/Geometry.h"

namespace platform::appkit {

namespace {

std::optional<double> number(const pf::Value& v) {
  if (v.is_number()) return v.as_number();
  return std::nullopt;
}

// The first key of `names` the dictionary holds, as a number.
std::optional<double> entry(const pf::Dictionary& d, std::initializer_list<const char*> names) {
  // The first key present decides, even if its value is no number: {"width": "wide", "w": 5} gives
  // nothing rather than 5.
  for (const char* n : names)
    if (const pf::Value* v = d.find(n)) return number(*v);
  return std::nullopt;
}

}  // namespace

pf::ClassInfo& PointValue::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CGPoint");
  return c;
}
pf::ClassInfo& SizeValue::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CGSize");
  return c;
}
pf::ClassInfo& RectValue::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CGRect");
  return c;
}

pf::Value to_value(const Point& p) {
  return pf::Value(std::make_shared<PointValue>(p));
}
pf::Value to_value(const Size& s) {
  return pf::Value(std::make_shared<SizeValue>(s));
}
pf::Value to_value(const Rect& r) {
  return pf::Value(std::make_shared<RectValue>(r));
}

std::optional<Point> point_from(const pf::Value& v) {
  if (auto p = v.object_as<PointValue>()) return p->point;
  if (v.is_array() && v.as_array().size() == 2) {
    auto x = number(v.at(0)), y = number(v.at(1));
    if (x && y) return Point{*x, *y};
  }
  if (v.is_dictionary()) {
    auto x = entry(v.as_dictionary(), {"x"}), y = entry(v.as_dictionary(), {"y"});
    if (x && y) return Point{*x, *y};
  }
  return std::nullopt;
}

std::optional<Size> size_from(const pf::Value& v) {
  if (auto s = v.object_as<SizeValue>()) return s->size;
  if (v.is_array() && v.as_array().size() == 2) {
    auto w = number(v.at(0)), h = number(v.at(1));
    if (w && h) return Size{*w, *h};
  }
  if (v.is_dictionary()) {
    auto w = entry(v.as_dictionary(), {"width", "w"});
    auto h = entry(v.as_dictionary(), {"height", "h"});
    if (w && h) return Size{*w, *h};
  }
  return std::nullopt;
}

std::optional<Rect> rect_from(const pf::Value& v) {
  if (auto r = v.object_as<RectValue>()) return r->rect;
  if (v.is_array()) {
    const pf::Array& a = v.as_array();
    if (a.size() == 4) {
      auto x = number(a[0]), y = number(a[1]), w = number(a[2]), h = number(a[3]);
      if (x && y && w && h) return Rect(*x, *y, *w, *h);
    }
    // Each half may take any form its own reader accepts, so a boxed point beside a [w, h] array
    // works too.
    if (a.size() == 2) {
      auto o = point_from(a[0]);
      auto s = size_from(a[1]);
      if (o && s) return Rect(*o, *s);
    }
  }
  if (v.is_dictionary()) {
    const pf::Dictionary& d = v.as_dictionary();
    if (d.contains("origin") && d.contains("size")) {
      auto o = point_from(d.get("origin"));
      auto s = size_from(d.get("size"));
      if (o && s) return Rect(*o, *s);
    }
    // Flat keys: both readers get the same dictionary and pick out their own, so {x: 1, y: 2, w:
    // 3, h: 4} gives origin (1, 2) and size (3, 4). This is also reached when "origin" and "size"
    // are present but one of them cannot be read.
    auto o = point_from(v);
    auto s = size_from(v);
    if (o && s) return Rect(*o, *s);
  }
  return std::nullopt;
}

// The casts are unchecked, so each block must stay on the class whose objects it casts to.
// `origin` and `size` answer new boxes, so changing one leaves the rectangle as it was.
void register_geometry_classes() {
  using pf::Args;
  using pf::Block;
  using pf::Object;
  using pf::Value;
  auto& p = PointValue::klass();
  p.define_method("x", [](Object& o, const Args&, const Block&) {
    return Value(static_cast<PointValue&>(o).point.x);
  });
  p.define_method("y", [](Object& o, const Args&, const Block&) {
    return Value(static_cast<PointValue&>(o).point.y);
  });
  auto& s = SizeValue::klass();
  s.define_method("width", [](Object& o, const Args&, const Block&) {
    return Value(static_cast<SizeValue&>(o).size.width);
  });
  s.define_method("height", [](Object& o, const Args&, const Block&) {
    return Value(static_cast<SizeValue&>(o).size.height);
  });
  auto& r = RectValue::klass();
  r.define_method("origin", [](Object& o, const Args&, const Block&) {
    return to_value(static_cast<RectValue&>(o).rect.origin);
  });
  r.define_method("size", [](Object& o, const Args&, const Block&) {
    return to_value(static_cast<RectValue&>(o).rect.size);
  });
}

}  // namespace platform::appkit
