/*
 * Makes colour values and answers questions about them. A factory fills in a default colour, and
 * the space it records decides later which components can be read, whether the colour converts and
 * what space name it reports. System colours come from a constant table searched by exact name,
 * which also leaves its tag on the result. The one changeable shared state is the current control
 * tint; for_control_tint() does not read it, so callers pass the tint in.
 */
#include "platform/foundation/Color.h"

#include <atomic>
#include <cstdio>
#include <ostream>

namespace platform::foundation {

namespace {

struct CatalogueEntry {
  const char* name;
  Color::Space space;
  double red, green, blue, alpha;  // for a white colour, red is the white level
};

// The basic colours keep the platform's values. The catalogue colours hold the light appearance's
// values; code that draws may resolve them by their tag for the current appearance instead.
constexpr CatalogueEntry kCatalogue[] = {
    {"blackColor", Color::Space::CalibratedWhite, 0.0, 0, 0, 1},
    {"blueColor", Color::Space::CalibratedRGB, 0.0, 0.0, 1.0, 1},
    {"brownColor", Color::Space::CalibratedRGB, 0.6, 0.4, 0.2, 1},
    {"cyanColor", Color::Space::CalibratedRGB, 0.0, 1.0, 1.0, 1},
    {"darkGrayColor", Color::Space::CalibratedWhite, 1.0 / 3.0, 0, 0, 1},
    {"grayColor", Color::Space::CalibratedWhite, 0.5, 0, 0, 1},
    {"greenColor", Color::Space::CalibratedRGB, 0.0, 1.0, 0.0, 1},
    {"lightGrayColor", Color::Space::CalibratedWhite, 2.0 / 3.0, 0, 0, 1},
    {"magentaColor", Color::Space::CalibratedRGB, 1.0, 0.0, 1.0, 1},
    {"orangeColor", Color::Space::CalibratedRGB, 1.0, 0.5, 0.0, 1},
    {"purpleColor", Color::Space::CalibratedRGB, 0.5, 0.0, 0.5, 1},
    {"redColor", Color::Space::CalibratedRGB, 1.0, 0.0, 0.0, 1},
    {"yellowColor", Color::Space::CalibratedRGB, 1.0, 1.0, 0.0, 1},
    {"whiteColor", Color::Space::CalibratedWhite, 1.0, 0, 0, 1},
    {"clearColor", Color::Space::CalibratedWhite, 0.0, 0, 0, 0},
    {"alternateSelectedControlColor", Color::Space::Named, 0.0, 0.388, 0.882, 1},
    {"alternateSelectedControlTextColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"controlBackgroundColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"controlColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"controlHighlightColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"controlLightHighlightColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"controlShadowColor", Color::Space::Named, 0.525, 0.525, 0.525, 1},
    {"controlDarkShadowColor", Color::Space::Named, 0.0, 0.0, 0.0, 1},
    {"controlTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 0.85},
    {"disabledControlTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 0.25},
    {"gridColor", Color::Space::Named, 0.902, 0.902, 0.902, 1},
    {"headerColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"headerTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 0.85},
    {"highlightColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"keyboardFocusIndicatorColor", Color::Space::Named, 0.0, 0.404, 0.957, 0.5},
    {"knobColor", Color::Space::Named, 0.5, 0.5, 0.5, 1},
    {"scrollBarColor", Color::Space::Named, 0.85, 0.85, 0.85, 1},
    {"secondarySelectedControlColor", Color::Space::Named, 0.863, 0.863, 0.863, 1},
    {"selectedControlColor", Color::Space::Named, 0.702, 0.843, 1.0, 1},
    {"selectedControlTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 0.85},
    {"selectedMenuItemColor", Color::Space::Named, 0.0, 0.388, 0.882, 1},
    {"selectedMenuItemTextColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"selectedTextBackgroundColor", Color::Space::Named, 0.702, 0.843, 1.0, 1},
    {"selectedTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 1},
    {"selectedKnobColor", Color::Space::Named, 0.3, 0.3, 0.3, 1},
    {"shadowColor", Color::Space::Named, 0.0, 0.0, 0.0, 1},
    {"textBackgroundColor", Color::Space::Named, 1.0, 1.0, 1.0, 1},
    {"textColor", Color::Space::Named, 0.0, 0.0, 0.0, 1},
    {"windowBackgroundColor", Color::Space::Named, 0.925, 0.925, 0.925, 1},
    {"windowFrameColor", Color::Space::Named, 0.667, 0.667, 0.667, 1},
    {"windowFrameTextColor", Color::Space::Named, 0.0, 0.0, 0.0, 0.85},
    {"underPageBackgroundColor", Color::Space::Named, 0.588, 0.588, 0.588, 1},
};

// Holds a ControlTint as an int, cast on the way in and out. Being atomic, it can be read and set
// from several threads without a lock.
std::atomic<int> g_control_tint{static_cast<int>(Color::ControlTint::Blue)};

}  // namespace

// Stores the numbers unchecked: a red of 1.2 stays 1.2. Tag and pattern stay empty. white() and
// system() also pass spaces here that are not RGB.
Color Color::rgba(double red, double green, double blue, double alpha, Space space) {
  Color c;
  c.space_ = space;
  c.red_ = red;
  c.green_ = green;
  c.blue_ = blue;
  c.alpha_ = alpha;
  return c;
}

Color Color::white(double white, double alpha) {
  // The level goes into all three components so that drawing and conversion need no special case
  // for greys: white(0.5, 1) draws as 0.5, 0.5, 0.5.
  return rgba(white, white, white, alpha, Space::CalibratedWhite);
}

std::optional<Color> Color::system(std::string_view operation_name) {
  for (const auto& e : kCatalogue) {
    if (operation_name != e.name) continue;
    // A white row has to go through white(): grayColor is stored as 0.5, 0, 0, and rgba() would
    // keep that as a dark red instead of spreading the level.
    Color c = e.space == Space::CalibratedWhite ? white(e.red, e.alpha)
                                                : rgba(e.red, e.green, e.blue, e.alpha, e.space);
    // The tag takes part in equality, so system("redColor") differs from an untagged calibrated
    // red with the same components.
    c.system_name_ = e.name;
    return c;
  }
  return std::nullopt;
}

const std::vector<std::string>& Color::system_color_names() {
  // Built once on the first call, even if threads race for it, so the returned reference stays
  // usable between calls.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& e : kCatalogue)
      out.emplace_back(e.name);
    return out;
  }();
  return names;
}

Color Color::pattern(std::string image_path) {
  // Red, green and blue stay 0 and alpha 1 from the default colour. The path is stored without
  // looking for the file.
  Color c;
  c.space_ = Space::Pattern;
  c.pattern_image_ = std::move(image_path);
  return c;
}

// The blue and graphite results are in the named space but carry no tag, so they can't be looked
// up again by system name.
Color Color::for_control_tint(ControlTint tint) {
  switch (tint) {
    case ControlTint::Graphite:
      return rgba(0.557, 0.557, 0.576, 1, Space::Named);
    case ControlTint::Clear:
      return white(0, 0);
    case ControlTint::Default:
    case ControlTint::Blue:
      break;
  }
  return rgba(0.0, 0.478, 1.0, 1, Space::Named);
}

Color::ControlTint Color::current_control_tint() {
  return static_cast<ControlTint>(g_control_tint.load());
}

void Color::set_current_control_tint(ControlTint tint) {
  g_control_tint.store(static_cast<int>(tint));
}

std::string Color::color_space_name() const {
  switch (space_) {
    // These two spaces share one name, so only space() tells them apart.
    case Space::SRGB:
    case Space::GenericRGB:
      return "NSCustomColorSpace";
    case Space::CalibratedRGB:
      return "NSCalibratedRGBColorSpace";
    case Space::DeviceRGB:
      return "NSDeviceRGBColorSpace";
    case Space::CalibratedWhite:
      return "NSCalibratedWhiteColorSpace";
    case Space::Named:
      return "NSNamedColorSpace";
    case Space::Pattern:
      return "NSPatternColorSpace";
  }
  return {};
}

// Named is left out although such colours hold red, green and blue: controlTextColor gives no red
// until using_generic_rgb() has converted it.
bool Color::is_rgb() const {
  return space_ == Space::SRGB || space_ == Space::DeviceRGB || space_ == Space::CalibratedRGB ||
         space_ == Space::GenericRGB;
}

std::optional<double> Color::red_component() const {
  return is_rgb() ? std::optional(red_) : std::nullopt;
}
std::optional<double> Color::green_component() const {
  return is_rgb() ? std::optional(green_) : std::nullopt;
}
std::optional<double> Color::blue_component() const {
  return is_rgb() ? std::optional(blue_) : std::nullopt;
}
std::optional<double> Color::white_component() const {
  return is_white() ? std::optional(red_) : std::nullopt;
}

Color Color::with_alpha_component(double alpha) const {
  // Copying keeps the tag: controlTextColor at 0.5 instead of 0.85 still names that system colour,
  // yet no longer compares equal to it.
  Color c = *this;
  c.alpha_ = alpha;
  return c;
}

std::optional<Color> Color::using_generic_rgb() const {
  if (is_pattern()) return std::nullopt;
  // The numbers carry over unchanged: grayColor becomes generic 0.5, 0.5, 0.5. The tag is lost
  // because rgba() starts from a fresh colour.
  return rgba(red_, green_, blue_, alpha_, Space::GenericRGB);
}

Color::Rgba Color::rgba_for_drawing() const {
  if (is_pattern()) return {0, 0, 0, alpha_};
  return {red_, green_, blue_, alpha_};
}

std::string Color::debug_description() const {
  // The longest space name has 27 characters and a %g number at most 13, so 83 with the blanks.
  // Tag and path have no such limit and are added to the string afterwards.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %g %g %g %g", color_space_name().c_str(), red_, green_, blue_,
                alpha_);
  std::string out = buf;
  if (!system_name_.empty()) out += " (" + system_name_ + ")";
  if (!pattern_image_.empty()) out += " (pattern " + pattern_image_ + ")";
  return out;
}

void PrintTo(const Color& color, std::ostream* os) {
  *os << color.debug_description();
}

ClassInfo& ColorObject::klass() {
  static ClassInfo& c = ClassRegistry::define("NSColor");
  return c;
}

}  // namespace platform::foundation
