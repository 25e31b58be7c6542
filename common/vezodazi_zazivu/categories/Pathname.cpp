/*
 * Holds a path as text and answers questions about it in two ways: by rules on the characters, and
 * by asking the system through the posix helpers. The text rules rest on chop_basename, which
 * takes the last name off a path; splitting, joining, cleaning and climbing repeat it until no
 * name is left. Resolving links is separate work, done by a Resolver that examines one name after
 * another on disk. Operations that yield a path build a new value, and both constructors refuse
 * text with a zero byte. What touches the disk asks afresh on each call, since no file status is
 * kept in the object.
 */
#include "common/vezodazi_zazivu/categories/Pathname.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/foundation/PathMatching.h"
#include "platform/foundation/TextRanges.h"

namespace posix = platform::foundation::posix;
namespace path_matching = platform::foundation::path_matching;

const std::regex Pathname::SEPARATOR_PAT("/");

namespace {

// The empty text does not count as separators, so callers can tell "" from "/".
bool only_separators(std::string_view t) {
  return !t.empty() && t.find_first_not_of('/') == std::string_view::npos;
}

std::string_view without_trailing_separators(std::string_view t) {
  while (t.size() > 1 && t.back() == '/')
    t.remove_suffix(1);
  return t;
}

// The extension of the last name after its leading periods (from its last period), or nothing.
std::optional<std::string> extension_of(std::string_view path) {
  const std::string name = Pathname::Text::base_name(path);
  if (name == "/") return std::nullopt;
  // Leading periods belong to the name: ".bashrc" has no extension, while ".a.rb" has ".rb".
  const size_t lead = name.find_first_not_of('.');
  if (lead == std::string::npos) return std::nullopt;
  const size_t dot = name.rfind('.');
  // A period at the very end gives nothing, so "a." has no extension. The result keeps its period,
  // unlike Categories::path_extension.
  if (dot == std::string::npos || dot < lead || dot + 1 == name.size()) return std::nullopt;
  return name.substr(dot);
}

// A printable character of the display form: everything but ASCII and C1 controls.
bool is_c1_control(std::string_view t, size_t i) {
  // U+0080 to U+009F are written in UTF-8 as the byte C2 followed by 80 to 9F. The length is
  // tested before the second byte is read.
  return static_cast<unsigned char>(t[i]) == 0xC2 && i + 1 < t.size() &&
         static_cast<unsigned char>(t[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(t[i + 1]) <= 0x9F;
}

void append_hex(std::string& out, unsigned char c) {
  // The escape takes four characters and the closing zero, so eight bytes are enough.
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

// Puts a backslash before each character that has a meaning in a regular expression, so that the
// literal matches itself: "a.b" becomes "a\.b" and does not match "axb".
std::string escaped_literal(std::string_view literal) {
  static const std::string_view special = "\\^$.|?*+()[]{}/";
  std::string out;
  for (char c : literal) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A replacement text with its escapes filled in from the match.
std::string expand_replacement(std::string_view repl, const std::smatch& m) {
  std::string out;
  for (size_t i = 0; i < repl.size(); ++i) {
    // A backslash at the very end has nothing to escape and is copied as it is.
    if (repl[i] != '\\' || i + 1 == repl.size()) {
      out += repl[i];
      continue;
    }
    // The index moves past the escaped character, so in a doubled backslash followed by "1" the
    // pair is used up and the "1" stays plain text.
    const char n = repl[++i];
    if (n == '&' || n == '0') {
      out += m.str(0);
    } else if (n >= '1' && n <= '9') {
      const size_t g = static_cast<size_t>(n - '0');
      // A group that does not exist or took no part in the match adds nothing.
      if (g < m.size() && m[g].matched) out += m.str(g);
    } else if (n == '`') {
      out += m.prefix().str();
    } else if (n == '\'') {
      out += m.suffix().str();
    } else if (n == '+') {
      // Looks for the last group that matched. The index is tested before it is lowered, so with
      // three entries it visits 2 and 1 and leaves out entry 0, the whole match.
      for (size_t g = m.size(); g-- > 1;) {
        if (m[g].matched) {
          out += m.str(g);
          break;
        }
      }
    } else if (n == '\\') {
      out += '\\';
    } else {
      // An unknown escape keeps its backslash.
      out += '\\';
      out += n;
    }
  }
  return out;
}

std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  return out;
}

// Absolute path text of resolved names.
std::string absolute_of(const std::vector<std::string>& names) {
  return "/" + joined_names(names);
}

// Empty pieces are skipped, so "//a//b/" gives "a" and "b". Whether the path was absolute or ended
// in "/" is lost, and callers must look at the text for that.
std::vector<std::string> names_of(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) out.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Resolution of names against the disk, links replaced by their targets. Each path examined is
// remembered with what it resolved to, so a link met twice is read once and a link met again while
// it is still being resolved is a circle (ELOOP).
class Resolver {
 public:
  // Resolves the names of `path` on top of `resolved`. With `last_may_be_missing`, a missing last
  // name stays unresolved (when the text has nothing after it).
  void walk(std::vector<std::string>& resolved, std::string_view path, bool last_may_be_missing) {
    const std::vector<std::string> names = names_of(path);
    const bool text_ends_with_name = !path.empty() && path.back() != '/';
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (name == ".") continue;
      if (name == "..") {
        // Names before this one already have their links replaced, so ".." goes to the parent of
        // the real folder and not of the link. At the root it changes nothing.
        if (!resolved.empty()) resolved.pop_back();
        continue;
      }
      resolved.push_back(name);
      const std::string candidate = absolute_of(resolved);
      auto known = known_.find(candidate);
      if (known != known_.end()) {
        // The path is a link whose target is still being walked further up the call chain, so
        // following it again would not end.
        if (known->second.in_progress) throw posix::PathError(ELOOP, "realpath", candidate);
        // For a link, the remembered target replaces the whole list. For an ordinary file or
        // folder there is no target, and the name just added stays.
        if (known->second.target) resolved = *known->second.target;
        continue;
      }
      const auto status = posix::lstat_if_any(candidate);
      if (!status) {
        // errno is copied at once, because later calls may overwrite it.
        const int err = errno;
        // The missing name is already in the list, so returning here keeps it in the result. A
        // final "/" rules this out: "new" may be missing but "new/" may not.
        if (err == ENOENT && last_may_be_missing && i + 1 == names.size() && text_ends_with_name)
          return;
        throw posix::PathError(err, "lstat", candidate);
      }
      if (!status->is_symbolic_link()) {
        known_[candidate] = Known{};
        continue;
      }
      // The mark must be set before the target is walked, since the circle test above depends on
      // it.
      known_[candidate] = Known{true, std::nullopt};
      const std::string target = posix::readlink(candidate);
      // A relative target is read from the folder that holds the link, so the link's own name goes
      // first. For /a/l pointing to "../b" the list goes from a, l to a, then to nothing, then to
      // b. An absolute target starts again from the root.
      resolved.pop_back();
      if (!target.empty() && target[0] == '/') resolved.clear();
      // A target has to exist in full, so a final link that points to nothing is an error even
      // where a missing last name is allowed.
      walk(resolved, target, false);
      known_[candidate] = Known{false, resolved};
    }
  }

 private:
  struct Known {
    bool in_progress = false;
    std::optional<std::vector<std::string>> target;  // for a link, what it resolved to
  };
  std::unordered_map<std::string, Known> known_;
};

// The clean-up of an absolute path for expand_path: repeated separators and "." names removed,
// ".." taken lexically (never above the root), no trailing separator.
std::string standardized(std::string_view path) {
  // Works on the text alone: "/a/./b/../c/" gives "/a/c" even if b is a link to somewhere else.
  std::vector<std::string> names;
  for (auto& name : names_of(path)) {
    if (name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(std::move(name));
  }
  return absolute_of(names);
}

// "~" and "~user" at the start replaced by the home folder; unchanged for an unknown user.
std::string expanding_tilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  // The name starts after the "~", so its length is the slash position less one: in "~user/x" the
  // slash is at 5 and four characters are taken.
  const std::string user =
      path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? "" : path.substr(slash);
  if (user.empty()) return posix::home_folder() + rest;
  const auto home = posix::home_folder_of(user);
  if (!home) return path;
  return *home + rest;
}

// A leading "~" counts as absolute because it stands for a home folder, so no base folder is put
// before it.
bool is_foundation_absolute(std::string_view path) {
  return !path.empty() && (path[0] == '/' || path[0] == '~');
}

std::string expanded(const std::string& path, const std::optional<std::string>& base) {
  if (!is_foundation_absolute(path)) {
    std::string folder = base ? *base : posix::getcwd();
    // A relative base is first expanded against the current folder: "x" with base "a" in "/w"
    // gives "/w/a/x". The inner call has no base, so it uses the current folder.
    if (!is_foundation_absolute(folder)) folder = expanded(folder, std::nullopt);
    if (path == "." && folder == "/") return "/";
    return standardized(expanding_tilde(folder) + "/" + path);
  }
  const std::string tilde = expanding_tilde(path);
  // An unknown user is recognised by the text coming back unchanged from the expansion. The name
  // is then cut out once more for the message.
  if (path[0] == '~' && tilde == path) {
    const size_t slash = path.find('/');
    throw std::invalid_argument("user " +
                                path.substr(1, slash == std::string::npos ? slash : slash - 1) +
                                " doesn't exist");
  }
  return standardized(tilde);
}

std::string without_trailing_for_call(const std::string& path) {
  return std::string(without_trailing_separators(path));
}

}  // namespace

// ---- Construction and text forms --------------------------------------------------------------

std::string Pathname::checked(std::string text) {
  // A std::string may hold a zero byte, but a system call takes the path to end there and would
  // act on a shorter path.
  if (text.find('\0') != std::string::npos)
    throw std::invalid_argument("pathname contains \\0: " + quoted(text));
  return text;
}

Pathname::Pathname(std::string path) : path_(checked(std::move(path))) {}

Pathname::Pathname(const platform::foundation::Url& url) {
  // The path comes with its escapes replaced, which is why the zero-byte check follows the
  // conversion.
  const auto path = Categories::to_path(url);
  if (!path) throw std::invalid_argument("not a file URL: " + url.absolute_string());
  path_ = checked(*path);
}

std::string Pathname::inspect() const {
  return "#<Pathname:" + path_ + ">";
}

// Taken from the exact text without clean-up, so "a//b" and "a/b" are hashed as different texts.
uint64_t Pathname::hash() const {
  return std::hash<std::string>{}(path_);
}

// The separator ranks below every other character, so what lies in a folder sorts next to it:
// "a/b" comes before "a-b", although "-" has the lower code. Zero is free for this because a path
// holds no zero byte. Bytes compare unsigned, which puts non-ASCII names after ASCII ones, and a
// path comes before its own extensions.
std::strong_ordering operator<=>(const Pathname& a, const Pathname& b) {
  const size_t n = std::min(a.path_.size(), b.path_.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a.path_[i]);
    auto cb = static_cast<unsigned char>(b.path_[i]);
    if (ca == '/') ca = 0;
    if (cb == '/') cb = 0;
    if (ca != cb) return ca <=> cb;
  }
  return a.path_.size() <=> b.path_.size();
}

// Gives text in double quotes for error messages, with control characters made visible and valid
// UTF-8 kept readable. In the switch, "continue" moves on to the next character, while the default
// case leaves it for the tests below.
std::string Pathname::quoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\v':
        out += "\\v";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case 0x1B:
        out += "\\e";
        continue;
      case '#':
        // A "#" is escaped just where "$", "@" or "{" follows, the pairs that begin an
        // interpolation in a Ruby string; elsewhere it is plain.
        if (i + 1 < text.size() && (text[i + 1] == '$' || text[i + 1] == '@' || text[i + 1] == '{'))
          out += '\\';
        out += '#';
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      append_hex(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const size_t n = platform::foundation::text::utf8_sequence_length(text, i);
               n > 0 && !is_c1_control(text, i)) {
      out += text.substr(i, n);
      // The loop adds one itself, so the index moves by one less than the length of the sequence.
      i += n - 1;
    } else {
      // A byte that starts no valid sequence is escaped alone, and reading resumes at the next
      // byte. A C1 control is valid, so both its bytes are escaped: C2 85 gives "\xC2\x85".
      const size_t bytes = n > 0 ? n : 1;
      for (size_t k = 0; k < bytes; ++k)
        append_hex(out, static_cast<unsigned char>(text[i + k]));
      i += bytes - 1;
    }
  }
  return out + "\"";
}

// ---- Substitution ------------------------------------------------------------------------------

Pathname::Pattern::Pattern(std::string_view literal) : re_(escaped_literal(literal)) {}

// Replaces the first match and leaves later ones alone. The match refers into path_, which stays
// alive and unchanged during the callback. The new text passes through the constructor, so a zero
// byte from the callback is refused.
Pathname Pathname::sub(const Pattern& pattern,
                       const std::function<std::string(const std::smatch&)>& replace) const {
  std::smatch m;
  if (!std::regex_search(path_, m, pattern.regex())) return *this;
  return Pathname(m.prefix().str() + replace(m) + m.suffix().str());
}

Pathname Pathname::sub(const Pattern& pattern, std::string_view replacement) const {
  return sub(pattern, [&](const std::smatch& m) { return expand_replacement(replacement, m); });
}

Pathname Pathname::sub(const Pattern& pattern,
                       const std::map<std::string, std::string>& replacements) const {
  return sub(pattern, [&](const std::smatch& m) {
    const auto it = replacements.find(m.str(0));
    // A match with no entry in the map is removed from the path.
    return it == replacements.end() ? std::string() : it->second;
  });
}

Pathname Pathname::sub_ext(std::string_view extension) const {
  std::string text = path_;
  // The extension is found without regard to trailing separators, so the text may not end with it.
  // "a.rb" with ".o" gives "a.o", and for "a.rb/" nothing is cut before the new extension is
  // added.
  if (const auto ext = extension_of(path_); ext && text.ends_with(*ext))
    text.resize(text.size() - ext->size());
  return Pathname(text + std::string(extension));
}

// ---- Text rules --------------------------------------------------------------------------------

std::string Pathname::Text::base_name(std::string_view t) {
  // The empty text and the root have no last name and give "" and "/", which chop_basename takes
  // as its sign to stop. "/a/b/" gives "b".
  if (t.empty()) return "";
  if (only_separators(t)) return "/";
  t = without_trailing_separators(t);
  const size_t slash = t.rfind('/');
  return std::string(slash == std::string_view::npos ? t : t.substr(slash + 1));
}

// Cuts the last name off by text: "/a//b" gives "/a", "//a/b" gives "/a", "a" gives ".", and "/a"
// gives "/". The empty text gives "." and a text of separators gives "/", which the clean-up
// functions use when no names are left.
std::string Pathname::Text::parent(std::string_view t) {
  const std::string_view s =
      only_separators(t) ? std::string_view() : without_trailing_separators(t);
  if (s.empty()) return t.empty() ? "." : "/";
  const size_t slash = s.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view before = s.substr(0, slash);
  while (!before.empty() && before.back() == '/')
    before.remove_suffix(1);
  if (before.empty()) return "/";
  // A leading run of separators counts as one.
  const size_t lead = before.find_first_not_of('/');
  // The text here is neither empty nor ends in "/", so a character other than a separator was
  // found and the position is valid.
  if (lead > 1) before.remove_prefix(lead - 1);
  return std::string(before);
}

std::string Pathname::Text::joined(std::initializer_list<std::string_view> texts) {
  std::string out;
  bool first = true;
  for (std::string_view next : texts) {
    if (first) {
      out = next;
      first = false;
      continue;
    }
    if (out.empty() || out.back() != '/') {
      // An empty next text still adds the separator, so joining "a" with "" gives "a/". The
      // functions for trailing separators use this.
      if (next.empty() || next[0] != '/') out += '/';
    } else if (!next.empty() && next[0] == '/') {
      // When both sides bring separators, those of the next text are kept and those on the left
      // go: "a//" and "/b" give "a/b".
      while (!out.empty() && out.back() == '/')
        out.pop_back();
    }
    out += next;
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> Pathname::Text::chop_basename(
    std::string_view t) {
  const std::string base = base_name(t);
  if (base.empty() || base == "/") return std::nullopt;
  // The last name has just separators after it and holds none itself, so the last occurrence is
  // the right one. "a/b/" gives "a/" and "b"; the final "/" is in neither part.
  const size_t at = t.rfind(base);
  return std::make_pair(std::string(t.substr(0, at)), base);
}

// Takes names off the end until none is left. What remains is the prefix: "/a/b" leaves "/" and
// "a/b" leaves the empty text, which is how is_relative tells them apart.
std::pair<std::string, std::vector<std::string>> Pathname::Text::split_names(std::string_view t) {
  std::vector<std::string> names;
  std::string rest(t);
  while (auto r = chop_basename(rest)) {
    names.insert(names.begin(), r->second);
    rest = r->first;
  }
  return {rest, names};
}

std::string Pathname::Text::prepend_prefix(std::string_view prefix, std::string_view relpath) {
  // No names left means the path came down to its start: an empty prefix gives "." and "/" stays
  // "/".
  if (relpath.empty()) return parent(prefix);
  if (prefix.find('/') != std::string_view::npos) {
    std::string p = parent(prefix);
    // Adds a letter to see whether a new name would stand alone. With "/" the last name is "a" and
    // nothing is needed; with "x" it would be "xa", so a separator is added first.
    if (base_name(p + "a") != "a") p = joined({p, ""});
    return p + std::string(relpath);
  }
  return std::string(prefix) + std::string(relpath);
}

// The two parts leave out trailing separators, so a shorter total shows there were some: "a/" has
// two characters and its parts have one. The root has no name and gives false.
bool Pathname::Text::has_trailing_separator(std::string_view t) {
  const auto r = chop_basename(t);
  return r && r->first.size() + r->second.size() < t.size();
}

std::string Pathname::Text::add_trailing_separator(std::string_view t) {
  if (base_name(std::string(t) + "a") == "a") return std::string(t);
  return joined({t, ""});
}

// "a//" gives "a", while a text of separators alone is shortened to "/" so that the root does not
// become empty.
std::string Pathname::Text::del_trailing_separator(std::string_view t) {
  if (const auto r = chop_basename(t)) return r->first + r->second;
  if (!t.empty() && t.back() == '/') return "/";  // separators only
  return std::string(t);
}

// Joins by cancelling each leading ".." on the right against a last name on the left. For "a/b"
// and "../c", the ".." removes "b", then "a" is kept, and the rest gives "a/c". The disk is not
// asked, so a link on the left is treated like an ordinary folder.
std::string Pathname::Text::plus(std::string_view left, std::string_view right) {
  // The right text's names, first to last, with the offsets where they begin.
  std::string prefix2(right);
  std::vector<std::string> names2;
  std::vector<size_t> offsets2;
  while (auto r = chop_basename(prefix2)) {
    prefix2 = r->first;
    names2.insert(names2.begin(), r->second);
    offsets2.insert(offsets2.begin(), prefix2.size());
  }
  // Something is left once the names are gone, so the right text begins with a separator: it is
  // absolute and replaces the left one.
  if (!prefix2.empty()) return std::string(right);
  auto drop_first = [&] {
    names2.erase(names2.begin());
    offsets2.erase(offsets2.begin());
  };
  std::string prefix1(left);
  for (;;) {
    while (!names2.empty() && names2.front() == ".")
      drop_first();
    const auto r1 = chop_basename(prefix1);
    if (!r1) break;
    prefix1 = r1->first;
    if (r1->second == ".") continue;
    // A ".." on the left has no known name to cancel, so it is put back and the walk ends: "a/.."
    // and ".." give "a/../..".
    if (r1->second == ".." || names2.empty() || names2.front() != "..") {
      prefix1 += r1->second;
      break;
    }
    drop_first();
  }
  const bool left_has_name = chop_basename(prefix1).has_value();
  // The left side came down to the root, whose parent is itself, so the remaining ".." names are
  // dropped: "/" and "../c" give "/c". With an empty left side they stay, since they still lead
  // somewhere.
  if (!left_has_name && !prefix1.empty())
    while (!names2.empty() && names2.front() == "..")
      drop_first();
  if (!names2.empty()) {
    // Cut from the original text and not rebuilt from the names, so its separators are kept: "a"
    // and "b//c/" give "a/b//c/".
    const std::string_view suffix2 = right.substr(offsets2.front());
    return left_has_name ? prefix1 + "/" + std::string(suffix2) : prefix1 + std::string(suffix2);
  }
  // When all names cancelled out, the parent rule supplies the result: "a" and ".." give ".".
  return left_has_name ? prefix1 : parent(prefix1);
}

// ---- Clean-up ----------------------------------------------------------------------------------

Pathname Pathname::cleanpath(bool consider_symlink) const {
  return consider_symlink ? cleanpath_conservative() : cleanpath_aggressive();
}

// Reads names from last to first, so a ".." waits at the front of the list until the name before
// it cancels it. "a/b/../c" collects c, then "..", then b removes the "..", and a gives "a/c".
// Links are not looked at, so the result can name another place when b is a link.
Pathname Pathname::cleanpath_aggressive() const {
  std::vector<std::string> names;
  std::string pre = path_;
  while (auto r = Text::chop_basename(pre)) {
    pre = r->first;
    const std::string& base = r->second;
    if (base == ".") continue;
    if (base == "..") {
      names.insert(names.begin(), base);
    } else if (!names.empty() && names.front() == "..") {
      names.erase(names.begin());
    } else {
      names.insert(names.begin(), base);
    }
  }
  // A ".." still waiting at the root has nothing above it, so "/../a" becomes "/a".
  if (Text::base_name(pre) == "/")
    while (!names.empty() && names.front() == "..")
      names.erase(names.begin());
  return Pathname(Text::prepend_prefix(pre, joined_names(names)));
}

// Removes "." names and repeated separators but keeps ".." after a name, because with a link
// before it "a/.." need not be the current folder.
Pathname Pathname::cleanpath_conservative() const {
  std::vector<std::string> names;
  std::string pre = path_;
  while (auto r = Text::chop_basename(pre)) {
    pre = r->first;
    if (r->second != ".") names.insert(names.begin(), r->second);
  }
  if (Text::base_name(pre) == "/")
    while (!names.empty() && names.front() == "..")
      names.erase(names.begin());
  if (names.empty()) return Pathname(Text::parent(pre));
  // A final "." is put back, since "a/." names the folder a link leads to while "a" may name the
  // link. After ".." this is not needed.
  if (names.back() != ".." && Text::base_name(path_) == ".") names.emplace_back(".");
  std::string result = Text::prepend_prefix(pre, joined_names(names));
  // A final separator is kept for the same reason, unless the last name already points at a
  // folder.
  if (names.back() != "." && names.back() != ".." && Text::has_trailing_separator(path_))
    result = Text::add_trailing_separator(result);
  return Pathname(result);
}

// ---- Queries and traversal ---------------------------------------------------------------------

bool Pathname::is_root() const {
  // The second test keeps the empty path out, which has no name either.
  return !Text::chop_basename(path_) && path_.find('/') != std::string::npos;
}

bool Pathname::is_relative() const {
  return Text::split_names(path_).first.empty();
}

void Pathname::each_filename(const std::function<void(const std::string&)>& f) const {
  for (const auto& name : Text::split_names(path_).second)
    f(name);
}

std::vector<std::string> Pathname::each_filename() const {
  return Text::split_names(path_).second;
}

// Passes the path itself as written, then each shorter one: "/a/b", "/a", "/". For "a/b" it ends
// at "a", because the empty remainder stops the loop.
void Pathname::ascend(const std::function<void(const Pathname&)>& f) const {
  if (!f) throw std::invalid_argument("no block given");
  f(*this);
  std::string path = path_;
  while (auto r = Text::chop_basename(path)) {
    path = r->first;
    if (path.empty()) break;
    f(Pathname(Text::del_trailing_separator(path)));
  }
}

void Pathname::descend(const std::function<void(const Pathname&)>& f) const {
  std::vector<Pathname> values;
  // Collects the climb first and then runs it backwards, so "/a/b" is passed as "/", "/a", "/a/b".
  ascend([&](const Pathname& p) { values.push_back(p); });
  if (!f) throw std::invalid_argument("no block given");
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    f(*it);
}

Pathname Pathname::parent() const {
  // Adding ".." keeps the meaning where cutting text would not: for "." this gives "..", while
  // dirname gives ".".
  return *this + "..";
}

bool Pathname::is_mountpoint() const {
  try {
    const Status own = posix::lstat(path_);
    const Status up = posix::lstat(parent().path_);
    // A mounted file system shows as a change of device between folder and parent. The root is its
    // own parent, so there the equal inode gives the answer.
    return own.device != up.device || own.inode == up.inode;
  } catch (const posix::PathError& e) {
    // A path that does not exist is no mount point; other errors go on to the caller.
    if (e.error_number() == ENOENT) return false;
    throw;
  }
}

// Builds the list of real names from the root. A relative path begins at the base, and a relative
// base at the current folder. One resolver serves all the walks, so links met in the base are
// remembered. The base must exist in full; the allowance for a missing last name applies to this
// path alone.
Pathname Pathname::resolve(const std::optional<Arg>& base_folder, bool last_may_be_missing) const {
  Resolver resolver;
  std::vector<std::string> resolved;
  if (path_.empty() || path_[0] != '/') {
    if (base_folder) {
      const std::string& base = base_folder->text();
      if (base.empty() || base[0] != '/') resolver.walk(resolved, posix::getcwd(), false);
      resolver.walk(resolved, base, false);
    } else {
      resolver.walk(resolved, posix::getcwd(), false);
    }
  }
  resolver.walk(resolved, path_, last_may_be_missing);
  return Pathname(absolute_of(resolved));
}

Pathname Pathname::realpath(const std::optional<Arg>& base_folder) const {
  return resolve(base_folder, false);
}

Pathname Pathname::realdirpath(const std::optional<Arg>& base_folder) const {
  return resolve(base_folder, true);
}

// ---- Joining, children and relative paths -----------------------------------------------------

Pathname Pathname::operator+(const Arg& other) const {
  return Pathname(Text::plus(path_, other.text()));
}

// Joins from the right and stops at the first absolute path, because what stands before it has no
// effect. For "a", "/b", "c" the result is "/b/c", and neither "a" nor this path is used.
Pathname Pathname::join_all(const std::vector<Arg>& args) const {
  if (args.empty()) return *this;
  Pathname result = args.back().value();
  if (result.is_absolute()) return result;
  for (size_t i = args.size() - 1; i-- > 0;) {
    result = args[i].value() + result;
    if (result.is_absolute()) return result;
  }
  return *this + result;
}

std::vector<Pathname> Pathname::children(bool include_folder) const {
  // Children of the current folder are given as bare names, without "./" in front.
  if (path_ == ".") include_folder = false;
  std::vector<Pathname> out;
  Folder folder(path_);
  while (auto name = folder.read()) {
    if (*name == "." || *name == "..") continue;
    if (!include_folder)
      out.emplace_back(*name);
    else if (!path_.empty() && path_.back() == '/')
      out.emplace_back(path_ + *name);
    else
      out.emplace_back(path_ + "/" + *name);
  }
  return out;
}

std::vector<Pathname> Pathname::each_child(bool include_folder,
                                           const std::function<void(const Pathname&)>& f) const {
  // The folder is read to its end before the first call, so the callback can add or remove entries
  // without disturbing the listing.
  std::vector<Pathname> list = children(include_folder);
  if (f)
    for (const auto& child : list)
      f(child);
  return list;
}

// Cleans both paths, drops the names they share, then goes up once for each name left in the base.
// "/a/b/c" from "/a/d" shares "a", goes up once for "d" and gives "../b/c". No disk access, so
// links are not resolved.
Pathname Pathname::relative_path_from(const Pathname& base_directory) const {
  const std::string dest = cleanpath().path_;
  const std::string base = base_directory.cleanpath().path_;
  auto split = [](const std::string& text) {
    auto [prefix, names] = Text::split_names(text);
    // A cleaned path with no names left reads ".", which must count as no names.
    std::erase(names, ".");
    return std::make_pair(prefix, names);
  };
  auto [dest_prefix, dest_names] = split(dest);
  auto [base_prefix, base_names] = split(base);
  if (!SAME_PATHS(dest_prefix, base_prefix))
    throw std::invalid_argument("different prefix: " + quoted(dest_prefix) + " and " +
                                quoted(base));
  size_t common = 0;
  while (common < dest_names.size() && common < base_names.size() &&
         SAME_PATHS(dest_names[common], base_names[common]))
    ++common;
  std::vector<std::string> names;
  for (size_t i = common; i < base_names.size(); ++i) {
    // To undo a ".." the name of the folder it left would be needed, and the text does not hold
    // it.
    if (base_names[i] == "..")
      throw std::invalid_argument("base_directory has ..: " + quoted(base));
    names.emplace_back("..");
  }
  names.insert(names.end(), dest_names.begin() + static_cast<std::ptrdiff_t>(common),
               dest_names.end());
  // Equal paths leave no names, and the result is "." because an empty path would not name the
  // folder.
  return Pathname(names.empty() ? std::string(".") : joined_names(names));
}

// ---- File content ------------------------------------------------------------------------------

void Pathname::each_line(const std::function<void(const std::string&)>& f,
                         const LineOptions& options) const {
  // The whole file is read into memory before the first line is passed on.
  for (const auto& line : readlines(options))
    f(line);
}

Pathname::LineRange Pathname::each_line(const LineOptions& options) const {
  return LineRange(path_, options);
}

std::string Pathname::read(std::optional<size_t> length, std::optional<int64_t> offset) const {
  File file = File::open(path_, "r");
  // The position is set before reading, so the length counts from the offset.
  if (offset) file.seek(*offset);
  return file.read(length);
}

std::string Pathname::binread(std::optional<size_t> length, std::optional<int64_t> offset) const {
  return read(length, offset);
}

std::vector<std::string> Pathname::readlines(const LineOptions& options) const {
  File file = File::open(path_, "r");
  std::vector<std::string> lines;
  while (auto line = file.read_line(options))
    lines.push_back(std::move(*line));
  return lines;
}

// Gives the bare descriptor number, which the caller has to close; open gives a File object
// instead.
int Pathname::sysopen(std::string_view mode, uint32_t permissions) const {
  return posix::open(path_, mode, permissions);
}

int Pathname::sysopen(int flags, uint32_t permissions) const {
  return posix::open(path_, flags, permissions);
}

Pathname::File Pathname::open(std::string_view mode, uint32_t permissions) const {
  return File::open(path_, mode, permissions);
}

Pathname::File Pathname::open(int flags, uint32_t permissions) const {
  return File::open(path_, flags, permissions);
}

// ---- File attributes ---------------------------------------------------------------------------

Pathname::Time Pathname::atime() const {
  // The times come from stat, so for a link they are those of the file it leads to. The lstat
  // method below describes the link itself.
  return posix::stat(path_).access_time;
}

Pathname::Time Pathname::ctime() const {
  return posix::stat(path_).status_change_time;
}

Pathname::Time Pathname::mtime() const {
  return posix::stat(path_).modification_time;
}

int Pathname::chmod(uint32_t mode) const {
  posix::chmod(path_, mode);
  // A constant, as in lchmod, chown and lchown, so it says nothing about the outcome.
  return 1;
}

int Pathname::lchmod(uint32_t mode) const {
  posix::lchmod(path_, mode);
  return 1;
}

int Pathname::chown(std::optional<uint32_t> owner, std::optional<uint32_t> group) const {
  posix::chown(path_, owner, group);
  return 1;
}

int Pathname::lchown(std::optional<uint32_t> owner, std::optional<uint32_t> group) const {
  posix::lchown(path_, owner, group);
  return 1;
}

bool Pathname::fnmatch(std::string_view pattern, int flags) const {
  return path_matching::fnmatch(pattern, path_, flags);
}

std::string Pathname::ftype() const {
  // Uses lstat, so a link is reported as a link and not as what it leads to.
  return posix::lstat(path_).type_name();
}

// This path is the new name and the argument is the file that already exists. make_symlink has the
// same direction.
int Pathname::make_link(const Arg& existing) const {
  posix::link(existing.text(), path_);
  return 0;
}

int Pathname::make_symlink(const Arg& content) const {
  posix::symlink(content.text(), path_);
  return 0;
}

Pathname Pathname::readlink() const {
  // Follows one link by one step. A relative target is returned as written and is meant from the
  // link's folder, not from the current one.
  return Pathname(posix::readlink(path_));
}

int Pathname::rename(const Arg& to) const {
  // This object keeps the old name; the caller needs a new value for the moved file.
  posix::rename(path_, to.text());
  return 0;
}

Pathname::Status Pathname::stat() const {
  return posix::stat(path_);
}

Pathname::Status Pathname::lstat() const {
  return posix::lstat(path_);
}

int Pathname::truncate(int64_t length) const {
  posix::truncate(path_, length);
  return 0;
}

int Pathname::utime(std::optional<Time> access, std::optional<Time> modification) const {
  if (access.has_value() != modification.has_value())
    throw std::invalid_argument("utime needs both times or neither");
  posix::utimes(path_, access, modification);
  return 1;
}

// ---- Names -------------------------------------------------------------------------------------

Pathname Pathname::basename(std::optional<std::string_view> suffix) const {
  std::string name = Text::base_name(path_);
  if (!suffix || name.empty() || name == "/") return Pathname(name);
  // Two characters ending in "*", as in ".*", cut from the last occurrence of the first one:
  // "a.tar.gz" becomes "a.tar".
  if (suffix->size() == 2 && (*suffix)[1] == '*') {
    // Leading periods are not a cutting point, so ".bashrc" stays whole. A name of periods alone
    // finds no other character, and the limit then lies past its end, so nothing is cut.
    const size_t lead = std::min(name.find_first_not_of('.'), name.size());
    const size_t at = name.rfind((*suffix)[0]);
    if (at != std::string::npos && at >= lead && at != 0) name.resize(at);
  } else if (name.size() > suffix->size() && name.ends_with(*suffix)) {
    // The name must be longer than the suffix, so ".rb" with suffix ".rb" stays and does not
    // become empty.
    name.resize(name.size() - suffix->size());
  }
  return Pathname(name);
}

Pathname Pathname::dirname() const {
  return Pathname(Text::parent(path_));
}

std::string Pathname::extname() const {
  return extension_of(path_).value_or("");
}

std::pair<Pathname, Pathname> Pathname::split() const {
  return {dirname(), basename()};
}

Pathname Pathname::expand_path(const std::optional<Arg>& base_folder) const {
  // Works on text, with "~" and the base filled in. Unlike realpath it accepts paths that do not
  // exist and leaves links in place.
  return Pathname(expanded(path_, base_folder ? std::optional(base_folder->text()) : std::nullopt));
}

// ---- File tests --------------------------------------------------------------------------------

namespace {
// Runs one of the Status tests on what the path leads to. A path without a status answers false,
// so the tests built on this one need no existence check before them.
bool test(const std::string& path, bool (Pathname::Status::*is)() const) {
  const auto st = posix::stat_if_any(path);
  return st && ((*st).*is)();
}

bool has_mode_bit(const std::string& path, uint32_t bit) {
  const auto st = posix::stat_if_any(path);
  return st && (st->mode & bit) != 0;
}

// Works the answer out from mode, owner, group and the credentials of the process. The tests
// ending in "_real" ask access instead, which judges by the real user and group.
bool permitted(const std::string& path, posix::Access what) {
  const auto st = posix::stat_if_any(path);
  return st &&
         posix::permits(st->mode, st->owner, st->group, posix::Credentials::of_process(), what);
}

std::optional<uint32_t> permissions_if(const std::string& path, uint32_t bit) {
  const auto st = posix::stat_if_any(path);
  if (!st || !(st->mode & bit)) return std::nullopt;
  // The mask drops the file type and the set-id and sticky bits. A mode of 0644 has the read bit
  // for others and gives 0644, while 0640 gives nothing.
  return st->mode & 0777;
}
}  // namespace

bool Pathname::is_exist() const {
  return posix::stat_if_any(path_).has_value();
}
bool Pathname::is_file() const {
  return test(path_, &Status::is_regular_file);
}
bool Pathname::is_directory() const {
  return test(path_, &Status::is_folder);
}
bool Pathname::is_symlink() const {
  // stat would follow the link and describe its target. A link to nothing is therefore a symlink
  // here although is_exist says false.
  const auto st = posix::lstat_if_any(path_);
  return st && st->is_symbolic_link();
}
bool Pathname::is_pipe() const {
  return test(path_, &Status::is_fifo);
}
bool Pathname::is_socket() const {
  return test(path_, &Status::is_socket);
}
bool Pathname::is_blockdev() const {
  return test(path_, &Status::is_block_device);
}
bool Pathname::is_chardev() const {
  return test(path_, &Status::is_character_device);
}
bool Pathname::is_setuid() const {
  return has_mode_bit(path_, S_ISUID);
}
bool Pathname::is_setgid() const {
  return has_mode_bit(path_, S_ISGID);
}
bool Pathname::is_sticky() const {
  return has_mode_bit(path_, S_ISVTX);
}
bool Pathname::is_owned() const {
  const auto st = posix::stat_if_any(path_);
  // Compares with the effective user, which can differ from the one who started the program.
  return st && st->owner == geteuid();
}
bool Pathname::is_grpowned() const {
  const auto st = posix::stat_if_any(path_);
  return st && posix::Credentials::of_process().is_member_of(st->group);
}
bool Pathname::is_readable() const {
  return permitted(path_, posix::Access::Read);
}
bool Pathname::is_writable() const {
  return permitted(path_, posix::Access::Write);
}
bool Pathname::is_executable() const {
  return permitted(path_, posix::Access::Execute);
}
bool Pathname::is_readable_real() const {
  return posix::access(path_, R_OK);
}
bool Pathname::is_writable_real() const {
  return posix::access(path_, W_OK);
}
bool Pathname::is_executable_real() const {
  return posix::access(path_, X_OK);
}
std::optional<uint32_t> Pathname::is_world_readable() const {
  return permissions_if(path_, S_IROTH);
}
std::optional<uint32_t> Pathname::is_world_writable() const {
  return permissions_if(path_, S_IWOTH);
}
bool Pathname::is_zero() const {
  const auto st = posix::stat_if_any(path_);
  return st && st->size == 0;
}
std::optional<int64_t> Pathname::is_size() const {
  const auto st = posix::stat_if_any(path_);
  // An empty file and a missing one give the same answer here; size tells them apart, with 0 for
  // the empty file.
  if (!st || st->size == 0) return std::nullopt;
  return st->size;
}
int64_t Pathname::size() const {
  return posix::stat(path_).size;
}

// ---- Folders and trees -------------------------------------------------------------------------

namespace {
std::vector<Pathname> values_of(const std::vector<std::string>& paths) {
  std::vector<Pathname> out;
  out.reserve(paths.size());
  for (const auto& p : paths)
    out.emplace_back(p);
  return out;
}
}  // namespace

std::vector<Pathname> Pathname::glob(std::string_view pattern, int flags) {
  return values_of(path_matching::glob(pattern, flags));
}

std::vector<Pathname> Pathname::glob(const std::vector<std::string>& patterns, int flags) {
  return values_of(path_matching::glob(patterns, flags));
}

void Pathname::glob(std::string_view pattern, int flags,
                    const std::function<void(const Pathname&)>& f) {
  // All matches are collected before the first call, so files made by the callback are not picked
  // up.
  for (const auto& p : glob(pattern, flags))
    f(p);
}

void Pathname::glob(const std::vector<std::string>& patterns, int flags,
                    const std::function<void(const Pathname&)>& f) {
  for (const auto& p : glob(patterns, flags))
    f(p);
}

Pathname Pathname::getwd() {
  return Pathname(posix::getcwd());
}

std::vector<Pathname> Pathname::entries() const {
  return values_of(posix::folder_entries(path_));
}

// Passes bare names as they are read, without the filter for "." and ".." that children has. The
// folder is still open while the callback runs.
void Pathname::each_entry(const std::function<void(const Pathname&)>& f) const {
  Folder folder(path_);
  while (auto name = folder.read())
    f(Pathname(*name));
}

int Pathname::mkdir(uint32_t mode) const {
  // Trailing separators are taken off for the call, so "a/" is made as "a"; the root stays "/".
  posix::mkdir(without_trailing_for_call(path_), mode);
  return 0;
}

int Pathname::rmdir() const {
  posix::rmdir(without_trailing_for_call(path_));
  return 0;
}

Pathname::Folder Pathname::opendir() const {
  return Folder(path_);
}

void Pathname::find(const std::function<void(const Pathname&)>& f) const {
  const bool from_current = path_ == ".";
  posix::walk_tree(path_, [&](const std::string& path) {
    // A walk from "." yields paths such as "./a/b", which are passed on as "a/b". The "." itself
    // does not begin with "./" and goes through unchanged.
    if (from_current && path.starts_with("./"))
      f(Pathname(path.substr(2)));
    else
      f(Pathname(path));
  });
}

void Pathname::mkpath() const {
  posix::make_path(path_);
}

void Pathname::rmtree() const {
  posix::remove_tree(path_);
}

// Tries the path as a folder first and turns to unlink when the system says it is not one. A
// folder that still has entries fails with another error, which is passed on, so its contents
// stay. The result is 0 for a folder and 1 for anything else.
int Pathname::unlink() const {
  try {
    posix::rmdir(without_trailing_for_call(path_));
    return 0;
  } catch (const posix::PathError& e) {
    if (e.error_number() != ENOTDIR) throw;
  }
  posix::unlink(path_);
  return 1;
}
