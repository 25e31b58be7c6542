#pragma once
// Every setting of the application, read and written through class-level operations over the
// standard user defaults (RoridUrov::NSUserDefaults): a reader goes to the user defaults at every
// call, so it sees any earlier write at once, and every write is flushed at once. The only state
// kept here is the two lists of shipped theme names, filled on first use.
//
// A yes/no setting has a reader `is_<key>()` and a writer `set_<key>(value)`: the reader coerces
// the stored value with `Categories::to_bool` (an absent key reads false); the writer stores the
// coerced boolean and answers it, and never removes the key (nil stores false).
//
// Launch defaults are written by `set_defaults` as ordinary values, only for keys that hold none,
// so once written they cannot be told apart from what the user chose.
//
// Readers and writers may be called from any thread (pages are built off the main thread and may
// reset the display theme); the user defaults are thread-safe, and the theme name's fallback is
// made so that it never overwrites a name stored at the same moment.
//
// Link direction: this class is built in `common_preferences`, which uses the file helpers of
// `common_extensions`. The file helpers in turn read two settings; those two readers
// (`is_extended_file_support`, `is_debug`) are defined inline here over the user defaults, so that
// `common_extensions` includes this header without linking `common_preferences`. Anything else
// declared here must not be called from `common_extensions`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

class Preferences {
 public:
  using Value = platform::foundation::Value;
  using Dictionary = platform::foundation::Dictionary;
  using Font = platform::foundation::Font;

  // ---- Constants ----
  static constexpr const char* THEMES_HTML_DIR = "themes_display";
  static constexpr const char* THEMES_EDITOR_DIR = "themes_editor";
  static constexpr const char* DEFAULT_HTML_THEME = "Normal";
  static constexpr const char* DEFAULT_EDITOR_THEME = "Normal";
  static constexpr bool FEATURE_LIVE_PREVIEW = false;
  // The launch defaults, in order. "editor_font_name" holds the placeholder "default", which
  // `set_defaults` replaces by the default editor font's name.
  static const Dictionary& DEFAULT_PREFERENCES();
  // What the application passes to `set_defaults` at launch: the privacy answers (false) and
  // "editor_max_width" with nil, which leaves that key absent.
  static const Dictionary& PREFERENCE_OVERRIDES();

  // The name and size of a font, as `font_specification` answers it.
  struct FontSpecification {
    std::string name;
    double size = 0;
    friend bool operator==(const FontSpecification&, const FontSpecification&) = default;
  };

  // Theme names of one kind, the shipped ones first.
  struct ThemeNames {
    std::vector<std::string> shipped;
    std::vector<std::string> custom;
    friend bool operator==(const ThemeNames&, const ThemeNames&) = default;
  };

  // ---- Storage, launch defaults, library settings ----

  // Merges the overrides into the launch defaults (an override replaces a default in place, new
  // keys follow in their order), then stores each value whose key holds nothing yet (nil stores
  // nothing), then flushes; answers the flush's result.
  static bool set_defaults(const Dictionary& overrides = {});
  // The font's name and size; for the symbol `default`, the default editor font's ("Source Code
  // Pro" at 13 points, else the user's fixed-pitch font at 13). Any other symbol is a caller's
  // error (std::invalid_argument). Stores nothing.
  static FontSpecification font_specification(const Font& font);
  static FontSpecification font_specification(const platform::foundation::Symbol& spec);
  // Flushes the user defaults; false when the write failed.
  static bool synchronize();

  // The object-ID URI string of the last selected library node; nothing when absent or not a
  // text. Nothing removes the key.
  static std::optional<std::string> current_selected_item();
  static void set_current_selected_item(const std::optional<std::string>& uri);

  // The build mode (fixed before anything runs; no setting is read).
  static bool is_testing();
  static bool is_development();
  static bool is_production();

  static bool is_show_documentation();
  static bool set_show_documentation(const Value& value);
  static bool is_sparks_append_top();
  static bool set_sparks_append_top(const Value& value);
  static bool is_extended_file_support() {
    return Categories::to_bool(
        platform::foundation::UserDefaults::standard()->object_for_key("extended_file_support"));
  }
  static bool set_extended_file_support(const Value& value);

  // ---- Editor ----

  // The stored editor font ("editor_font_name" at "editor_font_size"). A name that no installed
  // font has (or none stored) gives the default editor font at the stored size, so the editor
  // always has a font; the stored keys are left as they are, so a font installed again comes
  // back. A size that is not a positive number gives 13.
  static Font editor_font();
  // Stores the font's name and size (two writes, each flushed).
  static void set_editor_font(const Font& font);
  // The symbol `default`: the default editor font's name and 13.0.
  static void set_editor_font(const platform::foundation::Symbol& spec);

  static bool is_editor_smart_home();
  static bool set_editor_smart_home(const Value& value);
  static bool is_editor_autoincrement_lists();
  static bool set_editor_autoincrement_lists(const Value& value);
  static bool is_editor_auto_continue_block();
  static bool set_editor_auto_continue_block(const Value& value);
  static bool is_editor_spaces_instead_of_tabs();
  static bool set_editor_spaces_instead_of_tabs(const Value& value);
  static bool is_editor_enable_matching_characters();
  static bool set_editor_enable_matching_characters(const Value& value);
  static bool is_editor_syntax_highlighting();
  static bool set_editor_syntax_highlighting(const Value& value);
  static bool is_editor_syntax_highlight_while_typing();
  static bool set_editor_syntax_highlight_while_typing(const Value& value);

  // The editor text view's text-checking switches.
  static bool is_smart_insert_delete();
  static bool set_smart_insert_delete(const Value& value);
  static bool is_quote_substitution();
  static bool set_quote_substitution(const Value& value);
  static bool is_dash_substitution();
  static bool set_dash_substitution(const Value& value);
  static bool is_data_detection();
  static bool set_data_detection(const Value& value);
  static bool is_text_replacement();
  static bool set_text_replacement(const Value& value);
  static bool is_continuous_spell_checking();
  static bool set_continuous_spell_checking(const Value& value);
  static bool is_grammar_checking();
  static bool set_grammar_checking(const Value& value);
  static bool is_spelling_correction();
  static bool set_spelling_correction(const Value& value);

  // Off while the live-preview feature is off, whatever is stored.
  static bool is_live_preview();
  static bool set_live_preview(const Value& value);
  // The feature's switch: FEATURE_LIVE_PREVIEW, unless a test switched the feature on (the
  // fixture reset switches it off again).
  static bool is_feature_live_preview();
  static void set_feature_live_preview_for_testing(bool on);

  // The width of the editor pane beside the live preview, in points; nothing when absent or not
  // a number (a stored real number is cut to a whole one).
  static std::optional<int64_t> editor_saved_width();
  // Stores the value as a whole number: a fraction is cut off, a text gives its leading integer,
  // nil and anything else 0.
  static void set_editor_saved_width(const Value& value);
  // The widest text column of the editor in points; nothing means no limit.
  static std::optional<int64_t> editor_max_width();
  // Nil, or a value whose whole number is 0 (a text that does not begin with a number included),
  // removes the key; anything else is stored clamped to 300…10000.
  static void set_editor_max_width(const Value& value);

  // ---- Themes ----
  // A theme is known by its file's name less the extension (".css" for display themes, ".yml"
  // for editor themes); a shipped name always means the shipped file. Names become file names,
  // so a name is refused when it is empty, holds "/", "\" or a NUL, or begins with "." ("." and
  // ".." included); the lists leave such files out, so a menu never offers a name the setter
  // refuses.
  static bool is_theme_name_allowed(std::string_view name);

  // The shipped folder (resources) when `shipped` is true, else the user's folder in the
  // application folder (empty when there is no application folder).
  static std::string html_themes_path(bool shipped = false);
  // The shipped names, sorted by their lower-cased file names; listed once, then kept.
  static std::vector<std::string> html_themes_shipped();
  // The shipped names and the user's names (read afresh; a name that is also shipped is left
  // out).
  static ThemeNames html_theme_names_available();
  static bool is_html_using_shipped_theme();
  // The stored name, else "Normal" (not stored).
  static std::string html_theme();
  // Stores the name (nothing removes the key); false, and nothing stored, for a refused name.
  static bool set_html_theme(const std::optional<std::string>& name);
  // The current theme's file. When no file is there (or the stored name is refused), the
  // shipped "Normal.css" is answered and "Normal" stored.
  static std::string html_theme_current_path();
  // Copies the current theme's file into the user folder as "<name> (custom).css" (then
  // "<name> (custom) 1.css" … "9"); whether a copy was made.
  static bool html_theme_duplicate();
  // The colour of the last page the preview showed; white when none is stored or the stored text
  // is not a "#" colour.
  static platform::foundation::Color html_theme_background_color();
  // Stores a "#" colour text ("#" and three or six hexadecimal digits); false, and nothing
  // stored, for any other text.
  static bool set_html_theme_background_color(std::string_view text);

  static std::string editor_themes_path(bool shipped = false);
  static std::vector<std::string> editor_themes_shipped();
  static ThemeNames editor_theme_names_available();
  // The stored name, unchanged; nothing when absent (no fallback).
  static std::optional<std::string> editor_theme();
  static bool set_editor_theme(const std::optional<std::string>& name);
  static std::string editor_theme_current_path();
  static bool editor_theme_duplicate();

  // ---- Display settings ----
  static bool is_preview_noscroll();
  static bool set_preview_noscroll(const Value& value);
  static bool is_dark_theme();
  static bool set_dark_theme(const Value& value);
  static bool is_animations();
  static bool set_animations(const Value& value);
  static bool is_mathjax();
  static bool set_mathjax(const Value& value);
  static bool is_markdown_kelbor();
  static bool set_markdown_kelbor(const Value& value);
  // True when stored true, and on every system older than the "11.0" line whatever is stored.
  static bool is_compact_title_sidebar();
  static bool set_compact_title_sidebar(const Value& value);
  // "NSAppearanceNameVibrantDark" when the dark theme is on, else "NSAppearanceNameVibrantLight".
  static std::string appearance_name();

  // ---- Archived, bookmarked and system settings ----

  // The media folder, resolved from its stored bookmark at every call; nothing when none is
  // stored or it cannot be resolved (the stored bookmark stays). A stale bookmark is replaced by
  // a fresh one; when no fresh one can be made the old one is kept.
  static std::optional<platform::foundation::Url> media_access_folder();
  // Stores a fresh bookmark of the folder; nothing, or a folder that cannot be bookmarked,
  // removes the key.
  static void set_media_access_folder(const std::optional<Categories::Location>& folder);

  static bool is_debug() {
    return Categories::to_bool(
        platform::foundation::UserDefaults::standard()->object_for_key("debug"));
  }
  static bool set_debug(const Value& value);
  // "YES" for a set value (anything but nil and false, 0 included), else "NO", under the
  // platform's view and layout debugging keys.
  static void set_debug_views(const Value& value);
  static void set_debug_constraints(const Value& value);

  // The update checker's automatic-check switch (off in this build, which has no checker).
  static bool is_automatic_updates();
  // Sets the switch; a set value also sets the check interval to one day.
  static void set_automatic_updates(const Value& value);

  static bool is_anonymous_system_profile();
  static bool set_anonymous_system_profile(const Value& value);
  static bool is_privacy_asked();
  static bool set_privacy_asked(const Value& value);

  // The stored print information (a new object), else the shared one.
  static std::shared_ptr<platform::foundation::PrintInfo> print_settings();
  // Stores the keyed archive of the print information; null removes the key.
  static void set_print_settings(const std::shared_ptr<platform::foundation::PrintInfo>& info);

  // The PDF export's paper size in points; nothing unless a width and a height are stored.
  static std::optional<platform::foundation::Size> export_pdf_papersize();
  // Stores width and height unchanged; nothing removes both.
  static void set_export_pdf_papersize(const std::optional<platform::foundation::Size>& size);
  // The PDF export's orientation in the platform's numbering; nothing when absent.
  static std::optional<int64_t> export_pdf_orientation();
  static void set_export_pdf_orientation(const std::optional<int64_t>& orientation);

  // The shipped-name lists are forgotten (a new launch with other resources, for tests), and the
  // live-preview feature is off again.
  static void reset_for_testing();
};
