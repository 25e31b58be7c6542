// Library sources: creation with their bookmark and root collection, the folder resolved from the
// bookmark (and the local folder as the local source's fallback), validity, the root folder
// renamed or thrown away, the cache folder, and the refusal of `destroy_nuclear` for anything but
// the library's own local folder.
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Bookmark.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using Categories::Location;
using pf::FileOperations;
namespace t = radodora::testing;

class Sources : public LibraryTest {};

std::string local_folder() {
  return *Categories::to_path(*CollectionSource::local_source_url());
}

TEST_F(Sources, CreationMakesBookmarkRootAndAccess) {
  auto added = add_source("Projects");
  EXPECT_EQ(added->source_type(), "folder");
  EXPECT_FALSE(added->is_local());
  EXPECT_EQ(added->collection_folder_path(), t::fixture_home() + "/Projects");
  ASSERT_TRUE(added->root_collection());
  EXPECT_EQ(added->root_collection()->name(), "Projects");
  EXPECT_EQ(added->root_collection()->collection_source(), added);
  EXPECT_TRUE(added->is_source_valid());
  EXPECT_FALSE(added->is_file_monitoring()) << "the test build starts no watch unless asked";

  // The local source: "On My Mac" in the documents folder, named after the application.
  auto local = CollectionSource::create_item(
      pf::Dictionary{{"name", "On My Mac"}, {"is_expanded", true}, {"no_monitoring", false}});
  EXPECT_TRUE(local->is_local());
  EXPECT_EQ(local->collection_folder_path(), local_folder());
  EXPECT_NE(local_folder().find("/Documents/"), std::string::npos);
  EXPECT_TRUE(local->is_file_monitoring());
  EXPECT_EQ(local->watched_folder(), local->collection_folder_url());
  local->clean_up();
  EXPECT_FALSE(local->is_file_monitoring());

  // "folder" with neither a folder nor a bookmark takes the local folder.
  auto fallback = CollectionSource::create_item(pf::Dictionary{{"source_type", "folder"}});
  EXPECT_EQ(fallback->collection_folder_path(), local_folder());
  // A given bookmark is kept as it is.
  const auto data = FileSystem::create_security_bookmark(Location(folder("Given")));
  auto given = CollectionSource::create_item(
      pf::Dictionary{{"source_type", "folder"}, {"bookmark", pf::Value(*data)}});
  EXPECT_EQ(given->bookmark(), data);

  const auto roots = CollectionSource::root_collections().array();
  ASSERT_EQ(roots.size(), 4u);
  EXPECT_EQ(roots.front(), added->root_collection());
}

TEST_F(Sources, FolderResolutionAndValidity) {
  auto source = add_source("Work");
  const std::string dir = *source->collection_folder_path();
  EXPECT_EQ(source->original_path(), dir);

  // Gone: a folder source is no longer valid, its nodes have no place on disk, and the
  // recorded path is what is known.
  auto inner = note(source->root_collection(), "n");
  ASSERT_TRUE(FileOperations::remove(dir).ok);
  EXPECT_FALSE(source->is_source_valid());
  EXPECT_EQ(source->collection_folder_url(), std::nullopt);
  EXPECT_EQ(source->original_path(), dir);
  EXPECT_FALSE(inner->absolute_path());
  EXPECT_EQ(inner->relative_path(), "n.md");
  EXPECT_FALSE(source->root_collection()->is_source_valid());
  EXPECT_TRUE(inner->is_source_valid());
  EXPECT_FALSE(source->enable_access_to_collection_folder());

  // A local source whose bookmark fails is the local folder.
  auto local = CollectionSource::create_item(pf::Dictionary{{"name", "On My Mac"}});
  const std::string moved = folder("Moved");
  local->set_collection_folder_url(Location(moved));
  EXPECT_EQ(local->original_path(), std::nullopt) << "forgotten until the next resolution";
  ASSERT_TRUE(FileOperations::remove(moved).ok);
  EXPECT_TRUE(local->is_source_valid());
  EXPECT_EQ(local->collection_folder_path(), local_folder());

  // No bookmark at all: nothing resolves.
  local->set_collection_folder_url(std::nullopt);
  EXPECT_FALSE(local->is_source_valid());
  EXPECT_EQ(local->collection_folder_path(), std::nullopt);
  EXPECT_FALSE(local->create_root_collection());
}

TEST_F(Sources, RootFolderRenamedInPlace) {
  auto source = add_source("Inbox Notes");
  auto kept = note(source->root_collection(), "kept", "text");
  const std::string renamed = t::fixture_home() + "/Renamed Notes";
  ASSERT_TRUE(FileOperations::move(t::fixture_home() + "/Inbox Notes", renamed).ok);
  std::vector<pf::Value> posted;
  App::notification_center().observe(
      "FolderChanged", [&](const pf::Notification& n) { posted.push_back(n.object); });
  source->root_changed();
  EXPECT_EQ(source->root_collection()->name(), "Renamed Notes");
  EXPECT_EQ(source->collection_folder_path(), renamed);
  EXPECT_FALSE(source->is_deleted());
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].as_string(), renamed);
  EXPECT_EQ(kept->content(), "text");
}

TEST_F(Sources, RootFolderThrownAwayRemovesTheSource) {
  auto source = add_source("Old Notes");
  std::vector<pf::Value> posted;
  App::notification_center().observe(
      "FolderChanged", [&](const pf::Notification& n) { posted.push_back(n.object); });
  ASSERT_TRUE(FileSystem::trash_file(Location(t::fixture_home() + "/Old Notes")));
  source->root_changed();
  EXPECT_TRUE(source->is_deleted()) << "a source in the Trash leaves the library";
  ASSERT_EQ(posted.size(), 1u);
  const std::string trashed = pf::StandardPaths::application_support() + "/Trash/files/Old Notes";
  EXPECT_EQ(posted[0].as_string(), trashed);
  EXPECT_TRUE(FileOperations::is_folder(trashed)) << "nothing is deleted from the disk";
}

// A root folder that vanishes keeps its source and nodes (the sidebar shows a source whose
// folder is gone; a launch that still finds it gone removes it). A folder made again under the
// old name is taken in whole, and followed from then on.
TEST_F(Sources, RootFolderGoneKeepsTheSourceUntilItComesBack) {
  auto source = add_source("Come Back");
  const std::string dir = t::fixture_home() + "/Come Back";
  auto old = note(source->root_collection(), "old", "o");
  std::vector<pf::Value> posted;
  App::notification_center().observe(
      "FolderChanged", [&](const pf::Notification& n) { posted.push_back(n.object); });
  ASSERT_TRUE(FileOperations::remove(dir).ok);
  source->root_changed();
  EXPECT_FALSE(source->is_deleted());
  ASSERT_TRUE(source->root_collection());
  EXPECT_FALSE(old->is_deleted()) << "nothing is known of the folder's items while it is gone";
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].as_string(), dir);

  make_file(dir + "/new.md", "n");
  source->root_changed();
  EXPECT_FALSE(source->is_deleted());
  EXPECT_TRUE(old->is_deleted());
  EXPECT_EQ(index_items(source), std::set<std::string>{"new.md"});
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().as_string(), dir);

  const std::string moved = t::fixture_home() + "/Moved Back";
  ASSERT_TRUE(FileOperations::move(dir, moved).ok);
  source->root_changed();
  EXPECT_EQ(source->collection_folder_path(), moved);
  EXPECT_EQ(source->root_collection()->name(), "Moved Back");
  EXPECT_EQ(index_items(source), std::set<std::string>{"new.md"});
}

TEST_F(Sources, DestroyNuclearDeletesOnlyTheLocalFolder) {
  auto added = add_source("Precious");
  note(added->root_collection(), "keep", "mine");
  // A local source pointed at a folder of the user's is refused as well.
  auto misplaced = CollectionSource::create_item(pf::Dictionary{{"name", "On My Mac"}});
  misplaced->set_collection_folder_url(Location(t::fixture_home() + "/Precious"));
  t::LogCapture log;
  for (const auto& refused : {added, misplaced}) {
    EXPECT_FALSE(refused->destroy_nuclear());
    EXPECT_FALSE(refused->is_deleted());
  }
  EXPECT_EQ(t::read_file(t::fixture_home() + "/Precious/keep.md"), "mine");
  EXPECT_EQ(log.count("destroy_nuclear: refused"), 2u);

  auto local = CollectionSource::create_item(pf::Dictionary{{"name", "On My Mac"}});
  t::write_file(local_folder() + "/scratch.md", "x");
  EXPECT_TRUE(local->destroy_nuclear());
  EXPECT_TRUE(local->is_deleted());
  EXPECT_FALSE(FileOperations::item_exists(local_folder() + "/scratch.md"));
}

TEST_F(Sources, CacheFoldersAreNamedByIdentity) {
  auto first = add_source("One");
  auto second = add_source("Two");
  const auto a = first->cache_folder();
  const auto b = second->cache_folder();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(FileOperations::is_folder(*a));
  EXPECT_EQ(*a, *delegate_.package->cache_folder() + "/" +
                    Concerns::NoteFilesystem::cache_key(first->object_id_string()));
  EXPECT_EQ(Database::find_by_unique_id(first->object_id_string()), first);

  // Without a root collection a full rescan has nothing to do.
  auto rootless = CollectionSource::create_item(pf::Dictionary{{"source_type", "folder"}});
  rootless->set_root_collection(nullptr);
  rootless->refresh_all_files();
  EXPECT_EQ(rootless->root_collection(), nullptr);
}

}  // namespace
