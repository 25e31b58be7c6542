#include "libs/zunafel/pipeline/AbsoluteSourceFilter.h"

#include "libs/zunafel/pipeline/Strings.h"
#include "platform/foundation/Url.h"

namespace Zunafel {

namespace {

pf::Value required(const KeyedRecord& context, std::string_view key, std::string_view owner) {
  if (!context.is_set(key))
    throw std::runtime_error("Missing context " + KeyedRecord::inspect_key(key) + " for " +
                             std::string(owner));
  return context.get(key);
}

}  // namespace

pf::Value Pipeline::AbsoluteSourceFilter::image_base_url() const {
  return required(*context(), "image_base_url", class_name());
}

pf::Value Pipeline::AbsoluteSourceFilter::image_subpage_url() const {
  return required(*context(), "image_subpage_url", class_name());
}

pf::Value Pipeline::AbsoluteSourceFilter::call() {
  auto fragment = doc();
  for (const auto& image : fragment->css("img")) {
    auto src = image->attribute("src");
    if (!src || src->empty()) continue;
    const std::string source = strip(*src);
    if (source.starts_with("http")) continue;
    const pf::Value base = source.starts_with("/") ? image_base_url() : image_subpage_url();
    // A base or source that is no URL, and a source of white space only, leave the image as it
    // is: an image must not be pointed at the page it stands on.
    if (source.empty()) continue;
    auto base_url = pf::Url::from_string(to_s(base));
    if (!base_url) continue;
    if (auto resolved = base_url->resolve(source))
      image->set_attribute("src", resolved->absolute_string());
  }
  return pf::Value(fragment);
}

}  // namespace Zunafel
