/*
 * Exercises the Preferences accessors against the standard user defaults, checking both what the
 * readers return and what is really stored under the keys. Tests write through Preferences or put
 * raw values in with `store`, then look from the other side with a reader or `stored`. The
 * defaults object and the font catalogue are shared by the whole process, so tests that depend on
 * the fonts install a catalogue first, and many expectations presuppose an empty persistent domain
 * at the start. Where persistence matters, `reset_standard` drops the current object so that the
 * next read comes from the file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Dictionary;
using pf::Value;

namespace {

// Fetched anew on each call instead of being kept, because some tests call `reset_standard` and a
// pointer held across that call could still refer to the earlier object.
std::shared_ptr<pf::UserDefaults> defaults() {
  return pf::UserDefaults::standard();
}

// Reads past the Preferences getters, so a test sees the stored kind and not a coerced answer. A
// key that was removed comes back as nil.
Value stored(std::string_view key) {
  return defaults()->object_for_key(key);
}

// Writes past the Preferences setters, so no coercion or clamping takes place. This is how tests
// plant values such as a text where a number is expected. Note that `set_object` takes the value
// before the key.
void store(std::string_view key, const Value& value) {
  defaults()->set_object(value, key);
}

// A font catalogue that has the default editor font.
void with_source_code_pro() {
  // The second argument is the user's fixed-pitch font, which stands in when "Source Code Pro" is
  // not in the list. "Liberation Serif" is there so that tests can choose a font that is neither
  // the default nor the fallback.
  pf::Font::set_catalogue_for_testing({"Source Code Pro", "DejaVu Sans Mono", "Liberation Serif"},
                                      "DejaVu Sans Mono");
}

// What empty user defaults hold after the launch's `set_defaults`.
Dictionary launch_domain(const std::string& font_name) {
  // Nineteen entries: seventeen are written whatever overrides are passed, and the other two,
  // "privacy_asked" among them, are there because of `PREFERENCE_OVERRIDES()`. A new launch
  // default must be added here and in the count of the overrides test. The font name is a
  // parameter because it depends on the catalogue in force.
  return Dictionary{
      {"editor_autoincrement_lists", Value(true)},
      {"editor_auto_continue_block", Value(true)},
      {"editor_spaces_instead_of_tabs", Value(true)},
      {"editor_smart_home", Value(false)},
      {"editor_syntax_highlighting", Value(true)},
      {"editor_syntax_highlight_while_typing", Value(true)},
      {"editor_enable_matching_characters", Value(true)},
      {"editor_theme", Value("Normal")},
      {"dark_theme", Value(false)},
      {"animations", Value(false)},
      {"editor_font_name", Value(font_name)},
      {"editor_font_size", Value(13.0)},
      {"html_theme", Value("Normal")},
      {"preview_noscroll", Value(false)},
      {"show_documentation", Value(true)},
      {"sparks_append_top", Value(false)},
      {"debug", Value(false)},
      {"anonymous_system_profile", Value(false)},
      {"privacy_asked", Value(false)},
  };
}

// Dictionaries compared as sets of entries: the file does not keep the order of keys.
void expect_same_entries(const Dictionary& actual, const Dictionary& expected) {
  // Sizes are compared first. Together with the lookup of the expected keys this proves that both
  // sides hold the same keys.
  EXPECT_EQ(actual.size(), expected.size());
  for (const auto& [key, value] : expected) {
    const Value* got = actual.find(key);
    // Guards the dereferences below. A fatal assertion leaves only this helper, so the calling
    // test still runs on after a missing key.
    ASSERT_NE(got, nullptr) << key;
    // The kind is checked apart from equality, so that an integer 13 in place of the real 13.0 is
    // noticed however `==` treats the two.
    EXPECT_EQ(got->kind(), value.kind()) << key;
    EXPECT_EQ(*got, value) << key;
  }
  // The size check already fails on a surplus key; this pass is what names it in the message.
  for (const auto& [key, value] : actual)
    EXPECT_TRUE(expected.contains(key)) << "unexpected key " << key;
}

}  // namespace

// Plays three launches in a row: one on empty defaults, one after the user has changed settings,
// and one that reads everything back from the file.
TEST(PreferencesLaunchDefaults,
     EmptyDefaultsGetExactlyTheLaunchKeysAndASecondRunKeepsTheUsersValues) {
  // Has to come before `set_defaults`, which looks up the font name at that moment and stores the
  // result.
  with_source_code_pro();
  ASSERT_TRUE(defaults()->persistent_domain().empty());
  EXPECT_FALSE(Preferences::is_show_documentation());  // before the launch defaults

  // The return value is true here and again on the second run, where nothing is left to fill in.
  EXPECT_TRUE(Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES()));
  expect_same_entries(defaults()->persistent_domain(), launch_domain("Source Code Pro"));
  // Written as the user's own values, not registered: a later default never reaches them.
  EXPECT_TRUE(defaults()->registration_domain().empty());
  EXPECT_TRUE(Preferences::is_show_documentation());
  EXPECT_FALSE(Preferences::editor_max_width().has_value());

  // The user changes some settings, among them to values that read as no or are empty.
  Preferences::set_dark_theme(true);
  // A stored false, "NO" or an empty text still counts as present. If `set_defaults` tested the
  // value instead of the presence of the key, these three would be put back to true, false and
  // "Normal".
  Preferences::set_show_documentation(false);
  store("sparks_append_top", Value("NO"));
  store("editor_theme", Value(""));
  store("editor_font_name", Value("Liberation Serif"));
  Preferences::set_editor_max_width(640);
  // Taken after all the changes, so it holds the nineteen launch entries plus "editor_max_width",
  // twenty in all.
  Dictionary chosen = defaults()->persistent_domain();

  // A font installed since then changes nothing either.
  pf::Font::set_catalogue_for_testing({"DejaVu Sans Mono"}, "DejaVu Sans Mono");
  EXPECT_TRUE(Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES()));
  expect_same_entries(defaults()->persistent_domain(), chosen);

  // Flushed: a new launch reads the same values from the file.
  pf::UserDefaults::reset_standard();
  expect_same_entries(defaults()->persistent_domain(), chosen);
}

// Four overrides show four outcomes: a launch value is replaced, the font name is ignored, an
// unknown key is added, and a nil value adds no entry.
TEST(PreferencesLaunchDefaults, OverridesReplaceInPlaceExceptTheFontPlaceholder) {
  pf::Font::set_catalogue_for_testing({"DejaVu Sans Mono"}, "DejaVu Sans Mono");
  EXPECT_TRUE(Preferences::set_defaults(Dictionary{{"dark_theme", Value(true)},
                                                   {"editor_font_name", Value("Comic")},
                                                   {"extra_key", Value(7)},
                                                   {"nothing_here", Value()}}));
  const Dictionary domain = defaults()->persistent_domain();
  EXPECT_EQ(domain.size(), 18u);  // the 17 launch defaults and "extra_key"
  EXPECT_EQ(domain.get("dark_theme"), Value(true));
  // Without "Source Code Pro" the user's fixed-pitch font stands in.
  EXPECT_EQ(domain.get("editor_font_name"), Value("DejaVu Sans Mono"));
  EXPECT_EQ(domain.get("extra_key"), Value(7));
  EXPECT_FALSE(domain.contains("nothing_here"));
  // This run passes its own dictionary instead of `PREFERENCE_OVERRIDES()`, so the entries that
  // come from there are absent.
  EXPECT_FALSE(domain.contains("privacy_asked"));
}

// The symbol is resolved against the catalogue in force at each call, so the same request gives
// three different names as the catalogue changes.
TEST(PreferencesLaunchDefaults, TheDefaultEditorFontFallsBackToTheFixedPitchFont) {
  with_source_code_pro();
  EXPECT_EQ(Preferences::font_specification(pf::Symbol("default")),
            (Preferences::FontSpecification{"Source Code Pro", 13.0}));
  pf::Font::set_catalogue_for_testing({"DejaVu Sans Mono"}, "DejaVu Sans Mono");
  EXPECT_EQ(Preferences::font_specification(pf::Symbol("default")),
            (Preferences::FontSpecification{"DejaVu Sans Mono", 13.0}));
  // No font at all: the generic family still names a font to show text in.
  pf::Font::set_catalogue_for_testing({}, std::nullopt);
  EXPECT_EQ(Preferences::font_specification(pf::Symbol("default")).name, "monospace");

  // A font passed in is taken apart into its name and size without consulting the catalogue, which
  // is empty at this point.
  EXPECT_EQ(Preferences::font_specification(pf::Font("Liberation Serif", 15.5)),
            (Preferences::FontSpecification{"Liberation Serif", 15.5}));
  EXPECT_THROW(Preferences::font_specification(pf::Symbol("bold")), std::invalid_argument);
  // Working out a specification only computes; storing is left to `set_editor_font` and
  // `set_defaults`.
  EXPECT_TRUE(defaults()->persistent_domain().empty());
}

// A table pairs each key with its reader and writer, so an accessor wired to a neighbour's key
// fails under the name of the setting. A new yes/no setting needs one more row.
TEST(PreferencesYesNo, EveryReaderAndWriterUsesItsOwnKey) {
  using Reader = bool (*)();
  using Writer = bool (*)(const Value&);
  const struct {
    const char* key;
    Reader read;
    Writer write;
  } settings[] = {
      {"show_documentation", Preferences::is_show_documentation,
       Preferences::set_show_documentation},
      {"sparks_append_top", Preferences::is_sparks_append_top, Preferences::set_sparks_append_top},
      {"extended_file_support", Preferences::is_extended_file_support,
       Preferences::set_extended_file_support},
      {"editor_smart_home", Preferences::is_editor_smart_home, Preferences::set_editor_smart_home},
      {"editor_autoincrement_lists", Preferences::is_editor_autoincrement_lists,
       Preferences::set_editor_autoincrement_lists},
      {"editor_auto_continue_block", Preferences::is_editor_auto_continue_block,
       Preferences::set_editor_auto_continue_block},
      {"editor_spaces_instead_of_tabs", Preferences::is_editor_spaces_instead_of_tabs,
       Preferences::set_editor_spaces_instead_of_tabs},
      {"editor_enable_matching_characters", Preferences::is_editor_enable_matching_characters,
       Preferences::set_editor_enable_matching_characters},
      {"editor_syntax_highlighting", Preferences::is_editor_syntax_highlighting,
       Preferences::set_editor_syntax_highlighting},
      {"editor_syntax_highlight_while_typing", Preferences::is_editor_syntax_highlight_while_typing,
       Preferences::set_editor_syntax_highlight_while_typing},
      {"smart_insert_delete", Preferences::is_smart_insert_delete,
       Preferences::set_smart_insert_delete},
      {"quote_substitution", Preferences::is_quote_substitution,
       Preferences::set_quote_substitution},
      {"dash_substitution", Preferences::is_dash_substitution, Preferences::set_dash_substitution},
      {"data_detection", Preferences::is_data_detection, Preferences::set_data_detection},
      {"text_replacement", Preferences::is_text_replacement, Preferences::set_text_replacement},
      {"continuous_spell_checking", Preferences::is_continuous_spell_checking,
       Preferences::set_continuous_spell_checking},
      {"grammar_checking", Preferences::is_grammar_checking, Preferences::set_grammar_checking},
      {"spelling_correction", Preferences::is_spelling_correction,
       Preferences::set_spelling_correction},
      {"preview_noscroll", Preferences::is_preview_noscroll, Preferences::set_preview_noscroll},
      {"dark_theme", Preferences::is_dark_theme, Preferences::set_dark_theme},
      {"animations", Preferences::is_animations, Preferences::set_animations},
      {"mathjax", Preferences::is_mathjax, Preferences::set_mathjax},
      {"markdown_kelbor", Preferences::is_markdown_kelbor, Preferences::set_markdown_kelbor},
      {"debug", Preferences::is_debug, Preferences::set_debug},
      {"anonymous_system_profile", Preferences::is_anonymous_system_profile,
       Preferences::set_anonymous_system_profile},
      {"privacy_asked", Preferences::is_privacy_asked, Preferences::set_privacy_asked},
  };
  for (const auto& s : settings) {
    // Adds the key to any failure message in this round; without it the failures of all rows would
    // look alike.
    SCOPED_TRACE(s.key);
    EXPECT_FALSE(s.read());  // absent reads no, whatever the launch default
    EXPECT_TRUE(s.write(Value("Yes")));
    // The text "Yes" went in, yet a boolean is stored: the writer coerces before it stores and
    // returns the coerced value.
    EXPECT_EQ(stored(s.key), Value(true));
    EXPECT_TRUE(s.read());
    // Only this key changed.
    EXPECT_EQ(defaults()->persistent_domain().size(), 1u);
    // Nil stores false and never removes the key.
    EXPECT_FALSE(s.write(Value()));
    EXPECT_EQ(stored(s.key), Value(false));
    EXPECT_FALSE(s.read());
    // Leaves the domain empty for the next row. Without it the check for a single entry would fail
    // from the second round on.
    defaults()->remove_object(s.key);
  }
}

// The same coercion is checked on two paths: a raw value planted under "mathjax" is coerced when
// read, while the writer of "markdown_kelbor" coerces before storing. Text counts as yes for
// "yes", "true" and "1", shown here in several spellings of case, but " yes" with a leading space
// and "on" do not. Numbers count only above zero, so 2 is yes and -1 is no.
TEST(PreferencesYesNo, StoredValuesAreCoercedAsTheSettingsFileMayHoldThem) {
  const struct {
    Value value;
    bool yes;
  } cases[] = {
      {Value("true"), true}, {Value("YES"), true},   {Value("yEs"), true},
      {Value("1"), true},    {Value(2), true},       {Value(true), true},
      {Value("no"), false},  {Value("0"), false},    {Value("on"), false},
      {Value(""), false},    {Value(" yes"), false}, {Value(0), false},
      {Value(-1), false},    {Value(false), false},  {Value(pf::Array{}), false},
  };
  for (const auto& c : cases) {
    store("mathjax", c.value);
    EXPECT_EQ(Preferences::is_mathjax(), c.yes) << c.value.inspect();
    // The writer stores the same coercion, as a boolean.
    EXPECT_EQ(Preferences::set_markdown_kelbor(c.value), c.yes) << c.value.inspect();
    EXPECT_EQ(stored("markdown_kelbor"), Value(c.yes)) << c.value.inspect();
  }
}

// The value becomes a whole number first; zero then removes the key and anything else is clamped
// to 300 through 10000. So 750.9 gives 750, 0.4 gives 0 and removes the key, and -5 is raised to
// 300. Text counts by its leading number: " 42 points" is 42 and becomes 300, while "wide" has
// none and counts as zero.
TEST(PreferencesEditor, MaxWidthIsClampedOrRemoved) {
  const struct {
    Value given;
    std::optional<int64_t> width;  // nothing: the key is removed
  } cases[] = {
      {Value(299), 300},
      {Value(300), 300},
      {Value(10000), 10000},
      {Value(10001), 10000},
      {Value(-5), 300},
      {Value(750.9), 750},
      {Value("640"), 640},
      {Value(" 42 points"), 300},
      {Value("99999999999999999999999"), 10000},
      {Value(1e300), 10000},
      {Value(0), std::nullopt},
      {Value(0.4), std::nullopt},
      {Value(), std::nullopt},
      {Value("wide"), std::nullopt},
      {Value(""), std::nullopt},
  };
  for (const auto& c : cases) {
    // A known width is stored before each case, so a removal is seen to remove something and no
    // result is left over from the previous case.
    Preferences::set_editor_max_width(Value(500));
    Preferences::set_editor_max_width(c.given);
    EXPECT_EQ(Preferences::editor_max_width(), c.width) << c.given.inspect();
    if (c.width) {
      // Texts and reals are stored as integers too; the getter alone would not show that.
      EXPECT_TRUE(stored("editor_max_width").is_integer()) << c.given.inspect();
    } else {
      EXPECT_TRUE(stored("editor_max_width").is_nil()) << c.given.inspect();
    }
  }
}

// Differs from the maximum width in two ways: nil stores 0 instead of removing the key, and the
// reader does not parse text.
TEST(PreferencesEditor, SavedWidthIsAWholeNumberAndNilStoresZero) {
  EXPECT_FALSE(Preferences::editor_saved_width().has_value());
  Preferences::set_editor_saved_width(Value(512.7));
  EXPECT_EQ(stored("editor_saved_width"), Value(512));
  EXPECT_TRUE(stored("editor_saved_width").is_integer());
  Preferences::set_editor_saved_width(Value());
  // The optional holds 0 here, which is distinct from the empty one returned while nothing is
  // stored.
  EXPECT_EQ(Preferences::editor_saved_width(), 0);
  // A width written by hand as text is no width.
  store("editor_saved_width", Value("400"));
  EXPECT_FALSE(Preferences::editor_saved_width().has_value());
}

// The setter stores and returns the wish as usual, but the reader also depends on the feature
// switch, so the stored true has no effect while that is off.
TEST(PreferencesEditor, LivePreviewStaysOffWhileTheFeatureIsOff) {
  EXPECT_TRUE(Preferences::set_live_preview(true));
  EXPECT_EQ(stored("live_preview"), Value(true));
  EXPECT_FALSE(Preferences::is_live_preview());
  EXPECT_FALSE(Preferences::is_feature_live_preview());
}

// Name and size live under two keys, and `set_editor_font` has to write both, as the checks on the
// stored values show.
TEST(PreferencesEditor, TheFontIsStoredAsNameAndSizeAndReadBack) {
  with_source_code_pro();
  Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES());
  EXPECT_EQ(Preferences::editor_font(), pf::Font("Source Code Pro", 13));

  // The platform answers the family as it names it; that is what is stored.
  Preferences::set_editor_font(*pf::Font::with_name("liberation serif", 15.5));
  EXPECT_EQ(stored("editor_font_name"), Value("Liberation Serif"));
  EXPECT_EQ(stored("editor_font_size"), Value(15.5));
  EXPECT_EQ(Preferences::editor_font(), pf::Font("Liberation Serif", 15.5));

  Preferences::set_editor_font(pf::Symbol("default"));
  // The default replaces the size as well: 15.5 from the step before becomes 13.0.
  EXPECT_EQ(stored("editor_font_name"), Value("Source Code Pro"));
  EXPECT_EQ(stored("editor_font_size"), Value(13.0));

  // Anything but the symbol `default` is refused before anything is stored.
  Preferences::set_editor_font(pf::Font("DejaVu Sans Mono", 20));
  EXPECT_THROW(Preferences::set_editor_font(pf::Symbol("large")), std::invalid_argument);
  // Comparing the whole font shows that neither the name nor the size was touched by the refused
  // call.
  EXPECT_EQ(Preferences::editor_font(), pf::Font("DejaVu Sans Mono", 20));
}

// A face is stored by the name that names family and face, and read back as that face; a name
// that names a family alone, as settings were stored before faces were kept, reads as the
// family's regular face.
TEST(PreferencesEditor, AFaceIsStoredByItsNameAndAFamilyAloneStaysReadable) {
  const auto bold = pf::Font::with_face("DejaVu Sans Mono", "Bold", 14);
  // `with_face` gives an optional, so a missing face must end the test here, before the
  // dereferences below.
  ASSERT_TRUE(bold.has_value());
  Preferences::set_editor_font(*bold);
  EXPECT_EQ(stored("editor_font_name"), Value("DejaVuSansMono-Bold"));
  EXPECT_EQ(stored("editor_font_size"), Value(14.0));
  EXPECT_EQ(Preferences::editor_font(), *bold);
  EXPECT_EQ(Preferences::editor_font().face_name(), "Bold");

  // Only the name is replaced; the size 14 is still the one stored with the bold face. The next
  // step tries a third form, family and face separated by a space, which reads as that face too.
  store("editor_font_name", Value("DejaVu Sans Mono"));
  EXPECT_EQ(Preferences::editor_font(), pf::Font("DejaVu Sans Mono", 14));
  store("editor_font_name", Value("DejaVu Sans Mono Oblique"));
  EXPECT_EQ(Preferences::editor_font(), pf::Font::with_face("DejaVu Sans Mono", "Oblique", 14));
}

// A font that is no longer installed must not leave the editor without a font; what was stored
// stays, so the font comes back once it is installed again.
TEST(PreferencesEditor, AFontThatIsNotInstalledFallsBackToTheDefaultFontAtTheStoredSize) {
  // "Removed Font" is not in this catalogue, which is what makes it count as not installed.
  with_source_code_pro();
  store("editor_font_name", Value("Removed Font"));
  store("editor_font_size", Value(17.0));
  EXPECT_EQ(Preferences::editor_font(), pf::Font("Source Code Pro", 17));
  // Reading falls back without writing the substitute into the defaults. That is why the font
  // returns below when only the catalogue changes.
  EXPECT_EQ(stored("editor_font_name"), Value("Removed Font"));

  pf::Font::set_catalogue_for_testing({"Removed Font", "DejaVu Sans Mono"}, "DejaVu Sans Mono");
  EXPECT_EQ(Preferences::editor_font(), pf::Font("Removed Font", 17));

  // Nothing stored, or sizes that are no size: the default font at 13 points.
  pf::UserDefaults::standard()->remove_object("editor_font_name");
  // A missing size, a negative one, zero and a text all lead to 13. The font is now "DejaVu Sans
  // Mono" because the catalogue set above has no "Source Code Pro".
  for (const Value& size : {Value(), Value(-3.0), Value(0), Value("big")}) {
    // Nil stands for a missing key, so it is tried by removing the entry instead of storing a nil
    // value.
    if (size.is_nil())
      defaults()->remove_object("editor_font_size");
    else
      store("editor_font_size", size);
    EXPECT_EQ(Preferences::editor_font(), pf::Font("DejaVu Sans Mono", 13)) << size.inspect();
  }
}

// The selected item is an optional text under one key: setting nothing removes the entry, so it
// reads as absent and not as an empty text. The build mode checks expect testing alone to be true.
TEST(PreferencesLibrary, SelectedItemAndBuildMode) {
  EXPECT_FALSE(Preferences::current_selected_item().has_value());
  const std::string uri = "x-coredata://6B0F8A5E-1111-2222-3333-444455556666/Note/p12";
  Preferences::set_current_selected_item(uri);
  EXPECT_EQ(stored("current_selected_item"), Value(uri));
  EXPECT_EQ(Preferences::current_selected_item(), uri);
  Preferences::set_current_selected_item(std::nullopt);
  EXPECT_FALSE(defaults()->persistent_domain().contains("current_selected_item"));

  EXPECT_TRUE(Preferences::is_testing());
  EXPECT_FALSE(Preferences::is_development());
  EXPECT_FALSE(Preferences::is_production());
}

TEST(PreferencesDisplay, AppearanceAndCompactTitle) {
  // "dark_theme" is not stored yet and an absent setting reads no, which gives the light name.
  EXPECT_EQ(Preferences::appearance_name(), "NSAppearanceNameVibrantLight");
  Preferences::set_dark_theme(Value("yes"));
  EXPECT_EQ(Preferences::appearance_name(), "NSAppearanceNameVibrantDark");

  // This platform counts as the newest line, so only the stored value decides.
  EXPECT_FALSE(Preferences::is_compact_title_sidebar());
  Preferences::set_compact_title_sidebar(true);
  EXPECT_TRUE(Preferences::is_compact_title_sidebar());
}

// Pages are built off the main thread and read settings there while the main thread writes.
TEST(PreferencesThreads, ReadsAndWritesFromSeveralThreadsKeepEveryValue) {
  // `kRounds` must stay at or below 1000, because the final check recovers the round from the last
  // three digits of the width.
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  std::atomic<bool> failed{false};
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value since the loop goes on changing it; `failed` can be taken by
    // reference because the threads are joined before it goes out of scope.
    threads.emplace_back([t, &failed] {
      for (int i = 0; i < kRounds; ++i) {
        // Encodes thread and round in one number: thread 2 in round 7 writes 2007.
        Preferences::set_editor_saved_width(Value(t * 1000 + i));
        // An empty optional compares less than any value, so this one test catches a missing width
        // as well as a negative one. The threads only raise a flag, and the main thread judges it
        // after the join.
        if (Preferences::editor_saved_width() < 0) failed = true;
        Preferences::set_current_selected_item("item-" + std::to_string(t));
        (void)Preferences::is_mathjax();
        (void)Preferences::html_theme();
      }
      Preferences::set_current_selected_item(std::nullopt);
      // Every thread has a key of its own, so no later write can hide a lost one.
      defaults()->set_object(Value(t), "thread_" + std::to_string(t));
    });
  }
  // All writers must be finished before the flush and reset below, or values could still change
  // between saving and reading back.
  for (auto& th : threads)
    th.join();
  EXPECT_FALSE(failed);
  // Flushes before the reset, so the values checked next are those that reached the file.
  Preferences::synchronize();
  pf::UserDefaults::reset_standard();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(stored("thread_" + std::to_string(t)), Value(t));
  const auto width = Preferences::editor_saved_width();
  ASSERT_TRUE(width.has_value());
  // Any thread may have written last, but the last write of each is its final round. The width is
  // therefore 49, 1049, 2049 or 3049, and the remainder is 49 in all four cases.
  EXPECT_EQ(*width % 1000, kRounds - 1);
}
