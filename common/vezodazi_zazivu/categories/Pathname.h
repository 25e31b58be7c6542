#pragma once
// Path values: one path text, never changed after construction, with lexical operations (clean-up,
// joining, relative paths, names and extensions) that never look at the disk, and thin wrappers
// over the file calls for the file at the path.
//
// The lexical operations work on the text alone: "/" is the only separator, ".." is never
// resolved against the disk, names compare exactly (case counts). The file operations hand the
// text to the system exactly as it is (no clean-up, no "~" expansion; a relative path is taken
// from the current folder) and raise the system's error as a
// platform::foundation::posix::PathError (a std::system_error with the errno and the path) when
// the call fails; the file tests (`is_exist`, `is_file`, …) answer false instead. Nothing here is
// caught, logged or retried.
//
// Misuse raises std::invalid_argument with a fixed message. Operations that answer paths answer new
// `Pathname` values. Tree walks (`find`, `rmtree`) never follow symbolic links; `find` reports a
// folder it cannot read without entering it; "**" in `glob` never goes down through a link.

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Posix.h"
#include "platform/foundation/Url.h"

class Pathname {
 public:
  using Status = platform::foundation::posix::FileStatus;
  using Time = platform::foundation::posix::FileTime;
  using LineOptions = platform::foundation::posix::LineOptions;
  using LineRange = platform::foundation::posix::LineRange;
  using File = platform::foundation::posix::File;
  using Folder = platform::foundation::posix::Folder;

  // ---- Constants ----
  // The name of the path conversion every path value answers (`to_path`).
  static constexpr std::string_view TO_PATH = "to_path";
  // When `relative_path_from` takes two names or prefixes to be the same: exact text equality.
  static constexpr auto SAME_PATHS = [](std::string_view a, std::string_view b) { return a == b; };
  // The separators for use inside a regular-expression character list.
  static constexpr std::string_view SEPARATOR_LIST = "/";
  // One separator.
  static const std::regex SEPARATOR_PAT;

  // A path value or a text, where an operation takes either. A text holding NUL raises the error
  // of construction.
  class Arg {
   public:
    Arg(const Pathname& p) : text_(p.path_) {}
    Arg(std::string text) : text_(checked(std::move(text))) {}
    Arg(std::string_view text) : text_(checked(std::string(text))) {}
    Arg(const char* text) : text_(checked(std::string(text))) {}
    Pathname value() const { return Pathname(text_); }
    const std::string& text() const { return text_; }

   private:
    std::string text_;
  };

  // ---- Construction and text forms ----
  // std::invalid_argument "pathname contains \0: <display form>" for a text holding NUL.
  explicit Pathname(std::string path);
  explicit Pathname(std::string_view path) : Pathname(std::string(path)) {}
  explicit Pathname(const char* path) : Pathname(std::string(path)) {}
  // The path of a file URL; std::invalid_argument for any other URL.
  explicit Pathname(const platform::foundation::Url& url);

  std::string to_s() const { return path_; }
  std::string to_path() const { return path_; }
  // "#<Pathname:/usr/bin>": the text unchanged and unquoted.
  std::string inspect() const;
  uint64_t hash() const;

  // The texts compared unchanged ("a/b" and "a//b" differ).
  friend bool operator==(const Pathname& a, const Pathname& b) { return a.path_ == b.path_; }
  // The texts compared byte by byte with every "/" taken as the lowest byte, so that a folder's
  // contents sort directly after it: a/b, a-b, a.b, ab.
  friend std::strong_ordering operator<=>(const Pathname& a, const Pathname& b);

  // The text in double quotes, as messages show it: quotes, backslashes and "#" before "$", "@"
  // or "{" escaped, control characters as \n, \t…, other unprintable bytes as \xHH.
  static std::string quoted(std::string_view text);

  // ---- Substitution ----
  // A regular expression (ECMAScript syntax, over the bytes of the text) or a text matched
  // literally.
  class Pattern {
   public:
    Pattern(std::regex re) : re_(std::move(re)) {}
    Pattern(std::string_view literal);
    Pattern(const char* literal) : Pattern(std::string_view(literal)) {}
    Pattern(const std::string& literal) : Pattern(std::string_view(literal)) {}
    const std::regex& regex() const { return re_; }

   private:
    std::regex re_;
  };
  // The first match replaced; without a match the same text. In the replacement, a backslash and
  // "&" or "0" stand for the match, a backslash and 1 to 9 for its groups (nothing for one that
  // took no part), a backslash and "`" for the text before it, a backslash and "'" for the text
  // after it, a backslash and "+" for the highest-numbered group that took part, two backslashes
  // for one; a backslash before anything else stays as written.
  Pathname sub(const Pattern& pattern, std::string_view replacement) const;
  // The match replaced by the text the map holds for it (the empty text when none).
  Pathname sub(const Pattern& pattern,
               const std::map<std::string, std::string>& replacements) const;
  // The match replaced by what the function answers; the function gets the whole match record.
  Pathname sub(const Pattern& pattern,
               const std::function<std::string(const std::smatch&)>& replace) const;
  // The extension of the last name (see `extname`) replaced by `extension`, or `extension`
  // appended when there is none or the text has trailing separators: dir/a.tar.gz gives
  // dir/a.tar.md for ".md", dir/.profile gives dir/.profile.md.
  Pathname sub_ext(std::string_view extension) const;

  // ---- Lexical clean-up ----
  // `cleanpath_conservative` when `consider_symlink` is set, else `cleanpath_aggressive`.
  Pathname cleanpath(bool consider_symlink = false) const;
  // Repeated separators and "." names removed and every name cancelled against a ".." that follows
  // it; ".." above the root dropped ("a/./b/../c/" gives "a/c").
  Pathname cleanpath_aggressive() const;
  // Repeated separators and "." names removed; ".." cancels nothing (a link may stand before it),
  // only ".." above the root is dropped, and a trailing "/" after an ordinary last name and a
  // trailing "." are kept ("a/./b/../c/" gives "a/b/../c/").
  Pathname cleanpath_conservative() const;

  // The text rules the path operations are built on, on plain texts.
  struct Text {
    // The last name less trailing separators; "/" for a text of separators only; "" for "".
    static std::string base_name(std::string_view t);
    // The text before its last name less the separators before that name ("//a//b/" gives "/a");
    // "/" or "." when nothing remains.
    static std::string parent(std::string_view t);
    // Texts joined with exactly one separator between them ("a/" and "/b" give "a/b"; a text
    // joined with "" ends with "/").
    static std::string joined(std::initializer_list<std::string_view> texts);
    // (text before the last name, last name), or nothing for "" and a text of separators only.
    static std::optional<std::pair<std::string, std::string>> chop_basename(std::string_view t);
    // (prefix, names): the prefix is "" for a relative text, the leading separators otherwise.
    static std::pair<std::string, std::vector<std::string>> split_names(std::string_view t);
    static std::string prepend_prefix(std::string_view prefix, std::string_view relpath);
    static bool has_trailing_separator(std::string_view t);
    static std::string add_trailing_separator(std::string_view t);
    static std::string del_trailing_separator(std::string_view t);
    // The lexical join behind `+`.
    static std::string plus(std::string_view left, std::string_view right);
  };

  // ---- Queries and traversal ----
  bool is_root() const;      // "/" or "//": separators only
  bool is_relative() const;  // does not begin with "/" ("" is relative)
  bool is_absolute() const { return !is_relative(); }
  // The names from first to last ("." and ".." as they stand; the root yields nothing).
  void each_filename(const std::function<void(const std::string&)>& f) const;
  std::vector<std::string> each_filename() const;
  // The value itself, then each shorter path up to the root or the first name: /a/b, /a, /.
  // std::invalid_argument "no block given" for an empty function.
  void ascend(const std::function<void(const Pathname&)>& f) const;
  // As `ascend`, from the top down: /, /a, /a/b.
  void descend(const std::function<void(const Pathname&)>& f) const;
  // The value joined with "..", lexically: /a/b gives /a, a gives ".", ".." gives "../..".
  Pathname parent() const;
  // Whether the path is a mount point (its own parent, or on another device than its parent);
  // false when either is missing.
  bool is_mountpoint() const;
  // The absolute path with every link resolved; every name must exist. A relative path is taken
  // from `base_folder` when given, else from the current folder. ELOOP for links in a circle.
  Pathname realpath(const std::optional<Arg>& base_folder = std::nullopt) const;
  // As `realpath`, except that the last name of the text may be missing (not when it is followed
  // by a separator).
  Pathname realdirpath(const std::optional<Arg>& base_folder = std::nullopt) const;

  // ---- Joining, children and relative paths ----
  // Joined lexically, leading "." and ".." of `other` acting on this path: a/b + ../c is a/c; an
  // absolute `other` stands for itself.
  Pathname operator+(const Arg& other) const;
  // The value and the arguments joined from the right; stops at the first absolute result.
  template <class... Args>
  Pathname join(const Args&... args) const {
    return join_all({Arg(args)...});
  }
  Pathname join_all(const std::vector<Arg>& args) const;
  // The folder's entries but "." and "..", in the order read, as "<path>/<name>" (bare names when
  // `include_folder` is false or the path is ".").
  std::vector<Pathname> children(bool include_folder = true) const;
  std::vector<Pathname> each_child(bool include_folder,
                                   const std::function<void(const Pathname&)>& f) const;
  std::vector<Pathname> each_child(const std::function<void(const Pathname&)>& f) const {
    return each_child(true, f);
  }
  // std::invalid_argument "different prefix: …" when one path is absolute and the other not,
  // "base_directory has ..: …" when the base keeps a ".." after the common names.
  Pathname relative_path_from(const Pathname& base_directory) const;

  // ---- File content ----
  // Every line is read (and the file closed) before `f` is first called.
  void each_line(const std::function<void(const std::string&)>& f,
                 const LineOptions& options = {}) const;
  // The lines, read only when iterated.
  LineRange each_line(const LineOptions& options = {}) const;
  // The file's bytes unchanged: all of them, or at most `length` from byte `offset`.
  std::string read(std::optional<size_t> length = std::nullopt,
                   std::optional<int64_t> offset = std::nullopt) const;
  std::string binread(std::optional<size_t> length = std::nullopt,
                      std::optional<int64_t> offset = std::nullopt) const;
  std::vector<std::string> readlines(const LineOptions& options = {}) const;
  // open(2): the descriptor is the caller's to close.
  int sysopen(std::string_view mode = "r", uint32_t permissions = 0666) const;
  int sysopen(int flags, uint32_t permissions = 0666) const;
  // The open file, closed when the `File` goes.
  File open(std::string_view mode = "r", uint32_t permissions = 0666) const;
  File open(int flags, uint32_t permissions = 0666) const;
  // The file opened, passed to `f`, and closed when `f` ends, also when it throws; answers what
  // `f` answers.
  template <class F>
  requires std::invocable<F, File&>
  auto open(F&& f) const {
    File file = open();
    return std::invoke(std::forward<F>(f), file);
  }
  template <class F>
  requires std::invocable<F, File&>
  auto open(std::string_view mode, F&& f) const {
    File file = open(mode);
    return std::invoke(std::forward<F>(f), file);
  }
  template <class F>
  requires std::invocable<F, File&>
  auto open(std::string_view mode, uint32_t permissions, F&& f) const {
    File file = open(mode, permissions);
    return std::invoke(std::forward<F>(f), file);
  }

  // ---- File attributes ----
  Time atime() const;
  Time ctime() const;
  Time mtime() const;
  int chmod(uint32_t mode) const;   // 1
  int lchmod(uint32_t mode) const;  // 1; Linux refuses it on a link (EOPNOTSUPP)
  // An id left out stays unchanged; 1.
  int chown(std::optional<uint32_t> owner, std::optional<uint32_t> group) const;
  int lchown(std::optional<uint32_t> owner, std::optional<uint32_t> group) const;
  // The whole text matched against a shell pattern; flags of
  // platform::foundation::path_matching (1 no escape, 2 by components, 4 dot match, 8 case fold).
  bool fnmatch(std::string_view pattern, int flags = 0) const;
  bool is_fnmatch(std::string_view pattern, int flags = 0) const { return fnmatch(pattern, flags); }
  // "file", "directory", "link", "characterSpecial", "blockSpecial", "fifo", "socket" or
  // "unknown", by lstat.
  std::string ftype() const;
  // This path becomes a second name of `existing`; 0.
  int make_link(const Arg& existing) const;
  // This path becomes a symbolic link whose content is `content`; 0.
  int make_symlink(const Arg& content) const;
  // The link's content, however long.
  Pathname readlink() const;
  // rename(2) to `to`, replacing what is there as the system call does; the value keeps its path.
  int rename(const Arg& to) const;
  Status stat() const;
  Status lstat() const;
  int truncate(int64_t length) const;  // 0
  // Both times, to the microsecond; both left out set both to now. std::invalid_argument when only
  // one is given.
  int utime(std::optional<Time> access, std::optional<Time> modification) const;

  // ---- Names ----
  // The last name ("" for "", "/" for separators only). A suffix "<c>*" cuts at the last <c> after
  // the name's leading periods ("x.tar.gz" with ".*" gives "x.tar", ".profile" stays); another
  // suffix is removed when the name ends with it and is longer.
  Pathname basename(std::optional<std::string_view> suffix = std::nullopt) const;
  // All before the last name: notes/a.md gives notes, a.md and "" give ".", /a.md gives "/".
  Pathname dirname() const;
  // The last name's extension after its leading periods: ".gz" for a.tar.gz; "" for .profile, "a."
  // and "...".
  std::string extname() const;
  // (dirname, basename).
  std::pair<Pathname, Pathname> split() const;
  // The absolute path: "~" and "~user" expanded, a relative path taken from `base_folder` (itself
  // expanded first) or the current folder, "." and ".." names and repeated separators removed.
  // std::invalid_argument "user <name> doesn't exist" for "~<name>" when there is no such user.
  Pathname expand_path(const std::optional<Arg>& base_folder = std::nullopt) const;

  // ---- File tests (stat follows links; a failed stat answers false or nothing) ----
  bool is_exist() const;
  bool is_file() const;
  bool is_directory() const;
  bool is_symlink() const;  // lstat
  bool is_pipe() const;
  bool is_socket() const;
  bool is_blockdev() const;
  bool is_chardev() const;
  bool is_setuid() const;
  bool is_setgid() const;
  bool is_sticky() const;
  bool is_owned() const;
  bool is_grpowned() const;
  // By the mode bits and the process's effective ids (see posix::permits).
  bool is_readable() const;
  bool is_writable() const;
  bool is_executable() const;
  // access(2): the real ids.
  bool is_readable_real() const;
  bool is_writable_real() const;
  bool is_executable_real() const;
  // The permission bits when others may read (write), else nothing.
  std::optional<uint32_t> is_world_readable() const;
  std::optional<uint32_t> is_world_writable() const;
  bool is_zero() const;
  // The size when above 0, else nothing.
  std::optional<int64_t> is_size() const;
  // The size; raises when stat fails.
  int64_t size() const;

  // ---- Folders and trees ----
  // The matches of the pattern(s) (see platform::foundation::path_matching::glob; flags 1, 4, 8).
  static std::vector<Pathname> glob(std::string_view pattern, int flags = 0);
  static std::vector<Pathname> glob(const std::vector<std::string>& patterns, int flags = 0);
  // The matches passed to `f` one by one, once the expansion is complete.
  static void glob(std::string_view pattern, int flags,
                   const std::function<void(const Pathname&)>& f);
  static void glob(const std::vector<std::string>& patterns, int flags,
                   const std::function<void(const Pathname&)>& f);
  static Pathname getwd();
  static Pathname pwd() { return getwd(); }
  // Every entry name, "." and ".." included, bare (not joined with the path), in the order read.
  std::vector<Pathname> entries() const;
  void each_entry(const std::function<void(const Pathname&)>& f) const;
  // mkdir(2) and rmdir(2) with trailing separators dropped; 0.
  int mkdir(uint32_t mode = 0777) const;
  int rmdir() const;
  Folder opendir() const;
  // The open folder passed to `f` and closed when `f` ends, also when it throws.
  template <class F>
  requires std::invocable<F, Folder&>
  auto opendir(F&& f) const {
    Folder folder = opendir();
    return std::invoke(std::forward<F>(f), folder);
  }
  // The path and every path below it, a folder before its contents, links not followed, folders
  // that cannot be read not entered. From "." the paths come without "./" ("a", "a/b").
  void find(const std::function<void(const Pathname&)>& f) const;
  // mkdir -p.
  void mkpath() const;
  // rm -r, links removed and never followed.
  void rmtree() const;
  // rmdir(2), or unlink(2) when the path is no folder: 0 for a folder, 1 for a file. A folder that
  // holds entries is left as it is (ENOTEMPTY).
  int unlink() const;
  int delete_() const { return unlink(); }

 private:
  // The text itself; std::invalid_argument for one holding NUL.
  static std::string checked(std::string text);
  Pathname resolve(const std::optional<Arg>& base_folder, bool last_may_be_missing) const;
  std::string path_;
};

template <>
struct std::hash<Pathname> {
  size_t operator()(const Pathname& p) const { return static_cast<size_t>(p.hash()); }
};
