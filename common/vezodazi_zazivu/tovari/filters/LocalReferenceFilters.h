#pragma once
// The filters that make a page's references to local files work wherever the page is shown:
//
// - `RewriteLocalLinksFilter` ("a[href]") and `RewriteLocalImagesFilter` ("img[src]") turn every
//   reference without a scheme into a "file://" URL resolved against the rendered item's folder
//   (the context's `base_path`; nothing is rewritten without one). The query and fragment are
//   dropped. A reference with any scheme stays, and so does one with an empty path (footnote and
//   heading anchors, "?cmd=show" item links on pages without object URLs): rewriting those would
//   point them at the folder itself.
// - `EmbeddedImageFilter` (context `embed_local_images`) replaces a "file" image source by a
//   data URI of the file, for pages that leave the application. Only a regular file of at most
//   `kMaxEmbeddedImageBytes` whose type is an image is embedded, whoever wrote the reference: a
//   note must not carry another file of the user's into an export. Nothing is ever fetched from
//   the network.
//
// A failure while one element is handled is logged as one line ("Exception in HtmlRenderers::"
// and the filter's class name) and leaves that element as it was; the others are still handled.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zunafel/pipeline/Filter.h"
#include "platform/html/Node.h"

namespace Tovari::Filters {

class RewriteLocalLinksFilter : public Zunafel::Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Tovari::Filters::RewriteLocalLinksFilter";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  platform::foundation::Value call() override;
};

class RewriteLocalImagesFilter : public Zunafel::Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Tovari::Filters::RewriteLocalImagesFilter";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  platform::foundation::Value call() override;
};

class EmbeddedImageFilter : public Zunafel::Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Tovari::Filters::EmbeddedImageFilter";
  static constexpr std::uintmax_t kMaxEmbeddedImageBytes = 10u * 1024u * 1024u;
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  platform::foundation::Value call() override;
};

// What `RewriteLocalLinksFilter` and `RewriteLocalImagesFilter` do to one element, for a body
// rewritten in one pass (platform/html/Rewrite.h): an "a" element's href and an "img" element's
// src rewritten as the filters rewrite them (a failure logged and the element left as it was).
void rewrite_local_references(std::string_view tag,
                              std::vector<platform::html::Attribute>& attributes,
                              std::string_view base_path);

// The "file://" URL a reference without a scheme stands for, read against the folder; nothing
// when the reference does not parse, has a scheme or has an empty path.
std::optional<std::string> local_file_url(std::string_view reference, std::string_view base_path);

namespace detail {
// What local_file_url answers, with every reference it resolves read by the URL parser and every
// URL it answers made by the URL maker: the measure its shorter roads are checked against.
std::optional<std::string> local_file_url_parsed(std::string_view reference,
                                                 std::string_view base_path);
}  // namespace detail

// The data URI of an image file ("data:<type>;base64,<lines of 64>"); nothing for a file that is
// not a regular image file within the size limit, or that cannot be read.
std::optional<std::string> image_data_uri(const std::string& path);

}  // namespace Tovari::Filters
