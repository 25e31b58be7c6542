/*
 * Maps a name to an SVG file among the bundle's resources, so "MarkdownTemplate" reads
 * images/MarkdownTemplate.svg, and loads it anew at each call.
 */
#include "macos/app/categories/NamedImages.h"

#include "platform/foundation/Bundle.h"

namespace ak = platform::appkit;

std::shared_ptr<ak::Image> NamedImages::image_named(const std::string& name) {
  // The name has to be a plain file name, because it is joined into the path unchanged.
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return nullptr;
  auto image = ak::Image::from_file(platform::foundation::Bundle::main().resource_path() +
                                    "/images/" + name + ".svg");
  if (!image) return nullptr;
  image->set_template(true);
  image->set_size(ak::Size{16, 16});
  return image;
}
