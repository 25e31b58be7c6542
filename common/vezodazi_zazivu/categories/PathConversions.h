#pragma once
// Locations travel as path texts or URLs; most operations accept either. These conversions turn
// one into the other, give parents and same-parent tests, and read a URL's type, query and anchor.
//
// A file URL is a URL whose scheme is exactly "file"; any other URL is no local file, and both
// conversions answer nothing for it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace Categories {

namespace pf = platform::foundation;

// A path text or a URL, as the caller gave it.
class Location {
 public:
  Location(std::string path) : v_(std::move(path)) {}
  Location(const char* path) : v_(std::string(path)) {}
  Location(pf::Url url) : v_(std::move(url)) {}

  bool is_url() const { return std::holds_alternative<pf::Url>(v_); }
  const std::string* path_text() const { return std::get_if<std::string>(&v_); }
  const pf::Url* url() const { return std::get_if<pf::Url>(&v_); }
  // The path; nothing for a URL that is not a file URL.
  std::optional<std::string> to_path() const;
  std::optional<pf::Url> to_fileurl() const;
  // For messages: the path unchanged, a URL as its absolute string.
  std::string text_form() const;
  friend bool operator==(const Location&, const Location&) = default;

 private:
  std::variant<std::string, pf::Url> v_;
};

// Texts.
inline const std::string& to_path(const std::string& path) {
  return path;
}
// A file URL for the path: a relative path is taken from the current folder, and a folder on disk
// gets a URL ending in "/".
pf::Url to_fileurl(const std::string& path);
// The path less its last component: /a/b/c.md gives /a/b, /a/b/ gives /a, /a and / give /, and
// c.md gives the empty text.
std::string parent_path(std::string_view path);
// The two parents compared exactly (no case folding or normalisation).
bool is_same_parent(std::string_view path, std::string_view other);
// Whether `path` is `folder` or lies below it, compared by components ("/x/Notes2" is not inside
// "/x/Notes"). Both must be absolute; "." and ".." are not resolved.
bool is_path_inside(std::string_view path, std::string_view folder);

// URLs.
// The path of a file URL (escapes replaced, no trailing "/" but for the root).
std::optional<std::string> to_path(const pf::Url& url);
std::optional<pf::Url> to_fileurl(const pf::Url& url);
pf::Url parent_url(const pf::Url& url);
bool is_same_parent(const pf::Url& url, const pf::Url& other);
// The MIME type of what the URL points to: a file URL by the file itself, another URL by its
// path's extension; "application/octet-stream" when nothing is known.
std::string mime_type(const pf::Url& url);
pf::Url append(const pf::Url& url, std::string_view component, bool is_directory = false);
pf::Url append_extension(const pf::Url& url, std::string_view extension);
// The parts of a URL, as a components record holds them. Every `pf::Url` was parsed when it was
// made, so every URL has one; it is made anew on each call (it is small, and equal URLs need no
// shared state).
struct UrlComponents {
  std::string scheme;
  std::string host;
  std::string path;                                  // escapes replaced
  std::optional<std::string> percent_encoded_query;  // as written; nothing without a "?"
  // The query's items in order, escapes replaced ("+" kept), nothing for an item without "=";
  // nothing without a query.
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> query_items;
  std::optional<std::string> fragment;  // escapes replaced; nothing without a "#"
};
UrlComponents url_components(const pf::Url& url);
// The query's items as a dictionary of text (nil for an item without "="); the last of a repeated
// name wins. A new dictionary every call; empty without a query.
pf::Dictionary query_hash(const pf::Url& url);
// The fragment (escapes replaced), or nothing.
std::optional<std::string> anchor(const pf::Url& url);

// Path-name pieces as the file helpers use them: the last component's extension (after its last
// dot, none for a name that only begins with one), the path less it, and the path with one added.
std::string last_path_component(std::string_view path);
std::string path_extension(std::string_view path);
std::string deleting_path_extension(std::string_view path);
std::string appending_path_extension(std::string_view path, std::string_view extension);
std::string appending_path_component(std::string_view folder, std::string_view name);

}  // namespace Categories
