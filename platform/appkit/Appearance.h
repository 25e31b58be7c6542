#pragma once
// Named appearances: the light and the dark look of windows and views. A view or window given an
// appearance draws its tree with that appearance's palette; a view without one inherits its
// superview's (in the end the application's palette, the light look). Colours that stand for
// system colours ("controlTextColor", "labelColor", …) are resolved from the palette where they
// are drawn, so they follow the appearance; any other colour is drawn as it is.

#include <optional>
#include <string>

#include "platform/foundation/Color.h"

class QColor;
class QPalette;

namespace platform::appkit {

namespace pf = platform::foundation;

namespace appearance {
inline constexpr const char* kAqua = "NSAppearanceNameAqua";
inline constexpr const char* kDarkAqua = "NSAppearanceNameDarkAqua";
inline constexpr const char* kVibrantLight = "NSAppearanceNameVibrantLight";
inline constexpr const char* kVibrantDark = "NSAppearanceNameVibrantDark";
}  // namespace appearance

// Whether the name is one of the dark appearances.
bool is_dark_appearance(const std::string& name);
// Whether the name is one of the four appearances above.
bool is_known_appearance(const std::string& name);

// The palette an appearance draws with.
QPalette palette_for_appearance(const std::string& name);

// How a cell's contents are drawn: on the row's plain background, or on a selected row's
// emphasized (accent-coloured) background, where system text colours turn light.
enum class BackgroundStyle : int { Normal = 0, Emphasized = 1 };

// The colour to draw: a system colour from the palette (the emphasized form on a selected row),
// any other colour as it is.
QColor resolved_color(const pf::Color& color, const QPalette& palette,
                      BackgroundStyle style = BackgroundStyle::Normal);

}  // namespace platform::appkit
