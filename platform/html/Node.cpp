/*
 * Keeps a tree of shared nodes in which children_ owns downwards and parent_ points back up
 * without owning. The two must agree, so append_child, insert_before and replace_child follow one
 * order: check_insertable refuses bad input before anything changes, adopt takes the child from
 * its old parent and sets parent_, and the caller then puts it into children_. Attribute calls
 * turn the name into a key with attribute_key and then look for an exact match in attributes_.
 * Searches and text gathering run on for_each_descendant, while clone and the destructor keep
 * stacks of their own.
 */
#include "platform/html/Node.h"

#include <algorithm>

#include "platform/html/Ascii.h"
#include "platform/html/Selector.h"
#include "platform/html/Serializer.h"

namespace platform::html {

namespace {

// Names that could not close the markup they stand in. Parsed names are taken as the parser
// made them; only names given through this interface are checked.
void check_name(std::string_view name, const char* what) {
  if (name.empty()) throw HierarchyError(std::string("empty ") + what + " name");
  // The bytes are read as unsigned: where char is signed, the bytes of a UTF-8 name would be
  // negative, fall under 0x20 and be refused.
  for (unsigned char c : name) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '/' ||
        c == '=')
      throw HierarchyError(std::string("invalid ") + what + " name: " + std::string(name));
  }
}

}  // namespace

// make_shared needs a public constructor, and the Key argument is what keeps other code from
// calling it. Making every node this way is also what lets shared_from_this work throughout the
// class.
NodeRef Node::make(NodeType type) { return std::make_shared<Node>(Key(), type); }

NodeRef Node::create_document() {
  return make(NodeType::Document);
}

NodeRef Node::create_element(std::string_view tag_name, std::vector<Attribute> attributes,
                             Namespace ns) {
  check_name(tag_name, "element");
  auto node = make(NodeType::Element);
  node->ns_ = ns;
  // Only HTML names are folded: "DIV" is stored as "div", while an Svg "linearGradient" keeps its
  // capital.
  node->tag_ = ns == Namespace::Html ? ascii_lower(tag_name) : std::string(tag_name);
  for (auto& a : attributes) {
    check_name(a.name, "attribute");
    // The key depends on ns_, which is why the namespace is set before this loop. Repeats are
    // judged after folding, so on an HTML element "ID" followed by "id" counts as one attribute
    // and the second value is dropped.
    std::string key = node->attribute_key(a.name);
    if (node->find_attribute(key)) continue;
    node->attributes_.push_back({std::move(key), std::move(a.value)});
  }
  return node;
}

NodeRef Node::create_text(std::string text) {
  auto node = make(NodeType::Text);
  node->data_ = std::move(text);
  return node;
}

NodeRef Node::create_comment(std::string text) {
  auto node = make(NodeType::Comment);
  node->data_ = std::move(text);
  return node;
}

NodeRef Node::create_doctype(std::string name, std::string public_id, std::string system_id) {
  auto node = make(NodeType::Doctype);
  node->data_ = std::move(name);
  node->doctype_ =
      std::make_unique<DoctypeIds>(DoctypeIds{std::move(public_id), std::move(system_id)});
  return node;
}

const std::string& Node::doctype_public_id() const {
  // A static string, because the function returns a reference that must outlive the call even for
  // a node without ids.
  static const std::string none;
  return doctype_ ? doctype_->public_id : none;
}

const std::string& Node::doctype_system_id() const {
  static const std::string none;
  return doctype_ ? doctype_->system_id : none;
}

Node::~Node() {
  // Children that nobody else holds are taken apart here one level at a time, so that a deep
  // tree is released without recursion; children held elsewhere only lose their parent.
  std::vector<NodeRef> pending;
  auto release_children = [&pending](Node& n) {
    for (auto& c : n.children_) {
      c->parent_ = nullptr;
      // A count of one means this slot is the last owner. The node moves to the pending list
      // instead of dying here, where its own destructor would start on the next level down.
      if (c.use_count() == 1) pending.push_back(std::move(c));
    }
    n.children_.clear();
  };
  release_children(*this);
  while (!pending.empty()) {
    // By the time n goes out of scope its children_ is empty, so the nested destructor finds
    // nothing to do and the call depth stays constant however deep the tree is.
    NodeRef n = std::move(pending.back());
    pending.pop_back();
    release_children(*n);
  }
}

std::string Node::name() const {
  switch (type_) {
    case NodeType::Document:
      return "#document";
    case NodeType::Element:
      return tag_;
    case NodeType::Text:
      return "#text";
    case NodeType::Comment:
      return "#comment";
    case NodeType::Doctype:
      return data_;
  }
  return {};
}

bool Node::is_html_element(std::string_view tag) const {
  return type_ == NodeType::Element && ns_ == Namespace::Html && tag_ == tag;
}

NodeRef Node::parent() const {
  return parent_ ? parent_->shared_from_this() : nullptr;
}

NodeList Node::element_children() const {
  NodeList out;
  for (const auto& c : children_)
    if (c->is_element()) out.push_back(c);
  return out;
}

NodeRef Node::first_child() const {
  return children_.empty() ? nullptr : children_.front();
}
NodeRef Node::last_child() const {
  return children_.empty() ? nullptr : children_.back();
}

// Needs a parent, so callers check parent_ first. The search is linear in the number of siblings.
size_t Node::index_in_parent() const {
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return siblings.size();  // not reached: a parent always holds its children
}

NodeRef Node::next_sibling() const {
  if (!parent_) return nullptr;
  size_t i = index_in_parent() + 1;
  return i < parent_->children_.size() ? parent_->children_[i] : nullptr;
}

NodeRef Node::previous_sibling() const {
  if (!parent_) return nullptr;
  size_t i = index_in_parent();
  return i > 0 ? parent_->children_[i - 1] : nullptr;
}

NodeRef Node::root() const {
  const Node* n = this;
  while (n->parent_)
    n = n->parent_;
  // The walk goes through const pointers, but a NodeRef gives write access, hence the cast before
  // the share is taken.
  return const_cast<Node*>(n)->shared_from_this();
}

bool Node::contains(const Node& other) const {
  for (const Node* n = &other; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

bool Node::can_have_children() const {
  return type_ == NodeType::Document || type_ == NodeType::Element;
}

// Runs before any change, so a throw leaves both the old and the new place of the child as they
// were. The test for the node itself stands apart because the ancestor walk is skipped for a child
// without children.
void Node::check_insertable(const NodeRef& child) const {
  if (!child) throw HierarchyError("no node to insert");
  if (!can_have_children()) throw HierarchyError("a " + name() + " node cannot hold children");
  if (child->is_document()) throw HierarchyError("a document cannot be a child");
  // Only a node with children can be an ancestor of this one, so fresh nodes skip the walk.
  if (child.get() == this || (!child->children_.empty() && child->contains(*this)))
    throw HierarchyError("a node cannot be inserted into itself or its descendant");
}

// Between this call and the caller's insertion the child names a parent that does not list it yet,
// so the caller must place it at once. The caller's own NodeRef keeps the child alive while the
// old parent drops its share.
void Node::adopt(const NodeRef& child) {
  if (child->parent_) child->parent_->remove_child(child);
  child->parent_ = this;
}

void Node::append_child(NodeRef child) {
  check_insertable(child);
  adopt(child);
  // A child that already stands here moves to the end: appending a to [a, b, c] gives [b, c, a].
  children_.push_back(std::move(child));
}

void Node::insert_before(NodeRef child, const NodeRef& reference) {
  if (!reference) return append_child(std::move(child));
  if (reference->parent_ != this) throw HierarchyError("the reference node is not a child");
  check_insertable(child);
  // Without this return, adopt would take the node out, its index would no longer be found, and it
  // would land at the end instead of staying put.
  if (child == reference) return;
  adopt(child);
  // Looked up after adopt, since taking out an earlier sibling shifts the reference. Inserting a
  // before c in [a, b, c] leaves [b, c], finds c at 1 and gives [b, a, c]; the earlier index 2
  // would give [b, c, a].
  size_t i = reference->index_in_parent();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(i), std::move(child));
}

void Node::replace_child(NodeRef new_child, const NodeRef& old_child) {
  if (!old_child || old_child->parent_ != this)
    throw HierarchyError("the node to replace is not a child");
  check_insertable(new_child);
  if (new_child == old_child) return;
  adopt(new_child);  // may move old_child's index when new_child was a sibling before it
  size_t i = old_child->index_in_parent();
  // Cleared before the slot is overwritten, because the slot may hold the last share of the old
  // child.
  old_child->parent_ = nullptr;
  children_[i] = std::move(new_child);
}

void Node::remove_child(const NodeRef& child) {
  if (!child || child->parent_ != this) throw HierarchyError("the node is not a child");
  // The argument may be the very slot in children_ that erase closes, so everything needed from it
  // is done before the erase.
  size_t i = child->index_in_parent();
  child->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Node::replace_with(NodeRef other) {
  if (!parent_) throw HierarchyError("a node without parent cannot be replaced");
  // The temporary share keeps this node alive until replace_child has returned. A caller who wants
  // the node afterwards must hold a share too.
  parent_->replace_child(std::move(other), shared_from_this());
}

void Node::remove() {
  if (parent_) parent_->remove_child(shared_from_this());
}

void Node::remove_children() {
  for (auto& c : children_)
    c->parent_ = nullptr;
  // The shares are dropped when old goes out of scope, at which point this node already shows an
  // empty child list.
  NodeList old;
  old.swap(children_);
}

NodeRef Node::clone(bool deep) const {
  auto copy_one = [](const Node& n) {
    NodeRef c = make(n.type_);
    c->tag_ = n.tag_;
    c->ns_ = n.ns_;
    c->attributes_ = n.attributes_;
    c->data_ = n.data_;
    if (n.doctype_) c->doctype_ = std::make_unique<DoctypeIds>(*n.doctype_);
    return c;
  };
  NodeRef top = copy_one(*this);
  if (!deep) return top;
  std::vector<std::pair<const Node*, Node*>> stack{{this, top.get()}};
  while (!stack.empty()) {
    // Copied out rather than bound by reference, as the pop below destroys the entry.
    auto [from, to] = stack.back();
    stack.pop_back();
    to->children_.reserve(from->children_.size());
    for (const auto& child : from->children_) {
      NodeRef c = copy_one(*child);
      // Linked directly without check_insertable or adopt: the copy is fresh, so it has no old
      // parent and cannot form a cycle. Sibling order comes from this inner loop, so the order in
      // which the stack is worked off does not matter.
      c->parent_ = to;
      to->children_.push_back(c);
      if (!child->children_.empty()) stack.emplace_back(child.get(), c.get());
    }
  }
  return top;
}

// Must be applied to every name before find_attribute, which compares exactly. "HREF" thus finds
// "href" on an HTML element, while an Svg "viewBox" is found only in that spelling.
std::string Node::attribute_key(std::string_view name) const {
  return ns_ == Namespace::Html ? ascii_lower(name) : std::string(name);
}

// The pointer holds only until attributes_ next grows or loses an entry.
Attribute* Node::find_attribute(std::string_view name) {
  for (auto& a : attributes_)
    if (a.name == name) return &a;
  return nullptr;
}

const Attribute* Node::find_attribute(std::string_view name) const {
  return const_cast<Node*>(this)->find_attribute(name);
}

// An attribute that is present with an empty value gives an empty string, which differs from
// nullopt for a missing one.
std::optional<std::string> Node::attribute(std::string_view name) const {
  if (!is_element()) return std::nullopt;
  const Attribute* a = find_attribute(attribute_key(name));
  return a ? std::optional<std::string>(a->value) : std::nullopt;
}

bool Node::has_attribute(std::string_view name) const {
  return is_element() && find_attribute(attribute_key(name)) != nullptr;
}

void Node::set_attribute(std::string_view name, std::string value) {
  if (!is_element()) throw HierarchyError("only elements have attributes");
  check_name(name, "attribute");
  std::string key = attribute_key(name);
  if (Attribute* a = find_attribute(key)) {
    a->value = std::move(value);
  } else {
    attributes_.push_back({std::move(key), std::move(value)});
  }
}

bool Node::remove_attribute(std::string_view name) {
  if (!is_element()) return false;
  std::string key = attribute_key(name);
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const Attribute& a) { return a.name == key; });
  if (it == attributes_.end()) return false;
  attributes_.erase(it);
  return true;
}

std::string Node::text_content() const {
  if (is_text() || is_comment()) return data_;
  std::string out;
  for_each_descendant(*this, [&out](const NodeRef& n) {
    // Comments below this node add nothing; their text is returned only when the comment itself is
    // asked.
    if (n->is_text()) out += n->data_;
    return true;
  });
  return out;
}

void Node::set_text_content(std::string text) {
  if (is_text() || is_comment()) {
    data_ = std::move(text);
    return;
  }
  // A doctype is left unchanged here; its name is altered through set_data.
  if (!can_have_children()) return;
  remove_children();
  if (!text.empty()) append_child(create_text(std::move(text)));
}

void Node::set_data(std::string text) {
  if (is_element() || is_document()) throw HierarchyError("elements and documents hold no data");
  data_ = std::move(text);
}

NodeRef Node::document_element() const {
  for (const auto& c : children_)
    if (c->is_element()) return c;
  return nullptr;
}

namespace {
// Compares the stored tag name and ignores the namespace. Answering false ends the walk at the
// first match in document order.
NodeRef first_element_named(const Node& root, std::string_view tag) {
  NodeRef found;
  for_each_descendant(root, [&](const NodeRef& n) {
    if (n->is_element() && n->tag_name() == tag) {
      found = n;
      return false;
    }
    return true;
  });
  return found;
}
}  // namespace

NodeRef Node::head() const {
  return first_element_named(*this, "head");
}
NodeRef Node::body() const {
  return first_element_named(*this, "body");
}

NodeList Node::elements_by_tag_name(std::string_view tag) const {
  NodeList out;
  for_each_descendant(*this, [&](const NodeRef& n) {
    if (n->is_element() && n->tag_name() == tag) out.push_back(n);
    return true;
  });
  return out;
}

NodeList Node::select(std::string_view selector) const {
  // The selector is parsed afresh on each call, and a failed parse tests as false, which yields
  // the empty result rather than an exception.
  auto parsed = Selector::parse(selector);
  return parsed ? parsed->select(*this) : NodeList{};
}

NodeRef Node::select_first(std::string_view selector) const {
  auto parsed = Selector::parse(selector);
  return parsed ? parsed->select_first(*this) : nullptr;
}

bool Node::matches(std::string_view selector) const {
  auto parsed = Selector::parse(selector);
  return parsed && parsed->matches(*this);
}

std::string Node::inner_html() const {
  return serialize_inner(*this);
}
std::string Node::outer_html() const {
  return serialize_outer(*this);
}

}  // namespace platform::html
