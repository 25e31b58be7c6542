#pragma once
// Points, sizes and rectangles in double precision. Frames are in the superview's coordinates
// with y growing downward (the top edge has the smallest y), everywhere in this layer.
//
// They travel inside `pf::Value` as small boxed objects that answer their parts by name
// (`origin`, `size`, `x`, `y`, `width`, `height`), so that code working by name can read a
// view's `frame` and then its `size` and `width`.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"

namespace platform::appkit {

namespace pf = platform::foundation;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double min_x() const { return origin.x; }
  double mid_x() const { return origin.x + size.width / 2; }
  double max_x() const { return origin.x + size.width; }
  double min_y() const { return origin.y; }
  double mid_y() const { return origin.y + size.height / 2; }
  double max_y() const { return origin.y + size.height; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::string to_string(const Point& p);
std::string to_string(const Size& s);
std::string to_string(const Rect& r);

std::ostream& operator<<(std::ostream& os, const Point& p);
std::ostream& operator<<(std::ostream& os, const Size& s);
std::ostream& operator<<(std::ostream& os, const Rect& r);

// Equal within a thousandth of a point.
bool nearly_equal(const Rect& a, const Rect& b, double tolerance = 1e-3);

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
