#pragma once
// Timing functions: how the share of a change done grows with the share of the time gone. Each is
// a cubic curve from (0, 0) to (1, 1) with two inner control points; the platform names five of
// them ("linear", "easeIn", "easeOut", "easeInEaseOut", "default"), and any other pair of control
// points with x in 0...1 makes one of its own.
//
//   auto f = ak::MediaTimingFunction::function_with_name(ak::kMediaTimingFunctionEaseInEaseOut);
//   f.value_at(0.25);              // 0.129...: slow at the start
//   f.control_point_at_index(1);   // {0.42, 0}

#include <string>

#include "platform/foundation/Geometry.h"

namespace platform::appkit {

inline constexpr const char* kMediaTimingFunctionLinear = "linear";
inline constexpr const char* kMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kMediaTimingFunctionDefault = "default";

class MediaTimingFunction {
 public:
  // The named curve; std::invalid_argument for a name that is none of the five.
  static MediaTimingFunction function_with_name(const std::string& name);
  // A curve of its own (no name); std::invalid_argument when an x lies outside 0...1, where the
  // curve would no longer be a function of time.
  MediaTimingFunction(double x1, double y1, double x2, double y2);

  // The platform's name, or the empty text for a curve of its own.
  const std::string& name() const { return name_; }
  // Control points 0 to 3: (0, 0), the two inner ones, (1, 1); std::out_of_range past 3.
  platform::foundation::Point control_point_at_index(size_t index) const;
  // The share of the change done at `progress` of the time (clamped to 0...1).
  double value_at(double progress) const;

  friend bool operator==(const MediaTimingFunction& a, const MediaTimingFunction& b) {
    return a.x1_ == b.x1_ && a.y1_ == b.y1_ && a.x2_ == b.x2_ && a.y2_ == b.y2_;
  }

 private:
  MediaTimingFunction(std::string name, double x1, double y1, double x2, double y2);
  std::string name_;
  double x1_, y1_, x2_, y2_;
};

}  // namespace platform::appkit
