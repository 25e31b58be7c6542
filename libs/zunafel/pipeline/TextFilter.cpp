/*
 * Checks the input and converts it to text during construction. The base filter is handed nil, so
 * doc() and html() raise InvalidDocumentException here; subclasses read text() instead.
 */
#include "libs/zunafel/pipeline/TextFilter.h"

namespace Zunafel {

namespace {
std::string checked_text(const pf::Value& text) {
  if (DocumentFragment::from_value(text)) throw TypeError("text cannot be HTML");
  return to_s(text);
}
}  // namespace

Pipeline::TextFilter::TextFilter(const pf::Value& text, RecordRef context, RecordRef result)
    : Filter(pf::Value(), std::move(context), std::move(result)), text_(checked_text(text)) {}

}  // namespace Zunafel
