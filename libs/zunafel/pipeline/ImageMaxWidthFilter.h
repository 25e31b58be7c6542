#pragma once
// Keeps images within the width of the page and makes each a link to its own source: an image
// without a "style" attribute and whose source does not begin with "javascript" gets
// "max-width:100%;", and unless it already stands inside a link, a new "a" element (its "href"
// the image's source, target "_blank") holding a copy of the image takes its place.

#include "libs/zunafel/pipeline/Filter.h"

namespace Zunafel {

class Pipeline::ImageMaxWidthFilter : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::ImageMaxWidthFilter";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }

  pf::Value call() override;
  // Wraps the image in a new link to its source; an image without "src" gets a link without
  // "href".
  void link_image(const platform::html::NodeRef& element);
};

}  // namespace Zunafel
