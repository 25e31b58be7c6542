// Moving, aliasing and copying items by sidebar positions: reorders renumber and move nothing on
// disk, moves take the file along and never replace anything, refusals leave everything as it
// was, and a copy is placed by its own node.
#include "platform/foundation/FileOperations.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

// These tests call the static move, alias and copy functions with a position and a collection on
// each side, then check three things: the order of the children, their row orders, and the files
// on disk. Row orders run from 0 without gaps after a change, in the collection that loses an item
// as well as in the one that gains it. Refusals show up as exceptions, or as a false result for a
// file that cannot be imported. Positions refer to the children as they stand at the moment of the
// call, so later steps in a test depend on what earlier ones left behind.
class Moves : public OneSourceTest {};

TEST_F(Moves, ReorderWithinOneParent) {
  // The target counts gaps in the list as it is before the item is taken out. With A, B, C, moving
  // 1 to 2 names the gap before C, where B already stands, so nothing changes; moving 0 to 3 names
  // the gap after C and gives B, C, A.
  struct Case {
    int64_t from, to;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0, 3, {"B.md", "C.md", "A.md"}},  {2, 0, {"C.md", "A.md", "B.md"}},
      {1, 1, {"A.md", "B.md", "C.md"}},  {1, 2, {"A.md", "B.md", "C.md"}},
      {9, 0, {"C.md", "A.md", "B.md"}},   // past the end: the last item
      {0, -4, {"A.md", "B.md", "C.md"}},  // before the front: the first position
      {0, 99, {"B.md", "C.md", "A.md"}},  // past the end: appended
  };
  for (const auto& c : cases) {
    // Each case gets a fresh collection named after its numbers, such as "P0_3", so no case starts
    // from an order that another one left.
    auto parent = collection(root, "P" + std::to_string(c.from) + "_" + std::to_string(c.to));
    for (const char* n : {"A", "B", "C"})
      note(parent, n, n);
    const auto before = disk_items(dir);
    ASSERT_TRUE(NoteCollection::move_item_at_index(c.from, parent, c.to, parent));
    EXPECT_EQ(names(parent->children()), c.expected) << c.from << " -> " << c.to;
    EXPECT_EQ(row_orders(parent->children()), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(disk_items(dir), before) << "a reorder moves nothing on disk";
  }
  expect_disk_and_index_agree(source);
}

TEST_F(Moves, MoveIntoAnotherCollectionTakesTheFileAlong) {
  auto x = collection(root, "X");
  auto y = collection(root, "Y");
  note(x, "a", "1");
  auto b = note(x, "b", "2");
  note(x, "c", "3");
  note(y, "d", "4");
  // Position 1 in X is b. Taking it out closes the gap there, so c drops from row 2 to 1, while d
  // in Y is pushed from 0 to 1.
  ASSERT_TRUE(NoteCollection::move_item_at_index(1, x, 0, y));
  EXPECT_EQ(names(x->children()), (std::vector<std::string>{"a.md", "c.md"}));
  EXPECT_EQ(row_orders(x->children()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(names(y->children()), (std::vector<std::string>{"b.md", "d.md"}));
  EXPECT_EQ(row_orders(y->children()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(b->note_collection(), y);
  EXPECT_EQ(t::read_file(dir + "/Y/b.md"), "2");
  EXPECT_FALSE(FileOperations::item_exists(dir + "/X/b.md"));
  expect_disk_and_index_agree(source);

  // A collection moves with everything in it.
  ASSERT_TRUE(NoteCollection::move_item_at_index(0, root, 5, y));  // X into Y, last
  EXPECT_EQ(t::read_file(dir + "/Y/X/c.md"), "3");
  expect_disk_and_index_agree(source);
}

TEST_F(Moves, RefusedMovesChangeNothing) {
  auto x = collection(root, "X");
  auto y = collection(root, "Y");
  // The two names differ only in case and still count as a clash, although path lookup tells such
  // names apart.
  note(x, "Same", "from x");
  note(y, "same", "in y");
  auto other = add_source("Elsewhere");
  note(x, "Travel", "t");
  // The snapshot is taken after all the setup, so any difference at the end comes from one of the
  // refused calls.
  const auto before = disk_items(dir);

  try {
    NoteCollection::move_item_at_index(0, x, 0, y);
    FAIL() << "a clash of names must be refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "there is a duplicate item here");
  }
  // Position 1 is Travel, which has no namesake in the other source, so the refusal is due to the
  // change of source and not to a clash.
  EXPECT_THROW(NoteCollection::move_item_at_index(1, x, 0, other->root_collection()),
               std::invalid_argument)
      << "another library source";
  EXPECT_THROW(NoteCollection::move_item_at_index(0, root, 0, nullptr), std::invalid_argument)
      << "from a collection to the root level";
  auto target_note = std::dynamic_pointer_cast<Note>(y->children().front());
  // All three operations refuse a note as the new parent, and the message starts with the name of
  // the called function, as in "alias_item_at_index: new_parent can't be a Note".
  for (const char* op : {"move", "alias", "copy"}) {
    try {
      if (std::string(op) == "move") NoteCollection::move_item_at_index(0, x, 0, target_note);
      if (std::string(op) == "alias") NoteCollection::alias_item_at_index(0, x, 0, target_note);
      if (std::string(op) == "copy") NoteCollection::copy_item_at_index(0, x, 0, target_note);
      FAIL() << op;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(op) + "_item_at_index: new_parent can't be a Note");
    }
  }
  EXPECT_EQ(disk_items(dir), before);
  EXPECT_EQ(t::read_file(dir + "/X/Same.md"), "from x");
  EXPECT_EQ(t::read_file(dir + "/Y/same.md"), "in y");
  EXPECT_EQ(names(x->children()), (std::vector<std::string>{"Same.md", "Travel.md"}));
  EXPECT_EQ(row_orders(x->children()), (std::vector<int64_t>{0, 1}));
  expect_disk_and_index_agree(source);
}

TEST_F(Moves, AMoveOntoAFileOnlyTheDiskKnowsFailsAndKeepsBoth) {
  auto x = collection(root, "X");
  auto y = collection(root, "Y");
  note(x, "Draft", "mine");
  t::write_file(dir + "/Y/Draft.md", "written by another program");
  // The index sees no Draft in Y, so this clash surfaces as a file error and not as the duplicate
  // message that a known sibling gives. Disk and index are not compared as a whole afterwards,
  // because the stray file in Y is still unknown to the index.
  EXPECT_THROW(NoteCollection::move_item_at_index(0, x, 0, y), NodeFileError);
  EXPECT_EQ(t::read_file(dir + "/X/Draft.md"), "mine");
  EXPECT_EQ(t::read_file(dir + "/Y/Draft.md"), "written by another program");
  EXPECT_EQ(names(x->children()), (std::vector<std::string>{"Draft.md"}));
  EXPECT_TRUE(y->children().empty());
  EXPECT_FALSE(ZOQ::zoq()->contexts()->current()->has_changes()) << "nothing was left half done";
}

TEST_F(Moves, RootLevelReorder) {
  auto second = add_source("Second");
  auto third = add_source("Third");
  // The list is read anew on each call, so the same lambda serves before and after the move.
  // "Notes" is the source the fixture has already added.
  auto roots = [] {
    std::vector<std::string> out;
    for (const auto& r : CollectionSource::root_collections().array())
      out.push_back(*r->name());
    return out;
  };
  EXPECT_EQ(roots(), (std::vector<std::string>{"Notes", "Second", "Third"}));
  // A null parent on both sides means the root level, where the sources themselves are the items.
  ASSERT_TRUE(NoteCollection::move_item_at_index(2, nullptr, 0, nullptr));
  EXPECT_EQ(roots(), (std::vector<std::string>{"Third", "Notes", "Second"}));
  std::vector<int64_t> orders;
  for (const auto& r : CollectionSource::root_collections().array())
    orders.push_back(r->row_order());
  EXPECT_EQ(orders, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(Moves, CopiesGetFreeNumberedNamesAndTheirOwnPlace) {
  auto x = collection(root, "X");
  note(x, "a", "alpha");
  note(x, "z", "zulu");
  // A file the index does not know yet also enters with the rescan, after the copy is placed.
  t::write_file(dir + "/X/b.md", "stray");
  // The rescan brings two new nodes into X, "a 2.md" and "b.md". If the stray were taken for the
  // copy, it would land in front instead.
  ASSERT_TRUE(NoteCollection::copy_item_at_index(0, x, 0, x));
  EXPECT_EQ(t::read_file(dir + "/X/a 2.md"), "alpha");
  auto children = x->children();
  EXPECT_EQ(names(children).front(), "a 2.md") << "the copy is placed by its own node";
  ASSERT_TRUE(NoteCollection::copy_item_at_index(1, x, 1, x));  // a.md again
  // The number is the next free one: "a 2.md" is taken by the first copy, so the second copy of
  // a.md becomes "a 3.md".
  EXPECT_EQ(t::read_file(dir + "/X/a 3.md"), "alpha");
  EXPECT_EQ(names(x->children())[1], "a 3.md");

  auto sub = collection(x, "Sub");
  note(sub, "inner", "deep");
  auto y = collection(root, "Y");
  // Position 5 counts the five items ahead of Sub: a.md, its two copies, z.md and the stray b.md,
  // which the rescan has added by now.
  ASSERT_TRUE(NoteCollection::copy_item_at_index(5, x, 0, y));  // Sub, the last child of X
  EXPECT_EQ(t::read_file(dir + "/Y/Sub/inner.md"), "deep");
  ASSERT_EQ(y->children().size(), 1u);
  auto copied = std::dynamic_pointer_cast<NoteCollection>(y->children().front());
  ASSERT_TRUE(copied);
  EXPECT_EQ(names(copied->children()), (std::vector<std::string>{"inner.md"}));
  expect_disk_and_index_agree(source);
}

TEST_F(Moves, OutsideFilesAndAliases) {
  auto x = collection(root, "X");
  note(x, "first");
  note(x, "second");
  const std::string outside = folder("Downloads");
  t::write_file(outside + "/notes.txt", "imported text");
  t::write_file(outside + "/report.pdf", "%PDF");

  // A file of an unsuitable type is turned down through the return value, without an exception,
  // and X keeps its two children.
  EXPECT_FALSE(
      NoteCollection::copy_file_to_index(Categories::Location(outside + "/report.pdf"), 0, x));
  EXPECT_EQ(x->children().size(), 2u);
  ASSERT_TRUE(
      NoteCollection::copy_file_to_index(Categories::Location(outside + "/notes.txt"), 1, x));
  // The imported text file takes the extension .md and stands at position 1, between the two
  // notes; the original outside is left in place.
  EXPECT_EQ(names(x->children()), (std::vector<std::string>{"first.md", "notes.md", "second.md"}));
  EXPECT_EQ(t::read_file(dir + "/X/notes.md"), "imported text");
  EXPECT_EQ(t::read_file(outside + "/notes.txt"), "imported text");

  auto y = collection(root, "Y");
  note(y, "y1");
  ASSERT_TRUE(NoteCollection::alias_item_at_index(1, x, 0, y));
  EXPECT_EQ(names(x->children()), (std::vector<std::string>{"first.md", "notes.md", "second.md"}))
      << "the item stays where it is";
  auto alias = std::dynamic_pointer_cast<Note>(y->children().front());
  ASSERT_TRUE(alias);
  EXPECT_TRUE(alias->is_alias());
  EXPECT_EQ(alias->filename(), "notes.md");
  EXPECT_EQ(row_orders(y->children()), (std::vector<int64_t>{0, 1}));
  // Position 0 in the root is the collection X, so this is refused because of what the item is,
  // not where it would go.
  EXPECT_THROW(NoteCollection::alias_item_at_index(0, root, 0, y), std::invalid_argument)
      << "only notes are aliased";
  expect_disk_and_index_agree(source);
}

}  // namespace
