/*
 * Works on locations as text: trailing separators are trimmed first and the rest is cut at its
 * last "/" or dot, so parents, names and extensions come from the characters alone. The disk
 * matters in two places, when a path becomes a file URL and when the type of a file URL is asked
 * for. Location passes its calls to the free function that fits what it holds. Query items and the
 * fragment are both read from one freshly built components record.
 */
#include "common/vezodazi_zazivu/categories/PathConversions.h"

#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileTypes.h"

namespace Categories {

namespace {
constexpr const char* kUnknownType = "application/octet-stream";

// Stops at one character, so "//" becomes "/" and the root survives. The result is a view into the
// caller's text and must not outlive it.
std::string_view without_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/')
    p.remove_suffix(1);
  return p;
}
}  // namespace

std::optional<std::string> Location::to_path() const {
  if (auto p = path_text()) return *p;
  // With no path text the variant holds a URL, so the pointer is not null here.
  return Categories::to_path(*url());
}

std::optional<pf::Url> Location::to_fileurl() const {
  if (auto p = path_text()) return Categories::to_fileurl(*p);
  return Categories::to_fileurl(*url());
}

std::string Location::text_form() const {
  if (auto p = path_text()) return *p;
  return url()->absolute_string();
}

pf::Url to_fileurl(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    const std::string cwd = pf::FileOperations::current_folder();
    // An empty path means the current folder itself. A current folder of "/" is dropped before
    // joining, so "a" gives "/a" and not "//a".
    absolute = absolute.empty() ? cwd : (cwd == "/" ? "" : cwd) + "/" + absolute;
  }
  if (absolute.back() != '/' && pf::FileOperations::is_folder(absolute)) absolute += '/';
  return pf::Url::file_url(absolute);
}

std::string parent_path(std::string_view path) {
  if (path.empty()) return "";
  path = without_trailing_slashes(path);
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  // The cut can leave separators behind: "/a//b" is cut at its second "/" to "/a/", which is
  // trimmed to "/a".
  return std::string(without_trailing_slashes(path.substr(0, slash)));
}

bool is_same_parent(std::string_view path, std::string_view other) {
  return parent_path(path) == parent_path(other);
}

bool is_path_inside(std::string_view path, std::string_view folder) {
  path = without_trailing_slashes(path);
  folder = without_trailing_slashes(folder);
  // The root needs its own case: the test below wants a "/" after the folder's text, and in "/a"
  // the character after "/" is "a".
  if (folder == "/") return !path.empty() && path[0] == '/';
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  // Equal sizes mean the same path, and testing that first keeps the index within the text.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::optional<std::string> to_path(const pf::Url& url) {
  if (!url.is_file_url()) return std::nullopt;
  return std::string(without_trailing_slashes(url.path()));
}

std::optional<pf::Url> to_fileurl(const pf::Url& url) {
  if (!url.is_file_url()) return std::nullopt;
  return url;
}

pf::Url parent_url(const pf::Url& url) {
  return url.deleting_last_path_component();
}

bool is_same_parent(const pf::Url& url, const pf::Url& other) {
  // Both sides are trimmed, so a parent written with a final "/" equals one written without it.
  return without_trailing_slashes(parent_url(url).path()) ==
         without_trailing_slashes(parent_url(other).path());
}

std::string mime_type(const pf::Url& url) {
  if (url.is_file_url())
    return pf::FileTypes::mime_type_of_file(*to_path(url)).value_or(kUnknownType);
  return pf::FileTypes::mime_type_for_extension(path_extension(url.path())).value_or(kUnknownType);
}

pf::Url append(const pf::Url& url, std::string_view component, bool is_directory) {
  return url.appending_path_component(component, is_directory);
}

pf::Url append_extension(const pf::Url& url, std::string_view extension) {
  return url.appending_path_extension(extension);
}

UrlComponents url_components(const pf::Url& url) {
  UrlComponents c;
  c.scheme = url.scheme();
  c.host = url.host();
  c.path = url.path();
  // Without a "?" both query fields stay unset, which keeps "no query" apart from an empty one.
  if (url.has_query()) {
    c.percent_encoded_query = url.query();
    c.query_items = url.query_items();
  }
  c.fragment = url.decoded_fragment();
  return c;
}

pf::Dictionary query_hash(const pf::Url& url) {
  pf::Dictionary out;
  const UrlComponents components = url_components(url);
  if (!components.query_items) return out;
  for (auto& [name, value] : *components.query_items)
    out.set(name, value ? pf::Value(*value) : pf::Value());
  return out;
}

std::optional<std::string> anchor(const pf::Url& url) {
  return url_components(url).fragment;
}

std::string last_path_component(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string path_extension(std::string_view path) {
  const std::string name = last_path_component(path);
  const auto dot = name.rfind('.');
  // A dot in first place marks a name such as ".profile", which has no extension. "a." gives the
  // empty text too.
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}

std::string deleting_path_extension(std::string_view path) {
  const std::string ext = path_extension(path);
  std::string_view p = without_trailing_slashes(path);
  if (ext.empty()) return std::string(p);
  // The extension was measured on the same trimmed text, so it can be cut from the end together
  // with its dot: "/x/a.tar.gz/" loses three characters and gives "/x/a.tar".
  return std::string(p.substr(0, p.size() - ext.size() - 1));
}

std::string appending_path_extension(std::string_view path, std::string_view extension) {
  std::string out(without_trailing_slashes(path));
  if (extension.empty()) return out;
  return out + "." + std::string(extension);
}

std::string appending_path_component(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(without_trailing_slashes(folder));
  // The root already ends in "/", so "/" and "a" give "/a".
  if (out != "/") out += '/';
  return out + std::string(name);
}

}  // namespace Categories
