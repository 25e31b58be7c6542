/*
 * Turns selector text into lists of compounds and combinators, then tests nodes of the tree
 * against them. Parsing goes through `Reader`, a recursive-descent reader with a single forward
 * position: the list reader calls the complex reader, that one the compound reader, and a failure
 * at any level rejects the whole text. Matching runs the other way, starting from the last
 * compound on the candidate element and working left through parents or earlier siblings.
 * `Selector` keeps the parsed list behind a shared pointer to const, so its copies share one list.
 * `css_string` writes literals that the reader's escape handling decodes again.
 */
#include "platform/html/Selector.h"

#include <cstdint>

#include "platform/html/Ascii.h"
#include "platform/html/Utf8.h"

namespace platform::html {

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_name_start(char c) {
  // Every byte from 0x80 up counts as a name character, so multi-byte UTF-8 sequences pass through
  // names byte by byte without being decoded.
  return is_ascii_alpha(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-';
}

// One condition on one attribute. Id and class selectors are stored in this form too, so matching
// has a single path for all of them.
struct AttrTest {
  enum class Op { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
  Op op = Op::Exists;
  std::string name;        // as written, for SVG and MathML elements
  std::string name_lower;  // for HTML elements
  std::string value;
  bool ignore_case = false;
};

struct Compound {
  // Stays true for "*" and also when no type was written, as in ".a"; the two type strings are
  // then empty and must not be compared.
  bool any_type = true;
  std::string type;        // as written
  std::string type_lower;  // for HTML elements
  std::vector<AttrTest> tests;
};

enum class Combinator { Descendant, Child, NextSibling, SubsequentSibling };

// A chain such as "a > b c": three compounds and two combinators. `compounds` is never empty once
// parsed, and `combinators` is always one shorter.
struct Complex {
  std::vector<Compound> compounds;
  std::vector<Combinator> combinators;  // combinators[i] stands between compounds i and i + 1
};

// Reads selector text by the CSS syntax rules the supported forms need.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  std::optional<std::vector<Complex>> selector_list() {
    std::vector<Complex> list;
    skip_ws();
    while (true) {
      // An empty entry fails here because a compound needs at least one part, so "", "a," and
      // "a,,b" are all rejected rather than partly accepted.
      auto c = complex();
      if (!c) return std::nullopt;
      list.push_back(std::move(*c));
      skip_ws();
      if (at_end()) break;
      // Whatever the complex reader could not use ends up here. For "a:hover" it stops at the
      // colon, which is no comma, and the text is refused.
      if (peek() != ',') return std::nullopt;
      ++i_;
      skip_ws();
    }
    return list;
  }

 private:
  bool at_end() const { return i_ >= s_.size(); }
  // Past the end this gives NUL, so comparisons with a real character simply fail. A NUL may also
  // stand in the text itself, which is why loops ask `at_end` or `has` instead of testing for it.
  char peek(size_t offset = 0) const { return i_ + offset < s_.size() ? s_[i_ + offset] : '\0'; }
  bool has(size_t offset) const { return i_ + offset < s_.size(); }
  bool skip_ws() {
    size_t start = i_;
    while (!at_end() && is_ascii_space(peek()))
      ++i_;
    return i_ != start;
  }

  // A backslash before a line break, or as the last character, does not start an escape.
  bool valid_escape_at(size_t offset) const {
    return has(offset + 1) && peek(offset) == '\\' && peek(offset + 1) != '\n' &&
           peek(offset + 1) != '\r' && peek(offset + 1) != '\f';
  }
  bool starts_ident() const {
    if (at_end()) return false;
    char c = peek();
    if (c == '-') {
      // After a leading hyphen a name needs a name start, a second hyphen or an escape: "-a" and
      // "--x" begin a name, "-1" and a lone "-" do not.
      return (has(1) && (is_name_start(peek(1)) || peek(1) == '-')) || valid_escape_at(1);
    }
    return is_name_start(c) || valid_escape_at(0);
  }

  // At a backslash known to start a valid escape.
  void escape(std::string& out) {
    ++i_;
    if (is_hex(peek())) {
      uint32_t cp = 0;
      int digits = 0;
      // Stopping at six digits also keeps the value below 2^24, so the multiplication cannot
      // overflow.
      while (digits < 6 && !at_end() && is_hex(peek())) {
        char c = peek();
        cp = cp * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : ascii_lower(c) - 'a' + 10);
        ++digits;
        ++i_;
      }
      // One white space character, with CR LF counted as one, ends the digits and belongs to the
      // escape. In "\31 23" the digits give 3 * 16 + 1 = 49, the character "1", the blank is
      // swallowed, and the name reads "123".
      if (!at_end() && is_ascii_space(peek())) {
        if (peek() == '\r' && peek(1) == '\n') ++i_;
        ++i_;
      }
      // `append_utf8` encodes whatever it is given, so values that are not characters have to be
      // replaced before the call.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
      append_utf8(out, cp);
      return;
    }
    // Any other character stands for itself, a multi-byte one whole.
    out += s_[i_++];
    while (!at_end() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80)
      out += s_[i_++];
  }

  std::optional<std::string> ident() {
    if (!starts_ident()) return std::nullopt;
    std::string out;
    while (!at_end()) {
      if (is_name_char(peek())) {
        out += s_[i_++];
      } else if (valid_escape_at(0)) {
        escape(out);
      } else {
        break;
      }
    }
    return out;
  }

  std::optional<std::string> string_literal() {
    char quote = s_[i_++];
    std::string out;
    while (true) {
      if (at_end()) return std::nullopt;  // unterminated
      char c = s_[i_];
      if (c == quote) {
        ++i_;
        return out;
      }
      // A bare line break ends the parse; only an escaped one may stand inside a string, and it
      // adds nothing to the value.
      if (c == '\n' || c == '\r' || c == '\f') return std::nullopt;
      if (c == '\\') {
        if (!has(1)) return std::nullopt;
        char next = peek(1);
        if (next == '\n' || next == '\f') {
          i_ += 2;  // an escaped line break continues the string
        } else if (next == '\r') {
          i_ += (peek(2) == '\n') ? 3 : 2;
        } else {
          escape(out);
        }
        continue;
      }
      out += c;
      ++i_;
    }
  }

  std::optional<AttrTest> attribute() {
    ++i_;  // '['
    skip_ws();
    auto name = ident();
    if (!name) return std::nullopt;
    AttrTest t;
    t.name = *name;
    t.name_lower = ascii_lower(*name);
    skip_ws();
    // In text cut short, `peek` gives NUL, which is neither a bracket nor an operator, so "[a"
    // falls through to the failure below.
    if (peek() == ']') {
      ++i_;
      return t;
    }
    using Op = AttrTest::Op;
    char c = peek();
    if (c == '=') {
      t.op = Op::Equals;
      ++i_;
    } else if (peek(1) == '=' && (c == '~' || c == '|' || c == '^' || c == '$' || c == '*')) {
      t.op = c == '~'   ? Op::Includes
             : c == '|' ? Op::DashMatch
             : c == '^' ? Op::Prefix
             : c == '$' ? Op::Suffix
                        : Op::Substring;
      i_ += 2;
    } else {
      return std::nullopt;
    }
    skip_ws();
    std::optional<std::string> value;
    if (peek() == '"' || peek() == '\'') {
      value = string_literal();
    } else {
      value = ident();
    }
    if (!value) return std::nullopt;
    t.value = std::move(*value);
    bool space = skip_ws();
    // The flag is read only after white space. "i" and "s" are taken in either case; "s" leaves
    // the comparison exact, which is the default.
    if (space && starts_ident()) {
      auto flag = ident();
      if (!flag || flag->size() != 1) return std::nullopt;
      char f = ascii_lower((*flag)[0]);
      if (f == 'i') {
        t.ignore_case = true;
      } else if (f != 's') {
        return std::nullopt;
      }
      skip_ws();
    }
    if (peek() != ']') return std::nullopt;
    ++i_;
    return t;
  }

  std::optional<Compound> compound() {
    Compound c;
    bool any_part = false;
    if (peek() == '*') {
      ++i_;
      any_part = true;
    } else if (starts_ident()) {
      auto type = ident();
      c.any_type = false;
      c.type = *type;
      c.type_lower = ascii_lower(*type);
      any_part = true;
    }
    // Parts may follow each other only without white space: "a.b[c]" is one compound with two
    // tests, while the blank in "a .b" ends the loop and becomes a combinator in `complex`.
    while (!at_end()) {
      char ch = peek();
      if (ch == '#' || ch == '.') {
        ++i_;
        // The name must be a full identifier, so "#1a" is refused; "#\31 a" is the way to write
        // that id.
        auto name = ident();
        if (!name) return std::nullopt;
        AttrTest t;
        t.op = ch == '#' ? AttrTest::Op::Equals : AttrTest::Op::Includes;
        t.name = t.name_lower = ch == '#' ? "id" : "class";
        t.value = std::move(*name);
        c.tests.push_back(std::move(t));
      } else if (ch == '[') {
        auto t = attribute();
        if (!t) return std::nullopt;
        c.tests.push_back(std::move(*t));
      } else {
        break;
      }
      any_part = true;
    }
    if (!any_part) return std::nullopt;
    return c;
  }

  std::optional<Complex> complex() {
    Complex out;
    auto first = compound();
    if (!first) return std::nullopt;
    out.compounds.push_back(std::move(*first));
    while (true) {
      // White space is a combinator only if nothing stronger follows. In "a > b" the blank is
      // skipped and ">" decides; in "a b" it means descendant; before a comma or the end it means
      // nothing.
      bool space = skip_ws();
      char c = peek();
      Combinator comb;
      if (!at_end() && (c == '>' || c == '+' || c == '~')) {
        comb = c == '>'   ? Combinator::Child
               : c == '+' ? Combinator::NextSibling
                          : Combinator::SubsequentSibling;
        ++i_;
        skip_ws();
      } else if (space && !at_end() && c != ',') {
        comb = Combinator::Descendant;
      } else {
        // Give back the white space for the list reader.
        return out;
      }
      auto next = compound();
      if (!next) return std::nullopt;
      out.combinators.push_back(comb);
      out.compounds.push_back(std::move(*next));
    }
  }

  std::string_view s_;
  size_t i_ = 0;
};

bool equal_maybe_ignoring_case(std::string_view a, std::string_view b, bool ignore_case) {
  // Folding ASCII case never changes a length, so values of different sizes cannot be equal in
  // either mode.
  if (a.size() != b.size()) return false;
  if (!ignore_case) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool attr_matches(const AttrTest& t, const std::string& v) {
  using Op = AttrTest::Op;
  const std::string& w = t.value;
  const bool ic = t.ignore_case;
  switch (t.op) {
    case Op::Exists:
      return true;
    case Op::Equals:
      return equal_maybe_ignoring_case(v, w, ic);
    case Op::Prefix:
      // An empty operand would be a prefix of every value; the prefix, suffix and substring forms
      // match nothing in that case.
      return !w.empty() && v.size() >= w.size() &&
             equal_maybe_ignoring_case(std::string_view(v).substr(0, w.size()), w, ic);
    case Op::Suffix:
      return !w.empty() && v.size() >= w.size() &&
             equal_maybe_ignoring_case(std::string_view(v).substr(v.size() - w.size()), w, ic);
    case Op::Substring: {
      if (w.empty() || v.size() < w.size()) return false;
      for (size_t i = 0; i + w.size() <= v.size(); ++i)
        if (equal_maybe_ignoring_case(std::string_view(v).substr(i, w.size()), w, ic)) return true;
      return false;
    }
    case Op::DashMatch:
      // Matches the whole value or the part before a hyphen. With "en", the value "en-US" has its
      // hyphen at index 2 and matches, whereas "english" has "g" there and does not.
      return equal_maybe_ignoring_case(v, w, ic) ||
             (v.size() > w.size() && v[w.size()] == '-' &&
              equal_maybe_ignoring_case(std::string_view(v).substr(0, w.size()), w, ic));
    case Op::Includes: {
      // Words of the value are separated by white space, so an operand that is empty or contains
      // white space can equal none of them.
      if (w.empty()) return false;
      for (char c : w)
        if (is_ascii_space(c)) return false;
      size_t i = 0;
      while (i < v.size()) {
        while (i < v.size() && is_ascii_space(v[i]))
          ++i;
        size_t start = i;
        while (i < v.size() && !is_ascii_space(v[i]))
          ++i;
        if (i > start &&
            equal_maybe_ignoring_case(std::string_view(v).substr(start, i - start), w, ic))
          return true;
      }
      return false;
    }
  }
  return false;
}

bool compound_matches(const Compound& c, const Node& e) {
  // The element's namespace picks which spelling is compared: the lowered one for HTML, the
  // written one otherwise. The lowered form works because HTML names in the tree are expected in
  // lower case.
  const bool html = e.element_namespace() == Namespace::Html;
  if (!c.any_type && e.tag_name() != (html ? c.type_lower : c.type)) return false;
  for (const auto& t : c.tests) {
    const std::string& key = html ? t.name_lower : t.name;
    const Attribute* found = nullptr;
    for (const auto& a : e.attributes()) {
      if (a.name == key) {
        found = &a;
        break;
      }
    }
    if (!found || !attr_matches(t, found->value)) return false;
  }
  return true;
}

const Node* parent_element(const Node& n) {
  const Node* p = n.parent_node();
  // The document node is no element, so climbing from the html element ends here with null.
  return (p && p->is_element()) ? p : nullptr;
}

// The element siblings before n, nearest first.
std::vector<const Node*> previous_element_siblings(const Node& n) {
  std::vector<const Node*> out;
  const Node* p = n.parent_node();
  if (!p) return out;
  for (const auto& c : p->children()) {
    if (c.get() == &n) break;
    if (c->is_element()) out.push_back(c.get());
  }
  return {out.rbegin(), out.rend()};
}

// Tests the chain up to `index` with `e` standing for that compound, recursing leftwards. The
// descendant and subsequent-sibling cases try every candidate, not just the nearest: for "a > b
// c", the closest "b" may have another parent while a farther "b" sits directly in an "a".
bool complex_matches_at(const Complex& cx, size_t index, const Node& e) {
  if (!compound_matches(cx.compounds[index], e)) return false;
  if (index == 0) return true;
  switch (cx.combinators[index - 1]) {
    case Combinator::Child: {
      const Node* p = parent_element(e);
      return p && complex_matches_at(cx, index - 1, *p);
    }
    case Combinator::Descendant:
      for (const Node* p = parent_element(e); p; p = parent_element(*p))
        if (complex_matches_at(cx, index - 1, *p)) return true;
      return false;
    case Combinator::NextSibling: {
      auto siblings = previous_element_siblings(e);
      // The list runs nearest first, so its front is the adjacent element; text and comments
      // between the two are ignored.
      return !siblings.empty() && complex_matches_at(cx, index - 1, *siblings.front());
    }
    case Combinator::SubsequentSibling:
      for (const Node* s : previous_element_siblings(e))
        if (complex_matches_at(cx, index - 1, *s)) return true;
      return false;
  }
  return false;
}

}  // namespace

struct Selector::Impl {
  std::vector<Complex> list;
  bool matches(const Node& e) const {
    if (!e.is_element()) return false;
    for (const auto& cx : list)
      if (complex_matches_at(cx, cx.compounds.size() - 1, e)) return true;
    return false;
  }
};

std::optional<Selector> Selector::parse(std::string_view text) {
  Reader reader(text);
  auto list = reader.selector_list();
  if (!list) return std::nullopt;
  Selector s;
  auto impl = std::make_shared<Impl>();
  impl->list = std::move(*list);
  s.impl_ = std::move(impl);
  return s;
}

// The scope limits only which nodes are candidates. Ancestors and siblings are looked up in the
// whole tree, so "body p" finds paragraphs below a div scope although the body lies outside it.
NodeList Selector::select(const Node& scope) const {
  NodeList out;
  for_each_descendant(scope, [&](const NodeRef& n) {
    if (impl_->matches(*n)) out.push_back(n);
    return true;
  });
  return out;
}

NodeRef Selector::select_first(const Node& scope) const {
  NodeRef found;
  for_each_descendant(scope, [&](const NodeRef& n) {
    if (!impl_->matches(*n)) return true;
    found = n;
    // Returning false stops the walk at the first match.
    return false;
  });
  return found;
}

bool Selector::matches(const Node& element) const {
  return impl_->matches(element);
}

std::string css_string(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD, as CSS reads a NUL anyway
    } else if (c < 0x20 || c == 0x7F) {
      out += '\\';
      if (c >= 0x10) out += hex[c >> 4];
      out += hex[c & 0xF];
      // The blank closes the escape. A line feed followed by "b" becomes "\a b"; without the blank
      // it would read as "\ab", the single character U+00AB.
      out += ' ';
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

}  // namespace platform::html
