#include "platform/html/Serializer.h"

#include <string_view>
#include <vector>

#include "platform/html/Escapes.h"

namespace platform::html {

namespace {

// These run for every element, twice per serialisation: a switch on the length keeps them to a
// compare or two.
bool is_void_name(std::string_view t) {
  switch (t.size()) {
    case 2:
      return t == "br" || t == "hr";
    case 3:
      return t == "col" || t == "img" || t == "wbr";
    case 4:
      return t == "area" || t == "base" || t == "link" || t == "meta";
    case 5:
      return t == "embed" || t == "frame" || t == "input" || t == "param" || t == "track";
    case 6:
      return t == "keygen" || t == "source";
    case 7:
      return t == "bgsound";
    case 8:
      return t == "basefont" || t == "menuitem";
    default:
      return false;
  }
}

bool is_raw_text_name(std::string_view t) {
  switch (t.size()) {
    case 3:
      return t == "xmp";
    case 5:
      return t == "style";
    case 6:
      return t == "script" || t == "iframe";
    case 7:
      return t == "noembed";
    case 8:
      return t == "noframes";
    case 9:
      return t == "plaintext";
    default:
      return false;
  }
}

bool is_void(const Node& e) {
  return e.element_namespace() == Namespace::Html && is_void_name(e.tag_name());
}

bool holds_raw_text(const Node* parent) {
  return parent && parent->is_element() && parent->element_namespace() == Namespace::Html &&
         is_raw_text_name(parent->tag_name());
}

bool drops_leading_newline(const Node& e) {
  const std::string& t = e.tag_name();
  return e.element_namespace() == Namespace::Html &&
         (t == "pre" || t == "textarea" || t == "listing");
}

using escaping::append_escaped;
using escaping::escaped_size;

void write_start_tag(std::string& out, const Node& e) {
  out += '<';
  out += e.tag_name();
  for (const auto& a : e.attributes()) {
    out += ' ';
    out += a.name;
    out += "=\"";
    append_escaped<true>(out, a.value);
    out += '"';
  }
  out += '>';
}

void write_end_tag(std::string& out, const Node& e) {
  out += "</";
  out += e.tag_name();
  out += '>';
}

// Writes one node without its children; answers whether its children and end tag follow.
bool write_open(std::string& out, const Node& n) {
  switch (n.type()) {
    case NodeType::Element:
      write_start_tag(out, n);
      if (is_void(n)) return false;
      if (drops_leading_newline(n)) {
        const auto& kids = n.children();
        if (!kids.empty() && kids.front()->is_text() && !kids.front()->data().empty() &&
            kids.front()->data().front() == '\n')
          out += '\n';
      }
      return true;
    case NodeType::Text:
      if (holds_raw_text(n.parent_node())) {
        out += n.data();
      } else {
        append_escaped<false>(out, n.data());
      }
      return false;
    case NodeType::Comment:
      out += "<!--";
      out += n.data();
      out += "-->";
      return false;
    case NodeType::Doctype:
      out += "<!DOCTYPE ";
      out += n.data();
      out += '>';
      return false;
    case NodeType::Document:
      return true;
  }
  return false;
}

// The size of what write_children writes, found by the same walk without writing, so that the
// text is written into one allocation: growing a large page's string step by step copies it and
// maps fresh memory several times over.
// What one node writes itself (its tags, or its text), without its children. The line feed that
// may follow "<pre>" is counted whether it is written or not, so this is at most one byte over.
size_t own_size(const Node& n) {
  switch (n.type()) {
    case NodeType::Element: {
      size_t size = n.tag_name().size() + 2;
      for (const auto& a : n.attributes())
        size += a.name.size() + 4 + escaped_size<true>(a.value);
      if (!is_void(n)) size += n.tag_name().size() + 3 + (drops_leading_newline(n) ? 1 : 0);
      return size;
    }
    case NodeType::Text:
      return holds_raw_text(n.parent_node()) ? n.data().size() : escaped_size<false>(n.data());
    case NodeType::Comment:
      return n.data().size() + 7;
    case NodeType::Doctype:
      return n.data().size() + 11;
    case NodeType::Document:
      break;
  }
  return 0;
}

size_t children_size(const Node& root) {
  size_t size = 0;
  for_each_descendant(root, [&size](const NodeRef& child) {
    size += own_size(*child);
    return true;
  });
  return size;
}

void write_children(std::string& out, const Node& root) {
  // Frames of open elements: the element and the index of its next child.
  std::vector<std::pair<const Node*, size_t>> stack;
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    auto& [node, index] = stack.back();
    if (index >= node->children().size()) {
      const Node* done = node;
      stack.pop_back();
      if (!stack.empty() && done->is_element()) write_end_tag(out, *done);
      continue;
    }
    const Node& child = *node->children()[index++];
    if (write_open(out, child)) {
      if (child.children().empty()) {
        if (child.is_element()) write_end_tag(out, child);
      } else {
        stack.emplace_back(&child, 0);
      }
    }
  }
}

}  // namespace

std::string serialize_inner(const Node& node) {
  std::string out;
  if (node.is_element() && is_void(node)) return out;
  out.reserve(children_size(node));
  write_children(out, node);
  return out;
}

std::string serialize_outer(const Node& node) {
  std::string out;
  out.reserve(own_size(node) + children_size(node));
  if (!write_open(out, node)) return out;
  write_children(out, node);
  if (node.is_element()) write_end_tag(out, node);
  return out;
}

std::string escape_text(std::string_view text) {
  std::string out;
  append_escaped<false>(out, text);
  return out;
}

std::string escape_attribute_value(std::string_view value) {
  std::string out;
  append_escaped<true>(out, value);
  return out;
}

void append_escaped_text(std::string& out, std::string_view text) {
  append_escaped<false>(out, text);
}

void append_escaped_attribute_value(std::string& out, std::string_view value) {
  append_escaped<true>(out, value);
}

}  // namespace platform::html
