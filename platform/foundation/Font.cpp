#include "platform/foundation/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/foundation/Dispatch.h"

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

// Calls `visit` with every installed font's pattern (family, style, full name, PostScript name,
// weight and slant) until it answers true.
template <class Visit>
void each_system_font(Visit visit) {
  if (!FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME,
                                          FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i)
      if (visit(fonts->fonts[i])) break;
    FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
}

bool any_value_is(FcPattern* font, const char* object, std::string_view name) {
  for (int index = 0;; ++index) {
    auto value = string_of(font, object, index);
    if (!value) return false;
    if (same_name(*value, name)) return true;
  }
}

// The family of the installed font whose family is called `name`, as the system writes it.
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
    if (!any_value_is(font, FC_FAMILY, name)) return false;
    found = string_of(font, FC_FAMILY, 0);
    return found.has_value();
  });
  return found;
}

// The style of the face the font configuration picks for the family named alone.
std::optional<std::string> regular_style(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> style;
  if (match) {
    if (any_value_is(match, FC_FAMILY, family)) style = string_of(match, FC_STYLE, 0);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return style;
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

namespace {

// An installed face as the font configuration describes it.
struct InstalledFace {
  std::string family;
  std::string style;
  std::string postscript_name;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The first installed face that `matches` (font pattern, family, style) takes.
template <class Matches>
std::optional<InstalledFace> installed_face(Matches matches) {
  if (test_catalogue().active) return std::nullopt;
  std::optional<InstalledFace> found;
  each_system_font([&](FcPattern* font) {
    auto family = string_of(font, FC_FAMILY, 0);
    auto style = string_of(font, FC_STYLE, 0);
    if (!family || !style || !matches(font, *family, *style)) return false;
    InstalledFace face{*family, *style, string_of(font, FC_POSTSCRIPT_NAME, 0).value_or("")};
    FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &face.slant);
    found = std::move(face);
    return true;
  });
  return found;
}

}  // namespace

Font::Font(std::string family, double point_size, bool bold, bool italic)
    : name_(family),
      family_(std::move(family)),
      point_size_(usable_size(point_size)),
      bold_(bold),
      italic_(italic) {}

Font Font::of_face(const std::string& family, const std::string& style, const std::string& name,
                   bool bold, bool italic, double point_size) {
  Font font(family, point_size);
  // The family's regular face is the family's font.
  if (style.empty() || regular_style(family) == style) return font;
  font.face_ = style;
  font.name_ = name.empty() ? family + " " + style : name;
  font.bold_ = bold;
  font.italic_ = italic;
  return font;
}

std::string Font::display_name() const {
  return face_.empty() ? family_ : family_ + " " + face_;
}

std::optional<Font> Font::with_name(std::string_view name, double point_size) {
  std::lock_guard lock(catalogue_mutex());
  if (auto family = installed_family(name)) return Font(std::move(*family), point_size);
  if (name.empty()) return std::nullopt;
  auto face =
      installed_face([&](FcPattern* font, const std::string& family, const std::string& style) {
        return any_value_is(font, FC_POSTSCRIPT_NAME, name) ||
               any_value_is(font, FC_FULLNAME, name) || same_name(family + " " + style, name);
      });
  if (!face) return std::nullopt;
  return of_face(face->family, face->style, face->postscript_name, face->weight >= FC_WEIGHT_BOLD,
                 face->slant != FC_SLANT_ROMAN, point_size);
}

std::optional<Font> Font::with_face(std::string_view family, std::string_view style,
                                    double point_size) {
  std::lock_guard lock(catalogue_mutex());
  auto face =
      // A family's other names ("DejaVu Sans Condensed" beside "DejaVu Sans") come with style
      // names of their own at the same place ("Bold" beside "Condensed Bold"); the face is
      // reported by its first names, as `with_name` reports it.
      installed_face([&](FcPattern* font, const std::string&, const std::string&) {
        for (int index = 0;; ++index) {
          auto own_family = string_of(font, FC_FAMILY, index);
          if (!own_family) return false;
          if (!same_name(*own_family, family)) continue;
          auto own_style = string_of(font, FC_STYLE, index);
          if (!own_style) own_style = string_of(font, FC_STYLE, 0);
          if (own_style && same_name(*own_style, style)) return true;
        }
      });
  if (!face) return std::nullopt;
  return of_face(face->family, face->style, face->postscript_name, face->weight >= FC_WEIGHT_BOLD,
                 face->slant != FC_SLANT_ROMAN, point_size);
}

void Font::read_configuration_ahead() {
  DispatchQueue::global()->async([] {
    std::lock_guard lock(catalogue_mutex());
    FcInit();
  });
}

bool Font::is_installed(std::string_view name) {
  return with_name(name, kDefaultPointSize).has_value();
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
