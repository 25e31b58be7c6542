#include "platform/foundation/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::foundation {

namespace {

// One question to the font configuration at a time: its current configuration is shared by the
// whole process, and the test catalogue is replaced while other threads may ask.
std::mutex& catalogue_mutex() {
  static std::mutex m;
  return m;
}

struct TestCatalogue {
  bool active = false;
  std::vector<std::string> families;
  std::optional<std::string> fixed_pitch;
};
TestCatalogue& test_catalogue() {
  static TestCatalogue c;
  return c;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

double usable_size(double size) {
  return std::isfinite(size) && size > 0 ? size : Font::kDefaultPointSize;
}

std::optional<std::string> string_of(FcPattern* pattern, const char* object, int index) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(pattern, object, index, &s) != FcResultMatch || !s) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(s));
}

// Calls `visit` with every installed font's pattern (family, full name, PostScript name) until it
// answers true.
template <class Visit>
void each_system_font(Visit visit) {
  if (!FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i)
      if (visit(fonts->fonts[i])) break;
    FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
}

// The family of the installed font called `name`, as the system writes it.
std::optional<std::string> installed_family(std::string_view name) {
  if (name.empty()) return std::nullopt;
  auto& test = test_catalogue();
  if (test.active) {
    for (const auto& family : test.families)
      if (same_name(family, name)) return family;
    return std::nullopt;
  }
  std::optional<std::string> found;
  each_system_font([&](FcPattern* font) {
    for (const char* object : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME}) {
      for (int index = 0;; ++index) {
        auto value = string_of(font, object, index);
        if (!value) break;
        if (same_name(*value, name)) {
          found = string_of(font, FC_FAMILY, 0);
          return found.has_value();
        }
      }
    }
    return false;
  });
  return found;
}

std::optional<std::string> system_fixed_pitch_family() {
  if (!FcInit()) return std::nullopt;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> family;
  if (match) {
    // A match without a file is fontconfig's way of saying that no font is installed.
    if (string_of(match, FC_FILE, 0)) family = string_of(match, FC_FAMILY, 0);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

Font::Font(std::string name, double point_size, bool bold, bool italic)
    : name_(std::move(name)), point_size_(usable_size(point_size)), bold_(bold), italic_(italic) {}

std::optional<Font> Font::with_name(std::string_view name, double point_size) {
  std::lock_guard lock(catalogue_mutex());
  auto family = installed_family(name);
  if (!family) return std::nullopt;
  return Font(std::move(*family), point_size);
}

bool Font::is_installed(std::string_view name) {
  std::lock_guard lock(catalogue_mutex());
  return installed_family(name).has_value();
}

Font Font::user_fixed_pitch(double point_size) {
  std::lock_guard lock(catalogue_mutex());
  auto& test = test_catalogue();
  auto family = test.active ? test.fixed_pitch : system_fixed_pitch_family();
  return Font(family.value_or("monospace"), point_size);
}

std::vector<std::string> Font::family_names() {
  std::lock_guard lock(catalogue_mutex());
  std::vector<std::string> names;
  auto& test = test_catalogue();
  if (test.active) {
    names = test.families;
  } else {
    each_system_font([&](FcPattern* font) {
      if (auto family = string_of(font, FC_FAMILY, 0)) names.push_back(std::move(*family));
      return false;
    });
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void Font::set_catalogue_for_testing(std::vector<std::string> families,
                                     std::optional<std::string> fixed_pitch_family) {
  std::lock_guard lock(catalogue_mutex());
  auto& test = test_catalogue();
  test.active = true;
  test.families = std::move(families);
  test.fixed_pitch = std::move(fixed_pitch_family);
}

void Font::reset_for_testing() {
  std::lock_guard lock(catalogue_mutex());
  test_catalogue() = TestCatalogue{};
}

}  // namespace platform::foundation
