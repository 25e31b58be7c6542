// Storage, launch defaults, library and editor settings.
#include "common/vezodazi_zazivu/models/Preferences.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "common/vezodazi_zazivu/models/PreferencesStorage.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"

namespace pf = platform::foundation;
using RoridUrov::NSUserDefaults::get;
using RoridUrov::NSUserDefaults::set;

namespace {

// Both values are the last resort of font lookups here: `font_specification` asks for this family
// at this size, and `editor_font` takes the size when the stored one is unusable.
constexpr const char* kDefaultEditorFontFamily = "Source Code Pro";
constexpr double kDefaultEditorFontSize = 13.0;
// These bounds are applied only when a width is written by `set_editor_max_width`; the reader
// returns the stored number without clamping it again.
constexpr int64_t kEditorMinWidth = 300;
constexpr int64_t kEditorMaxWidth = 10000;

// Converting a double outside the range of int64_t is undefined behaviour, so NaN and the extremes
// are handled before the cast. The cut-off of 9.2e18 lies a little below 2^63 (about 9.223e18), so
// values between the two also become the limit. Inside the range the fraction is dropped towards
// zero: 13.9 gives 13 and -2.7 gives -2.
int64_t saturate(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(d));
}

// A text's leading decimal integer: white space, an optional sign, then digits (an underscore
// may stand between two digits); 0 when it does not begin with one. Too many digits saturate.
int64_t leading_integer(std::string_view text) {
  size_t i = 0;
  // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
  // return.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  // At most one sign is consumed; in "+-5" the minus then stops the digit loop at once and the
  // result is 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The magnitude is gathered as a non-negative number and the sign is applied at the end, so a
  // single overflow test serves both signs.
  int64_t n = 0;
  bool saturated = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // The underscore is skipped only when a digit follows, so "1_000" gives 1000, while "1_" and
    // "1__0" both stop at the first underscore and give 1.
    if (c == '_' && n > 0 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
      continue;
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // The test comes before the multiplication because signed overflow is undefined. With n at
    // 922337203685477580, a next digit of 7 passes and gives exactly the maximum, while 8 sets the
    // flag. The flag stays set, so later digits leave n alone.
    if (n > (kMax - digit) / 10) saturated = true;
    if (!saturated) n = n * 10 + digit;
  }
  // The smallest int64_t has a magnitude one above the maximum, so its own text arrives here
  // through saturation and still gives the exact value.
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : kMax;
  return negative ? -n : n;
}

}  // namespace

namespace PreferencesStorage {

bool read_yes_no(std::string_view key) {
  return Categories::to_bool(get(pf::Value(key)));
}

// The value is coerced before it is stored, so the key holds a plain boolean whatever kind the
// caller passed, and the answer is that boolean rather than a second read.
bool write_yes_no(std::string_view key, const pf::Value& value) {
  const bool b = Categories::to_bool(value);
  set(pf::Value(key), pf::Value(b));
  return b;
}

// Works for any kind of value without throwing: integers pass unchanged, floats go through
// `saturate`, texts through `leading_integer`, and the remaining kinds, nil included, give 0.
int64_t whole_number(const pf::Value& value) {
  switch (value.kind()) {
    case pf::Value::Kind::Integer:
      return value.as_integer();
    case pf::Value::Kind::Float:
      return saturate(value.as_float());
    case pf::Value::Kind::String:
      return leading_integer(value.as_string());
    default:
      return 0;
  }
}

std::optional<int64_t> stored_whole_number(std::string_view key) {
  const pf::Value stored = get(pf::Value(key));
  // Without this test an absent key or a stored text would come back as a number from
  // `whole_number`, and callers could not tell "not set" from 0.
  if (!stored.is_number()) return std::nullopt;
  return whole_number(stored);
}

}  // namespace PreferencesStorage

using PreferencesStorage::read_yes_no;
using PreferencesStorage::write_yes_no;

// The argument names both methods and, through `#key`, the stored key. Renaming it therefore also
// changes where the setting is kept, and a value stored under the old name is no longer read.
#define RADODORA_YES_NO_SETTING(key)                \
  bool Preferences::is_##key() {                    \
    return read_yes_no(#key);                       \
  }                                                 \
  bool Preferences::set_##key(const Value& value) { \
    return write_yes_no(#key, value);               \
  }

// ---- Constants ---------------------------------------------------------------------------------

const pf::Dictionary& Preferences::DEFAULT_PREFERENCES() {
  // Built on the first call and shared afterwards; `set_defaults` works on a copy of it.
  static const pf::Dictionary defaults{
      {"editor_autoincrement_lists", pf::Value(true)},
      {"editor_auto_continue_block", pf::Value(true)},
      {"editor_spaces_instead_of_tabs", pf::Value(true)},
      {"editor_smart_home", pf::Value(false)},
      {"editor_syntax_highlighting", pf::Value(true)},
      {"editor_syntax_highlight_while_typing", pf::Value(true)},
      {"editor_enable_matching_characters", pf::Value(true)},
      {"editor_theme", pf::Value(DEFAULT_EDITOR_THEME)},
      {"dark_theme", pf::Value(false)},
      {"animations", pf::Value(false)},
      {"editor_font_name", pf::Value("default")},
      {"editor_font_size", pf::Value(kDefaultEditorFontSize)},
      {"html_theme", pf::Value(DEFAULT_HTML_THEME)},
      {"preview_noscroll", pf::Value(false)},
      {"show_documentation", pf::Value(true)},
      {"sparks_append_top", pf::Value(false)},
      {"debug", pf::Value(false)},
  };
  return defaults;
}

const pf::Dictionary& Preferences::PREFERENCE_OVERRIDES() {
  static const pf::Dictionary overrides{
      {"anonymous_system_profile", pf::Value(false)},
      {"privacy_asked", pf::Value(false)},
      {"editor_max_width", pf::Value()},
  };
  return overrides;
}

// ---- Storage and launch defaults ---------------------------------------------------------------

bool Preferences::set_defaults(const Dictionary& overrides) {
  // Overrides are merged before anything is stored. The loop below skips keys that already hold a
  // value, so storing the defaults first would make an override of the same key ineffective.
  pf::Dictionary merged = DEFAULT_PREFERENCES();
  for (const auto& [key, value] : overrides)
    merged.set(key, value);
  for (const auto& [key, launch_value] : merged) {
    // Any stored value counts, false and the empty text included: the user's choice stays.
    if (!get(pf::Value(key)).is_nil()) continue;
    // The placeholder always gives way to the font this system has, whatever was passed (looked
    // up only when it is to be stored: finding a font is the slowest step of the launch's
    // settings).
    const pf::Value value = key == "editor_font_name"
                                ? pf::Value(font_specification(pf::Symbol("default")).name)
                                : launch_value;
    if (value.is_nil()) continue;  // a nil launch value leaves the key absent
    // Stored as `set` stores it, and written once below: a first launch sets every default, and
    // a write of the file for each held the first window back by a sync apiece.
    pf::UserDefaults::standard()->set_object(RoridUrov::to_nsuserdefaults(value),
                                             RoridUrov::key_string(pf::Value(key)));
  }
  // The flush runs even when every key already had a value, so the answer reports the flush and
  // not whether a default was stored.
  return synchronize();
}

Preferences::FontSpecification Preferences::font_specification(const Font& font) {
  return FontSpecification{font.font_name(), font.point_size()};
}

Preferences::FontSpecification Preferences::font_specification(const pf::Symbol& spec) {
  if (spec.name != "default")
    throw std::invalid_argument("the editor font must be given as a font or :default, not :" +
                                spec.name);
  // The family may not be installed, in which case the lookup gives nothing and the user's
  // fixed-pitch font steps in at the same size. Name and size are then read from the font actually
  // found.
  auto font = Font::with_name(kDefaultEditorFontFamily, kDefaultEditorFontSize);
  return font_specification(font ? *font : Font::user_fixed_pitch(kDefaultEditorFontSize));
}

bool Preferences::synchronize() {
  return pf::UserDefaults::standard()->synchronize();
}

// ---- Library settings --------------------------------------------------------------------------

std::optional<std::string> Preferences::current_selected_item() {
  const pf::Value stored = get(pf::Value("current_selected_item"));
  // A value of another kind is treated like an absent key instead of being converted to text.
  if (!stored.is_string()) return std::nullopt;
  return stored.as_string();
}

void Preferences::set_current_selected_item(const std::optional<std::string>& uri) {
  set(pf::Value("current_selected_item"), uri ? pf::Value(*uri) : pf::Value());
}

bool Preferences::is_testing() {
  return App::is_test();
}
bool Preferences::is_development() {
  return App::is_development();
}
bool Preferences::is_production() {
  return App::is_release();
}

RADODORA_YES_NO_SETTING(show_documentation)
RADODORA_YES_NO_SETTING(sparks_append_top)

bool Preferences::set_extended_file_support(const Value& value) {
  // Only the writer is defined here; the key text must stay equal to the one the inline reader in
  // the header uses.
  return write_yes_no("extended_file_support", value);
}

// ---- Editor ------------------------------------------------------------------------------------

pf::Font Preferences::editor_font() {
  const pf::Value stored_size = get(pf::Value("editor_font_size"));
  double size = stored_size.is_number() ? stored_size.as_number() : kDefaultEditorFontSize;
  // Infinity, NaN, zero and negative sizes are replaced before the size reaches either font lookup
  // below. A stored size of 18 is kept even when the stored font name has to be replaced.
  if (!std::isfinite(size) || size <= 0) size = kDefaultEditorFontSize;
  if (auto name = get(pf::Value("editor_font_name")).text())
    if (auto font = Font::with_name(*name, size)) return *font;
  // A font that was removed (or never chosen) must not leave the editor without one.
  return Font(font_specification(pf::Symbol("default")).name, size);
}

void Preferences::set_editor_font(const Font& font) {
  const FontSpecification spec = font_specification(font);
  set(pf::Value("editor_font_name"), pf::Value(spec.name));
  set(pf::Value("editor_font_size"), pf::Value(spec.size));
}

void Preferences::set_editor_font(const pf::Symbol& spec) {
  // Resolved before the first write, so a symbol other than `default` throws while both stored
  // keys are still unchanged.
  const FontSpecification font = font_specification(spec);
  set(pf::Value("editor_font_name"), pf::Value(font.name));
  set(pf::Value("editor_font_size"), pf::Value(font.size));
}

RADODORA_YES_NO_SETTING(editor_smart_home)
RADODORA_YES_NO_SETTING(editor_autoincrement_lists)
RADODORA_YES_NO_SETTING(editor_auto_continue_block)
RADODORA_YES_NO_SETTING(editor_spaces_instead_of_tabs)
RADODORA_YES_NO_SETTING(editor_enable_matching_characters)
RADODORA_YES_NO_SETTING(editor_syntax_highlighting)
RADODORA_YES_NO_SETTING(editor_syntax_highlight_while_typing)

RADODORA_YES_NO_SETTING(smart_insert_delete)
RADODORA_YES_NO_SETTING(quote_substitution)
RADODORA_YES_NO_SETTING(dash_substitution)
RADODORA_YES_NO_SETTING(data_detection)
RADODORA_YES_NO_SETTING(text_replacement)
RADODORA_YES_NO_SETTING(continuous_spell_checking)
RADODORA_YES_NO_SETTING(grammar_checking)
RADODORA_YES_NO_SETTING(spelling_correction)

namespace {
// Tests switch the feature on to run its branches; no build does otherwise.
std::atomic<bool> feature_live_preview_for_testing{false};
}  // namespace

bool Preferences::is_feature_live_preview() {
  // The constant is false, so the result currently depends on the atomic flag alone; being atomic,
  // it may be switched while other threads read it.
  return FEATURE_LIVE_PREVIEW || feature_live_preview_for_testing.load();
}

void Preferences::set_feature_live_preview_for_testing(bool on) {
  feature_live_preview_for_testing = on;
}

bool Preferences::is_live_preview() {
  // The writer stores the choice without asking for the feature, so a stored true stays hidden
  // here until the feature is on.
  if (!is_feature_live_preview()) return false;
  return read_yes_no("live_preview");
}

bool Preferences::set_live_preview(const Value& value) {
  return write_yes_no("live_preview", value);
}

std::optional<int64_t> Preferences::editor_saved_width() {
  return PreferencesStorage::stored_whole_number("editor_saved_width");
}

void Preferences::set_editor_saved_width(const Value& value) {
  set(pf::Value("editor_saved_width"), pf::Value(PreferencesStorage::whole_number(value)));
}

std::optional<int64_t> Preferences::editor_max_width() {
  return PreferencesStorage::stored_whole_number("editor_max_width");
}

void Preferences::set_editor_max_width(const Value& value) {
  const int64_t width = PreferencesStorage::whole_number(value);
  // Zero has to be caught before the clamp, which would otherwise turn "no limit" into 300.
  // Fractions are cut first, so 0.5 also clears the limit. Other values are pulled into the range:
  // 120 and -5 are stored as 300, 20000 as 10000, and the text "640 px" as 640.
  if (value.is_nil() || width == 0) {
    set(pf::Value("editor_max_width"), pf::Value());
    return;
  }
  set(pf::Value("editor_max_width"),
      pf::Value(std::clamp(width, kEditorMinWidth, kEditorMaxWidth)));
}

// ---- Display settings --------------------------------------------------------------------------

RADODORA_YES_NO_SETTING(preview_noscroll)
RADODORA_YES_NO_SETTING(dark_theme)
RADODORA_YES_NO_SETTING(animations)
RADODORA_YES_NO_SETTING(mathjax)
RADODORA_YES_NO_SETTING(markdown_kelbor)

bool Preferences::is_compact_title_sidebar() {
  // A stored true settles the answer without the system check; a stored false or an absent key
  // leaves it to the system's version.
  if (read_yes_no("compact_title_sidebar")) return true;
  // Systems before the "11.0" line have only the compact title bar.
  return !Categories::is_appkit("11.0");
}

bool Preferences::set_compact_title_sidebar(const Value& value) {
  // Stores the choice as given, even on systems where the reader answers true regardless.
  return write_yes_no("compact_title_sidebar", value);
}

std::string Preferences::appearance_name() {
  // Derived from the dark theme setting at each call, so there is no separate appearance value to
  // keep in step.
  return is_dark_theme() ? "NSAppearanceNameVibrantDark" : "NSAppearanceNameVibrantLight";
}
