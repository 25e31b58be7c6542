#pragma once
// A mutable HTML node tree of our own: a document parsed by the HTML5 parser (Parser.h) is copied
// into it, filters change it in place, and the serialiser (Serializer.h) writes it back.
//
// Nodes are shared: a parent holds its children, a child knows its parent without owning it, so a
// node taken out of the tree (or selected and then replaced) stays valid for whoever still holds
// it. Every walk over the tree is iterative, so deeply nested markup cannot exhaust the stack.
// A tree belongs to one thread at a time; nothing here is locked.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::html {

class Node;
using NodeRef = std::shared_ptr<Node>;
using NodeList = std::vector<NodeRef>;

enum class NodeType { Document, Element, Text, Comment, Doctype };

// The element namespaces that HTML parsing produces.
enum class Namespace { Html, Svg, MathMl };

// One attribute as it is serialised: its qualified name ("href", "xlink:href") and its value.
struct Attribute {
  std::string name;
  std::string value;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// Raised for operations that would break the tree: a child given to a node that cannot hold
// children, a node appended into itself or its own descendant, a reference node that is not a
// child, an invalid element or attribute name.
class HierarchyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Node : public std::enable_shared_from_this<Node> {
 public:
  // Nodes are made only through these, so that every node is shared and can be handed out.
  static NodeRef create_document();
  // Names are checked (HierarchyError for an empty name or one holding white space, quotes,
  // "<", ">", "/" or "="), so that no value set through this interface can change the markup
  // around it. Attribute names of HTML elements are stored in lower case; a repeated name keeps
  // its first value.
  static NodeRef create_element(std::string_view tag_name, std::vector<Attribute> attributes = {},
                                Namespace ns = Namespace::Html);
  static NodeRef create_text(std::string text);
  static NodeRef create_comment(std::string text);
  static NodeRef create_doctype(std::string name, std::string public_id = {},
                                std::string system_id = {});

  // Only this class and its builder hold a key, so every node is made through the factories.
  class Key {
    explicit Key() = default;
    friend class Node;
    friend class TreeBuilder;
    friend class WellFormedParser;
  };
  Node(Key, NodeType type) : type_(type) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type() const { return type_; }
  bool is_document() const { return type_ == NodeType::Document; }
  bool is_element() const { return type_ == NodeType::Element; }
  bool is_text() const { return type_ == NodeType::Text; }
  bool is_comment() const { return type_ == NodeType::Comment; }
  bool is_doctype() const { return type_ == NodeType::Doctype; }

  // An element's tag name; "#document", "#text", "#comment", or a doctype's name otherwise.
  std::string name() const;
  // The element's tag name (lower case for parsed HTML elements); empty for other nodes.
  const std::string& tag_name() const { return tag_; }
  Namespace element_namespace() const { return ns_; }
  // An element in the HTML namespace with this tag name (compared as stored).
  bool is_html_element(std::string_view tag) const;

  // --- the tree ---
  NodeRef parent() const;
  // The same without taking a share: for walks that only look.
  Node* parent_node() const { return parent_; }
  const NodeList& children() const { return children_; }
  NodeList element_children() const;
  NodeRef first_child() const;
  NodeRef last_child() const;
  NodeRef next_sibling() const;
  NodeRef previous_sibling() const;
  // The topmost ancestor (the node itself when it has no parent).
  NodeRef root() const;
  bool contains(const Node& other) const;  // the node itself or one of its descendants

  // The child is first taken out of wherever it stands. HierarchyError when this node cannot
  // hold children (text, comment, doctype), when the child is a document, or when the child is
  // this node or one of its ancestors.
  void append_child(NodeRef child);
  // Inserts before the reference child; a null reference appends.
  void insert_before(NodeRef child, const NodeRef& reference);
  // The new child takes the old child's place; the old child leaves the tree (it stays valid).
  void replace_child(NodeRef new_child, const NodeRef& old_child);
  void remove_child(const NodeRef& child);
  // This node leaves the tree and the other node takes its place. HierarchyError when this
  // node has no parent.
  void replace_with(NodeRef other);
  // Takes this node out of its parent; nothing when it has none.
  void remove();
  void remove_children();
  // A copy without parent; with `deep`, of all descendants too.
  NodeRef clone(bool deep = true) const;

  // --- attributes (elements; other nodes have none) ---
  const std::vector<Attribute>& attributes() const { return attributes_; }
  std::optional<std::string> attribute(std::string_view name) const;
  bool has_attribute(std::string_view name) const;
  // An existing attribute keeps its place; a new one goes last.
  void set_attribute(std::string_view name, std::string value);
  bool remove_attribute(std::string_view name);

  // --- text ---
  // The text of every descendant text node joined in document order (a text or comment node:
  // its own text).
  std::string text_content() const;
  // Replaces the children by one text node (none for the empty text); a text or comment node
  // gets the text as its own.
  void set_text_content(std::string text);
  // The character data of a text or comment node; a doctype's name.
  const std::string& data() const { return data_; }
  void set_data(std::string text);
  const std::string& doctype_public_id() const;
  const std::string& doctype_system_id() const;

  // --- documents ---
  // The first element child of the document, the first "head" and the first "body" element in
  // document order; null when there is none.
  NodeRef document_element() const;
  NodeRef head() const;
  NodeRef body() const;
  // Every descendant element with this tag name (stored case), in document order.
  NodeList elements_by_tag_name(std::string_view tag) const;

  // --- CSS selectors (Selector.h for what is understood) ---
  // Every descendant element (not the node itself) that matches, in document order. A selector
  // that cannot be parsed, or the empty selector, gives an empty list.
  NodeList select(std::string_view selector) const;
  NodeRef select_first(std::string_view selector) const;
  // Whether this element matches; false for an invalid selector or a node that is no element.
  bool matches(std::string_view selector) const;

  // --- serialisation (Serializer.h) ---
  std::string inner_html() const;
  std::string outer_html() const;

 private:
  struct DoctypeIds {
    std::string public_id, system_id;
  };
  static NodeRef make(NodeType type);
  bool can_have_children() const;
  size_t index_in_parent() const;
  void check_insertable(const NodeRef& child) const;
  void adopt(const NodeRef& child);  // detaches it from its old parent and sets the new one
  Attribute* find_attribute(std::string_view name);
  const Attribute* find_attribute(std::string_view name) const;
  std::string attribute_key(std::string_view name) const;

  NodeType type_;
  Node* parent_ = nullptr;  // not owning: a parent clears it in its children when it goes
  NodeList children_;
  std::string tag_;
  Namespace ns_ = Namespace::Html;
  std::vector<Attribute> attributes_;
  std::string data_;
  std::unique_ptr<DoctypeIds> doctype_;  // only doctypes have them

  friend class TreeBuilder;
  friend class WellFormedParser;
};

// Document-order walk over the descendants of a node (not the node itself), without recursion.
// The callback answers false to stop the walk.
template <class F>
void for_each_descendant(const Node& root, F&& f) {
  std::vector<std::pair<const Node*, size_t>> stack;
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    auto& [node, index] = stack.back();
    if (index >= node->children().size()) {
      stack.pop_back();
      continue;
    }
    const NodeRef& child = node->children()[index++];
    if (!f(child)) return;
    if (!child->children().empty()) stack.emplace_back(child.get(), 0);
  }
}

}  // namespace platform::html
