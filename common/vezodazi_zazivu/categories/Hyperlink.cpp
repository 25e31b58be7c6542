/*
 * Builds link text by laying three attributes over one range that spans the whole string.
 */
#include "common/vezodazi_zazivu/categories/Hyperlink.h"

namespace Categories {

namespace pf = platform::foundation;

pf::AttributedString hyperlink_from_string(std::string text, const pf::Url& url) {
  pf::AttributedString out(std::move(text));
  // Measured on the new object, since the parameter has been moved from, and in UTF-16 units.
  const pf::text::Utf16Range all{0, out.length()};
  out.begin_editing();
  out.add_attribute(pf::kLinkAttribute, pf::Value(url.absolute_string()), all);
  out.add_attribute(pf::kForegroundColorAttribute, pf::color_value(0, 0, 1, 1), all);
  out.add_attribute(pf::kUnderlineStyleAttribute, pf::Value(1), all);
  out.end_editing();
  return out;
}

}  // namespace Categories
