#pragma once
// Path values: a path text with the lexical operations the library needs, which never look at the
// disk. Both absolute and relative paths are held as given.

#include <string>
#include <string_view>

class Pathname {
 public:
  // std::invalid_argument "pathname contains \0: <inspected path>" for a text holding NUL.
  explicit Pathname(std::string path);

  const std::string& to_s() const { return path_; }
  bool is_absolute() const { return !path_.empty() && path_[0] == '/'; }

  // The directory part: the path less its last component ("/a/b/c" gives "/a/b", "/a" and "/"
  // give "/", "c" gives "."); trailing "/" are ignored.
  Pathname dirname() const;
  // The path with "." components, doubled "/" and every ".." that follows a name removed, without
  // looking at the disk ("a/../b" gives "b"; ".." above "/" stays "/").
  Pathname cleanpath() const;
  // The path that leads from `base` to this path, computed from the cleaned paths component by
  // component (names compared exactly): one ".." per remaining component of the base, then this
  // path's remaining components, or "." for the same path. std::invalid_argument
  // "different prefix: <this> and <base>" when one is absolute and the other not, and
  // "base_directory has ..: <base>" when the base's remaining components include "..".
  Pathname relative_path_from(const Pathname& base) const;
  // The path with a component (or a relative path) added after one "/".
  Pathname join(std::string_view other) const;

  friend bool operator==(const Pathname& a, const Pathname& b) { return a.path_ == b.path_; }

  // The text quoted, with backslashes, quotes and control characters escaped, for messages.
  static std::string inspect(std::string_view text);

 private:
  std::string path_;
};
