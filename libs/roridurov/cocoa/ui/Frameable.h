#pragma once
// Short frame accessors for anything that has a frame rectangle and a frame setter (views, and
// layers when the view layer has them): `x`, `y`, `width`, `height` read the frame afresh, and
// each writer changes one component of a copy of the frame and writes the whole copy back.
// Nothing is clamped, rounded or checked; coordinates are taken exactly as the frame holds them
// (y is the stored origin's y, whichever way the superview's axis runs).
//
//   RoridUrov::Frameable::width(*view);          // 300.0
//   RoridUrov::Frameable::set_width(*view, 250);  // origin kept

namespace RoridUrov::Frameable {

template <class T>
double x(const T& object) {
  return object.frame().origin.x;
}
template <class T>
double y(const T& object) {
  return object.frame().origin.y;
}
template <class T>
double width(const T& object) {
  return object.frame().size.width;
}
template <class T>
double height(const T& object) {
  return object.frame().size.height;
}

// Each answers the rectangle just written.
template <class T>
auto set_x(T& object, double value) {
  auto frame = object.frame();
  frame.origin.x = value;
  object.set_frame(frame);
  return frame;
}
template <class T>
auto set_y(T& object, double value) {
  auto frame = object.frame();
  frame.origin.y = value;
  object.set_frame(frame);
  return frame;
}
template <class T>
auto set_width(T& object, double value) {
  auto frame = object.frame();
  frame.size.width = value;
  object.set_frame(frame);
  return frame;
}
template <class T>
auto set_height(T& object, double value) {
  auto frame = object.frame();
  frame.size.height = value;
  object.set_frame(frame);
  return frame;
}

}  // namespace RoridUrov::Frameable
