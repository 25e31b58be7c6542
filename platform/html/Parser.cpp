#include "platform/html/Parser.h"

#include <gumbo.h>

#include <memory>
#include <vector>

#include "platform/html/Ascii.h"
#include "platform/html/KeptCharacters.h"
#include "platform/html/ParserPaths.h"

namespace platform::html {

namespace {

Namespace namespace_of(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG:
      return Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML:
      return Namespace::MathMl;
    default:
      return Namespace::Html;
  }
}

// The tag name as the standard's tree has it: lower case, with the SVG names that keep capitals
// (foreignObject, linearGradient, ...) restored.
std::string tag_name_of(const GumboElement& e) {
  GumboStringPiece original = e.original_tag;
  if (original.data && original.length > 0) gumbo_tag_from_original_text(&original);
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG && original.data && original.length > 0) {
    if (const char* fixed = gumbo_normalize_svg_tagname(&original)) return fixed;
  }
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  // Read from the source as it stands, where the tokenizer's own name has U+FFFD for NUL.
  std::string name =
      ascii_lower(std::string_view(original.data ? original.data : "", original.length));
  for (size_t at = name.find('\0'); at != std::string::npos; at = name.find('\0', at + 3))
    name.replace(at, 1, "\xEF\xBF\xBD");
  return name;
}

std::string attribute_name_of(const GumboAttribute& a) {
  switch (a.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return std::string(a.name) == "xmlns" ? "xmlns" : std::string("xmlns:") + a.name;
    default:
      return a.name;
  }
}

struct OutputDeleter {
  void operator()(GumboOutput* out) const { gumbo_destroy_output(&kGumboDefaultOptions, out); }
};

}  // namespace

// Copies the parser's tree into ours; a friend of Node, since parsed names are kept as parsed.
// Where gumbo read stand-ins for kept characters (`kept`), every string gets them back.
class TreeBuilder {
 public:
  explicit TreeBuilder(const detail::KeptCharacters* kept) : kept_(kept) {}

  NodeRef build(const GumboNode* gumbo_document) const {
    NodeRef document = Node::create_document();
    if (!gumbo_document) return document;
    const GumboDocument& d = gumbo_document->v.document;
    if (d.has_doctype) {
      append(*document, Node::create_doctype(taken(d.name), taken(d.public_identifier),
                                             taken(d.system_identifier)));
    }
    std::vector<std::pair<const GumboVector*, Node*>> stack{{&d.children, document.get()}};
    while (!stack.empty()) {
      auto [kids, parent] = stack.back();
      stack.pop_back();
      parent->children_.reserve(kids->length);
      for (unsigned i = 0; i < kids->length; ++i) {
        const auto* g = static_cast<const GumboNode*>(kids->data[i]);
        switch (g->type) {
          case GUMBO_NODE_ELEMENT:
          case GUMBO_NODE_TEMPLATE: {
            const GumboElement& e = g->v.element;
            NodeRef el = Node::make(NodeType::Element);
            el->ns_ = namespace_of(e.tag_namespace);
            el->tag_ = tag_name_of(e);
            if (e.tag == GUMBO_TAG_UNKNOWN) restore(el->tag_);  // read from the source
            el->attributes_.reserve(e.attributes.length);
            for (unsigned k = 0; k < e.attributes.length; ++k) {
              const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[k]);
              std::string name = attribute_name_of(*a);
              restore(name);
              el->attributes_.push_back({std::move(name), taken(a->value)});
            }
            Node* raw = el.get();
            append(*parent, std::move(el));
            if (e.children.length > 0) stack.emplace_back(&e.children, raw);
            break;
          }
          case GUMBO_NODE_TEXT:
          case GUMBO_NODE_WHITESPACE:
          case GUMBO_NODE_CDATA: {
            // Adjacent text (a CDATA section beside text) is one text node, as in the DOM.
            std::string text = taken(g->v.text.text);
            if (!parent->children_.empty() && parent->children_.back()->is_text()) {
              parent->children_.back()->data_ += text;
            } else {
              append(*parent, Node::create_text(std::move(text)));
            }
            break;
          }
          case GUMBO_NODE_COMMENT:
            append(*parent, Node::create_comment(taken(g->v.text.text)));
            break;
          case GUMBO_NODE_DOCUMENT:
            break;
        }
      }
    }
    return document;
  }

 private:
  static void append(Node& parent, NodeRef child) {
    child->parent_ = &parent;
    parent.children_.push_back(std::move(child));
  }

  void restore(std::string& s) const {
    if (kept_) kept_->restore(s);
  }
  std::string taken(const char* s) const {
    std::string out = s ? s : "";
    restore(out);
    return out;
  }

  const detail::KeptCharacters* kept_;
};

namespace detail {

NodeRef parse_with_html5_parser(std::string_view html) {
  const std::optional<std::string> limited = limit_nesting(html, kMaxElementDepth);
  if (limited) html = *limited;
  const std::optional<KeptCharacters> kept = KeptCharacters::protect(html);
  if (kept) html = kept->text();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // errors are never reported, so none are kept
  const char* text = html.empty() ? "" : html.data();
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, text, html.size()));
  // The parser gives nothing only when it could not allocate; an empty document stands then.
  return TreeBuilder(kept ? &*kept : nullptr).build(output ? output->document : nullptr);
}

}  // namespace detail

NodeRef parse_document(std::string_view html) {
  // The renderer's own markup takes the direct road; anything it does not cover goes to gumbo.
  if (NodeRef document = detail::parse_well_formed(html)) return document;
  return detail::parse_with_html5_parser(html);
}

}  // namespace platform::html
