// Bounds the nesting depth of markup before gumbo sees it: gumbo walks its stack of open elements
// for nearly every tag, so deep nesting costs time with the square of the depth (tens of thousands
// of nested elements take minutes). A light pass over the tags follows the nesting the parser will
// build closely enough for that purpose (it closes what start and end tags close implicitly, within
// a few levels) and leaves out the tags that would go too deep.
#include <span>
#include <string>
#include <vector>

#include "platform/html/ParserPaths.h"

namespace platform::html::detail {

namespace {

// How far down the stack an end tag, or a start tag that closes an open element, looks for it.
// Misnested markup seldom reaches further, and the bound keeps the pass linear.
constexpr size_t kSearchWindow = 16;

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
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

bool closes_p(std::string_view name) {
  return is_one_of(
      name,
      {"address", "article", "aside",    "blockquote", "center", "details", "dialog",   "dir",
       "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "header",   "hgroup",
       "main",    "menu",    "nav",      "ol",         "p",      "section", "summary",  "ul",
       "h1",      "h2",      "h3",       "h4",         "h5",     "h6",      "pre",      "listing",
       "form",    "li",      "dd",       "dt",         "hr",     "xmp",     "plaintext"});
}

using Names = std::span<const std::string_view>;

// The open elements a start tag of this name closes first, when one is near the top.
Names closed_by(std::string_view name) {
  static constexpr std::string_view kLi[] = {"li"}, kDefs[] = {"dd", "dt"}, kTr[] = {"tr"},
                                    kCells[] = {"td", "th"},
                                    kSections[] = {"thead", "tbody", "tfoot"}, kA[] = {"a"},
                                    kNobr[] = {"nobr"}, kButton[] = {"button"},
                                    kOption[] = {"option"}, kOptgroup[] = {"option", "optgroup"},
                                    kHeadings[] = {"h1", "h2", "h3", "h4", "h5", "h6"},
                                    kP[] = {"p"};
  if (name == "li") return kLi;
  if (name == "dd" || name == "dt") return kDefs;
  if (name == "tr") return kTr;
  if (name == "td" || name == "th") return kCells;
  if (name == "thead" || name == "tbody" || name == "tfoot") return kSections;
  if (name == "a") return kA;
  if (name == "nobr") return kNobr;
  if (name == "button") return kButton;
  if (name == "option") return kOption;
  if (name == "optgroup") return kOptgroup;
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return kHeadings;
  if (closes_p(name)) return kP;
  return {};
}

class Limiter {
 public:
  Limiter(std::string_view s, size_t max_depth) : s_(s), max_depth_(max_depth) {}

  std::optional<std::string> run() {
    while (i_ < s_.size()) {
      const size_t lt = s_.find('<', i_);
      if (lt == std::string_view::npos) break;
      i_ = lt;
      const std::string_view rest = s_.substr(i_);
      if (rest.starts_with("<!--")) {
        skip_comment();
      } else if (rest.starts_with("<![CDATA[")) {
        skip_past("]]>");
      } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
        skip_past(">");
      } else if (rest.size() > 2 && rest[1] == '/' && is_alpha(rest[2])) {
        end_tag();
      } else if (rest.size() > 1 && is_alpha(rest[1])) {
        if (!start_tag()) break;  // plaintext: the rest is text
      } else {
        ++i_;
      }
    }
    if (!changed_) return std::nullopt;
    out_.append(s_.substr(copied_));
    return std::move(out_);
  }

 private:
  struct Open {
    std::string name;
    bool dropped;
  };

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
    while (i_ < s_.size() && !is_space(s_[i_]) && s_[i_] != '/' && s_[i_] != '>') {
      const char c = s_[i_++];
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
        while (i_ < s_.size() && is_space(s_[i_]))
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

  // Leaves out the tag that ran from `start` to i_.
  void drop(size_t start) {
    out_.append(s_.substr(copied_, start - copied_));
    copied_ = i_;
    changed_ = true;
  }

  void pop_to(size_t index) {
    for (size_t k = index; k < stack_.size(); ++k) {
      if (!stack_[k].dropped) --depth_;
      if (stack_[k].name == "svg" || stack_[k].name == "math") --foreign_;
    }
    stack_.resize(index);
  }

  // The nearest open element (within the window) with one of the names; stack_.size() when none.
  size_t find_near(Names names) const {
    const size_t low = stack_.size() > kSearchWindow ? stack_.size() - kSearchWindow : 0;
    for (size_t k = stack_.size(); k > low; --k)
      if (is_one_of(stack_[k - 1].name, names)) return k - 1;
    return stack_.size();
  }

  void end_tag() {
    const size_t start = i_;
    i_ += 2;
    const std::string name = read_name();
    skip_attributes();
    const std::string_view names[] = {name};
    const size_t k = find_near(names);
    if (k == stack_.size()) return;
    if (stack_[k].dropped) drop(start);
    pop_to(k);
  }

  // Answers false when the rest of the text is no longer markup.
  bool start_tag() {
    const size_t start = i_;
    ++i_;
    const std::string name = read_name();
    const bool self_closing = skip_attributes();
    if (name == "plaintext") return false;
    if (is_raw_text(name)) {
      skip_raw_text(name);
      return true;
    }
    if (is_void(name)) return true;
    if (self_closing && foreign_ > 0) return true;  // foreign elements may close themselves

    const Names closes = closed_by(name);
    if (!closes.empty()) {
      const size_t k = find_near(closes);
      if (k < stack_.size()) pop_to(k);
    }
    const bool too_deep = depth_ >= max_depth_;
    if (too_deep) {
      drop(start);
    } else {
      ++depth_;
      if (name == "svg" || name == "math") ++foreign_;
    }
    stack_.push_back({name, too_deep});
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
        same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == name[k];
      }
      const size_t after = i_ + name.size();
      if (same &&
          (after == s_.size() || is_space(s_[after]) || s_[after] == '/' || s_[after] == '>')) {
        i_ = after;
        skip_attributes();
        return;
      }
    }
  }

  std::string_view s_;
  size_t max_depth_;
  size_t i_ = 0;
  std::vector<Open> stack_;
  size_t depth_ = 0;  // open elements that were not left out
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
