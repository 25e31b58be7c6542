#pragma once
// The body of a page rewritten in one pass, without building its tree: for markup on the parser's
// direct road (ParserPaths.h: the renderer's own, well-formed markup), `rewrite_body` writes
// exactly what `serialize_inner` writes for the body of the tree `parse_document` builds, after the
// caller's changes to that tree, which it makes on the way:
//
// - `attributes` sees every element's start tag (its tag name and its attributes, names in lower
//   case, values decoded) and may change the values, add or remove attributes, as a change of the
//   element's attributes in the tree would;
// - every element named `collect_text_of` hands its text content (as `Node::text_content` gives
//   it) to `append` at its end, and what `append` answers is written as the element's last child
//   (markup, serialised as the serialiser writes it).
//
// Nothing is answered when the text leaves the direct road: the caller then parses it into a tree.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Node.h"

namespace platform::html {

struct BodyRewrite {
  std::function<void(std::string_view tag, std::vector<Attribute>& attributes)> attributes;
  std::string collect_text_of;
  std::function<std::string(std::string_view text)> append;
};

std::optional<std::string> rewrite_body(std::string_view html, const BodyRewrite& rewrite = {});

}  // namespace platform::html
