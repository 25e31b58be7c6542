#pragma once
// Shell wildcard patterns for path texts: matching one path against a pattern (`fnmatch`) and
// expanding a pattern into the paths on disk that it matches (`glob`). Our own matchers, because
// the C library's differ from what the path values promise ("**/", braces, case folding, and the
// rules for leading periods).
//
// Pattern syntax: "*" any run of characters, "?" one character, "[...]" one character of a set
// (ranges with "-", negated by a leading "!" or "^"; a "[" without its "]" is an ordinary
// character), a backslash makes the next character literal. Characters are UTF-8 characters; a
// byte that is not valid UTF-8 is a character of its own.

#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation::path_matching {

enum Flags : int {
  // A backslash is an ordinary character.
  NoEscape = 1,
  // Match component by component: wildcards and sets never match "/", a period at the start of
  // any component needs a period in the pattern, and a pattern component "**" followed by "/"
  // matches any number of whole folders (none included), though none that begins with a period
  // unless DotMatch is set.
  PathName = 2,
  // A leading period may be matched by a wildcard or a set.
  DotMatch = 4,
  // Letters compare regardless of case (ASCII letters).
  CaseFold = 8,
};

// Whether the whole of `path` matches `pattern`. Without PathName, wildcards and sets match "/"
// as well and only a period at the very start of `path` needs a period in the pattern.
bool fnmatch(std::string_view pattern, std::string_view path, int flags = 0);

// The paths that match the pattern, in the order the folders are read (nothing is sorted). Braces
// hold comma-separated alternatives, expanded first and matched one after the other ("{a,b}*");
// "**/" matches any number of folder levels, none included, and never goes down through a
// symbolic link or into a folder whose name begins with a period (unless DotMatch is set). A name
// that begins with a period is matched only by a period in the pattern unless DotMatch is set;
// "." and ".." are matched only when the pattern names them. Matching is always by components;
// NoEscape, DotMatch and CaseFold apply. A relative pattern gives paths relative to the current
// folder as written ("*.md" gives "a.md", "./*.md" gives "./a.md"); a pattern that ends with "/"
// matches folders only and gives their paths with the "/". Folders that cannot be read add
// nothing.
std::vector<std::string> glob(std::string_view pattern, int flags = 0);
// Each pattern in turn, the matches appended in the order of the list.
std::vector<std::string> glob(const std::vector<std::string>& patterns, int flags = 0);

// The alternatives of the braces in a pattern, in order ("a{b,c{d,e}}" gives "ab", "acd",
// "ace"); a "{" without its "}" is kept as it stands.
std::vector<std::string> expand_braces(std::string_view pattern, int flags = 0);

}  // namespace platform::foundation::path_matching
