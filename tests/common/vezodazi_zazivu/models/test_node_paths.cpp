// Node paths, identity and kinds: every path is computed from the tree, a node without a usable
// folder has no absolute path (never a relative one), and containment compares path components.
#include "platform/foundation/FileOperations.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

// Compares what nodes answer about themselves with trees built by `collection` and `note`. A
// relative path leaves out the root's name, and an absolute one puts the source's folder in front,
// so existence, containment and renaming all fail for a tree whose root has no source. Read-only
// state is likewise found through the parents, whereas a node's kind comes from its own
// `special_type`.
class NodePaths : public OneSourceTest {};

TEST_F(NodePaths, PathsFollowTheTree) {
  auto ideas = note(root, "Ideas");
  auto a = collection(root, "A");
  auto b = collection(a, "B");
  auto deep = note(b, "Ideas");
  struct Case {
    NodePtr node;
    std::optional<std::string> relative_parent, absolute_parent;
    std::string relative;
    std::optional<std::string> absolute;
  };
  // Only the root has no parent path; its direct children have an empty one. The root's relative
  // path is its own name, yet "Notes" does not appear in the paths below it. The two notes named
  // "Ideas" differ by folder alone.
  const std::vector<Case> cases = {
      {root, std::nullopt, std::nullopt, "Notes", dir},
      {ideas, "", dir, "Ideas.md", dir + "/Ideas.md"},
      {a, "", dir, "A", dir + "/A"},
      {b, "A", dir + "/A", "A/B", dir + "/A/B"},
      {deep, "A/B", dir + "/A/B", "A/B/Ideas.md", dir + "/A/B/Ideas.md"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.node->parent_path(), c.relative_parent) << c.relative;
    EXPECT_EQ(c.node->parent_path(true), c.absolute_parent) << c.relative;
    EXPECT_EQ(c.node->relative_path(), c.relative);
    EXPECT_EQ(c.node->absolute_path(), c.absolute) << c.relative;
    EXPECT_EQ(c.node->real_path(), c.absolute) << c.relative;
    EXPECT_EQ(c.node->root_node(), root) << c.relative;
    EXPECT_EQ(c.node->is_root_node(), c.node == root);
    EXPECT_TRUE(c.node->is_exist()) << c.relative;
  }
  // Gives the path the note would have under another name, extension included, without renaming
  // it: further down it is still "Ideas.md".
  EXPECT_EQ(ideas->absolute_path("Done"), dir + "/Done.md");
  EXPECT_EQ(root->absolute_path("Other"), dir) << "a root's path is its source's folder";

  // Relative to another item's folder.
  auto c = collection(root, "C");
  auto other = note(c, "y");
  // The start is the folder holding `other`, not the note itself: from C one step up, then down
  // through A/B. Passing false leaves off the file name.
  EXPECT_EQ(deep->relative_path_from(*other), "../A/B/Ideas.md");
  EXPECT_EQ(deep->relative_path_from(*other, false), "../A/B");
  // A path given as a string is treated as a file too, so its last part is dropped and the start
  // is A. No x.md needs to exist there.
  EXPECT_EQ(deep->relative_path_from(dir + "/A/x.md"), "B/Ideas.md");
  EXPECT_EQ(ideas->relative_path_from(*ideas), "Ideas.md");

  // A file where the collection's folder should be: the collection does not exist.
  ASSERT_TRUE(FileOperations::remove(dir + "/C/y.md").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/C").ok);
  t::write_file(dir + "/C", "a file");
  EXPECT_FALSE(c->is_exist());
}

TEST_F(NodePaths, ContainmentComparesComponents) {
  auto notes = collection(root, "Notes");
  auto notes_2 = collection(root, "Notes 2");
  auto notes2 = collection(root, "Notes2");
  auto a = collection(notes, "A");
  auto b = collection(a, "B");
  auto inside = note(b, "x");
  auto beside = note(notes2, "x");
  struct Case {
    NodePtr node, other;
    bool within;
  };
  // "Notes 2" and "Notes2" begin with the same letters as "Notes", so comparing the paths as plain
  // strings would wrongly place them inside it. A node counts as contained within itself, and
  // containment runs one way: B is in A, but A is not in B.
  const std::vector<Case> cases = {
      {inside, b, true},      {inside, a, true},   {inside, notes, true},   {inside, inside, true},
      {a, b, false},          {b, notes, true},    {notes_2, notes, false}, {beside, notes, false},
      {notes2, notes, false}, {notes, root, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.node->is_contained_within(*c.other), c.within)
        << c.node->relative_path() << " in " << c.other->relative_path();
}

TEST_F(NodePaths, NodesWithoutAFolderHaveNoPath) {
  // A root collection without a source: no path for it or anything below it, and nothing of it
  // is made relative to the working folder.
  auto loose = NoteCollection::create_item(pf::Dictionary{{"name", "Loose"}});
  auto inner = collection(loose, "Inner");
  auto n = note(inner, "Ideas");
  for (const NodePtr& node : std::vector<NodePtr>{loose, inner, n}) {
    EXPECT_EQ(node->absolute_path(), std::nullopt) << node->relative_path();
    EXPECT_EQ(node->real_path(), std::nullopt);
    EXPECT_FALSE(node->is_exist());
    // Without a path even `loose` is not within itself, unlike the nodes with folders above.
    EXPECT_FALSE(node->is_contained_within(*loose));
  }
  // The relative path needs only the tree, so it is still complete.
  EXPECT_EQ(n->relative_path(), "Inner/Ideas.md");
  EXPECT_FALSE(loose->is_source_valid());
  // Validity of the source is a question for the root collection; a note below answers true even
  // when its root has no source.
  EXPECT_TRUE(n->is_source_valid());
  const std::string cwd = FileOperations::current_folder();
  // "Inner/Ideas.md" used as a path on its own would land in the working folder. The check relies
  // on that folder holding no "Inner" beforehand.
  EXPECT_FALSE(FileOperations::item_exists(cwd + "/Inner"));
  EXPECT_FALSE(FileOperations::item_exists(cwd + "/Inner/Ideas.md"));
  EXPECT_THROW(n->rename("Other"), NodeFileError);
  EXPECT_EQ(n->name(), "Ideas");
}

TEST_F(NodePaths, ReadOnlyContainersAndKinds) {
  auto a = collection(root, "A");
  auto b = collection(a, "B");
  auto in_b = note(b, "n");
  // Set after `b` and `in_b` were made, so they cannot have copied the flag at creation; it
  // reaches down two levels but not up to the root.
  a->set_value("is_readonly", true);
  EXPECT_TRUE(a->is_container_readonly());
  EXPECT_TRUE(b->is_container_readonly());
  EXPECT_TRUE(in_b->is_container_readonly());
  EXPECT_FALSE(root->is_container_readonly());
  // Has to follow the check that the root is not read-only, since from here on everything below it
  // is.
  root->set_value("is_readonly", true);
  auto beside = note(root, "beside");
  EXPECT_TRUE(beside->is_container_readonly()) << "the root's own flag counts";

  const std::vector<std::string> kinds = {"spark_file", "open_file", "open_files", "inbox",
                                          "documentation"};
  // The answers stand in the same order as `kinds`, and the index `i` below links the two lists,
  // so both must be reordered together.
  auto answers = [](const NodePtr& node) {
    return std::vector<bool>{node->is_spark_file(), node->is_open_file(),
                             node->is_open_files_folder(), node->is_inbox_folder(),
                             node->is_documentation_folder()};
  };
  EXPECT_EQ(answers(beside), std::vector<bool>(5, false));
  for (size_t i = 0; i < kinds.size(); ++i) {
    a->set_value("special_type", kinds[i]);
    std::vector<bool> expected(5, false);
    // Exactly one answer may be true: for i = 2, "open_files" sets the third and leaves the
    // second, "open_file", false. Reusing `a` also shows that the previous kind is dropped, and
    // that a collection can answer as a file kind.
    expected[i] = true;
    EXPECT_EQ(answers(a), expected) << kinds[i];
  }
}

}  // namespace
