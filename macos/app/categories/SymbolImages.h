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

  // ---- Named images of the toolbar and the touch bars ----
  // The image of a name the toolbar and the touch bars use ("NSGoLeftTemplate",
  // "TextToolsTemplate", …): the desktop icon theme's icon where the freedesktop names have one
  // for it, else the application's own picture (resources/images/<name>.svg), a template image
  // when the name ends in "Template". Null for a name of neither kind.
  static std::shared_ptr<platform::appkit::Image> named_image(const std::string& name);
  // The freedesktop icon name that stands for the image name ("" for none).
  static std::string theme_icon_name(const std::string& name);
};
