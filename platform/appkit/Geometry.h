#pragma once
// The view layer's geometry: the points, sizes and rectangles of platform/foundation/Geometry.h.
// Frames are in the superview's coordinates with y growing downward (the top edge has the
// smallest y), everywhere in this layer.
//
// They travel inside `pf::Value` as small boxed objects that answer their parts by name
// (`origin`, `size`, `x`, `y`, `width`, `height`), so that code working by name can read a
// view's `frame` and then its `size` and `width`.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace platform::appkit {

namespace pf = platform::foundation;

// The one set of geometry values, under the view layer's names.
using Point = pf::Point;
using Size = pf::Size;
using Rect = pf::Rect;
using pf::nearly_equal;
using pf::to_string;
using pf::operator<<;

// The boxed forms ("CGPoint", "CGSize", "CGRect" in the class registry).
class PointValue : public pf::Object {
 public:
  explicit PointValue(Point p) : point(p) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override { return to_string(point); }
  Point point;
};

class SizeValue : public pf::Object {
 public:
  explicit SizeValue(Size s) : size(s) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override { return to_string(size); }
  Size size;
};

class RectValue : public pf::Object {
 public:
  explicit RectValue(Rect r) : rect(r) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override { return to_string(rect); }
  Rect rect;
};

pf::Value to_value(const Point& p);
pf::Value to_value(const Size& s);
pf::Value to_value(const Rect& r);

// Reading geometry back from a value: the boxed form, an array ([x, y], [w, h], [x, y, w, h] or
// [[x, y], [w, h]]) or a dictionary (x/y, width/height or w/h, origin/size). Nothing for anything
// else.
std::optional<Point> point_from(const pf::Value& v);
std::optional<Size> size_from(const pf::Value& v);
std::optional<Rect> rect_from(const pf::Value& v);

// Registers the operations of the boxed geometry classes.
void register_geometry_classes();

}  // namespace platform::appkit
