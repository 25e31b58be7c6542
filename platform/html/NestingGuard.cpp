// Bounds the nesting depth of markup before gumbo sees it: gumbo walks its stack of open elements
// for nearly every tag, so deep nesting costs time with the square of the depth (tens of thousands
// of nested elements take minutes). A light pass over the tags follows the nesting the parser will
// build and leaves out the tags that would go too deep.
//
// The pass follows the standard's rules for what start and end tags close, but only where it can
// be sure they close something: where it is unsure it keeps the elements open, so that its depth
// is never much below the parser's (a smaller depth would let crafted markup through to the slow
// parse). Each search down the stack stops where the standard's search stops (a scope boundary, a
// special element) and after a bounded number of steps, so the pass stays linear.
//
// Formatting elements (b, i, a, ...) that a block's end closed stay in the parser's list of active
// formatting elements and are opened again at the next text or inline tag, each time one level
// deeper when they are never closed ("<p><b>x</p>" over and over nests without end). The pass keeps
// that list too (at most three alike after the last marker, as the parser does) and counts the
// elements opened again, so that such markup reaches the bound and its further formatting tags are
// left out.
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/html/Ascii.h"
#include "platform/html/ParserPaths.h"

namespace platform::html::detail {

namespace {

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}

bool is_void(std::string_view name) {
  return is_one_of(name, {"area",     "base", "basefont", "bgsound", "br",    "col",    "embed",
                          "frame",    "hr",   "image",    "img",     "input", "keygen", "link",
                          "menuitem", "meta", "param",    "source",  "track", "wbr"});
}

// Elements whose content is text up to their end tag.
bool is_raw_text(std::string_view name) {
  return is_one_of(
      name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

// What the rules below need to know of an element name.
enum NameFlag : uint16_t {
  kSpecial = 1 << 0,        // the standard's "special" category
  kFormatting = 1 << 1,     // closed by the adoption agency
  kBoundary = 1 << 2,       // ends a search "in scope"
  kTableBoundary = 1 << 3,  // ends a search "in table scope"
  kClosesP = 1 << 4,        // its start tag closes a p in button scope
  kScopedEnd = 1 << 5,      // its end tag closes the element when it is in scope
  kTablePart = 1 << 6,      // its end tag looks in table scope
  kHeading = 1 << 7,
  kNotPushed = 1 << 8,    // html, head, body, frameset: never a new open element in the body
  kForeignRoot = 1 << 9,  // svg, math
};

uint16_t flags_of(std::string_view n) {
  uint16_t f = 0;
  const bool heading = n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6';
  if (heading) f |= kHeading | kSpecial | kClosesP | kScopedEnd;
  if (is_one_of(n, {"address",
                    "applet",
                    "area",
                    "article",
                    "aside",
                    "base",
                    "basefont",
                    "bgsound",
                    "blockquote",
                    "body",
                    "br",
                    "button",
                    "caption",
                    "center",
                    "col",
                    "colgroup",
                    "dd",
                    "details",
                    "dir",
                    "div",
                    "dl",
                    "dt",
                    "embed",
                    "fieldset",
                    "figcaption",
                    "figure",
                    "footer",
                    "form",
                    "frame",
                    "frameset",
                    "head",
                    "header",
                    "hgroup",
                    "hr",
                    "html",
                    "iframe",
                    "img",
                    "input",
                    "keygen",
                    "li",
                    "link",
                    "listing",
                    "main",
                    "marquee",
                    "menu",
                    "meta",
                    "nav",
                    "noembed",
                    "noframes",
                    "noscript",
                    "object",
                    "ol",
                    "p",
                    "param",
                    "plaintext",
                    "pre",
                    "script",
                    "search",
                    "section",
                    "select",
                    "source",
                    "style",
                    "summary",
                    "table",
                    "tbody",
                    "td",
                    "template",
                    "textarea",
                    "tfoot",
                    "th",
                    "thead",
                    "title",
                    "tr",
                    "track",
                    "ul",
                    "wbr",
                    "xmp",
                    "mi",
                    "mo",
                    "mn",
                    "ms",
                    "mtext",
                    "annotation-xml",
                    "foreignobject",
                    "desc"}))
    f |= kSpecial;
  if (is_one_of(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                    "strong", "tt", "u"}))
    f |= kFormatting;
  if (is_one_of(n,
                {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
                 "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc"}))
    f |= kBoundary;
  if (is_one_of(n, {"html", "table", "template"})) f |= kTableBoundary;
  if (is_one_of(n,
                {"address", "article", "aside",   "blockquote", "center",     "details", "dialog",
                 "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
                 "header",  "hgroup",  "main",    "menu",       "nav",        "ol",      "p",
                 "search",  "section", "summary", "ul",         "pre",        "listing", "form",
                 "li",      "dd",      "dt",      "xmp",        "plaintext"}))
    f |= kClosesP;
  if (is_one_of(n, {"address",    "article", "aside",  "blockquote", "button", "center",
                    "details",    "dialog",  "dir",    "div",        "dl",     "fieldset",
                    "figcaption", "figure",  "footer", "header",     "hgroup", "listing",
                    "main",       "menu",    "nav",    "ol",         "pre",    "search",
                    "section",    "summary", "ul",     "form",       "p",      "li",
                    "dd",         "dt",      "applet", "marquee",    "object", "select"}))
    f |= kScopedEnd;
  if (is_one_of(n, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"}))
    f |= kScopedEnd | kTablePart;
  if (is_one_of(n, {"html", "head", "body", "frameset"})) f |= kNotPushed;
  if (n == "svg" || n == "math") f |= kForeignRoot;
  return f;
}

// Names the rules below look for, numbered in this order before any other name.
enum Known : int {
  kP,
  kLi,
  kDd,
  kDt,
  kOl,
  kUl,
  kButton,
  kAddress,
  kDiv,
  kTd,
  kTh,
  kTr,
  kTbody,
  kThead,
  kTfoot,
  kOption,
  kOptgroup,
  kH1,
  kH2,
  kH3,
  kH4,
  kH5,
  kH6,
  kKnownCount
};
constexpr std::string_view kKnownNames[kKnownCount] = {
    "p",        "li", "dd", "dt", "ol",    "ul",    "button", "address",
    "div",      "td", "th", "tr", "tbody", "thead", "tfoot",  "option",
    "optgroup", "h1", "h2", "h3", "h4",    "h5",    "h6"};

class Limiter {
 public:
  Limiter(std::string_view s, size_t max_depth)
      : s_(s), max_depth_(max_depth), window_(max_depth + 64) {
    for (auto name : kKnownNames)
      id_of(std::string(name));
  }

  std::optional<std::string> run() {
    while (i_ < s_.size()) {
      const size_t lt = s_.find('<', i_);
      if (lt == std::string_view::npos) break;
      if (lt > i_) reconstruct();  // text
      i_ = lt;
      const std::string_view rest = s_.substr(i_);
      if (rest.starts_with("<!--")) {
        skip_comment();
      } else if (rest.starts_with("<![CDATA[")) {
        skip_past("]]>");
      } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
        skip_past(">");
      } else if (rest.size() > 2 && rest[1] == '/' && is_ascii_alpha(rest[2])) {
        end_tag();
      } else if (rest.size() > 1 && is_ascii_alpha(rest[1])) {
        if (!start_tag()) break;  // plaintext: the rest is text
      } else {
        reconstruct();  // a "<" that starts no tag is text
        ++i_;
      }
    }
    if (!changed_) return std::nullopt;
    out_.append(s_.substr(copied_));
    return std::move(out_);
  }

 private:
  struct Open {
    int id;
    bool dropped;         // left out of the text: gumbo never sees it
    uint64_t serial = 0;  // names its entry in the active formatting list, 0 for none
  };
  // An entry of the list of active formatting elements, or a marker.
  struct Active {
    int id;
    std::string_view attributes;  // as written: alike entries have alike attributes
    uint64_t serial;              // the open element it stands for; 0 when none is open
    bool marker;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void skip_past(std::string_view end) {
    const size_t at = s_.find(end, i_ + 1);
    i_ = at == std::string_view::npos ? s_.size() : at + end.size();
  }

  void skip_comment() {
    const size_t start = i_ + 4;
    const std::string_view after = s_.substr(start);
    if (after.starts_with(">")) {
      i_ = start + 1;
    } else if (after.starts_with("->")) {
      i_ = start + 2;
    } else {
      const size_t a = s_.find("-->", start);
      const size_t b = s_.find("--!>", start);
      if (a == std::string_view::npos && b == std::string_view::npos)
        i_ = s_.size();
      else if (b < a)
        i_ = b + 4;
      else
        i_ = a + 3;
    }
  }

  // The tag name at i_, in lower case; i_ ends after it.
  std::string read_name() {
    std::string name;
    while (i_ < s_.size() && !is_ascii_space(s_[i_]) && s_[i_] != '/' && s_[i_] != '>') {
      const char c = s_[i_++];
      name += ascii_lower(c);
    }
    return name;
  }

  // Past the attributes and the closing ">"; answers whether the tag closed itself ("/>").
  bool skip_attributes() {
    bool self_closing = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '>') {
        ++i_;
        return self_closing;
      }
      if (c == '/') {
        self_closing = true;
        ++i_;
        continue;
      }
      self_closing = false;
      if (c == '=') {
        ++i_;
        while (i_ < s_.size() && is_ascii_space(s_[i_]))
          ++i_;
        if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'')) {
          const size_t close = s_.find(s_[i_], i_ + 1);
          i_ = close == std::string_view::npos ? s_.size() : close + 1;
        }
        continue;
      }
      ++i_;
    }
    return false;
  }

  // A small number for each name seen, with the name's flags.
  int id_of(const std::string& name) {
    auto [it, added] = ids_.try_emplace(name, static_cast<int>(flags_.size()));
    if (added) {
      flags_.push_back(flags_of(name));
      counts_.push_back(0);
      marker_ids_.push_back(is_marker_name(name));
    }
    return it->second;
  }
  uint16_t flags(int id) const { return flags_[static_cast<size_t>(id)]; }

  // Leaves out the tag that ran from `start` to i_.
  void drop(size_t start) {
    out_.append(s_.substr(copied_, start - copied_));
    copied_ = i_;
    changed_ = true;
  }

  void pop_to(size_t index) {
    for (size_t k = stack_.size(); k > index; --k) {
      const Open& open = stack_[k - 1];
      if (!open.dropped) --depth_;
      --counts_[static_cast<size_t>(open.id)];
      if (flags(open.id) & kForeignRoot) --foreign_;
      // Closed by another element's end: its entry stays, to be opened again.
      if (open.serial != 0)
        if (Active* entry = find_active(open.serial)) entry->serial = 0;
      if (!open.dropped && is_marker_element(open.id)) clear_to_marker();
    }
    stack_.resize(index);
  }

  // ---- The list of active formatting elements ----

  static bool is_marker_name(std::string_view name) {
    return is_one_of(name, {"applet", "marquee", "object", "template", "td", "th", "caption"});
  }
  bool is_marker_element(int id) const { return marker_ids_[static_cast<size_t>(id)]; }

  Active* find_active(uint64_t serial) {
    for (size_t k = active_.size(); k > 0; --k)
      if (active_[k - 1].serial == serial) return &active_[k - 1];
    return nullptr;
  }

  void clear_to_marker() {
    while (!active_.empty()) {
      const bool marker = active_.back().marker;
      active_.pop_back();
      if (marker) break;
    }
  }

  // A new entry, with at most three alike after the last marker (the earliest alike goes).
  void add_active(int id, std::string_view attributes, uint64_t serial) {
    size_t alike = 0;
    size_t earliest = kNone;
    for (size_t k = active_.size(); k > 0; --k) {
      const Active& a = active_[k - 1];
      if (a.marker) break;
      if (a.id == id && a.attributes == attributes) {
        ++alike;
        earliest = k - 1;
      }
    }
    if (alike >= 3) active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(earliest));
    active_.push_back({id, attributes, serial, false});
    // A bound of its own keeps every walk of the list short.
    if (active_.size() > 4 * max_depth_) active_.erase(active_.begin());
  }

  // Opens again, on top of the stack, the entries after the last one still open (or the last
  // marker): what the parser does before text and inline tags.
  void reconstruct() {
    if (active_.empty() || active_.back().marker || active_.back().serial != 0) return;
    size_t first = active_.size() - 1;
    while (first > 0 && !active_[first - 1].marker && active_[first - 1].serial == 0)
      --first;
    for (size_t k = first; k < active_.size(); ++k) {
      const uint64_t serial = next_serial_++;
      stack_.push_back({active_[k].id, false, serial});
      ++counts_[static_cast<size_t>(active_[k].id)];
      ++depth_;
      active_[k].serial = serial;
    }
  }

  // The entry of a formatting element that its own end tag closes (the element at k, or none
  // when it is not open) leaves the list.
  void remove_active_for_end_tag(int id, size_t k) {
    for (size_t j = active_.size(); j > 0; --j) {
      const Active& a = active_[j - 1];
      if (a.marker) return;
      const bool same = k != kNone ? a.serial != 0 && a.serial == stack_[k].serial
                                   : a.id == id && a.serial == 0;
      if (same) {
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(j - 1));
        return;
      }
    }
  }

  // The nearest open element that `wanted` accepts, searching down from the current node and
  // giving up (kNone) at an element that `stops` accepts or after the window. Elements left out
  // of the text are not in gumbo's stack: they only ever match, never stop the search.
  template <class Wanted, class Stops>
  size_t find_open(Wanted&& wanted, Stops&& stops) const {
    const size_t low = stack_.size() > window_ ? stack_.size() - window_ : 0;
    for (size_t k = stack_.size(); k > low; --k) {
      const Open& open = stack_[k - 1];
      if (wanted(open.id)) return k - 1;
      if (!open.dropped && stops(open.id)) return kNone;
    }
    return kNone;
  }

  size_t find_named(int id, uint16_t stop_flags) const {
    if (counts_[static_cast<size_t>(id)] == 0) return kNone;
    return find_open([id](int other) { return other == id; },
                     [this, stop_flags](int other) { return (flags(other) & stop_flags) != 0; });
  }

  size_t find_any_of(std::initializer_list<int> ids, uint16_t stop_flags) const {
    bool any_open = false;
    for (int id : ids)
      any_open = any_open || counts_[static_cast<size_t>(id)] > 0;
    if (!any_open) return kNone;
    return find_open(
        [&ids](int other) {
          for (int id : ids)
            if (id == other) return true;
          return false;
        },
        [this, stop_flags](int other) { return (flags(other) & stop_flags) != 0; });
  }

  bool top_is(int id) const { return !stack_.empty() && stack_.back().id == id; }

  // Whether a button the search would not see stands above the element at k.
  bool button_above(size_t k) const {
    for (size_t j = k + 1; j < stack_.size(); ++j)
      if (!stack_[j].dropped && stack_[j].id == kButton) return true;
    return false;
  }

  void end_tag() {
    const size_t start = i_;
    i_ += 2;
    const std::string name = read_name();
    skip_attributes();
    const int id = id_of(name);
    const uint16_t f = flags(id);
    size_t k = kNone;
    if (f & kHeading) {
      // Any open heading in scope closes.
      k = find_any_of({kH1, kH2, kH3, kH4, kH5, kH6}, kBoundary);
    } else if (f & kTablePart) {
      k = find_named(id, kTableBoundary);
    } else if (id == kLi) {
      // List item scope: lists are boundaries too.
      if (counts_[kLi] > 0)
        k = find_open([](int other) { return other == kLi; },
                      [this](int other) {
                        return (flags(other) & kBoundary) || other == kOl || other == kUl;
                      });
    } else if (f & kScopedEnd) {
      k = find_named(id, kBoundary);
      // Button scope: a button between closes nothing.
      if (k != kNone && id == kP && button_above(k)) k = kNone;
    } else {
      // Formatting and any other element: the search stops at a special element (the adoption
      // agency leaves the elements above a special one open).
      k = find_named(id, kSpecial);
      if (f & kFormatting) remove_active_for_end_tag(id, k);
    }
    if (k == kNone) return;
    if (stack_[k].dropped) drop(start);
    pop_to(k);
  }

  // What a start tag closes before it opens, as far as the standard's rules are sure of it.
  void close_for_start(int id, uint16_t f) {
    size_t k = kNone;
    if (id == kLi) {
      k = closes_item(find_any_of({kLi}, 0));
    } else if (id == kDd || id == kDt) {
      k = closes_item(find_any_of({kDd, kDt}, 0));
    }
    if (k != kNone) pop_to(k);
    if (f & kClosesP) {
      const size_t p = find_named(kP, kBoundary);
      if (p != kNone && !button_above(p)) pop_to(p);
    }
    if ((f & kHeading) && !stack_.empty() && !stack_.back().dropped &&
        (flags(stack_.back().id) & kHeading))
      pop_to(stack_.size() - 1);
    k = kNone;
    if (id == kTd || id == kTh) {
      k = find_any_of({kTd, kTh}, kTableBoundary);
    } else if (id == kTr) {
      k = find_any_of({kTr}, kTableBoundary);
    } else if (id == kTbody || id == kThead || id == kTfoot) {
      k = find_any_of({kTbody, kThead, kTfoot}, kTableBoundary);
    } else if (id == kButton) {
      k = find_any_of({kButton}, kBoundary);
    } else if (id == kOption || id == kOptgroup) {
      if (top_is(kOption)) pop_to(stack_.size() - 1);
      if (id == kOptgroup && top_is(kOptgroup)) pop_to(stack_.size() - 1);
    }
    if (k != kNone) pop_to(k);
  }

  // An li (dd, dt) found at k closes only when no special element other than address, div and p
  // stands above it.
  size_t closes_item(size_t k) const {
    if (k == kNone) return kNone;
    for (size_t j = k + 1; j < stack_.size(); ++j) {
      if (stack_[j].dropped) continue;
      const int id = stack_[j].id;
      if ((flags(id) & kSpecial) && id != kAddress && id != kDiv && id != kP) return kNone;
    }
    return k;
  }

  // Answers false when the rest of the text is no longer markup.
  bool start_tag() {
    const size_t start = i_;
    ++i_;
    const std::string name = read_name();
    const size_t attributes_start = i_;
    const bool self_closing = skip_attributes();
    if (name == "plaintext") return false;
    if (is_raw_text(name)) {
      skip_raw_text(name);
      return true;
    }
    if (is_void(name)) {
      // Inline void elements are placed after the formatting elements are opened again.
      if (is_one_of(name, {"area", "br", "embed", "img", "image", "keygen", "wbr", "input"}))
        reconstruct();
      return true;
    }
    if (self_closing && foreign_ > 0) return true;  // foreign elements may close themselves
    const int id = id_of(name);
    const uint16_t f = flags(id);
    if (f & kNotPushed) return true;

    close_for_start(id, f);
    // Inline elements (and the few special ones that act so) open the formatting ones again.
    if (!(f & kSpecial) || is_one_of(name, {"applet", "marquee", "object"})) reconstruct();
    const bool too_deep = depth_ >= max_depth_;
    if (too_deep) {
      drop(start);
    } else {
      ++depth_;
      if (f & kForeignRoot) ++foreign_;
    }
    uint64_t serial = 0;
    if (!too_deep && (f & kFormatting) && foreign_ == 0) {
      serial = next_serial_++;
      add_active(id, s_.substr(attributes_start, i_ - attributes_start), serial);
    }
    stack_.push_back({id, too_deep, serial});
    ++counts_[static_cast<size_t>(id)];
    if (!too_deep && is_marker_element(id)) active_.push_back({id, {}, 0, true});
    return true;
  }

  void skip_raw_text(const std::string& name) {
    while (i_ < s_.size()) {
      const size_t at = s_.find("</", i_);
      if (at == std::string_view::npos) {
        i_ = s_.size();
        return;
      }
      i_ = at + 2;
      if (i_ + name.size() > s_.size()) continue;
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k) {
        const char c = s_[i_ + k];
        same = ascii_lower(c) == name[k];
      }
      const size_t after = i_ + name.size();
      if (same && (after == s_.size() || is_ascii_space(s_[after]) || s_[after] == '/' ||
                   s_[after] == '>')) {
        i_ = after;
        skip_attributes();
        return;
      }
    }
  }

  std::string_view s_;
  size_t max_depth_;
  size_t window_;  // how far a search goes down the stack
  size_t i_ = 0;
  std::vector<Open> stack_;
  std::unordered_map<std::string, int> ids_;
  std::vector<uint16_t> flags_;
  std::vector<int> counts_;  // open elements of each name, left out or not
  std::vector<bool> marker_ids_;
  std::vector<Active> active_;
  uint64_t next_serial_ = 1;
  size_t depth_ = 0;         // open elements that were not left out
  int foreign_ = 0;
  bool changed_ = false;
  size_t copied_ = 0;
  std::string out_;
};

}  // namespace

std::optional<std::string> limit_nesting(std::string_view html, size_t max_depth) {
  return Limiter(html, max_depth).run();
}

}  // namespace platform::html::detail
