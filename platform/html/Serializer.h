#pragma once
// HTML serialisation of the node tree.
//
// An element is written as "<", its tag name, each attribute as a blank, its name, "=" and its
// value in double quotes, ">", then its children and its end tag; the void elements (area, base,
// basefont, bgsound, br, col, embed, frame, hr, img, input, keygen, link, menuitem, meta, param,
// source, track, wbr) get neither children nor an end tag. Attribute values escape "&", U+00A0
// and '"' ("&amp;", "&nbsp;", "&quot;"); text escapes "&", U+00A0, "<" and ">" ("&lt;",
// "&gt;"), except directly inside style, script, xmp, iframe, noembed, noframes and plaintext,
// whose text is written unchanged. A comment is "<!--", its text and "-->", a doctype
// "<!DOCTYPE name>".
//
// Two rules keep a parse of the output equal to the tree: text inside noscript is escaped, since
// the parser reads noscript content as markup; and a pre, textarea or listing element whose text
// begins with a line break gets one more, since the parser drops the first one.

#include <string>
#include <string_view>

#include "platform/html/Node.h"

namespace platform::html {

// The node's children serialised (a document: all its children).
std::string serialize_inner(const Node& node);
// The node itself with its children (a document: the same as its inner HTML).
std::string serialize_outer(const Node& node);

std::string escape_text(std::string_view text);
std::string escape_attribute_value(std::string_view value);
// The same, appended to `out`.
void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_attribute_value(std::string& out, std::string_view value);

}  // namespace platform::html
