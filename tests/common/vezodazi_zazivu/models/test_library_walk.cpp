// A whole library in the fixture's folders: sources, collections and notes are created, renamed,
// moved, aliased and trashed, and after every step the folder on disk and the tree in the index
// still mirror each other. Identity strings outlive a reopened store.
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

class LibraryWalk : public LibraryTest {};

TEST_F(LibraryWalk, EveryStepKeepsDiskAndIndexInStep) {
  auto source = add_source("Library");
  auto root = source->root_collection();
  ASSERT_TRUE(root);
  const std::string dir = *source->collection_folder_path();
  expect_disk_and_index_agree(source);

  auto a = collection(root, "A");
  auto b = collection(root, "B");
  auto ideas = note(a, "Ideas", "# Ideas\nkeep me\n");
  auto plan = note(a, "Plan", "plan text");
  auto sub = collection(a, "Sub");
  note(sub, "Deep", "deep");
  auto top = note(root, "Top", "top");
  expect_disk_and_index_agree(source);
  EXPECT_EQ(disk_items(dir), (std::set<std::string>{"A/", "A/Ideas.md", "A/Plan.md", "A/Sub/",
                                                    "A/Sub/Deep.md", "B/", "Top.md"}));

  // Renames: the characters a file name cannot hold are replaced.
  ASSERT_TRUE(plan->rename("Plan: Q1"));
  ASSERT_TRUE(b->rename("Archive"));
  expect_disk_and_index_agree(source);
  EXPECT_EQ(t::read_file(dir + "/A/Plan- Q1.md"), "plan text");
  EXPECT_TRUE(FileOperations::is_folder(dir + "/Archive"));

  // A move into another collection takes the file along.
  const unsigned long ideas_inode = t::inode_of(dir + "/A/Ideas.md");
  ASSERT_TRUE(NoteCollection::move_item_at_index(0, a, 0, b));
  expect_disk_and_index_agree(source);
  EXPECT_EQ(t::inode_of(dir + "/Archive/Ideas.md"), ideas_inode);
  EXPECT_EQ(ideas->content(), "# Ideas\nkeep me\n");

  // An alias note in the root stands for the moved note's file.
  ASSERT_TRUE(NoteCollection::alias_item_at_index(0, b, 0, root));
  expect_disk_and_index_agree(source);
  auto alias = std::dynamic_pointer_cast<Note>(root->children().front());
  ASSERT_TRUE(alias);
  EXPECT_TRUE(alias->is_alias());
  EXPECT_EQ(alias->alias_of(), ideas);
  EXPECT_TRUE(FileOperations::is_symbolic_link(dir + "/Ideas.md"));
  EXPECT_EQ(alias->real_path(), ideas->absolute_path());
  EXPECT_EQ(alias->content(), "# Ideas\nkeep me\n");

  // Reordering the root's children moves nothing on disk.
  EXPECT_EQ(names(root->children()),
            (std::vector<std::string>{"Ideas.md", "A", "Archive", "Top.md"}));
  ASSERT_TRUE(NoteCollection::move_item_at_index(3, root, 0, root));
  EXPECT_EQ(names(root->children()),
            (std::vector<std::string>{"Top.md", "Ideas.md", "A", "Archive"}));
  expect_disk_and_index_agree(source);

  // Trashing: the note's file and the folder go to the Trash; the alias note stays.
  ASSERT_TRUE(top->move_to_trash());
  ASSERT_TRUE(sub->move_to_trash());
  expect_disk_and_index_agree(source);
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Top.md"));
  const std::string trash = pf::StandardPaths::application_support() + "/Trash/files";
  EXPECT_EQ(t::read_file(trash + "/Top.md"), "top");
  EXPECT_EQ(t::read_file(trash + "/Sub/Deep.md"), "deep");
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"Ideas.md", "A", "Archive"}));
}

TEST_F(LibraryWalk, IdentityStringsSurviveAReopenedStore) {
  auto source = add_source("Library");
  auto folder_node = collection(source->root_collection(), "Projects");
  auto kept = note(folder_node, "Roadmap", "v2");
  const std::string note_id = kept->object_id_string();
  const std::string source_id = source->object_id_string();
  EXPECT_EQ(note_id.rfind("x-coredata://", 0), 0u);
  EXPECT_NE(note_id.find("/Note/p"), std::string::npos);
  const std::string source_cache = *source->cache_folder();

  Database::clean_up();
  kept.reset();
  folder_node.reset();
  source.reset();
  Database::load_or_create();

  auto found = std::dynamic_pointer_cast<Note>(Database::find_by_unique_id(note_id));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->object_id_string(), note_id);
  EXPECT_EQ(found->relative_path(), "Projects/Roadmap.md");
  EXPECT_EQ(found->content(), "v2");
  auto again = std::dynamic_pointer_cast<CollectionSource>(Database::find_by_unique_id(source_id));
  ASSERT_TRUE(again);
  EXPECT_EQ(found->source(), again);
  // Cache names follow from identities alone, so they are the same in every launch.
  EXPECT_EQ(again->cache_folder(), source_cache);
  EXPECT_EQ(found->rendered_cache_filename(),
            source_cache + "/" + Concerns::NoteFilesystem::cache_key(note_id) + ".html");
}

}  // namespace
