// Names: renaming a node with its file (never over another file, even one the index does not
// know), unique names regardless of letter case, names read back from files that another program
// renamed, and moving a file into another folder.
#include "platform/foundation/FileOperations.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

// Builds small trees under `root`, changes names either through the nodes or straight on the disk
// in `dir`, and then compares three things: the name the node reports, the file found at the
// matching path, and that file's text. The text tells files apart, so a rename that replaced or
// mixed up a file shows as wrong content. A refused rename comes in two forms here: `rename`
// returns false, or it throws `NodeFileError` when the disk or a missing folder stands in the way.
class NodeNames : public OneSourceTest {};

TEST_F(NodeNames, RenameTable) {
  struct Case {
    std::string requested;
    bool renamed;
    std::string name;  // afterwards
  };
  // Slashes and colons become hyphens, so "a/b:c" gives "a-b-c". A request differing only in
  // letter case counts as no rename. The length 3 keeps the NUL inside the string; without it the
  // literal would end at "a", an ordinary name.
  const std::vector<Case> cases = {
      {"a/b:c", true, "a-b-c"},   {"Plan", false, "Plan"},
      {"plan", false, "Plan"},    {"x/y", false, "Plan"},
      {"", false, "Plan"},        {".", false, "Plan"},
      {"..", false, "Plan"},      {std::string("a\0b", 3), false, "Plan"},
      {"Plan 2", true, "Plan 2"},
  };
  for (const auto& c : cases) {
    // The offset of `c` in the vector numbers the folders F0 to F8, which works only while the
    // loop takes `c` by reference. With a folder each, no case meets a "Plan" left by another.
    auto parent = collection(root, "F" + std::to_string(&c - cases.data()));
    auto plan = note(parent, "Plan", "body");
    // "x/y" would turn into "x-y", which "X-Y" already holds when letter case is ignored. This is
    // the case with index 3, hence the folder F3 below.
    if (c.requested == "x/y") note(parent, "X-Y", "sibling");
    const std::string folder = *parent->absolute_path();
    EXPECT_EQ(plan->rename(c.requested), c.renamed) << c.requested;
    EXPECT_EQ(plan->name(), c.name) << c.requested;
    EXPECT_EQ(t::read_file(folder + "/" + c.name + ".md"), "body") << c.requested;
  }
  EXPECT_EQ(t::read_file(dir + "/F3/X-Y.md"), "sibling") << "the sibling is untouched";
  expect_disk_and_index_agree(source);
}

TEST_F(NodeNames, ARenameOntoANameOnlyTheDiskKnowsFailsAndKeepsBoth) {
  auto plan = note(root, "Plan", "the plan");
  // Written without a refresh, so the clash can only be noticed on the disk.
  t::write_file(dir + "/Ghost.md", "another program's file");
  EXPECT_THROW(plan->rename("Ghost"), NodeFileError);
  EXPECT_EQ(plan->name(), "Plan");
  EXPECT_EQ(t::read_file(dir + "/Plan.md"), "the plan");
  EXPECT_EQ(t::read_file(dir + "/Ghost.md"), "another program's file");
  // The failed rename leaves nothing pending that a later save could store.
  EXPECT_FALSE(ZOQ::zoq()->contexts()->current()->has_changes());

  // The same for a folder.
  auto folder_node = collection(root, "Drafts");
  FileOperations::make_folders(dir + "/Taken");
  t::write_file(dir + "/Taken/inside.md", "kept");
  EXPECT_THROW(folder_node->rename("Taken"), NodeFileError);
  EXPECT_EQ(folder_node->name(), "Drafts");
  EXPECT_EQ(t::read_file(dir + "/Taken/inside.md"), "kept");

  // Renaming the root changes only its stored name: the source's folder keeps its own.
  ASSERT_TRUE(root->rename("My Notes"));
  EXPECT_EQ(root->name(), "My Notes");
  EXPECT_TRUE(FileOperations::is_folder(dir));
  EXPECT_EQ(root->absolute_path(), dir);
}

TEST_F(NodeNames, UniqueNames) {
  note(root, "Untitled");
  t::write_file(dir + "/untitled 2.md", "");
  root->refresh();
  // "Untitled" and "untitled 2" are both taken, so counting, which starts at 2, stops at 3.
  EXPECT_EQ(Note::unique_name(root, "Untitled", ".md"), "Untitled 3");
  EXPECT_EQ(Note::unique_name(root, "Fresh", ".md"), "Fresh");
  auto sub = collection(root, "plan.md");
  // The extension is joined on before comparing: "Plan" and ".md" meet the folder "plan.md".
  EXPECT_FALSE(Note::is_name_unique(root, "Plan", ".md")) << "notes and folders share names";
  EXPECT_FALSE(Note::is_name_unique(root, "", ".md"));
  EXPECT_FALSE(Note::is_name_unique(root, std::nullopt, ".md"));
  // An empty name is never free, so the first number is added to nothing, giving " 2".
  EXPECT_EQ(Note::unique_name(root, "", ".md"), " 2");
  collection(sub, "notes");
  EXPECT_EQ(NoteCollection::unique_name(nullptr, "Notes", std::nullopt), "Notes 2")
      << "without a parent every collection of every source counts, however deep";
  // Without an extension the number follows the whole name, even after ".md".
  EXPECT_EQ(NoteCollection::unique_name(nullptr, "Plan.md", std::nullopt), "Plan.md 2");
  EXPECT_TRUE(NoteCollection::is_name_unique(nullptr, "Elsewhere", std::nullopt));
}

TEST_F(NodeNames, NamesFollowFilesRenamedByOtherPrograms) {
  auto plan = note(root, "Plan", "p");
  auto archive = collection(root, "Archive");
  ASSERT_TRUE(plan->is_filereference_integrity());
  ASSERT_TRUE(plan->save_rendered_cache_contents("<p>p</p>"));

  ASSERT_TRUE(FileOperations::move(dir + "/Plan.md", dir + "/Plan 2024.md").ok);
  // The note still carries the name "Plan" while its file is called "Plan 2024.md"; that mismatch
  // is what the integrity check reports.
  EXPECT_FALSE(plan->is_filereference_integrity());
  ASSERT_TRUE(plan->update_node(Concerns::NoteFilesystem::UpdateFrom::FileReference));
  EXPECT_EQ(plan->name(), "Plan 2024");
  EXPECT_EQ(plan->file_ext(), ".md");
  // The page saved before the rename is no longer found for the note.
  EXPECT_FALSE(plan->is_rendered_cache_exists());
  EXPECT_TRUE(plan->is_filereference_integrity());

  ASSERT_TRUE(FileOperations::move(dir + "/Plan 2024.md", dir + "/Plan").ok);
  ASSERT_TRUE(plan->update_node(Concerns::NoteFilesystem::UpdateFrom::FileReference));
  EXPECT_EQ(plan->name(), "Plan");
  // A note's file without a dot gives an empty extension, while a collection, below, has none at
  // all and keeps "Archive.old" whole as its name.
  EXPECT_EQ(plan->file_ext(), "");
  EXPECT_EQ(plan->content(), "p");

  ASSERT_TRUE(FileOperations::move(dir + "/Archive", dir + "/Archive.old").ok);
  ASSERT_TRUE(archive->update_node(Concerns::NoteFilesystem::UpdateFrom::FileReference));
  EXPECT_EQ(archive->name(), "Archive.old");
  EXPECT_EQ(archive->file_ext(), std::nullopt);

  // From the tree's own path the name stays; with nothing to follow nothing changes.
  ASSERT_TRUE(plan->update_node());
  EXPECT_EQ(plan->name(), "Plan");
  ASSERT_TRUE(FileOperations::remove(dir + "/Plan").ok);
  plan->cache_urls();
  // Once the file is removed and the cached URLs are renewed, no reference is left, so the update
  // returns false and the last known name stays.
  EXPECT_FALSE(plan->filereference_url());
  EXPECT_FALSE(plan->is_filereference_integrity());
  EXPECT_FALSE(plan->update_node(Concerns::NoteFilesystem::UpdateFrom::FileReference));
  EXPECT_EQ(plan->name(), "Plan");
}

TEST_F(NodeNames, MoveFile) {
  auto a = collection(root, "A");
  auto item = note(a, "n", "text");
  EXPECT_FALSE(Note::move_file(item, nullptr));
  EXPECT_TRUE(Note::move_file(item, a)) << "onto its own path: nothing moves";
  EXPECT_EQ(t::read_file(dir + "/A/n.md"), "text");
  EXPECT_TRUE(Note::move_file(item, root));
  EXPECT_EQ(t::read_file(dir + "/n.md"), "text");
  // Together with the read above, this shows a move and not a copy.
  EXPECT_FALSE(FileOperations::item_exists(dir + "/A/n.md"));
}

}  // namespace
