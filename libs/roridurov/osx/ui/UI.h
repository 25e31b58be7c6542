#pragma once
// Fonts by role and by name, images by name, and ready-made labels and image views.
//
//   RoridUrov::nsfont(pf::Symbol("bold"), pf::Value::symbol("small"))  // bold system font, small
//   RoridUrov::nsfont("DejaVu Sans Mono", 12)     // nothing when that font is not installed
//   RoridUrov::nslabel("Name:")                   // a label exactly as large as its text
//   RoridUrov::nsimageview("logo")                // an image view of resources/images/logo.png
//
// Roles are looked up in `Symbol::nsfont()` (`system`, `bold`, `italic`, `monospace`) and sizes
// in `Symbol::nsfontsize()` (`label`, `button`, `small`, `system`); an unknown size name raises
// RoridUrovNotFoundException (":huge"), an unknown role is the regular system font.

#include <memory>
#include <optional>
#include <string_view>

#include "libs/roridurov/osx/Symbol.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageView.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

// The system font's constructors and size queries, as the tables name them.
namespace NSFont {
pf::Font systemFontOfSize(double size);
pf::Font boldSystemFontOfSize(double size);
double systemFontSize();
double smallSystemFontSize();
double labelFontSize();
double buttonFontSize();
}  // namespace NSFont

// A font is already one.
inline const pf::Font& nsfont(const pf::Font& font) {
  return font;
}
// The font of a role at a size: a number, a size name of the size table (a symbol), or nil or
// false for the system size. Nothing when the role's font is not installed. A role whose table
// value is a symbol naming no constructor raises pf::NoMethodError.
std::optional<pf::Font> nsfont(const pf::Symbol& role, const pf::Value& size = {});
// The size of a size name, in points.
double nsfontsize(const pf::Symbol& name);
// The installed font of that name at the size (a number; nil or false: the system size);
// nothing when no installed font has the name. std::invalid_argument for a size of another kind.
std::optional<pf::Font> nsfont(std::string_view name, const pf::Value& size = {});

// The application's image of that name (resources/images, `NSImage::imageNamed`); nothing, after
// the log line "No image named <name>", when there is none or it cannot be read.
std::shared_ptr<ak::Image> nsimage(std::string_view name);
// A borderless, transparent label that can neither be edited nor selected, in the font (none or
// nothing: the system font at the label size), with its frame at (0, 0) exactly as large as the
// text measures in that font.
std::shared_ptr<ak::TextField> nslabel(std::string_view text,
                                       const std::optional<pf::Font>& font = std::nullopt);
// An image view of the named image, its frame at (0, 0) as large as the image (empty without an
// image).
std::shared_ptr<ak::ImageView> nsimageview(std::string_view name);

}  // namespace RoridUrov
