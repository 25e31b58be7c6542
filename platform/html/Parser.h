#pragma once
// Parsing with the HTML5 parsing algorithm (gumbo). A whole document is parsed, never a fragment
// in the context of an element: the tree always has the document node, the html element and its
// head and body, as the standard's tree construction builds them. Parsing never fails and reports
// no errors; bytes that are not UTF-8 become U+FFFD.

#include <string_view>

#include "platform/html/Node.h"

namespace platform::html {

// The document node of the parsed text.
NodeRef parse_document(std::string_view html);

}  // namespace platform::html
