// Theme folders, theme lists, the current theme's file and the page background colour.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "libs/roridurov/osx/Color.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Text.h"

namespace pf = platform::foundation;
using RoridUrov::NSUserDefaults::get;
using RoridUrov::NSUserDefaults::set;

namespace {

// What tells the two kinds of theme apart.
struct ThemeKind {
  const char* folder;
  const char* extension;
  const char* default_name;
  const char* key;
};

const ThemeKind kHtml{Preferences::THEMES_HTML_DIR, ".css", Preferences::DEFAULT_HTML_THEME,
                      "html_theme"};
const ThemeKind kEditor{Preferences::THEMES_EDITOR_DIR, ".yml", Preferences::DEFAULT_EDITOR_THEME,
                        "editor_theme"};

// The shipped names of one kind: listed once, then kept. Pages are built on several threads at
// once, so the list is published whole under a lock; two first requests may both list the folder,
// and the first list stored is the one kept.
struct ShippedNames {
  std::mutex mutex;
  std::shared_ptr<const std::vector<std::string>> names;
};
ShippedNames& shipped_cache(const ThemeKind& kind) {
  static ShippedNames html, editor;
  return &kind == &kHtml ? html : editor;
}

// Writes of the current theme names and the fallback of the current-file operations take turns,
// so a page thread that finds the theme file gone can never overwrite a name the user chose at
// the same moment.
std::mutex& current_name_mutex() {
  static std::mutex m;
  return m;
}

std::string join(std::string_view folder, std::string_view name) {
  return Categories::appending_path_component(folder, name);
}

std::string shipped_folder(const ThemeKind& kind) {
  return join(pf::Bundle::main().resource_path(), kind.folder);
}

std::optional<std::string> user_folder(const ThemeKind& kind) {
  auto app = FileSystem::applicationDirectory();
  if (!app) return std::nullopt;
  auto path = Categories::to_path(*app);
  if (!path || path->empty()) return std::nullopt;
  return join(*path, kind.folder);
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The theme names in a folder: entries whose names end with the extension (letter case counts),
// sorted by their lower-cased file names, extension included. Hidden entries and names the setter
// would refuse are left out. A missing or unreadable folder lists nothing.
std::vector<std::string> theme_names_in(const std::string& folder, const ThemeKind& kind) {
  std::vector<std::pair<std::string, std::string>> found;  // sort key, file name
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (!ends_with(file, kind.extension)) continue;
    if (!Preferences::is_theme_name_allowed(std::string_view(file).substr(
            0, file.size() - std::string_view(kind.extension).size())))
      continue;
    found.emplace_back(pf::text::downcase(file), std::move(file));
  }
  // Byte order of the lower-cased names; names equal when lower-cased keep a fixed order.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& [key, file] : found)
    names.push_back(file.substr(0, file.size() - std::string_view(kind.extension).size()));
  return names;
}

std::vector<std::string> shipped_names(const ThemeKind& kind) {
  auto& cache = shipped_cache(kind);
  {
    std::lock_guard lock(cache.mutex);
    if (cache.names) return *cache.names;
  }
  auto listed =
      std::make_shared<const std::vector<std::string>>(theme_names_in(shipped_folder(kind), kind));
  std::lock_guard lock(cache.mutex);
  if (!cache.names) cache.names = std::move(listed);
  return *cache.names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> stored_name(const ThemeKind& kind) {
  return get(pf::Value(kind.key)).text();
}

bool store_name(const ThemeKind& kind, const std::optional<std::string>& name) {
  if (name && !Preferences::is_theme_name_allowed(*name)) {
    Categories::log(std::string("Preferences: refused the theme name \"") + *name +
                    "\": a theme name must be a plain file name");
    return false;
  }
  std::lock_guard lock(current_name_mutex());
  set(pf::Value(kind.key), name ? pf::Value(*name) : pf::Value());
  return true;
}

struct CurrentTheme {
  std::string path;
  std::string name;
};

// The current theme's file and the name it belongs to. A stored name with no file behind it (or
// one that is no plain file name) gives way to the shipped default, which is stored.
CurrentTheme current_theme(const ThemeKind& kind) {
  const auto shipped = shipped_names(kind);
  std::lock_guard lock(current_name_mutex());
  std::optional<std::string> name =
      &kind == &kHtml ? std::optional<std::string>(Preferences::html_theme()) : stored_name(kind);
  if (name && Preferences::is_theme_name_allowed(*name)) {
    const auto folder =
        contains(shipped, *name) ? std::optional(shipped_folder(kind)) : user_folder(kind);
    if (folder) {
      std::string candidate = join(*folder, *name + kind.extension);
      if (pf::FileOperations::exists(candidate)) return {std::move(candidate), std::move(*name)};
    }
  }
  set(pf::Value(kind.key), pf::Value(kind.default_name));
  return {join(shipped_folder(kind), std::string(kind.default_name) + kind.extension),
          kind.default_name};
}

bool duplicate(const ThemeKind& kind) {
  const CurrentTheme current = current_theme(kind);
  const auto folder = user_folder(kind);
  if (!folder) return false;
  // The package set-up makes the folder at launch; a user who removed it still gets the copy.
  FileSystem::mkdir_p(Categories::Location(*folder));
  const std::string target = join(*folder, current.name + " (custom)" + kind.extension);
  return FileSystem::copy_item(Categories::Location(current.path), Categories::Location(target),
                               true);
}

Preferences::ThemeNames names_available(const ThemeKind& kind) {
  Preferences::ThemeNames names;
  names.shipped = shipped_names(kind);
  if (auto folder = user_folder(kind))
    for (auto& name : theme_names_in(*folder, kind))
      if (!contains(names.shipped, name)) names.custom.push_back(std::move(name));
  return names;
}

std::string themes_path(const ThemeKind& kind, bool shipped) {
  if (shipped) return shipped_folder(kind);
  return user_folder(kind).value_or("");
}

// "#" and three or six hexadecimal digits: the form the page script reports.
bool is_hex_color_text(std::string_view text) {
  if (text.empty() || text[0] != '#' || (text.size() != 4 && text.size() != 7)) return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

}  // namespace

bool Preferences::is_theme_name_allowed(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// ---- Display themes ----------------------------------------------------------------------------

std::string Preferences::html_themes_path(bool shipped) {
  return themes_path(kHtml, shipped);
}

std::vector<std::string> Preferences::html_themes_shipped() {
  return shipped_names(kHtml);
}

Preferences::ThemeNames Preferences::html_theme_names_available() {
  return names_available(kHtml);
}

bool Preferences::is_html_using_shipped_theme() {
  return contains(shipped_names(kHtml), html_theme());
}

std::string Preferences::html_theme() {
  const pf::Value stored = get(pf::Value(kHtml.key));
  if (stored.is_string()) return stored.as_string();
  return DEFAULT_PREFERENCES().get(kHtml.key).as_string();
}

bool Preferences::set_html_theme(const std::optional<std::string>& name) {
  return store_name(kHtml, name);
}

std::string Preferences::html_theme_current_path() {
  return current_theme(kHtml).path;
}

bool Preferences::html_theme_duplicate() {
  return duplicate(kHtml);
}

pf::Color Preferences::html_theme_background_color() {
  const pf::Value stored = get(pf::Value("html_theme_background_color"));
  if (stored.is_string() && is_hex_color_text(stored.as_string()))
    if (auto color = RoridUrov::nscolor(std::string_view(stored.as_string()))) return *color;
  return RoridUrov::nscolor(pf::Symbol("white"));
}

bool Preferences::set_html_theme_background_color(std::string_view text) {
  // Any other text would be taken for the name of an image to paint the background with.
  if (!is_hex_color_text(text)) return false;
  set(pf::Value("html_theme_background_color"), pf::Value(text));
  return true;
}

// ---- Editor themes -----------------------------------------------------------------------------

std::string Preferences::editor_themes_path(bool shipped) {
  return themes_path(kEditor, shipped);
}

std::vector<std::string> Preferences::editor_themes_shipped() {
  return shipped_names(kEditor);
}

Preferences::ThemeNames Preferences::editor_theme_names_available() {
  return names_available(kEditor);
}

std::optional<std::string> Preferences::editor_theme() {
  return stored_name(kEditor);
}

bool Preferences::set_editor_theme(const std::optional<std::string>& name) {
  return store_name(kEditor, name);
}

std::string Preferences::editor_theme_current_path() {
  return current_theme(kEditor).path;
}

bool Preferences::editor_theme_duplicate() {
  return duplicate(kEditor);
}

void Preferences::reset_for_testing() {
  set_feature_live_preview_for_testing(false);
  for (const ThemeKind* kind : {&kHtml, &kEditor}) {
    auto& cache = shipped_cache(*kind);
    std::lock_guard lock(cache.mutex);
    cache.names.reset();
  }
}
