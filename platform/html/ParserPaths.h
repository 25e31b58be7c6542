#pragma once
// The two roads of `parse_document` (Parser.h), open to the tests that hold them against each
// other; nothing else calls them.
//
// Most pages are the renderer's own markup: every element closed in order, attributes quoted, only
// the four escapes it writes. `parse_well_formed` builds the tree of such text directly, in one
// pass, and gives up (answers null) at the first thing whose tree the standard's algorithm would
// build in any other way than by plain nesting: misnested or implied end tags, a paragraph that
// a block would close, table parts out of place, any other character reference, raw-text and
// foreign elements, a tag it does not know, and so on. Whatever it builds is the tree
// `parse_with_html5_parser` builds for the same text.
//
// `parse_with_html5_parser` runs gumbo over the text, after `limit_nesting` took out the tags
// nested deeper than `kMaxElementDepth`.

#include <optional>
#include <string>
#include <string_view>

#include "platform/html/Node.h"

namespace platform::html::detail {

NodeRef parse_well_formed(std::string_view html);
NodeRef parse_with_html5_parser(std::string_view html);

// The text without the start tags that would open an element more than `max_depth` elements deep
// (and without their end tags); nothing when no tag goes that deep. The depth is reckoned as the
// parser would nest the elements, closing the ones that a start or end tag closes implicitly.
std::optional<std::string> limit_nesting(std::string_view html, size_t max_depth);

}  // namespace platform::html::detail
