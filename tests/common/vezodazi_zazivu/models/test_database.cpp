// The index store's facade: where the store lives, and identity strings turned back into nodes
// and sources, with nothing for anything that is not an object of the open store.
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;

// The first check needs a state in which no store has been loaded: there is no URL until
// `load_or_create` has run.
TEST(DatabaseFacade, StoreLocation) {
  EXPECT_EQ(Database::database_url(), std::nullopt);
  EXPECT_EQ(Database::DATABASE_BASE(), "Radodora-spec") << "the test build's own folder";
  const std::string support = pf::StandardPaths::application_support();

  // Called without a name, the store goes in the folder "default". The save comes before the file
  // check so that the file is on disk by then.
  ASSERT_TRUE(Database::load_or_create());
  ASSERT_TRUE(Database::database_url());
  EXPECT_EQ(Database::database_url()->path(), support + "/Radodora-spec/default/metadata.sqlite");
  ASSERT_TRUE(Database::save_now());
  EXPECT_TRUE(FileOperations::is_regular_file(support + "/Radodora-spec/default/metadata.sqlite"));
  Database::clean_up();
  EXPECT_EQ(Database::database_url()->path(), support + "/Radodora-spec/default/metadata.sqlite")
      << "kept after closing";

  // A given name takes the place of "default" in the path, and the URL changes with this call,
  // before the store is opened.
  ASSERT_TRUE(Database::load_or_create("Collection.radodora"));
  const std::string package = support + "/Radodora-spec/Collection.radodora/metadata.sqlite";
  EXPECT_EQ(Database::database_url()->path(), package);
  Note::count();  // the store opens on first use
  EXPECT_TRUE(FileOperations::is_regular_file(package));
  // The "-wal" file is SQLite's write-ahead log, which can hold changes not yet in the main file,
  // so a reset has to remove both. The URL outlasts the reset.
  Database::reset_now();
  EXPECT_FALSE(FileOperations::item_exists(package));
  EXPECT_FALSE(FileOperations::item_exists(package + "-wal"));
  EXPECT_EQ(Database::database_url()->path(), package);
}

class DatabaseLookup : public LibraryTest {};

TEST_F(DatabaseLookup, IdentityStringsTurnBackIntoObjects) {
  auto source = add_source("Notes");
  auto gone = note(source->root_collection(), "gone");
  auto kept = note(source->root_collection(), "kept");
  // Read while the note still exists. After the destroy and the save it is a well-formed identity
  // with no object behind it.
  const std::string gone_id = gone->object_id_string();
  gone->destroy();
  Database::save_now();

  // These compare pointers, so the lookup must return the object already in memory, not a second
  // one for the same row.
  EXPECT_EQ(Database::find_by_unique_id(kept->object_id_string()), kept);
  EXPECT_EQ(Database::find_by_unique_id(source->object_id_string()), source);
  EXPECT_EQ(Database::find_by_unique_id(source->root_collection()->object_id_string()),
            source->root_collection());
  const std::string id = kept->object_id_string();
  // Keeps what precedes "/Note/", so the identities built from it name the open store and can fail
  // only by their entity or row part.
  const std::string store = id.substr(0, id.find("/Note/"));
  for (const std::optional<std::string>& text : std::vector<std::optional<std::string>>{
           std::nullopt,
           "",
           "not a url",
           gone_id,
           store + "/Nothing/p1",
           store + "/Note/p999",
           store + "/Note/p01",
           "x-coredata://00000000-0000-0000-0000-000000000000/Note/p1",
       }) {
    EXPECT_EQ(Database::find_by_unique_id(text), nullptr) << text.value_or("(nothing)");
  }

  EXPECT_EQ(Database::get_saved_item(), nullptr);
  Preferences::set_current_selected_item("");
  EXPECT_EQ(Database::get_saved_item(), nullptr);
  Preferences::set_current_selected_item(kept->object_id_string());
  EXPECT_EQ(Database::get_saved_item(), kept);
  // A remembered selection can outlive its note; the result is then nothing, as with no selection.
  Preferences::set_current_selected_item(gone_id);
  EXPECT_EQ(Database::get_saved_item(), nullptr);
}

}  // namespace
