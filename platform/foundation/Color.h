#pragma once
// The colour value of the whole system: red, green, blue and alpha as doubles, never clamped (a
// component above 1.0 or below 0.0 is kept as given), the colour space it was made in, the name
// of the system colour it stands for (its tag, such as "controlTextColor"; empty for other
// colours) and, for a pattern colour, the image file it paints with.
//
// It is a plain value: no Qt type and no drawing here. Code that draws converts it where it
// draws (see `rgba_for_drawing`), so a system colour can be resolved by its tag at that moment
// (for the current appearance) while everything else computes with the stored components.
//
// System colours of the catalogue ("controlTextColor", "windowBackgroundColor", …) are in the
// named colour space: their components are not readable until the colour is converted with
// `using_generic_rgb`. The basic colours ("redColor", "grayColor", …) are calibrated RGB or
// calibrated white colours that carry their tag.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace platform::foundation {

class Color {
 public:
  enum class Space {
    SRGB,             // colours made from components (the usual constructor)
    DeviceRGB,        // device-dependent RGB
    CalibratedRGB,    // the basic colours with hue
    GenericRGB,       // what a named colour converts into
    CalibratedWhite,  // grey levels: red, green and blue are one white level
    Named,            // catalogue colours: components are read only after conversion
    Pattern,          // paints an image; no components
  };

  // The platform's control tints (values as the platform numbers them).
  enum class ControlTint { Default = 0, Blue = 1, Graphite = 6, Clear = 7 };

  // Opaque black in sRGB.
  Color() = default;

  // An RGB colour; `space` must be one of the RGB spaces.
  static Color rgba(double red, double green, double blue, double alpha, Space space = Space::SRGB);
  // A grey level of the calibrated white space.
  static Color white(double white, double alpha);
  // The catalogue colour made by the platform's class operation of that name ("blackColor",
  // "controlTextColor", …); nothing for a name the catalogue lacks.
  static std::optional<Color> system(std::string_view operation_name);
  // Every operation name of the catalogue, in the catalogue's order.
  static const std::vector<std::string>& system_color_names();
  // A colour that paints the image file as a repeating pattern, opaque.
  static Color pattern(std::string image_path);

  // The colour of a control tint (the default tint is the blue one).
  static Color for_control_tint(ControlTint tint);
  // The user's control tint: blue unless set otherwise.
  static ControlTint current_control_tint();
  static void set_current_control_tint(ControlTint tint);

  Space space() const { return space_; }
  // The platform's name of the space ("NSCalibratedRGBColorSpace", "NSNamedColorSpace", …).
  std::string color_space_name() const;
  bool is_rgb() const;
  bool is_white() const { return space_ == Space::CalibratedWhite; }
  bool is_named() const { return space_ == Space::Named; }
  bool is_pattern() const { return space_ == Space::Pattern; }

  // Components as stored. Only an RGB colour has readable red, green and blue components and
  // only a white colour a white level; for the others the answer is nothing (the platform refuses
  // such reads). Every colour has an alpha.
  std::optional<double> red_component() const;
  std::optional<double> green_component() const;
  std::optional<double> blue_component() const;
  std::optional<double> white_component() const;
  double alpha_component() const { return alpha_; }

  // The system colour this colour stands for ("controlTextColor"), or empty.
  const std::string& system_name() const { return system_name_; }
  // The image file of a pattern colour, or empty.
  const std::string& pattern_image_path() const { return pattern_image_; }

  // The same colour with another opacity (replaced, not multiplied); the tag, space and pattern
  // stay.
  Color with_alpha_component(double alpha) const;
  // The colour in the generic RGB space, untagged; nothing for a pattern colour, which has no
  // single colour.
  std::optional<Color> using_generic_rgb() const;

  // Red, green, blue and alpha for code that draws, from any space (a white level gives three
  // equal components; a pattern colour gives black at its alpha and is drawn with its image).
  // Not clamped: clamp where the drawing API needs it.
  struct Rgba {
    double red, green, blue, alpha;
  };
  Rgba rgba_for_drawing() const;

  // Equal space, components, tag and pattern.
  friend bool operator==(const Color&, const Color&) = default;

  // A readable form for logs and test output.
  std::string debug_description() const;

 private:
  Space space_ = Space::SRGB;
  double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
  std::string system_name_;
  std::string pattern_image_;
};

// A colour as an object, so that it can travel inside a `Value`.
class ColorObject : public Object {
 public:
  explicit ColorObject(Color color) : color_(std::move(color)) {}
  // The platform's colour class ("NSColor"): code working by name recognises colours by it.
  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  const Color& color() const { return color_; }
  std::string description() const override { return color_.debug_description(); }

 private:
  Color color_;
};

void PrintTo(const Color& color, std::ostream* os);  // GoogleTest printer

}  // namespace platform::foundation
