#pragma once
// Points, sizes and rectangles in points (doubles), as the platform's geometry values: a
// rectangle is its origin and its size; nothing is normalised or clamped.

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
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform::foundation
