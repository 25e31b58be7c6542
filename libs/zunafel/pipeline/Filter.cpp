/*
 * Holds a filter's input as text or as a document and converts between the two on demand: doc()
 * parses the text and keeps the fragment, while html() serialises the document when no text was
 * given. The class-level to_document and to_html both start from FilterClass::call, then parse or
 * serialise what it answers.
 */
#include "libs/zunafel/pipeline/Filter.h"

#include <algorithm>

namespace Zunafel {

using Filter = Pipeline::Filter;

Filter::Filter(pf::Value doc, RecordRef context, RecordRef result)
    : context_(context ? std::move(context) : KeyedRecord::create()),
      result_(result ? std::move(result) : KeyedRecord::create()) {
  // Text leaves doc_ nil, which is how doc() knows that it still has to parse. Nil input takes the
  // other branch and leaves both members empty, the state in which html() raises
  // InvalidDocumentException.
  if (doc.is_string()) {
    html_ = doc.as_string();
  } else {
    doc_ = std::move(doc);
  }
}

Filter::~Filter() = default;

FragmentRef Filter::doc() {
  if (doc_.is_nil()) {
    // doc() and html() call each other but cannot loop: while doc_ is nil, html() either returns
    // the kept text or throws, and it turns to doc() only when a document is there.
    auto parsed = parse_html(html());
    doc_ = pf::Value(parsed);
    return parsed;
  }
  if (auto fragment = DocumentFragment::from_value(doc_)) return fragment;
  throw TypeError("the input of " + std::string(class_name()) +
                  " is not a document fragment: " + doc_.inspect());
}

std::string Filter::html() {
  if (html_) return *html_;
  if (doc_.is_nil()) throw InvalidDocumentException();
  return doc()->to_html();
}

pf::Value Filter::call() {
  throw NotImplementedError();
}

void Filter::validate() {}

pf::Value Filter::base_url() const {
  const pf::Value& v = context()->get("base_url");
  return v.is_nil() ? pf::Value("/") : v;
}

pf::Value Filter::repository() const {
  return context()->get("repository");
}

pf::Value Filter::current_user() const {
  return context()->get("current_user");
}

FragmentRef Filter::parse_html(std::string_view html) const {
  return DocumentFragment::from_value(Pipeline::parse(pf::Value(html)));
}

bool Filter::has_ancestor(const platform::html::Node& element,
                          const std::vector<std::string>& tags) const {
  // Only the element's name is lowered, not the list, so tags must be given in lower case: an
  // ancestor "A" matches "a" in the list, but "A" in the list matches nothing.
  for (const auto* node = element.parent_node(); node; node = node->parent_node()) {
    std::string name = node->name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (std::find(tags.begin(), tags.end(), name) != tags.end()) return true;
  }
  return false;
}

void Filter::needs(std::initializer_list<std::string_view> keys) const {
  // The copy into a vector of strings selects the other overload, so both forms share one check
  // and one message.
  std::vector<std::string> list(keys.begin(), keys.end());
  needs(list);
}

void Filter::needs(const std::vector<std::string>& keys) const {
  std::string missing;
  for (const auto& key : keys) {
    if (context()->contains(key)) continue;
    if (!missing.empty()) missing += ", ";
    missing += KeyedRecord::inspect_key(key);
  }
  if (missing.empty()) return;
  throw std::invalid_argument("Missing context keys for " + std::string(class_name()) + ": " +
                              missing);
}

pf::Value Pipeline::FilterClass::to_document(const pf::Value& input,
                                             const RecordRef& context) const {
  return Pipeline::parse(call(input, context));
}

std::string Pipeline::FilterClass::to_html(const pf::Value& input, const RecordRef& context) const {
  pf::Value output = call(input, context);
  if (auto fragment = DocumentFragment::from_value(output)) return fragment->to_html();
  return to_s(output);
}

}  // namespace Zunafel
