// The direct road for well-formed markup (ParserPaths.h says when it is taken). Every rule here is
// the standard's tree construction restricted to text where it comes down to plain nesting; at
// anything else the parser gives up and gumbo parses the text.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/Ascii.h"
#include "platform/html/ByteScan.h"
#include "platform/html/Escapes.h"
#include "platform/html/Parser.h"
#include "platform/html/ParserPaths.h"
#include "platform/html/Rewrite.h"
#include "platform/html/Utf8.h"

namespace platform::html {

namespace {

enum TagFlag : uint16_t {
  kVoid = 1 << 0,        // no children, no end tag
  kFormatting = 1 << 1,  // kept on the list of active formatting elements
  kSpecial = 1 << 2,     // the standard's "special" category (ends the walk of li, dd and dt)
  kClosesP = 1 << 3,     // its start tag closes an open p (which this road leaves to gumbo)
  kHeading = 1 << 4,
  kListItem = 1 << 5,  // li
  kDefItem = 1 << 6,   // dd, dt
  kPre = 1 << 7,       // a line feed right after the start tag is dropped
  kTable = 1 << 8,
  kSection = 1 << 9,  // thead, tbody, tfoot
  kRow = 1 << 10,
  kCell = 1 << 11,
  kParagraph = 1 << 12,
  kAnchor = 1 << 13,
  kLineBreak = 1 << 14,
};

// Inside these only white space, comments and their own parts may stand here; the standard moves
// anything else out of the table.
constexpr uint16_t kTableBox = kTable | kSection | kRow;

struct TagInfo {
  std::string_view name;
  uint16_t flags;
};

constexpr uint16_t kBlock = kSpecial | kClosesP;

// Only the elements whose handling is known here; any other tag leaves the text to gumbo. Sorted
// by name.
constexpr std::array kTags{
    TagInfo{"a", kFormatting | kAnchor},
    TagInfo{"abbr", 0},
    TagInfo{"address", kClosesP},  // special, but the li walk passes it
    TagInfo{"article", kBlock},
    TagInfo{"aside", kBlock},
    TagInfo{"b", kFormatting},
    TagInfo{"bdi", 0},
    TagInfo{"bdo", 0},
    TagInfo{"blockquote", kBlock},
    TagInfo{"br", kVoid | kSpecial | kLineBreak},
    TagInfo{"center", kBlock},
    TagInfo{"cite", 0},
    TagInfo{"code", kFormatting},
    TagInfo{"dd", kBlock | kDefItem},
    TagInfo{"del", 0},
    TagInfo{"dfn", 0},
    TagInfo{"div", kClosesP},  // special, but the li walk passes it
    TagInfo{"dl", kBlock},
    TagInfo{"dt", kBlock | kDefItem},
    TagInfo{"em", kFormatting},
    TagInfo{"figcaption", kBlock},
    TagInfo{"figure", kBlock},
    TagInfo{"footer", kBlock},
    TagInfo{"h1", kBlock | kHeading},
    TagInfo{"h2", kBlock | kHeading},
    TagInfo{"h3", kBlock | kHeading},
    TagInfo{"h4", kBlock | kHeading},
    TagInfo{"h5", kBlock | kHeading},
    TagInfo{"h6", kBlock | kHeading},
    TagInfo{"header", kBlock},
    TagInfo{"hr", kVoid | kBlock},
    TagInfo{"i", kFormatting},
    TagInfo{"img", kVoid | kSpecial},
    TagInfo{"input", kVoid | kSpecial},
    TagInfo{"ins", 0},
    TagInfo{"kbd", 0},
    TagInfo{"label", 0},
    TagInfo{"li", kBlock | kListItem},
    TagInfo{"mark", 0},
    TagInfo{"nav", kBlock},
    TagInfo{"ol", kBlock},
    TagInfo{"p", kClosesP | kParagraph},  // special, but the li walk passes it
    TagInfo{"pre", kBlock | kPre},
    TagInfo{"q", 0},
    TagInfo{"s", kFormatting},
    TagInfo{"samp", 0},
    TagInfo{"section", kBlock},
    TagInfo{"small", kFormatting},
    TagInfo{"span", 0},
    TagInfo{"strong", kFormatting},
    TagInfo{"sub", 0},
    TagInfo{"sup", 0},
    TagInfo{"table", kSpecial | kTable},
    TagInfo{"tbody", kSpecial | kSection},
    TagInfo{"td", kSpecial | kCell},
    TagInfo{"tfoot", kSpecial | kSection},
    TagInfo{"th", kSpecial | kCell},
    TagInfo{"thead", kSpecial | kSection},
    TagInfo{"time", 0},
    TagInfo{"tr", kSpecial | kRow},
    TagInfo{"u", kFormatting},
    TagInfo{"ul", kBlock},
    TagInfo{"var", 0},
    TagInfo{"wbr", kVoid | kSpecial},
};

static_assert(std::is_sorted(kTags.begin(), kTags.end(),
                             [](const TagInfo& a, const TagInfo& b) { return a.name < b.name; }));

constexpr int tag_index(std::string_view name) {
  auto it = std::lower_bound(kTags.begin(), kTags.end(), name,
                             [](const TagInfo& t, std::string_view n) { return t.name < n; });
  if (it == kTags.end() || it->name != name) return -1;
  return static_cast<int>(it - kTags.begin());
}

constexpr int kP = tag_index("p");
static_assert(kP >= 0);

// A name of up to 16 bytes packed into two words and its length, so that the lookup of every tag
// compares a few integers instead of calling a byte compare for each candidate.
struct NameKey {
  uint64_t low = 0, high = 0;
  size_t size = 0;
  constexpr bool operator==(const NameKey&) const = default;
};
constexpr size_t kMaxKeyedName = 16;

// Adds the byte at `index` of a name to its key.
constexpr void add_to_key(uint64_t& low, uint64_t& high, size_t index, char c) {
  const uint64_t byte = static_cast<unsigned char>(c);
  if (index < 8) {
    low |= byte << (8 * index);
  } else if (index < kMaxKeyedName) {
    high |= byte << (8 * (index - 8));
  }
}

constexpr NameKey name_key(std::string_view name) {
  uint64_t low = 0, high = 0;
  for (size_t i = 0; i < name.size(); ++i)
    add_to_key(low, high, i, name[i]);
  return {low, high, name.size()};
}

constexpr std::array<NameKey, kTags.size()> kTagKeys = [] {
  std::array<NameKey, kTags.size()> keys{};
  for (size_t i = 0; i < kTags.size(); ++i)
    keys[i] = name_key(kTags[i].name);
  return keys;
}();
static_assert(std::all_of(kTags.begin(), kTags.end(),
                          [](const TagInfo& t) { return t.name.size() <= kMaxKeyedName; }));

// The tags by a hash of their key's first word, for the lookup of every tag read: one look and one
// compare, where a walk through the names of its first letter took several, each a branch. The
// multiplier is the first one from a fixed start that gives every tag a slot of its own.
constexpr int kTagHashBits = 9;
constexpr size_t tag_hash(uint64_t low, uint64_t multiplier) {
  return static_cast<size_t>((low * multiplier) >> (64 - kTagHashBits));
}
constexpr uint64_t kTagHashMultiplier = [] {
  for (uint64_t multiplier = 0x9E3779B97F4A7C15u;; multiplier += 0x2545F4914F6CDD1Eu) {
    std::array<bool, size_t{1} << kTagHashBits> taken{};
    bool fits = true;
    for (const NameKey& key : kTagKeys) {
      bool& slot = taken[tag_hash(key.low, multiplier)];
      if (slot) {
        fits = false;
        break;
      }
      slot = true;
    }
    if (fits) return multiplier;
  }
}();
constexpr std::array<int8_t, size_t{1} << kTagHashBits> kTagByHash = [] {
  std::array<int8_t, size_t{1} << kTagHashBits> slots{};
  slots.fill(-1);
  for (size_t i = 0; i < kTagKeys.size(); ++i)
    slots[tag_hash(kTagKeys[i].low, kTagHashMultiplier)] = static_cast<int8_t>(i);
  return slots;
}();
static_assert(kTags.size() <= 127);

// The index of the tag with this key, -1 for a name the road does not know.
inline int find_tag(const NameKey& key) {
  const int i = kTagByHash[tag_hash(key.low, kTagHashMultiplier)];
  return i >= 0 && kTagKeys[static_cast<size_t>(i)] == key ? i : -1;
}

int find_tag(std::string_view name) {
  return find_tag(name_key(name));
}

// What the serialiser writes for each known element's tags: its start tag up to the attributes
// ("<name") and its end tag ("</name>"), each appended whole.
struct TagMarkup {
  std::array<char, kMaxKeyedName + 1> start_text{};
  std::array<char, kMaxKeyedName + 3> end_text{};
  size_t size = 0;  // of the name
};
constexpr std::array<TagMarkup, kTags.size()> kTagMarkup = [] {
  std::array<TagMarkup, kTags.size()> markup{};
  for (size_t i = 0; i < kTags.size(); ++i) {
    TagMarkup& m = markup[i];
    const std::string_view name = kTags[i].name;
    m.size = name.size();
    m.start_text[0] = '<';
    m.end_text[0] = '<';
    m.end_text[1] = '/';
    for (size_t k = 0; k < name.size(); ++k) {
      m.start_text[1 + k] = name[k];
      m.end_text[2 + k] = name[k];
    }
    m.end_text[2 + name.size()] = '>';
  }
  return markup;
}();

// Text the tokenizer takes as it stands: valid UTF-8 without carriage returns (which the input
// stream turns into line feeds) and NUL (which the tree construction drops or replaces, by where it
// stands). The other control characters and the noncharacters are parse errors the standard keeps
// as they stand, and gumbo's road keeps them too (KeptCharacters.h).
bool is_plain_text(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  for (;;) {
    // Most of a page is ASCII: skip it in blocks, and decode only what is left.
    i += byte_scan::plain_ascii_run(s, i);
    if (i >= n) return true;
    // One or more encoded characters or controls follow, up to the next plain ASCII byte.
    do {
      const unsigned char c = p[i];
      if (c < 0x80) {
        if (c == '\0' || c == '\r') return false;
        ++i;  // another control, or DEL
        continue;
      }
      // A stray continuation byte, no UTF-8 lead byte, or a sequence that is not well formed.
      const size_t length = decode_utf8(s, i).length;
      if (length == 0) return false;
      i += length;
    } while (i < n && !(p[i] >= 0x20 && p[i] < 0x7F));
  }
}

}  // namespace

namespace {

// The road itself: what the standard's tree construction does with the text, reduced to plain
// nesting, reported to a sink that either builds the tree (`WellFormedParser`) or writes the
// markup the tree serialises to (`BodyWriter`), so that both follow the same decisions.
//
// A sink has: begin(); text(text, escapes) for non-empty text in the current element (adjacent runs
// may come in several calls; the view lasts only for the call; `escapes` false when it holds none
// of the bytes the serialiser escapes in text); comment(data); open(tag index,
// attributes) for a start tag (void elements get no close; the sink may take the attributes or
// leave them to be reused); close() for the end of the current element; paragraph() for the empty
// p the standard makes of a stray "</p>".
template <class Sink>
class WellFormedRoad {
 public:
  WellFormedRoad(std::string_view text, Sink& sink) : s_(text), sink_(sink) {}

  bool run() {
    if (!is_plain_text(s_)) return false;
    sink_.begin();
    counts_.fill(0);
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '<') {
        if (!markup()) return false;
      } else if (c == '&') {
        if (!text_reference()) return false;
      } else {
        // Until the pending text holds a byte the serialiser escapes, the scan for its end looks
        // for those too.
        size_t stop = text_escapes_ ? byte_scan::find_any_of<'<', '&'>(s_, i_ + 1)
                                    : byte_scan::find_any_of<'<', '&', '>', '\xC2'>(s_, i_);
        if (stop < s_.size() && (s_[stop] == '>' || s_[stop] == '\xC2')) {
          text_escapes_ = true;
          stop = byte_scan::find_any_of<'<', '&'>(s_, stop + 1);
        }
        add_text(i_, stop);
        i_ = stop;
      }
    }
    if (!flush_text()) return false;
    while (!stack_.empty())
      pop();
    return true;
  }

 private:
  void pop() {
    sink_.close();
    stack_.pop_back();
  }
  uint16_t current_flags() const { return stack_.empty() ? 0 : kTags[stack_.back()].flags; }

  // The text read since the last flush. Until a reference is decoded in it, it is the source's own
  // bytes text_begin_ to text_end_ (everything read as text in between is), and the sink gets a
  // view of them; the first decoded reference copies it into text_, which gathers the rest. Most
  // text has no reference, and so is neither copied nor scanned twice on its way to the sink.
  std::string_view pending_text() const {
    return text_copied_ ? std::string_view(text_) : s_.substr(text_begin_, text_end_ - text_begin_);
  }

  // The source's bytes from `begin` to `end` are text.
  void add_text(size_t begin, size_t end) {
    if (text_copied_) {
      text_.append(s_.substr(begin, end - begin));
      return;
    }
    if (text_begin_ == text_end_) text_begin_ = begin;
    text_end_ = end;
  }

  void add_decoded(char c) {
    text_escapes_ = true;
    if (!text_copied_) {
      text_.assign(pending_text());
      text_copied_ = true;
    }
    text_ += c;
  }

  // Pending text goes into the current node, joined to a text node already last there.
  bool flush_text() {
    std::string_view text = pending_text();
    if (!in_body_) {
      // Before the body starts, white space goes nowhere.
      size_t n = 0;
      while (n < text.size() && is_ascii_space(text[n]))
        ++n;
      text.remove_prefix(n);
    }
    if (!text.empty()) {
      in_body_ = true;
      if (current_flags() & kTableBox) {
        for (char c : text)
          if (!is_ascii_space(c)) return false;  // the standard would move it out of the table
      }
      sink_.text(text, text_escapes_);
    }
    text_begin_ = text_end_ = 0;
    text_copied_ = false;
    text_escapes_ = false;
    text_.clear();
    return true;
  }

  // At "&", the character it stands for, and moves past what it read: the four escapes the
  // renderer writes are decoded; any other character reference is left to gumbo (nothing is
  // answered); an "&" that starts none stays as it is.
  std::optional<char> reference() {
    const std::string_view rest = s_.substr(i_ + 1);
    if (rest.empty() || !(is_ascii_alnum(rest[0]) || rest[0] == '#')) {
      ++i_;
      return '&';
    }
    static constexpr std::pair<std::string_view, char> kKnown[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}};
    for (const auto& [name, decoded] : kKnown) {
      if (rest.starts_with(name)) {
        i_ += 1 + name.size();
        return decoded;
      }
    }
    return std::nullopt;
  }

  bool text_reference() {
    const size_t at = i_;
    const std::optional<char> c = reference();
    if (!c) return false;
    if (i_ == at + 1) {
      text_escapes_ = true;
      add_text(at, i_);  // the "&" as it stands
    } else {
      add_decoded(*c);
    }
    return true;
  }

  bool markup() {
    const std::string_view rest = s_.substr(i_);
    if (rest.size() < 2) {  // a "<" at the very end is text
      text_escapes_ = true;
      add_text(i_, i_ + 1);
      ++i_;
      return true;
    }
    const char next = rest[1];
    if (is_ascii_alpha(next)) return start_tag();
    if (next == '/') return end_tag();
    if (next == '!') return comment();
    if (next == '?') return false;
    text_escapes_ = true;
    add_text(i_, i_ + 1);  // not a tag: the "<" is text
    ++i_;
    return true;
  }

  bool comment() {
    if (!s_.substr(i_).starts_with("<!--")) return false;
    const size_t start = i_ + 4;
    const std::string_view after = s_.substr(start);
    if (after.starts_with(">") || after.starts_with("->")) return false;
    const size_t end = s_.find("-->", start);
    if (end == std::string_view::npos) return false;
    const std::string_view data = s_.substr(start, end - start);
    if (data.find("--!") != std::string_view::npos) return false;
    if (!flush_text()) return false;
    if (!in_body_) return false;  // it would belong to the document or the html element
    sink_.comment(data);
    i_ = end + 3;
    return true;
  }

  // The tag name at i_ (after "<" or "</"), in lower case, as the key it is looked up by.
  NameKey read_name() {
    const auto [end, has_upper] = byte_scan::find_name_end<'/', '>'>(s_, i_);
    const size_t size = end - i_;
    uint64_t low = 0, high = 0;
    if (std::endian::native == std::endian::little && !has_upper && size <= kMaxKeyedName &&
        i_ + kMaxKeyedName <= s_.size()) {
      // The key is the name's bytes as they stand, read in two words and cut to its length.
      std::memcpy(&low, s_.data() + i_, 8);
      std::memcpy(&high, s_.data() + i_ + 8, 8);
      low &= size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
      high &= size >= 16 ? ~uint64_t{0} : size <= 8 ? 0 : (uint64_t{1} << (8 * (size - 8))) - 1;
    } else {
      for (size_t k = 0; k < size; ++k)
        add_to_key(low, high, k, ascii_lower(s_[i_ + k]));
    }
    i_ = end;
    return {low, high, size};
  }

  bool end_tag() {
    i_ += 2;
    if (i_ >= s_.size() || !is_ascii_alpha(s_[i_])) return false;
    const int tag = find_tag(read_name());
    if (tag < 0) return false;
    while (i_ < s_.size() && is_ascii_space(s_[i_]))
      ++i_;
    if (i_ >= s_.size() || s_[i_] != '>') return false;
    ++i_;
    if (!flush_text()) return false;
    const uint16_t flags = kTags[tag].flags;
    if (!stack_.empty() && stack_.back() == tag) {
      --counts_[tag];
      if (flags & kHeading) --open_headings_;
      pop();
      return true;
    }
    // An end tag with no such element open is dropped, as the standard does, except those that
    // make an element (p, br), the heading ones (any open heading closes), and anything inside a
    // table's own parts.
    if (counts_[tag] > 0) return false;
    if (flags & kLineBreak) return false;
    if (!in_body_) return true;  // before the body, the standard drops it
    if (flags & kParagraph) {
      // The standard makes an empty paragraph for it (as after a block closed the paragraph).
      if (current_flags() & kTableBox) return false;
      sink_.paragraph();
      return true;
    }
    if ((flags & kHeading) && open_headings_ > 0) return false;
    if (current_flags() & kTableBox) return false;
    return true;
  }

  bool start_tag() {
    ++i_;
    const int tag = find_tag(read_name());
    if (tag < 0) return false;
    const uint16_t flags = kTags[tag].flags;

    std::vector<Attribute>& attributes = attributes_;
    // The last tag's attributes are put aside, so that this tag's are read into their strings'
    // room instead of new strings.
    for (Attribute& a : attributes)
      spare_.push_back(std::move(a));
    attributes.clear();
    bool self_closing = false;
    for (;;) {
      while (i_ < s_.size() && is_ascii_space(s_[i_]))
        ++i_;
      if (i_ >= s_.size()) return false;
      if (s_[i_] == '>') {
        ++i_;
        break;
      }
      if (s_[i_] == '/') {
        if (i_ + 1 >= s_.size() || s_[i_ + 1] != '>' || !(flags & kVoid)) return false;
        self_closing = true;
        i_ += 2;
        break;
      }
      if (!attribute(attributes)) return false;
    }
    (void)self_closing;  // acknowledged on void elements, as the standard does

    if (!flush_text()) return false;
    if (!can_open(tag, flags)) return false;
    in_body_ = true;

    if (!(flags & kVoid) && stack_.size() >= kMaxElementDepth)
      return false;  // gumbo's road bounds the depth
    sink_.open(tag, attributes);
    if (flags & kVoid) return true;
    stack_.push_back(tag);
    ++counts_[tag];
    if (flags & kHeading) ++open_headings_;
    if ((flags & kPre) && i_ < s_.size() && s_[i_] == '\n') ++i_;
    return true;
  }

  // Whether the element goes into the current node by plain nesting, after closing an open p that
  // it closes.
  bool can_open(int tag, uint16_t flags) {
    const uint16_t here = current_flags();
    if (here & kTableBox) {
      if (here & kTable) return (flags & kSection) != 0;
      if (here & kSection) return (flags & kRow) != 0;
      return (flags & kCell) != 0;  // in a row
    }
    if (flags & (kSection | kRow | kCell)) return false;  // table parts outside their place
    if ((flags & kAnchor) && counts_[tag] > 0) return false;
    if (flags & (kListItem | kDefItem)) {
      // The standard closes an open li (dd or dt) that only phrasing, address, div and p
      // elements stand above.
      for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const uint16_t f = kTags[*it].flags;
        if (f & flags & (kListItem | kDefItem)) return false;
        if (f & kSpecial) break;
      }
    }
    // A p is only ever open here with phrasing content above it, so it is always in button scope.
    // The block closes it; that stays plain nesting only when nothing is open inside it. (A table
    // does not close it: pages without a doctype are parsed in quirks mode.)
    if (counts_[kP] > 0) {
      if (flags & kTable) return false;
      if (flags & kClosesP) {
        if (stack_.back() != kP) return false;
        --counts_[kP];
        pop();
      }
    }
    if ((flags & kHeading) && (current_flags() & kHeading)) return false;
    return true;
  }

  bool attribute(std::vector<Attribute>& attributes) {
    const auto [end, has_upper] = byte_scan::find_name_end<'/', '>', '=', '"', '\'', '<'>(s_, i_);
    // A quote or "<" in the name is an error the standard recovers from; left to gumbo.
    if (end < s_.size() && (s_[end] == '"' || s_[end] == '\'' || s_[end] == '<')) return false;
    if (end == i_ || end >= s_.size()) return false;
    // Read into its place in the list: a refusal ends the road, so nothing half-read needs taking
    // out again.
    if (attributes.empty()) attributes.reserve(2);
    if (spare_.empty()) {
      attributes.emplace_back();
    } else {
      attributes.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    Attribute& attribute = attributes.back();
    std::string& name = attribute.name;
    std::string& value = attribute.value;
    name.assign(s_.substr(i_, end - i_));
    value.clear();
    i_ = end;
    if (has_upper) {
      for (char& c : name)
        c = ascii_lower(c);
    }
    if (s_[i_] == '=') {
      ++i_;
      if (i_ >= s_.size()) return false;
      const char quote = s_[i_];
      if (quote != '"' && quote != '\'') return false;
      ++i_;
      for (;;) {
        const size_t run = quote == '"' ? byte_scan::find_any_of<'"', '&'>(s_, i_)
                                        : byte_scan::find_any_of<'\'', '&'>(s_, i_);
        value.append(s_.substr(i_, run - i_));
        i_ = run;
        if (i_ >= s_.size()) return false;
        if (s_[i_] == quote) {
          ++i_;
          break;
        }
        const std::optional<char> c = reference();
        if (!c) return false;
        value += *c;
      }
      // Another attribute straight after the quote is an error the standard recovers from.
      if (i_ < s_.size() && !is_ascii_space(s_[i_]) && s_[i_] != '>' && s_[i_] != '/') return false;
    } else {
      size_t j = i_;
      while (j < s_.size() && is_ascii_space(s_[j]))
        ++j;
      if (j < s_.size() && s_[j] == '=') return false;  // "name = value"
    }
    for (size_t k = 0; k + 1 < attributes.size(); ++k)
      if (attributes[k].name == name) return false;  // the standard keeps the first; left to gumbo
    return true;
  }

  std::string_view s_;
  Sink& sink_;
  size_t i_ = 0;
  std::vector<int> stack_;  // the tags of the open elements
  std::array<int, kTags.size()> counts_{};
  int open_headings_ = 0;
  bool in_body_ = false;  // whether anything went into the body yet
  size_t text_begin_ = 0, text_end_ = 0;
  bool text_copied_ = false;
  // Whether the pending text may hold a byte the serialiser escapes ("&", "<", ">", a U+00A0's
  // first byte); text without one is written as it stands, without a second scan.
  bool text_escapes_ = false;
  std::string text_;
  // The attributes of the start tag being read; their vector is kept for the next tag unless the
  // sink takes it.
  std::vector<Attribute> attributes_;
  std::vector<Attribute> spare_;  // attributes of earlier tags, to be read into again
};

}  // namespace

// Builds the tree as the road reads; a friend of Node, as the gumbo road's builder is.
class WellFormedParser {
 public:
  NodeRef parse(std::string_view text) {
    WellFormedRoad<WellFormedParser> road(text, *this);
    if (!road.run()) return nullptr;
    take_children(*body_, 0);
    return document_;
  }

  void begin() {
    document_ = Node::make(NodeType::Document);
    NodeRef html = element("html");
    NodeRef head = element("head");
    NodeRef body = element("body");
    body_ = body.get();
    append(*html, std::move(head));
    append(*html, std::move(body));
    append(*document_, std::move(html));
  }

  void text(std::string_view text, bool /*escapes*/) {
    auto& siblings = children_here();
    if (!siblings.empty() && siblings.back()->is_text()) {
      siblings.back()->data_ += text;
    } else {
      NodeRef t = Node::make(NodeType::Text);
      t->data_ = std::string(text);
      append_here(std::move(t));
    }
  }

  void comment(std::string_view data) {
    NodeRef c = Node::make(NodeType::Comment);
    c->data_ = std::string(data);
    append_here(std::move(c));
  }

  void open(int tag, std::vector<Attribute>& attributes) {
    NodeRef el = Node::make(NodeType::Element);
    el->tag_ = std::string(kTags[tag].name);
    el->attributes_ = std::move(attributes);
    Node* raw = el.get();
    append_here(std::move(el));
    if (!(kTags[tag].flags & kVoid)) stack_.push_back(raw);
  }

  // Closes the current element.
  void close() {
    take_children(*stack_.back(), stack_.size());
    stack_.pop_back();
  }

  void paragraph() { append_here(element("p")); }

 private:
  static NodeRef element(std::string_view name) {
    NodeRef n = Node::make(NodeType::Element);
    n->tag_ = std::string(name);
    return n;
  }

  static void append(Node& parent, NodeRef child) {
    child->parent_ = &parent;
    parent.children_.push_back(std::move(child));
  }

  Node& current() const { return stack_.empty() ? *body_ : *stack_.back(); }

  // The children of the open elements are gathered in one list per depth (0: the body's) and
  // handed to their element when it closes, in a vector of the right size: a node's vector
  // growing child by child would allocate several times for most elements.
  std::vector<NodeRef>& children_here() {
    if (pending_.size() <= stack_.size()) pending_.resize(stack_.size() + 1);
    return pending_[stack_.size()];
  }

  void append_here(NodeRef child) {
    child->parent_ = &current();
    children_here().push_back(std::move(child));
  }

  void take_children(Node& node, size_t depth) {
    if (depth >= pending_.size() || pending_[depth].empty()) return;
    auto& list = pending_[depth];
    node.children_.assign(std::make_move_iterator(list.begin()),
                          std::make_move_iterator(list.end()));
    list.clear();
  }

  NodeRef document_;
  Node* body_ = nullptr;
  std::vector<Node*> stack_;
  std::vector<std::vector<NodeRef>> pending_;
};

namespace {

// The markup written so far, appended to in place: std::string's appends are calls into the
// library, one for each piece, and every tag is written in several small pieces.
class Markup {
 public:
  explicit Markup(size_t capacity) : text_(std::max<size_t>(capacity, 64), '\0') {}

  void append(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void append(char c) {
    *room(1) = c;
    ++size_;
  }
  // The first `size` bytes of `bytes`; the whole array is copied, as a few moves of fixed size.
  template <size_t N>
  void append_first(const std::array<char, N>& bytes, size_t size) {
    std::memcpy(room(N), bytes.data(), N);
    size_ += size;
  }

  std::string take() {
    text_.resize(size_);
    return std::move(text_);
  }

 private:
  char* room(size_t n) {
    if (text_.size() - size_ < n) [[unlikely]]
      grow(n);
    return text_.data() + size_;
  }
  [[gnu::noinline]] void grow(size_t n) { text_.resize(std::max(text_.size() * 2, size_ + n)); }

  std::string text_;  // its size is the room there is; the markup is its first size_ bytes
  size_t size_ = 0;
};

// Writes what the serialiser writes for the body of the tree the road builds, as it goes.
class BodyWriter {
 public:
  BodyWriter(const BodyRewrite& rewrite, size_t size_hint)
      : rewrite_(rewrite),
        collect_tag_(rewrite.collect_text_of.empty() ? -1 : find_tag(rewrite.collect_text_of)),
        out_(size_hint + size_hint / 8) {}

  void begin() {}

  void text(std::string_view text, bool escapes) {
    if (!open_.empty()) {
      Open& here = open_.back();
      // The serialiser doubles a line break that starts a pre element's first child.
      if (!here.has_children && (kTags[here.tag].flags & kPre) && text.front() == '\n')
        out_.append('\n');
      here.has_children = true;
    }
    if (escapes)
      escaping::append_escaped<false>(out_, text);
    else
      out_.append(text);
    for (auto& collected : collecting_)
      collected.text += text;
  }

  void comment(std::string_view data) {
    mark_child();
    out_.append("<!--");
    out_.append(data);
    out_.append("-->");
  }

  void open(int tag, std::vector<Attribute>& attributes) {
    mark_child();
    const std::string_view name = kTags[tag].name;
    if (rewrite_.attributes) rewrite_.attributes(name, attributes);
    out_.append_first(kTagMarkup[tag].start_text, kTagMarkup[tag].size + 1);
    for (const auto& a : attributes) {
      out_.append(' ');
      out_.append(a.name);
      out_.append("=\"");
      escaping::append_escaped<true>(out_, a.value);
      out_.append('"');
    }
    out_.append('>');
    if (kTags[tag].flags & kVoid) return;
    open_.push_back({tag, false});
    if (tag == collect_tag_) collecting_.push_back({open_.size(), {}});
  }

  void close() {
    const int tag = open_.back().tag;
    if (!collecting_.empty() && collecting_.back().depth == open_.size()) {
      if (rewrite_.append) out_.append(rewrite_.append(collecting_.back().text));
      collecting_.pop_back();
    }
    open_.pop_back();
    out_.append_first(kTagMarkup[tag].end_text, kTagMarkup[tag].size + 3);
  }

  void paragraph() {
    mark_child();
    out_.append("<p></p>");
  }

  std::string take_output() { return out_.take(); }

 private:
  struct Open {
    int tag;
    bool has_children;
  };
  struct Collected {
    size_t depth;  // of its element in open_
    std::string text;
  };
  void mark_child() {
    if (!open_.empty()) open_.back().has_children = true;
  }

  const BodyRewrite& rewrite_;
  const int collect_tag_;  // the element whose text is collected, if it is one the road knows
  Markup out_;
  std::vector<Open> open_;
  std::vector<Collected> collecting_;
};

}  // namespace

std::optional<std::string> rewrite_body(std::string_view html, const BodyRewrite& rewrite) {
  BodyWriter writer(rewrite, html.size());
  WellFormedRoad<BodyWriter> road(html, writer);
  if (!road.run()) return std::nullopt;
  return writer.take_output();
}

namespace detail {

NodeRef parse_well_formed(std::string_view html) {
  return WellFormedParser().parse(html);
}

}  // namespace detail

}  // namespace platform::html
