#pragma once
// Screens ("NSScreen" in the class registry): their frames and scale factors.
//
// Unlike the frames of views and windows in this layer, screen frames are in the one global
// space of all screens with y growing upward and the origin at the lower-left corner of the
// primary screen (the platform's screen coordinates). A screen is a value taken when asked for:
// two answers for the same screen are two objects with equal parts.
//
// Tests may put fixed screens in place of the real ones (`set_screens_for_testing`).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"

namespace platform::appkit {

class Screen : public PlatformObject {
 public:
  struct Description {
    Rect frame;                         // global, y upward
    double backing_scale_factor = 1.0;  // device pixels per point
    std::optional<Rect> visible_frame;  // the frame less menu bars and docks; default the frame
    std::string name;
  };

  explicit Screen(Description description);

  // The primary screen first; empty without a graphical application or without screens.
  static std::vector<std::shared_ptr<Screen>> screens();
  // The screen of the active window, else the primary screen (with fixed screens: the first
  // one); null without a screen.
  static std::shared_ptr<Screen> main();

  // Fixed screens for tests (the first is the primary and main one); nothing: the real ones
  // again. The fixture reset forgets them.
  static void set_screens_for_testing(std::optional<std::vector<Description>> screens);

  const Rect& frame() const { return description_.frame; }
  Rect visible_frame() const { return description_.visible_frame.value_or(description_.frame); }
  double backing_scale_factor() const { return description_.backing_scale_factor; }
  const std::string& localized_name() const { return description_.name; }

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

 private:
  Description description_;
};

// Registers the operations of "NSScreen" (frame, visibleFrame, backingScaleFactor,
// localizedName; class-level mainScreen and screens).
void register_screen_class();

}  // namespace platform::appkit
