#pragma once
// The interface's small monochrome images, by symbolic name (`inbox`, `spark`, `add`, …): the
// platform image class's `symbol_image`. On this platform the symbols are the application's own
// template images, named after the system symbols of the newest platform line
// (resources/images/symbols/<symbol>.svg), so they follow the appearance like any template.
// `imageTintedWithColor:` is the platform image's `tinted_with_color`.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/Image.h"

class SymbolImages {
 public:
  // Symbolic name to the symbol of the newest platform line, and to the image name of older ones.
  static const std::map<std::string, std::string>& SYMBOL_IMAGES_11();
  static const std::map<std::string, std::string>& SYMBOL_IMAGES_10();

  // A new template image for the symbolic name, with the accessibility description; null for a
  // name the tables lack or an image that cannot be read.
  static std::shared_ptr<platform::appkit::Image> symbol_image(
      const std::string& name, const std::optional<std::string>& description = std::nullopt);
};
