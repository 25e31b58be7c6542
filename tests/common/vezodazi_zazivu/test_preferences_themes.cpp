/*
 * Checks how Preferences finds, lists, chooses and copies display themes (.css) and editor themes
 * (.yml), and how it keeps the display background colour. A fixture makes shipped folders below a
 * resource folder of its own and user folders in the application folder; the tests then add or
 * remove files and compare names, paths, raw defaults and the files on disk. The bundle's resource
 * path, the shipped names Preferences remembers and the standard defaults are shared by the tests,
 * so the fixture sets the path first and then resets Preferences. The last test leaves the fixture
 * aside and reads the resources of the source tree.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/osx/Color.h"
#include "libs/yaml/Yaml.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace fs = std::filesystem;
namespace pf = platform::foundation;
using pf::Value;

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace preferences_themes_tests {

namespace {

// Makes missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is closed and complete when this returns.
void write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty text. The fixture's shipped files have contents,
// so a copy that reads the same as one of them does exist.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Value stored(std::string_view key) {
  return pf::UserDefaults::standard()->object_for_key(key);
}

// Shipped resources of the fixture's own, and the user's theme folders made as the package
// set-up makes them at launch.
struct ThemeFolders {
  std::string resources;
  std::string shipped_html;
  std::string shipped_editor;
  // Both user paths are asked from Preferences instead of being put together here, so the tests
  // write where the code under test looks.
  std::string user_html;
  std::string user_editor;
};

// The defaults ship a "Normal" of each kind, the theme that the fallbacks end at.
ThemeFolders make_theme_folders(
    const std::vector<std::string>& shipped_html_files = {"Normal.css", "Zen.css"},
    const std::vector<std::string>& shipped_editor_files = {"Normal.yml"}) {
  ThemeFolders f;
  f.resources = radodora::testing::fixture_home() + "/resources";
  f.shipped_html = f.resources + "/themes_display";
  f.shipped_editor = f.resources + "/themes_editor";
  fs::create_directories(f.shipped_html);
  fs::create_directories(f.shipped_editor);
  for (const auto& name : shipped_html_files)
    write(f.shipped_html + "/" + name, "/* shipped " + name + " */\n");
  for (const auto& name : shipped_editor_files)
    write(f.shipped_editor + "/" + name, "body:\n  color: \"#333\"\n");
  // Path first, then the reset: Preferences remembers the shipped names after reading them once,
  // and without the reset a test could be answered with the list of an earlier fixture.
  pf::Bundle::main().set_resource_path_for_testing(f.resources);
  Preferences::reset_for_testing();
  f.user_html = Preferences::html_themes_path();
  f.user_editor = Preferences::editor_themes_path();
  fs::create_directories(f.user_html);
  fs::create_directories(f.user_editor);
  return f;
}

std::string application_folder() {
  return *Categories::to_path(*FileSystem::applicationDirectory());
}

// Every file below a folder, for checking that nothing appeared where it must not.
std::set<std::string> files_below(const std::string& folder) {
  // Folders are in the set as well as files. Being ordered by path, two sets compare equal
  // whatever order the disk lists them in.
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(folder))
    out.insert(e.path().string());
  return out;
}

}  // namespace

TEST(PreferencesThemeFolders, ShippedFoldersAreInTheResourcesAndUserFoldersInTheApplicationFolder) {
  const ThemeFolders f = make_theme_folders();
  EXPECT_EQ(Preferences::html_themes_path(true), f.shipped_html);
  EXPECT_EQ(Preferences::editor_themes_path(true), f.shipped_editor);
  // Without an argument, or with false, the user folder is meant; only true asks for the shipped
  // one.
  EXPECT_EQ(Preferences::html_themes_path(false), application_folder() + "/themes_display");
  EXPECT_EQ(Preferences::editor_themes_path(), application_folder() + "/themes_editor");
  EXPECT_EQ(Preferences::THEMES_HTML_DIR, std::string("themes_display"));
  EXPECT_EQ(Preferences::THEMES_EDITOR_DIR, std::string("themes_editor"));
}

TEST(PreferencesThemeLists, OnlyThemeFilesOfTheKindAreListedAndNeverHiddenOnes) {
  const ThemeFolders f = make_theme_folders({"Normal.css", "Zen.css", ".hidden.css", "read.me"});
  // Only "Solar.dark.css" is to be listed, cut at its last dot. The others fail on another
  // extension, a leading dot, an extension in capitals, a backslash, which no theme name may hold,
  // or a shipped theme of the same name.
  for (const char* name : {"notes.txt", ".DS_Store", "Dark.CSS", "Solar.dark.css", ".x.css",
                           "back\\slash.css", "Normal.css", "Mine.yml"})
    write(f.user_html + "/" + name, "x");
  // The same name also lies in the display folder above, where its extension keeps it out; here it
  // belongs.
  write(f.user_editor + "/Mine.yml", "x");

  const auto html = Preferences::html_theme_names_available();
  EXPECT_EQ(html.shipped, (std::vector<std::string>{"Normal", "Zen"}));
  // A user "Normal.css" is hidden behind the shipped theme of that name.
  EXPECT_EQ(html.custom, (std::vector<std::string>{"Solar.dark"}));
  EXPECT_EQ(Preferences::html_themes_shipped(), html.shipped);

  const auto editor = Preferences::editor_theme_names_available();
  EXPECT_EQ(editor.shipped, (std::vector<std::string>{"Normal"}));
  EXPECT_EQ(editor.custom, (std::vector<std::string>{"Mine"}));

  // Whatever a menu offers, the setter takes.
  for (const auto& name : html.custom)
    EXPECT_TRUE(Preferences::set_html_theme(name)) << name;
}

TEST(PreferencesThemeLists, NamesSortByTheirLowerCasedFileNames) {
  const ThemeFolders f = make_theme_folders();
  for (const char* name :
       {"b.css", "A.css", "a b.css", "Normal (custom).css", "Normal (custom) 1.css", "Étude.css"})
    write(f.user_html + "/" + name, "x");
  // The extension takes part in the order. A space sorts before a dot, so "normal (custom) 1.css"
  // comes before "normal (custom).css" and "a b.css" before "a.css", the reverse of sorting the
  // bare names. The accented letter follows all ASCII ones.
  EXPECT_EQ(
      Preferences::html_theme_names_available().custom,
      (std::vector<std::string>{"a b", "A", "b", "Normal (custom) 1", "Normal (custom)", "Étude"}));
}

TEST(PreferencesThemeLists, ShippedNamesAreListedOnceAndUserNamesAtEveryCall) {
  const ThemeFolders f = make_theme_folders();
  EXPECT_EQ(Preferences::html_themes_shipped(), (std::vector<std::string>{"Normal", "Zen"}));
  // Arrives after the shipped list was read, so it stays unknown until the next reset, while the
  // user file written next shows up at once.
  write(f.shipped_html + "/Later.css", "x");
  write(f.user_html + "/Mine.css", "x");
  const auto names = Preferences::html_theme_names_available();
  EXPECT_EQ(names.shipped, (std::vector<std::string>{"Normal", "Zen"}));
  EXPECT_EQ(names.custom, (std::vector<std::string>{"Mine"}));
}

TEST(PreferencesThemeLists, FirstRequestsFromSeveralThreadsAllGetTheWholeList) {
  std::vector<std::string> files;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    // Two digits make text order equal number order: "T02" sorts before "T10", where "T2" would
    // not.
    std::snprintf(name, sizeof name, "T%02d", i);
    files.push_back(std::string(name) + ".css");
    expected.push_back(name);
  }
  // The reset inside the fixture forgets the remembered list, so the threads below race to build
  // it.
  make_theme_folders(files);
  // Sized before any thread starts and not grown later, so the references stay valid, and no lock
  // is needed because each thread writes an element of its own.
  std::vector<std::vector<std::string>> answers(6);
  std::vector<std::thread> threads;
  for (auto& answer : answers)
    threads.emplace_back([&answer] { answer = Preferences::html_themes_shipped(); });
  for (auto& t : threads)
    t.join();
  for (const auto& answer : answers)
    EXPECT_EQ(answer, expected);
}

TEST(PreferencesCurrentTheme, TheDisplayThemeFallsBackToTheShippedDefault) {
  const ThemeFolders f = make_theme_folders();
  // Nothing stored: "Normal", and nothing is written for it.
  EXPECT_EQ(Preferences::html_theme(), "Normal");
  EXPECT_EQ(Preferences::html_theme_current_path(), f.shipped_html + "/Normal.css");
  // An absent entry is answered with the default without storing it. Only a stored name whose file
  // is missing gets rewritten, as the removal below shows.
  EXPECT_TRUE(stored("html_theme").is_nil());
  EXPECT_TRUE(Preferences::is_html_using_shipped_theme());

  write(f.user_html + "/Mine.css", "x");
  EXPECT_TRUE(Preferences::set_html_theme("Mine"));
  EXPECT_EQ(Preferences::html_theme_current_path(), f.user_html + "/Mine.css");
  EXPECT_FALSE(Preferences::is_html_using_shipped_theme());

  // The user's theme file is gone: the default is used and remembered.
  fs::remove(f.user_html + "/Mine.css");
  // Asking for the path is what notices the missing file and rewrites the entry, so the next check
  // depends on this call having come first.
  EXPECT_EQ(Preferences::html_theme_current_path(), f.shipped_html + "/Normal.css");
  EXPECT_EQ(stored("html_theme"), Value("Normal"));
  EXPECT_TRUE(Preferences::is_html_using_shipped_theme());

  // A shipped name always means the shipped file.
  write(f.user_html + "/Zen.css", "user copy");
  Preferences::set_html_theme("Zen");
  EXPECT_EQ(Preferences::html_theme_current_path(), f.shipped_html + "/Zen.css");

  Preferences::set_html_theme(std::nullopt);
  EXPECT_TRUE(stored("html_theme").is_nil());
  EXPECT_EQ(Preferences::html_theme(), "Normal");
}

TEST(PreferencesCurrentTheme, TheEditorThemeHasNoFallbackNameButItsFileDoes) {
  const ThemeFolders f = make_theme_folders();
  // The order of these three lines matters. No editor name is answered at first; looking up the
  // path falls back to "Normal" and stores it, and after that the name is there. The display theme
  // differs: its name has a default from the start.
  EXPECT_FALSE(Preferences::editor_theme().has_value());
  EXPECT_EQ(Preferences::editor_theme_current_path(), f.shipped_editor + "/Normal.yml");
  EXPECT_EQ(Preferences::editor_theme(), "Normal");

  write(f.user_editor + "/Night.yml", "x");
  Preferences::set_editor_theme("Night");
  EXPECT_EQ(Preferences::editor_theme_current_path(), f.user_editor + "/Night.yml");
  EXPECT_EQ(Preferences::editor_theme(), "Night");
}

TEST(PreferencesDuplicateTheme, CopiesGetCustomNamesNumberedUpToNine) {
  const ThemeFolders f = make_theme_folders();
  EXPECT_TRUE(Preferences::html_theme_duplicate());
  EXPECT_EQ(read(f.user_html + "/Normal (custom).css"), read(f.shipped_html + "/Normal.css"));
  // "Normal (custom)" is taken by now, so the second copy gets the number 1.
  EXPECT_TRUE(Preferences::html_theme_duplicate());
  EXPECT_TRUE(fs::exists(f.user_html + "/Normal (custom) 1.css"));
  // The copy does not become the current theme.
  EXPECT_EQ(Preferences::html_theme(), "Normal");

  // Number 1 exists already; with 2 to 9 filled in, all ten possible names are taken and the next
  // copy has to fail.
  for (int n = 2; n <= 9; ++n)
    write(f.user_html + "/Normal (custom) " + std::to_string(n) + ".css", "taken");
  const auto before = files_below(f.user_html);
  EXPECT_FALSE(Preferences::html_theme_duplicate());
  // The refused call neither adds nor removes a file.
  EXPECT_EQ(files_below(f.user_html), before);

  // A copy of a copy.
  Preferences::set_html_theme("Normal (custom)");
  // Numbering goes by the name being copied, so a full row of "Normal" copies does not stop a copy
  // of "Normal (custom)".
  EXPECT_TRUE(Preferences::html_theme_duplicate());
  EXPECT_TRUE(fs::exists(f.user_html + "/Normal (custom) (custom).css"));

  // The editor's twin, into a user folder that someone removed.
  fs::remove_all(f.user_editor);
  // The copy has to make the missing user folder first.
  EXPECT_TRUE(Preferences::editor_theme_duplicate());
  EXPECT_EQ(read(f.user_editor + "/Normal (custom).yml"), read(f.shipped_editor + "/Normal.yml"));
  EXPECT_EQ(Preferences::editor_theme(), "Normal");  // reset by the fallback: none was stored
}

// Theme names become file names: a name that could leave the theme folder, or make a hidden
// file, is refused, and one found in the settings file is never used as a path.
TEST(PreferencesThemeNames, BadNamesAreRefusedAndNothingOutsideTheThemeFolderIsTouched) {
  const ThemeFolders f = make_theme_folders();
  write(f.user_html + "/Mine.css", "x");
  write(f.user_editor + "/Mine.yml", "x");
  // A good name is stored beforehand, so the loop can tell a refusal that keeps the old choice
  // from one that clears it.
  ASSERT_TRUE(Preferences::set_html_theme("Mine"));
  ASSERT_TRUE(Preferences::set_editor_theme("Mine"));

  // The last entry gives its length because the constructor from a plain literal would stop at the
  // zero character and leave just "x", an allowed name.
  const std::string bad[] = {
      "../x", ".hidden", "a/b", "a\\b", ".", "..", "", "/etc/passwd", std::string("x\0y", 3)};
  for (const auto& name : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Preferences::is_theme_name_allowed(name));
    EXPECT_FALSE(Preferences::set_html_theme(name));
    EXPECT_FALSE(Preferences::set_editor_theme(name));
    EXPECT_EQ(stored("html_theme"), Value("Mine"));
    EXPECT_EQ(stored("editor_theme"), Value("Mine"));
  }
  // Dots within a name are allowed, even two in a row, and so are spaces, parentheses and letters
  // beyond ASCII.
  for (const char* good : {"Normal (custom) 1", "Solar.dark", "a b", "x..y", "Étude"})
    EXPECT_TRUE(Preferences::is_theme_name_allowed(good)) << good;

  // Names written into the settings file by hand, with files waiting where they would lead.
  const std::string app = application_folder();
  // Bait for the names below. From the user's "themes_display" the name "../x" leads to this file,
  // and from the shipped folder to "x.css" in the resources. Without such files the fallback would
  // happen merely because nothing was found, and the test would prove nothing about the names.
  write(app + "/x.css", "outside");
  write(app + "/x.yml", "outside");
  write(f.resources + "/x.css", "outside");
  write(f.user_html + "/.hidden.css", "hidden");
  auto everything = [&] {
    auto files = files_below(app);
    files.merge(files_below(f.resources));
    return files;
  };
  const auto everything_before = everything();
  for (const char* name : {"../x", ".hidden", "../../x"}) {
    SCOPED_TRACE(name);
    // Written straight into the defaults, because the setters refuse these names.
    pf::UserDefaults::standard()->set_object(Value(name), "html_theme");
    pf::UserDefaults::standard()->set_object(Value(name), "editor_theme");
    EXPECT_EQ(Preferences::html_theme_current_path(), f.shipped_html + "/Normal.css");
    EXPECT_EQ(stored("html_theme"), Value("Normal"));
    EXPECT_EQ(Preferences::editor_theme_current_path(), f.shipped_editor + "/Normal.yml");
    EXPECT_EQ(stored("editor_theme"), Value("Normal"));

    // The path lookup has just replaced the bad name with "Normal", so it is put back for the
    // copying to meet it as well.
    pf::UserDefaults::standard()->set_object(Value(name), "html_theme");
    EXPECT_TRUE(Preferences::html_theme_duplicate());
  }
  // The only new files are the copies of the default theme inside the user folder.
  std::set<std::string> created;
  for (const auto& path : everything())
    if (!everything_before.count(path)) created.insert(path);
  // One copy for each of the three bad names: the first plain, the next two numbered 1 and 2.
  EXPECT_EQ(created, (std::set<std::string>{f.user_html + "/Normal (custom).css",
                                            f.user_html + "/Normal (custom) 1.css",
                                            f.user_html + "/Normal (custom) 2.css"}));
  EXPECT_EQ(read(app + "/x.css"), "outside");
}

// A user choosing a theme while a page thread finds the old theme's file gone: the user's choice
// must win, whichever comes first.
TEST(PreferencesThemeNames, TheFallbackNeverOverwritesANameChosenAtTheSameMoment) {
  const ThemeFolders f = make_theme_folders();
  write(f.user_html + "/Chosen.css", "x");
  for (int round = 0; round < 100; ++round) {
    // No folder holds a "Gone.css", so the page thread's lookup has to take the fallback that
    // stores "Normal".
    pf::UserDefaults::standard()->set_object(Value("Gone"), "html_theme");
    // A handshake: "ready" says that the thread is running and "go" releases it, so the lookup and
    // the setter start close together and thread start-up does not decide the order.
    std::atomic<bool> ready{false};
    std::atomic<bool> go{false};
    std::thread page([&] {
      ready = true;
      while (!go)
        std::this_thread::yield();
      (void)Preferences::html_theme_current_path();
    });
    while (!ready)
      std::this_thread::yield();
    // The choice lands while the page finds the old theme gone.
    go = true;
    Preferences::set_html_theme("Chosen");
    // Joined before the assertion, since a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the program.
    page.join();
    // If the fallback comes first, the setter overwrites its "Normal". If the setter comes first,
    // the fallback must see that the entry no longer says "Gone" and leave it. A separate read and
    // write in the fallback would lose the choice in some rounds.
    ASSERT_EQ(Preferences::html_theme(), "Chosen") << "round " << round;
  }
}

TEST(PreferencesBackgroundColor, OnlyHashColourTextsAreStoredAndRead) {
  auto components = [](const pf::Color& c) {
    return std::vector<double>{RoridUrov::red(c), RoridUrov::green(c), RoridUrov::blue(c),
                               RoridUrov::alpha(c)};
  };
  // The expected white and the answers compared with it both pass through nscolor first, so their
  // components are taken from the same form.
  const auto white = components(RoridUrov::nscolor(pf::Color::system("whiteColor").value()));
  EXPECT_EQ(components(RoridUrov::nscolor(Preferences::html_theme_background_color())), white);

  EXPECT_TRUE(Preferences::set_html_theme_background_color("#000"));
  EXPECT_EQ(components(Preferences::html_theme_background_color()),
            (std::vector<double>{0, 0, 0, 1}));
  // Each digit of the short form is doubled: "#333" means 33 hex, 51 of 255, which is 0.2.
  EXPECT_TRUE(Preferences::set_html_theme_background_color("#333"));
  EXPECT_EQ(components(Preferences::html_theme_background_color()),
            (std::vector<double>{0.2, 0.2, 0.2, 1}));
  EXPECT_TRUE(Preferences::set_html_theme_background_color("#1E1e1e"));
  // Stored as given, with its mixed case.
  EXPECT_EQ(stored("html_theme_background_color"), Value("#1E1e1e"));

  // Near misses are refused too: five digits, letters that are not hex, a trailing space. The
  // colour stored before stays.
  for (const char* text : {"", "rgb(30, 30, 30)", "transparent", "stripes", "#12345", "#ggg",
                           "#1e1e1e ", "../../secret"}) {
    EXPECT_FALSE(Preferences::set_html_theme_background_color(text)) << text;
    EXPECT_EQ(stored("html_theme_background_color"), Value("#1E1e1e")) << text;
  }
  // Something else in the settings file reads as white, never as an image's pattern.
  for (const Value& junk : {Value("stripes"), Value(""), Value(42)}) {
    pf::UserDefaults::standard()->set_object(junk, "html_theme_background_color");
    EXPECT_EQ(components(RoridUrov::nscolor(Preferences::html_theme_background_color())), white)
        << junk.inspect();
  }
}

TEST(PreferencesShippedThemes, NormalShipsForBothKindsAndTheEditorThemesLoad) {
  // Path before reset, as in the fixture, so that the names come from this folder.
  pf::Bundle::main().set_resource_path_for_testing(radodora::testing::source_dir() + "/resources");
  Preferences::reset_for_testing();
  for (const auto& names :
       {Preferences::html_themes_shipped(), Preferences::editor_themes_shipped()})
    EXPECT_NE(std::find(names.begin(), names.end(), "Normal"), names.end());

  for (const auto& name : Preferences::html_themes_shipped()) {
    // The preview remembers the page's background, which the page reports as a "#" colour.
    const std::string css = read(Preferences::html_themes_path(true) + "/" + name + ".css");
    // A plain text search: a shipped style sheet needs this spelling, with a single space after
    // the colon.
    EXPECT_NE(css.find("background-color: #"), std::string::npos) << name;
  }
  for (const auto& name : Preferences::editor_themes_shipped()) {
    SCOPED_TRACE(name);
    const Value theme =
        YAML::load(read(Preferences::editor_themes_path(true) + "/" + name + ".yml"));
    ASSERT_TRUE(theme.is_dictionary());
    // Each editor theme has to have "body" and "selection"; further elements are free, but must be
    // dictionaries as well.
    EXPECT_TRUE(theme["body"].is_dictionary());
    EXPECT_TRUE(theme["selection"].is_dictionary());
    for (const auto& [element, style] : theme.as_dictionary()) {
      ASSERT_TRUE(style.is_dictionary()) << element;
      for (const char* key : {"color", "background-color", "caret"}) {
        const Value& colour = style[key];
        // An element may leave out any of the three keys; only the colours it does give are
        // checked.
        if (colour.is_nil()) continue;
        // Quoted "#" colours: unquoted ones would load as comments.
        ASSERT_TRUE(colour.is_string()) << element << " " << key;
        EXPECT_EQ(colour.as_string().front(), '#') << element << " " << key;
        EXPECT_TRUE(RoridUrov::nscolor(std::string_view(colour.as_string())).has_value());
      }
    }
  }
}

}  // namespace preferences_themes_tests
