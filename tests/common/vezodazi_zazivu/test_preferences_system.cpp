/*
 * Checks settings that Preferences stores in a form of their own: a folder as bookmark data, print
 * settings as an archive, a paper size as two numbers, and the debug and update switches. The
 * tests write through the Preferences setters, look at the raw entry in the standard user
 * defaults, then read back through the getters, so both the stored form and the round trip are
 * pinned. Some put foreign values straight into the defaults to see that the getters answer as if
 * nothing were stored. Defaults and updater are shared objects, and several tests begin by
 * expecting empty defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/Bookmark.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/SoftwareUpdater.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace fs = std::filesystem;
namespace pf = platform::foundation;
using pf::Value;

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace preferences_system_tests {

namespace {

// Goes past the Preferences getters to the raw entry. A removed key reads as nil, which is how the
// tests tell "cleared" from "stored but unusable".
Value stored(std::string_view key) {
  return pf::UserDefaults::standard()->object_for_key(key);
}

// An absent URL becomes "nothing" and one without a path "?", so a failing comparison prints a
// text and no empty optional is dereferenced.
std::string path_of(const std::optional<pf::Url>& url) {
  return url ? Categories::to_path(*url).value_or("?") : "nothing";
}

std::string make_folder(const std::string& name) {
  const std::string path = radodora::testing::fixture_home() + "/" + name;
  fs::create_directories(path);
  return path;
}

}  // namespace

TEST(PreferencesMediaFolder, StoredAsABookmarkAndResolvedAtEveryRead) {
  EXPECT_FALSE(Preferences::media_access_folder().has_value());
  // Reading must not write: the getter above leaves the defaults empty.
  EXPECT_TRUE(pf::UserDefaults::standard()->persistent_domain().empty());

  const std::string media = make_folder("Media");
  Preferences::set_media_access_folder(Categories::Location(media));
  // Data, not path text: this is what lets a later read follow a folder that has been renamed.
  EXPECT_TRUE(stored("media_access_folder").is_data());
  EXPECT_EQ(path_of(Preferences::media_access_folder()), media);
  // A file URL does as well as a path.
  Preferences::set_media_access_folder(Categories::Location(Categories::to_fileurl(media)));
  EXPECT_EQ(path_of(Preferences::media_access_folder()), media);

  Preferences::set_media_access_folder(std::nullopt);
  EXPECT_TRUE(stored("media_access_folder").is_nil());
  EXPECT_FALSE(Preferences::media_access_folder().has_value());

  // A folder that cannot be bookmarked forgets the previous one.
  Preferences::set_media_access_folder(Categories::Location(media));
  Preferences::set_media_access_folder(Categories::Location(media + "/missing"));
  EXPECT_TRUE(stored("media_access_folder").is_nil());
}

TEST(PreferencesMediaFolder, AStaleBookmarkIsReplacedByAFreshOneOnTheFirstRead) {
  const std::string media = make_folder("Media");
  Preferences::set_media_access_folder(Categories::Location(media));
  const Value before = stored("media_access_folder");

  const std::string renamed = radodora::testing::fixture_home() + "/Pictures";
  fs::rename(media, renamed);
  // The bookmark was made for "Media" but leads to "Pictures". This getter also writes: it stores
  // the fresh bookmark that the next lines compare with the old one.
  EXPECT_EQ(path_of(Preferences::media_access_folder()), renamed);
  const Value after = stored("media_access_folder");
  ASSERT_TRUE(after.is_data());
  EXPECT_NE(after, before);
  EXPECT_FALSE(pf::Bookmark::resolve(after.as_data()).is_stale);
}

// The bookmark is the only record of a folder the user chose: a refresh that fails must keep it.
TEST(PreferencesMediaFolder, ABookmarkThatCannotBeRefreshedIsKept) {
  const std::string media = make_folder("Media");
  Preferences::set_media_access_folder(Categories::Location(media));
  const Value old_bookmark = stored("media_access_folder");
  const std::string renamed = radodora::testing::fixture_home() + "/Pictures";
  fs::rename(media, renamed);

  // Switched on only after the setter has made its bookmark, which needs creation to work. It is
  // static state of Bookmark, so it has to be switched off again before the end.
  pf::Bookmark::refuse_creation_for_testing(true);
  EXPECT_EQ(path_of(Preferences::media_access_folder()), renamed);
  EXPECT_EQ(stored("media_access_folder"), old_bookmark);
  EXPECT_EQ(path_of(Preferences::media_access_folder()), renamed);  // and still found later

  pf::Bookmark::refuse_creation_for_testing(false);
  EXPECT_EQ(path_of(Preferences::media_access_folder()), renamed);
  // The failed refresh is not remembered: the first read with creation allowed replaces the entry.
  EXPECT_NE(stored("media_access_folder"), old_bookmark);
}

TEST(PreferencesMediaFolder, AGoneFolderReadsNothingAndKeepsItsBookmark) {
  const std::string media = make_folder("Media");
  Preferences::set_media_access_folder(Categories::Location(media));
  const Value bookmark = stored("media_access_folder");
  // Removed, not renamed, so there is nothing to follow. The getter leaves the entry alone here,
  // while the setter clears it when given a folder it cannot bookmark.
  fs::remove(media);
  EXPECT_FALSE(Preferences::media_access_folder().has_value());
  EXPECT_EQ(stored("media_access_folder"), bookmark);

  // Anything but bookmark data in the settings file is no folder.
  for (const Value& junk : {Value("/tmp"), Value(pf::Data(std::string("junk"))), Value(true)}) {
    pf::UserDefaults::standard()->set_object(junk, "media_access_folder");
    // A check of the value's type is not enough: the second junk value is data too, and must fail
    // when it is resolved.
    EXPECT_FALSE(Preferences::media_access_folder().has_value()) << junk.inspect();
  }
}

TEST(PreferencesSystemKeys, DebugKeysAreYesOrNoTextsForAnySetValue) {
  // Only nil and false count as "NO". The number 0 and the text "no" are set values and give
  // "YES", and the entry is a text, never a boolean.
  const struct {
    Value given;
    const char* text;
  } cases[] = {
      {Value(true), "YES"}, {Value(0), "YES"}, {Value("no"), "YES"},
      {Value(false), "NO"}, {Value(), "NO"},
  };
  for (const auto& c : cases) {
    Preferences::set_debug_constraints(c.given);
    EXPECT_EQ(stored("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints"), Value(c.text))
        << c.given.inspect();
    Preferences::set_debug_views(c.given);
    EXPECT_EQ(stored("NSShowAllViews"), Value(c.text)) << c.given.inspect();
  }
}

TEST(PreferencesSystemKeys, TheUpdateCheckerStaysOffAndOnlyItsIntervalChanges) {
  auto& updater = pf::SoftwareUpdater::shared();
  // A starting value different from the one that switching on sets, so that "left alone" can be
  // told from "set".
  updater.set_update_check_interval(3600);
  Preferences::set_automatic_updates(false);
  EXPECT_FALSE(Preferences::is_automatic_updates());
  EXPECT_EQ(updater.update_check_interval(), 3600);

  Preferences::set_automatic_updates(true);
  EXPECT_EQ(updater.update_check_interval(), 86400);
  // This build has no checker: nothing checks, whatever was asked.
  EXPECT_FALSE(Preferences::is_automatic_updates());
  // The interval lives in the updater; neither call leaves an entry in the defaults.
  EXPECT_TRUE(pf::UserDefaults::standard()->persistent_domain().empty());
}

TEST(PreferencesPrintSettings, StoredAsAnArchiveAndReadBackAsANewObject) {
  // With nothing stored, the getter hands out the shared object itself.
  EXPECT_EQ(Preferences::print_settings(), pf::PrintInfo::shared());

  // A copy, because changing the shared object would also change what the getter answers when
  // nothing is stored.
  auto info = pf::PrintInfo::shared()->copy();
  info->settings().orientation = pf::PrintInfo::Orientation::Landscape;
  info->settings().paper_size = pf::Size{420, 595};
  info->settings().left_margin = 20;
  info->settings().printer_name = "Office";
  Preferences::set_print_settings(info);
  ASSERT_TRUE(stored("print_settings").is_data());

  const auto back = Preferences::print_settings();
  ASSERT_TRUE(back);
  // These two compare pointers, the line after them compares the settings by value: same contents
  // in a separate object.
  EXPECT_NE(back, info);
  EXPECT_NE(back, pf::PrintInfo::shared());
  EXPECT_EQ(back->settings(), info->settings());

  // Something that is no print information in the settings file reads as none stored.
  for (const Value& junk : {Value(pf::Data(std::string("not an archive"))), Value("x")}) {
    pf::UserDefaults::standard()->set_object(junk, "print_settings");
    EXPECT_EQ(Preferences::print_settings(), pf::PrintInfo::shared()) << junk.inspect();
  }
  Preferences::set_print_settings(nullptr);
  EXPECT_TRUE(stored("print_settings").is_nil());
}

TEST(PreferencesPdfExport, PaperSizeAndOrientationReadBackAsStored) {
  EXPECT_FALSE(Preferences::export_pdf_papersize().has_value());
  EXPECT_FALSE(Preferences::export_pdf_orientation().has_value());

  Preferences::set_export_pdf_papersize(pf::Size{595.2756, 841.8898});
  // Width and height are separate entries. Exact comparison of the doubles holds because nothing
  // rounds them on the way.
  EXPECT_EQ(stored("export_pdf_papersize_width"), Value(595.2756));
  EXPECT_EQ(stored("export_pdf_papersize_height"), Value(841.8898));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Preferences::export_pdf_papersize(), (pf::Size{595.2756, 841.8898}));
  Preferences::set_export_pdf_orientation(1);
  EXPECT_EQ(Preferences::export_pdf_orientation(), 1);

  // A width without its height is no size.
  pf::UserDefaults::standard()->remove_object("export_pdf_papersize_height");
  EXPECT_FALSE(Preferences::export_pdf_papersize().has_value());

  // The height was removed above, so both entries are written again before the clearing of both is
  // checked.
  Preferences::set_export_pdf_papersize(pf::Size{10, 20});
  Preferences::set_export_pdf_papersize(std::nullopt);
  EXPECT_TRUE(stored("export_pdf_papersize_width").is_nil());
  EXPECT_TRUE(stored("export_pdf_papersize_height").is_nil());
  Preferences::set_export_pdf_orientation(std::nullopt);
  EXPECT_TRUE(stored("export_pdf_orientation").is_nil());
}

}  // namespace preferences_system_tests
