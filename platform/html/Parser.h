#pragma once
// Parsing with the HTML5 parsing algorithm (gumbo). A whole document is parsed, never a fragment
// in the context of an element: the tree always has the document node, the html element and its
// head and body, as the standard's tree construction builds them. Parsing never fails and reports
// no errors; bytes that are not UTF-8 become U+FFFD.
//
// A page's markup is outside input, and the parser's time grows with the square of the nesting
// depth, so nesting is bounded: a start tag that would open an element more than
// `kMaxElementDepth` elements deep is left out, with its end tag, and what it held stays in the
// element at that depth (web views bound their trees the same way).

#include <cstddef>
#include <string_view>

#include "platform/html/Node.h"

namespace platform::html {

inline constexpr size_t kMaxElementDepth = 512;

// The document node of the parsed text.
NodeRef parse_document(std::string_view html);

}  // namespace platform::html
