// Finding the node for a path: inside one source by walking names, over the whole library by the
// sources whose folder holds the path (by components, so "Notes2" is not inside "Notes"), then
// the outside files by their real paths; a path outside everything finds nothing.
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using Categories::Location;
namespace t = radodora::testing;

// Each test builds a small library on disk and in the index, then asks for the node at a path and
// compares the result with the objects the setup calls returned. A result has two parts, the node
// and its parent, and a failed lookup can still carry a parent. The first test asks one source
// directly, and the other two go through the library-wide lookup, which has to settle on a source
// or an outside file first.
class Lookup : public LibraryTest {};

TEST_F(Lookup, WalksNamesWithinOneSource) {
  auto source = add_source("x/Notes");
  auto root = source->root_collection();
  const std::string dir = *source->collection_folder_path();
  auto a = collection(root, "a");
  auto c = note(a, "c");
  auto top = note(root, "top");
  // A collection and a note of one file name (only while the index lags the disk).
  auto twin_folder = collection(root, "twin.md");
  // The parent is the last collection the walk reached, so it can be set while the node is null:
  // for "/a/b/c.md" the walk enters a, finds no b there, and ends with no node and parent a.
  struct Case {
    std::string path;
    NodePtr node;
    std::shared_ptr<NoteCollection> parent;
  };
  // The root itself has no parent, and a trailing or doubled slash changes nothing. Names are
  // matched by exact case: "/A/c.md" stops at the root and "/a/C.md" stops in a. The folder path
  // with "2" appended shares the source's text prefix but lies outside it, so even the parent is
  // null.
  const std::vector<Case> cases = {
      {dir, root, nullptr},
      {dir + "/", root, nullptr},
      {dir + "/a", a, root},
      {dir + "/a/c.md", c, a},
      {dir + "/a//c.md", c, a},
      {dir + "/top.md", top, root},
      {dir + "/a/b/c.md", nullptr, a},
      {dir + "/A/c.md", nullptr, root},
      {dir + "/a/C.md", nullptr, a},
      {dir + "/twin.md", twin_folder, root},
      {dir + "2/a/c.md", nullptr, nullptr},
      {"/elsewhere/a/c.md", nullptr, nullptr},
  };
  for (const auto& k : cases) {
    const NodeLookupResult found = source->find_node_by_path(Location(k.path));
    EXPECT_EQ(found.node, k.node) << k.path;
    EXPECT_EQ(found.parent, k.parent) << k.path;
  }
  const auto by_url = source->find_node_by_path(Location(pf::Url::file_url(dir + "/a/c.md")));
  EXPECT_EQ(by_url.node, c);
}

TEST_F(Lookup, OverTheLibraryFindsTheSourceThatHoldsThePath) {
  auto notes = add_source("x/Notes");
  auto notes2 = add_source("x/Notes2");
  // Both sources hold an a.md, so a lookup that picked the wrong source would still return a node;
  // only comparing with the exact note reveals it.
  auto in_first = note(notes->root_collection(), "a");
  auto in_second = note(notes2->root_collection(), "a");
  const std::string base = t::fixture_home() + "/x";

  EXPECT_EQ(CollectionSource::sources_for_path(base + "/Notes2/a.md"),
            (std::vector<std::shared_ptr<CollectionSource>>{notes2}));
  EXPECT_EQ(CollectionSource::find_node_by_path_in_library(Location(base + "/Notes2/a.md")).node,
            in_second);
  EXPECT_EQ(CollectionSource::find_node_by_path_in_library(Location(base + "/Notes/a.md")).node,
            in_first);
  const auto missing =
      CollectionSource::find_node_by_path_in_library(Location(base + "/Notes/b.md"));
  EXPECT_EQ(missing.node, nullptr);
  // No source holds this folder, so the parent is null as well as the node.
  const auto outside =
      CollectionSource::find_node_by_path_in_library(Location(base + "/Other/a.md"));
  EXPECT_EQ(outside.node, nullptr);
  EXPECT_EQ(outside.parent, nullptr);
}

TEST_F(Lookup, OutsideFilesAreFoundByTheirRealPath) {
  auto local = add_source("Library");
  auto open_files =
      NoteCollection::create_item(pf::Dictionary{{"name", "Open Files"},
                                                 {"parent", pf::Value(local->root_collection())},
                                                 {"special_type", "open_files"}});
  // The letter lies outside the source's folder, so walking names from the root cannot reach it.
  const std::string outside = folder("Desktop") + "/letter.md";
  t::write_file(outside, "Dear");
  auto opened = Note::create_item(pf::Dictionary{
      {"name", "letter"},
      {"parent", pf::Value(open_files)},
      {"special_type", "open_file"},
      {"bookmark", pf::Value(*FileSystem::create_security_bookmark(Location(outside)))},
      {"dont_create_file", true}});
  // The node was created without a file of its own, so this step puts an alias to the letter at
  // the node's path. Reading the content below then gives the letter's text.
  ASSERT_TRUE(FileSystem::create_alias_file(pf::Url::file_url(outside),
                                            pf::Url::file_url(*opened->absolute_path())));
  const auto found = CollectionSource::find_node_by_path_in_library(Location(outside));
  EXPECT_EQ(found.node, opened);
  EXPECT_EQ(found.parent, open_files);
  EXPECT_EQ(opened->content(), "Dear");
}

}  // namespace
