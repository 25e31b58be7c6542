/*
 * Styles each eligible image in place, then wraps it in a link unless it already has one around
 * it. The style also marks an image as done, so a second run over the same fragment skips it.
 */
#include "libs/zunafel/pipeline/ImageMaxWidthFilter.h"

#include "libs/zunafel/pipeline/Strings.h"

namespace Zunafel {

namespace html = platform::html;

pf::Value Pipeline::ImageMaxWidthFilter::call() {
  auto fragment = doc();
  for (const auto& image : fragment->css("img")) {
    if (image->has_attribute("style")) continue;
    const std::string src = strip(image->attribute("src").value_or(""));
    if (starts_with_ignoring_ascii_case(src, "javascript")) continue;
    // This must come before link_image, which puts a copy of the image into the link: a style set
    // afterwards would reach only the replaced original.
    image->set_attribute("style", "max-width:100%;");
    if (!has_ancestor(*image, {"a"})) link_image(image);
  }
  return pf::Value(fragment);
}

void Pipeline::ImageMaxWidthFilter::link_image(const html::NodeRef& element) {
  std::vector<html::Attribute> attributes;
  if (auto src = element->attribute("src")) attributes.push_back({"href", *src});
  attributes.push_back({"target", "_blank"});
  auto link = html::Node::create_element("a", std::move(attributes));
  link->append_child(element->clone(true));
  if (auto parent = element->parent()) parent->replace_child(link, element);
}

}  // namespace Zunafel
