#include "common/vezodazi_zazivu/helpers/FileExtensions.h"

#include <fnmatch.h>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"

namespace {
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) out.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}
}  // namespace

const std::vector<std::string>& FileExtensions::EXCLUDE_FILES() {
  static const std::vector<std::string> list = {".DS_Store", "*.*~", "*.app", "*.dSYM",
                                                "*.xcworkspace"};
  return list;
}

const std::vector<std::string>& FileExtensions::PRIMARY_FILE_EXTENTIONS() {
  static const std::vector<std::string> list = {".md", ".markdown", ".txt", ".text"};
  return list;
}

const std::vector<std::string>& FileExtensions::ALL_FILE_EXTENTIONS() {
  static const std::vector<std::string> list = {".md",    ".markdown", ".txt", ".text", ".rb",
                                                ".swift", ".m",        ".jpg", ".png",  ".gif"};
  return list;
}

bool FileExtensions::is_supported_extension(std::string_view extension) {
  std::string e(extension);
  if (e.empty() || e[0] != '.') e.insert(e.begin(), '.');
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The lists themselves, not a copy of one: a scan asks this of every file it meets.
  const auto& list =
      Preferences::is_extended_file_support() ? ALL_FILE_EXTENTIONS() : PRIMARY_FILE_EXTENTIONS();
  for (const auto& known : list)
    if (known == e) return true;
  return false;
}

std::vector<std::string> FileExtensions::supported_extensions(bool with_dot) {
  const auto& list =
      Preferences::is_extended_file_support() ? ALL_FILE_EXTENTIONS() : PRIMARY_FILE_EXTENTIONS();
  if (with_dot) return list;
  std::vector<std::string> out;
  for (std::string e : list) {
    std::erase(e, '.');
    out.push_back(std::move(e));
  }
  return out;
}

namespace {
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A pattern that ends in a plain character matches only names that end in it (letter case
// ignored): most names are told apart by that alone, without the costly matcher. Letters that
// other characters fold into ("k", "s") are always left to the matcher.
bool may_match(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return true;
  const char last = ascii_lower(pattern.back());
  if (last == '*' || last == '?' || last == ']' || last == 'k' || last == 's' ||
      static_cast<unsigned char>(last) >= 0x80)
    return true;
  if (pattern.size() >= 2 && pattern[pattern.size() - 2] == '\\') return true;
  return ascii_lower(name.back()) == last;
}

bool is_excluded_name(const std::string& name) {
  for (const auto& pattern : FileExtensions::EXCLUDE_FILES())
    if (may_match(pattern, name) && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      return true;
  return false;
}
}  // namespace

FileExtensions::FolderFilter::FolderFilter(std::string folder,
                                           std::optional<std::string> source_folder)
    : folder_(std::move(folder)), source_folder_(std::move(source_folder)) {
  // Inside the source's folder, every name from the one below the source's counts; anything
  // else is left to `is_allowed` itself.
  inside_source_ = source_folder_ && !components(folder_).empty() &&
                   Categories::is_path_inside(folder_, *source_folder_);
  if (!inside_source_) return;
  const auto parts = components(folder_);
  for (size_t i = components(*source_folder_).size(); i < parts.size(); ++i)
    if (parts[i][0] == '.') hidden_ = true;
}

FileExtensions::FolderFilter FileExtensions::FolderFilter::below(std::string_view name) const {
  if (!inside_source_ || name.empty() || name.find('/') != std::string_view::npos)
    return FolderFilter(Categories::appending_path_component(folder_, std::string(name)),
                        source_folder_);
  FolderFilter child = *this;
  child.folder_ = Categories::appending_path_component(folder_, std::string(name));
  child.hidden_ = hidden_ || name[0] == '.';
  return child;
}

bool FileExtensions::FolderFilter::allows(std::string_view name) const {
  if (!inside_source_ || name.empty() || name.find('/') != std::string_view::npos)
    return is_allowed(Categories::appending_path_component(folder_, std::string(name)),
                      source_folder_);
  const std::string own(name);
  return !is_excluded_name(own) && !hidden_ && own[0] != '.';
}

bool FileExtensions::is_allowed(std::string_view path,
                                const std::optional<std::string>& source_folder) {
  const auto parts = components(path);
  if (parts.empty()) return true;  // the root
  if (is_excluded_name(parts.back())) return false;
  // Which names count: those below the source's folder, else the entry's own alone.
  size_t first = parts.size() - 1;
  if (source_folder && Categories::is_path_inside(path, *source_folder))
    first = components(*source_folder).size();
  for (size_t i = first; i < parts.size(); ++i)
    if (parts[i][0] == '.') return false;
  return true;
}
