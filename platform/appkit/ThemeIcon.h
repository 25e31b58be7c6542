#pragma once
// Icons of the desktop's icon theme, by their freedesktop names ("go-previous", "go-next").

#include <memory>
#include <string>

#include "platform/appkit/Geometry.h"

namespace platform::appkit {

class Image;

// The theme's icon of that name at the size; null when no icon theme is in use or the theme has
// no such icon (the generic fallbacks are never answered).
std::shared_ptr<Image> theme_icon(const std::string& name, Size size = Size{16, 16});

}  // namespace platform::appkit
