// The nodes a folder scan makes for the entries it found hold what the general creation holds for
// the same name and place: every stored value, the parent and source, and a rendered-cache file
// name made from the node's own identity.
#include <cinttypes>
#include <cstdio>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using Concerns::FoundParent;
using Concerns::NoteFilesystem;

class FoundNodes : public OneSourceTest {
 protected:
  // Two empty sibling collections: one for the general creation, one for the scan's, so that
  // the same name is free in both and both start at the same position.
  void SetUp() override {
    OneSourceTest::SetUp();
    general = collection(root, "General");
    scanned = collection(root, "Scanned");
  }

  // Everything the store is about to write for a node, but its parent (which differs on purpose).
  static pf::Dictionary stored(const NodePtr& node) {
    pf::Dictionary values = node->changed_values();
    values.erase("note_collection");
    return values;
  }

  // The cache file name a node gets from its identity at this moment.
  std::string expected_cache_name(const NodePtr& node) const {
    return Categories::appending_path_component(
        *source->cache_folder(), NoteFilesystem::cache_key(node->object_id_string()) + ".html");
  }

  std::shared_ptr<NoteCollection> general, scanned;
};

TEST_F(FoundNodes, NotesHoldWhatTheGeneralCreationHolds) {
  struct Case {
    std::string name, ext;
    bool is_alias;
  };
  const std::vector<Case> cases = {
      {"Plain", ".md", false},          {"Café déjà vu", ".markdown", false},
      {"日本語のノート", ".md", false}, {"a.tar", ".txt", false},
      {"Link to Ünïcode", ".md", true}, {"  spaced  ", ".md", false},
  };
  Database::BatchedSaves batch;  // nothing saved: identities stay the ones the nodes were made with
  FoundParent place(scanned);
  int64_t position = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + c.ext);
    auto made = Note::create_item(pf::Dictionary{{"file_name", pf::Value(c.name + c.ext)},
                                                 {"parent", pf::Value(general)},
                                                 {"is_alias", c.is_alias},
                                                 {"dont_create_file", true}});
    auto found =
        Note::create_for_found_file(place, c.name, c.ext, c.is_alias, position++, std::nullopt);
    EXPECT_EQ(stored(found), stored(made));
    EXPECT_EQ(found->name(), c.name);
    EXPECT_EQ(found->file_ext(), c.ext);
    EXPECT_EQ(found->is_alias(), c.is_alias);
    EXPECT_EQ(found->row_order(), made->row_order());
    EXPECT_EQ(found->note_collection(), scanned);
    EXPECT_EQ(found->collection_source(), source);
    EXPECT_EQ(made->collection_source(), source);
    EXPECT_EQ(found->relative_path(), "Scanned/" + c.name + c.ext);
    EXPECT_EQ(found->rendered_cache_filename(), expected_cache_name(found));
  }
  EXPECT_EQ(names(general->children()), names(scanned->children()));
  EXPECT_EQ(row_orders(general->children()), row_orders(scanned->children()));
  ASSERT_TRUE(batch.finish());

  // What was stored reads back the same for both.
  Database::clean_up();
  general.reset();
  scanned.reset();
  root.reset();
  source.reset();
  Database::load_or_create();
  auto again = CollectionSource::first()->root_collection();
  std::shared_ptr<NoteCollection> reread_general, reread_scanned;
  for (const auto& child : again->children()) {
    if (child->name() == "General")
      reread_general = std::dynamic_pointer_cast<NoteCollection>(child);
    if (child->name() == "Scanned")
      reread_scanned = std::dynamic_pointer_cast<NoteCollection>(child);
  }
  ASSERT_TRUE(reread_general && reread_scanned);
  const auto left = reread_general->children(), right = reread_scanned->children();
  ASSERT_EQ(left.size(), cases.size());
  ASSERT_EQ(right.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    auto a = left[i]->attributes(), b = right[i]->attributes();
    EXPECT_EQ(a, b) << cases[i].name;
    EXPECT_EQ(left[i]->collection_source(), right[i]->collection_source());
  }
}

TEST_F(FoundNodes, CollectionsHoldWhatTheGeneralCreationHolds) {
  Database::BatchedSaves batch;
  FoundParent place(scanned);
  int64_t position = 0;
  for (const std::string name : {"Projects", "Ärger & Öl", "目录", "with.dot"}) {
    SCOPED_TRACE(name);
    auto made = collection(general, name);
    auto found = NoteCollection::create_for_found_folder(place, name, position++, std::nullopt);
    EXPECT_EQ(stored(found), stored(made));
    EXPECT_EQ(found->note_collection(), scanned);
    EXPECT_EQ(found->collection_source(), source);
    EXPECT_EQ(found->rendered_cache_filename(), expected_cache_name(found));
    // Nodes made inside a new collection take the same source and cache folder.
    FoundParent inner(found);
    auto note = Note::create_for_found_file(inner, "Inside", ".md", false, 0, std::nullopt);
    EXPECT_EQ(note->note_collection(), found);
    EXPECT_EQ(note->collection_source(), source);
    EXPECT_EQ(note->rendered_cache_filename(), expected_cache_name(note));
    // The place of a collection made inside another, as the scan makes it, gives the same.
    FoundParent nested(found, place);
    auto next = Note::create_for_found_file(nested, "Next", ".md", false, 1, std::nullopt);
    EXPECT_EQ(stored(next).get("name"), pf::Value("Next"));
    EXPECT_EQ(next->note_collection(), found);
    EXPECT_EQ(next->collection_source(), source);
    EXPECT_EQ(next->rendered_cache_filename(), expected_cache_name(next));
    EXPECT_EQ(names(found->children()), (std::vector<std::string>{"Inside.md", "Next.md"}));
  }
  EXPECT_EQ(names(general->children()), names(scanned->children()));
  EXPECT_TRUE(batch.finish());
}

TEST(CacheKeyDigits, AreTheUpperCaseHexadecimalOfTheHash) {
  // The key is written without a format call; it must read as "%" PRIX64 would write it, for
  // hashes of every length (short texts give few digits, identities all sixteen).
  const std::vector<std::string> texts = {
      "",
      "a",
      "abc",
      "x-coredata://6A1F3C7E-1111-2222-3333-444455556666/Note/p12",
      "x-coredata:///Note/t00000000000000ab",
      std::string(200, 'z'),
      "é",
  };
  size_t longest = 0;
  for (const auto& text : texts) {
    const std::string key = NoteFilesystem::cache_key(text);
    uint64_t value = 0;
    ASSERT_EQ(std::sscanf(key.c_str(), "%" SCNx64, &value), 1) << text;
    char expected[24];
    std::snprintf(expected, sizeof expected, "%" PRIX64, value);
    EXPECT_EQ(key, expected) << text;
    longest = std::max(longest, key.size());
  }
  EXPECT_EQ(NoteFilesystem::cache_key(""), "0");
  EXPECT_EQ(longest, 16u) << "some key uses all sixteen digits";
}

}  // namespace
