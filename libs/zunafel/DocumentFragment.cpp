#include "libs/zunafel/DocumentFragment.h"

#include "platform/html/Parser.h"

namespace Zunafel {

std::shared_ptr<DocumentFragment> DocumentFragment::parse(std::string_view html) {
  return std::make_shared<DocumentFragment>(html);
}

DocumentFragment::DocumentFragment(std::string_view html)
    : document_(platform::html::parse_document(html)) {}

platform::html::NodeList DocumentFragment::css(std::string_view selector) const {
  return document_->select(selector);
}

std::string DocumentFragment::to_html() const {
  auto body = document_->body();
  return body ? body->inner_html() : std::string();
}

std::shared_ptr<DocumentFragment> DocumentFragment::from_value(const pf::Value& value) {
  return value.object_as<DocumentFragment>();
}

}  // namespace Zunafel
