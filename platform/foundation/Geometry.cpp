#include "platform/foundation/Geometry.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace platform::foundation {

namespace {

std::string num(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

}  // namespace

std::string to_string(const Point& p) {
  return "(" + num(p.x) + ", " + num(p.y) + ")";
}
std::string to_string(const Size& s) {
  return "(" + num(s.width) + ", " + num(s.height) + ")";
}
std::string to_string(const Rect& r) {
  return "(" + num(r.origin.x) + " " + num(r.origin.y) + "; " + num(r.size.width) + " " +
         num(r.size.height) + ")";
}

std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << to_string(p);
}
std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << to_string(s);
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << to_string(r);
}

bool nearly_equal(const Rect& a, const Rect& b, double tolerance) {
  return std::fabs(a.origin.x - b.origin.x) <= tolerance &&
         std::fabs(a.origin.y - b.origin.y) <= tolerance &&
         std::fabs(a.size.width - b.size.width) <= tolerance &&
         std::fabs(a.size.height - b.size.height) <= tolerance;
}

}  // namespace platform::foundation
