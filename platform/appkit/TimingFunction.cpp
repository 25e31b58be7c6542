#include "platform/appkit/TimingFunction.h"

#include <algorithm>
#include <stdexcept>

namespace platform::appkit {

namespace {

struct NamedCurve {
  const char* name;
  double x1, y1, x2, y2;
};
// The platform's control points of each named curve.
const NamedCurve kCurves[] = {
    {kMediaTimingFunctionLinear, 0, 0, 1, 1},
    {kMediaTimingFunctionEaseIn, 0.42, 0, 1, 1},
    {kMediaTimingFunctionEaseOut, 0, 0, 0.58, 1},
    {kMediaTimingFunctionEaseInEaseOut, 0.42, 0, 0.58, 1},
    {kMediaTimingFunctionDefault, 0.25, 0.1, 0.25, 1},
};

// One coordinate of the cubic from 0 to 1 with the inner control points a and b.
double bezier(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

}  // namespace

MediaTimingFunction MediaTimingFunction::function_with_name(const std::string& name) {
  for (const auto& c : kCurves)
    if (name == c.name) return MediaTimingFunction(c.name, c.x1, c.y1, c.x2, c.y2);
  throw std::invalid_argument("no timing function is named \"" + name + "\"");
}

MediaTimingFunction::MediaTimingFunction(double x1, double y1, double x2, double y2)
    : MediaTimingFunction(std::string(), x1, y1, x2, y2) {}

MediaTimingFunction::MediaTimingFunction(std::string name, double x1, double y1, double x2,
                                         double y2)
    : name_(std::move(name)), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
  if (!(x1 >= 0 && x1 <= 1 && x2 >= 0 && x2 <= 1))
    throw std::invalid_argument("a timing function's control points must have x in 0...1");
}

platform::foundation::Point MediaTimingFunction::control_point_at_index(size_t index) const {
  switch (index) {
    case 0:
      return {0, 0};
    case 1:
      return {x1_, y1_};
    case 2:
      return {x2_, y2_};
    case 3:
      return {1, 1};
  }
  throw std::out_of_range("a timing function has control points 0 to 3");
}

double MediaTimingFunction::value_at(double progress) const {
  const double x = std::clamp(progress, 0.0, 1.0);
  // With both inner x in 0...1 the curve's x grows with t: find the t whose x is the progress by
  // halving.
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (bezier(x1_, x2_, mid) < x ? lo : hi) = mid;
  }
  return bezier(y1_, y2_, (lo + hi) / 2);
}

}  // namespace platform::appkit
