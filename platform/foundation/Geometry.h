#pragma once
// Points, sizes and rectangles in points (doubles), the one set of geometry values of every
// layer: print information, archives and the view layer's frames all use these. A rectangle is
// its origin and its size; nothing is normalised or clamped. Where a frame is concerned, y grows
// downward (the view layer's rule); nothing here depends on it.
//
// The view layer adds the boxed forms that travel inside `Value` (platform/appkit/Geometry.h).

#include <iosfwd>
#include <string>

namespace platform::foundation {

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

}  // namespace platform::foundation
