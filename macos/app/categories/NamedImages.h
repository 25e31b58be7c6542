#pragma once
// Images by name: the application's own template images in resources/images (<name>.svg), for
// the names the interface asks for ("NSRevealFreestandingTemplate", "NSActionTemplate",
// "MarkdownTemplate"), which this platform does not supply.

#include <memory>
#include <string>

#include "platform/appkit/Image.h"

class NamedImages {
 public:
  // A new template image, 16 by 16 points; null when there is no such image.
  static std::shared_ptr<platform::appkit::Image> image_named(const std::string& name);
};
