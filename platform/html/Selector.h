#pragma once
// CSS selectors over the node tree.
//
// Understood: type selectors and "*", ".class", "#id", attribute presence "[name]" and the value
// forms "=", "~=", "|=", "^=", "$=", "*=" with an identifier or a quoted string (an " i" flag
// compares ASCII letters without case), the descendant, child (">"), next-sibling ("+") and
// subsequent-sibling ("~") combinators, and selector lists (","). CSS escapes are read in names
// and strings. Type and attribute names of HTML elements are compared without ASCII case, of SVG
// and MathML elements exactly; values are compared exactly. Anything else (pseudo-classes,
// namespaces, an empty selector) does not parse.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Node.h"

namespace platform::html {

class Selector {
 public:
  // Nothing when the text is not a selector this matcher understands.
  static std::optional<Selector> parse(std::string_view text);

  // Matching descendants of the scope (not the scope itself), in document order.
  NodeList select(const Node& scope) const;
  NodeRef select_first(const Node& scope) const;
  bool matches(const Node& element) const;

  struct Impl;

 private:
  std::shared_ptr<const Impl> impl_;
};

// The text as a CSS string literal in double quotes, escaped so that it stays one string inside
// a selector whatever it holds (quotes, backslashes, line breaks, control characters).
std::string css_string(std::string_view text);

}  // namespace platform::html
