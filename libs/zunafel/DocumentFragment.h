#pragma once
// One parsed HTML document. Filters select its elements by CSS selector and change them in
// place; the fragment serialises back as its body's inner HTML. The text is always parsed as a
// whole document (never in the context of an element), so content that the HTML standard places
// in the head (a leading style, script, meta, link or title) is found by `css` but is not part of
// `to_html`.

#include <memory>
#include <string>
#include <string_view>

#include "libs/zunafel/Zunafel.h"
#include "platform/foundation/Object.h"
#include "platform/html/Node.h"

namespace Zunafel {

class DocumentFragment : public pf::Object {
 public:
  // The same as constructing one from the text.
  static std::shared_ptr<DocumentFragment> parse(std::string_view html);
  explicit DocumentFragment(std::string_view html);

  // The parsed document node; it never changes, its tree does.
  const platform::html::NodeRef& document() const { return document_; }
  // Every element of the whole document (head included) that matches, in document order, as live
  // nodes; an empty list for an empty or invalid selector.
  platform::html::NodeList css(std::string_view selector) const;
  // The inner HTML of the document's body (the first "body" element in document order); the
  // empty text when there is none, as after a frameset.
  std::string to_html() const;
  std::string to_s() const { return to_html(); }

  std::string description() const override { return to_html(); }

  // The fragment a value holds; null for any other value.
  static std::shared_ptr<DocumentFragment> from_value(const pf::Value& value);

 private:
  platform::html::NodeRef document_;
};

using FragmentRef = std::shared_ptr<DocumentFragment>;

}  // namespace Zunafel
