// Collections: creation with their folder and place among the siblings, the merged sidebar list,
// what may be trashed and what trashing does, rescans to a depth, and names that cannot become
// folder names.
#include <algorithm>

#include "platform/foundation/FileOperations.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

class Collections : public OneSourceTest {};

TEST_F(Collections, CreationPlacesAndNamesTheFolder) {
  auto empty = collection(root, "Empty");
  EXPECT_TRUE(FileOperations::is_folder(dir + "/Empty"));
  EXPECT_TRUE(empty->children().empty());
  EXPECT_TRUE(empty->notes_sorted().empty());
  EXPECT_EQ(empty->children_count(), 0);
  EXPECT_FALSE(empty->has_children());
  EXPECT_EQ(empty->file_ext(), std::nullopt);
  empty->set_file_ext(".md");
  EXPECT_EQ(empty->file_ext(), std::nullopt);

  for (const char* n : {"a", "b", "c"})
    note(root, n);
  auto fourth = collection(root, "Fourth");
  EXPECT_EQ(fourth->row_order(), 4);
  auto first = NoteCollection::create_item(
      pf::Dictionary{{"name", "First"}, {"parent", pf::Value(root)}, {"row_order", 0}});
  EXPECT_EQ(first->row_order(), 0) << "a given position is kept; siblings are not renumbered";
  EXPECT_EQ(empty->row_order(), 0);
  // The name is made unique among the siblings (letter case ignored); an existing folder is
  // adopted as it is.
  t::write_file(dir + "/Fourth/kept.md", "k");
  EXPECT_EQ(*collection(root, "fourth")->name(), "fourth 2");
  EXPECT_EQ(t::read_file(dir + "/Fourth/kept.md"), "k");
  FileOperations::make_folders(dir + "/Existing");
  t::write_file(dir + "/Existing/old.md", "old");
  collection(root, "Existing");
  EXPECT_EQ(t::read_file(dir + "/Existing/old.md"), "old");

  // A note's file already there is adopted, never written over.
  t::write_file(dir + "/Adopted.md", "already here");
  note(root, "Adopted");
  EXPECT_EQ(t::read_file(dir + "/Adopted.md"), "already here");

  // Without a parent the position counts every collection of every source.
  auto loose = NoteCollection::create_item(pf::Dictionary{{"name", "Loose"}});
  EXPECT_EQ(loose->row_order(), 6);  // root, Empty, Fourth, First, fourth 2, Existing
}

TEST_F(Collections, ScansNeverCreateFiles) {
  // On this file system names may differ in letter case only; the index does not hold two such
  // siblings, so the second stays out (logged) instead of getting a file of another name. ":" is
  // an ordinary character of names here: that note comes in under its own name.
  t::write_file(dir + "/Plan.md", "upper");
  t::write_file(dir + "/plan.md", "lower");
  t::write_file(dir + "/a:b.md", "colon");
  t::LogCapture log;
  root->refresh();
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a:b.md", "Plan.md"}));
  EXPECT_EQ(log.count("is not taken into the library"), 1u);
  root->refresh();
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a:b.md", "Plan.md"}));
  EXPECT_EQ(t::read_file(dir + "/a:b.md"), "colon");
  auto entries = FileOperations::list_folder(dir);
  std::sort(entries->begin(), entries->end());
  EXPECT_EQ(*entries, (std::vector<std::string>{"Plan.md", "a:b.md", "plan.md"}));
  EXPECT_EQ(t::read_file(dir + "/plan.md"), "lower");
}

TEST_F(Collections, NamesThatCannotBeFolderNamesAreRefusedOrMended) {
  auto mended = collection(root, "a/b:c");
  EXPECT_EQ(mended->name(), "a-b-c");
  EXPECT_TRUE(FileOperations::is_folder(dir + "/a-b-c"));
  for (const std::string& bad :
       {std::string(""), std::string("."), std::string(".."), std::string("a\0b", 3)}) {
    EXPECT_THROW(collection(root, bad), std::invalid_argument) << bad.size();
    EXPECT_THROW(note(root, bad), std::invalid_argument) << bad.size();
  }
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a-b-c"}));
  EXPECT_THROW(Note::create_item(pf::Dictionary{{"name", "x"}}), std::invalid_argument);
  try {
    Note::create_item(pf::Dictionary{{"name", "x"}});
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "parent can't be a nil");
  }
}

TEST_F(Collections, ChildrenMergeCollectionsAndNotesByPosition) {
  auto parent = collection(root, "P");
  auto n0 = note(parent, "n0");
  auto sub = collection(parent, "Sub");
  auto n2 = note(parent, "n2");
  EXPECT_EQ(names(parent->children()), (std::vector<std::string>{"n0.md", "Sub", "n2.md"}));
  EXPECT_EQ(parent->children_count(), 3);
  auto deep = note(sub, "deep");
  auto c = collection(sub, "C");
  auto in_c = note(c, "in_c");
  EXPECT_EQ(names(parent->descendents()),
            (std::vector<std::string>{"in_c.md", "deep.md", "C", "n0.md", "Sub", "n2.md"}));
  EXPECT_EQ(names(c->descendents()), (std::vector<std::string>{"in_c.md"}));
  std::vector<std::string> sorted;
  for (const auto& n : parent->notes_sorted())
    sorted.push_back(n->filename());
  EXPECT_EQ(sorted, (std::vector<std::string>{"n0.md", "n2.md"}));
}

TEST_F(Collections, TrashingAndWhatMayBeTrashed) {
  auto local = CollectionSource::create_item(pf::Dictionary{{"name", "On My Mac"}});
  struct Case {
    std::shared_ptr<NoteCollection> node;
    bool trashable;
  };
  std::vector<Case> cases = {
      {root, true}, {local->root_collection(), false}, {collection(root, "Plain"), true}};
  for (const char* kind : {"inbox", "documentation", "open_files"})
    cases.push_back({NoteCollection::create_item(pf::Dictionary{
                         {"name", kind}, {"parent", pf::Value(root)}, {"special_type", kind}}),
                     false});
  for (const auto& c : cases)
    EXPECT_EQ(c.node->is_trashable(), c.trashable) << *c.node->name();

  auto doomed = collection(root, "Doomed");
  auto inside = note(doomed, "inside", "bye");
  auto alias_parent = collection(root, "Links");
  auto alias = inside->create_alias(alias_parent);
  EXPECT_EQ(names(doomed->all_aliased_items()), (std::vector<std::string>{"inside.md"}));
  EXPECT_TRUE(root->all_aliased_items().size() == 1u);
  EXPECT_TRUE(alias_parent->all_aliased_items().empty());

  ASSERT_TRUE(doomed->move_to_trash());
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Doomed"));
  EXPECT_EQ(
      t::read_file(pf::StandardPaths::application_support() + "/Trash/files/Doomed/inside.md"),
      "bye");
  EXPECT_TRUE(inside->is_deleted()) << "its notes go with it";
  EXPECT_EQ(alias->alias_of(), nullptr);

  // The root of an added source: the source leaves the library, the folder stays.
  ASSERT_TRUE(root->move_to_trash());
  EXPECT_TRUE(source->is_deleted());
  EXPECT_TRUE(FileOperations::is_folder(dir + "/Plain"));
  EXPECT_EQ(NoteCollection::orphans().count(), 1);
  EXPECT_EQ(CollectionSource::root_collections().count(), 1);
}

TEST_F(Collections, RefreshToADepth) {
  auto a = collection(root, "A");
  FileOperations::make_folders(dir + "/A/B/C");
  t::write_file(dir + "/top.md", "t");
  t::write_file(dir + "/A/a.md", "a");
  t::write_file(dir + "/A/B/b.md", "b");
  t::write_file(dir + "/A/B/C/c.txt", "c");
  t::write_file(dir + "/A/skip.pdf", "p");
  t::write_file(dir + "/.hidden.md", "h");
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/A/a.md", dir + "/link.md").ok);

  const auto aliases = root->refresh();  // this folder only
  EXPECT_EQ(names(root->children()), (std::vector<std::string>{"A", "link.md", "top.md"}));
  EXPECT_TRUE(a->children().empty()) << "depth 0 does not descend";
  ASSERT_EQ(aliases.size(), 1u);
  EXPECT_TRUE(aliases[0]->is_alias());

  EXPECT_EQ(aliases[0]->alias_of(), nullptr) << "its note is not in the index yet";

  root->refresh(std::nullopt);
  expect_disk_and_index_agree(source);
  auto a_note = std::dynamic_pointer_cast<Note>(a->children().front());
  ASSERT_TRUE(a_note);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/A/a.md", dir + "/link2.md").ok);
  const auto found = root->refresh();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->alias_of(), a_note) << "an alias note is linked to the note it leads to";

  // Removed on disk, removed from the index.
  ASSERT_TRUE(FileOperations::remove(dir + "/A/B").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/top.md").ok);
  source->refresh_all_files();
  expect_disk_and_index_agree(source);
}

}  // namespace
