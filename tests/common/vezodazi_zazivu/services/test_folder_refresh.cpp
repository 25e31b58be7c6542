// The folder refresh: depths, what leaves the index and what enters it, the order of new nodes,
// names the library never takes, alias notes and their links, and scans that meet a link back into
// the folder being scanned, or folders that cannot be read.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/vezodazi_zazivu/services/FolderRefreshService.h"
#include "platform/foundation/FileOperations.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

// Takes away the root user's power to read any folder for as long as it lives, so that a folder
// without permissions is unreadable here as it is for a user.
class WithoutReadOverride {
 public:
  WithoutReadOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ok_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutReadOverride() {
    if (ok_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool ok_ = false;
};

class FolderRefresh : public OneSourceTest {
 protected:
  FolderRefresh() : OneSourceTest("Library") {}
  std::set<std::string> indexed() { return index_items(source); }
};

// A known folder A holding a known A/B gets a file in each; a new folder C holds C/D/e.md.
TEST_F(FolderRefresh, DepthDecidesWhichKnownFoldersAreEntered) {
  struct Case {
    std::optional<int64_t> level;
    std::set<std::string> added;
  };
  const std::vector<Case> cases{
      {0, {"C/", "C/D/", "C/D/e.md"}},
      {1, {"C/", "C/D/", "C/D/e.md", "A/x.md"}},
      {std::nullopt, {"C/", "C/D/", "C/D/e.md", "A/x.md", "A/B/y.md"}},
      {-1, {"C/", "C/D/", "C/D/e.md", "A/x.md", "A/B/y.md"}},
  };
  for (const auto& c : cases) {
    for (const auto& child : root->children())
      child->destroy();
    FileOperations::remove(dir + "/A");
    FileOperations::remove(dir + "/C");
    auto a = collection(root, "A");
    collection(a, "B");
    const std::set<std::string> before = indexed();
    make_file(dir + "/A/x.md", "x");
    make_file(dir + "/A/B/y.md", "y");
    make_file(dir + "/C/D/e.md", "e");
    root->refresh(c.level);
    std::set<std::string> added;
    for (const auto& item : indexed())
      if (!before.count(item)) added.insert(item);
    EXPECT_EQ(added, c.added) << "level " << (c.level ? std::to_string(*c.level) : "nil");
  }
}

TEST_F(FolderRefresh, GoneItemsLeaveAndReplacedItemsFollowTheirKind) {
  auto gone = note(root, "gone");
  auto folder = collection(root, "Folder");
  note(folder, "inside");
  auto became_folder = note(root, "became");
  auto became_file = collection(root, "Changed");
  auto old_kind =
      Note::create_item(pf::Dictionary{{"file_name", "keep.png"}, {"parent", pf::Value(root)}});
  ASSERT_TRUE(FileOperations::remove(dir + "/gone.md").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/Folder").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/became.md").ok);
  ASSERT_TRUE(FileOperations::make_folders(dir + "/became.md").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/Changed").ok);
  make_file(dir + "/Changed", "now a file");

  root->refresh(std::nullopt);
  EXPECT_TRUE(gone->is_deleted());
  EXPECT_TRUE(folder->is_deleted());
  EXPECT_FALSE(became_folder->is_deleted()) << "something is still at the note's path";
  EXPECT_TRUE(became_file->is_deleted());
  EXPECT_FALSE(old_kind->is_deleted()) << "an extension no longer supported keeps its node";
  EXPECT_EQ(indexed(), (std::set<std::string>{"became.md", "keep.png"}));
  EXPECT_FALSE(root->has_changes()) << "the scan saved";
}

TEST_F(FolderRefresh, NewEntriesComeInOrderAndUnwantedNamesStayOut) {
  for (const char* name : {"one", "two", "three"})
    note(root, name);
  for (const char* name :
       {"b.md", "A.md", "zebra.md", "\xce\xa9mega.md", ".notes.md", "plan.md~", ".DS_Store",
        "picture.rtf", "Tool.app", "c/inside.md", ".git/config.md", "x.dSYM/a.md"})
    make_file(dir + "/" + name, "x");
  root->refresh();
  const auto children = root->children();
  EXPECT_EQ(names(children),
            (std::vector<std::string>{"one.md", "two.md", "three.md", "A.md", "b.md", "c",
                                      "zebra.md", "\xce\xa9mega.md"}));
  EXPECT_EQ(row_orders(children), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  expect_disk_and_index_agree(source);
}

TEST_F(FolderRefresh, AliasNotesAreLinkedAfterTheWholeScan) {
  make_file(dir + "/B/target.md", "t");
  ASSERT_TRUE(FileOperations::make_folders(dir + "/A").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/B/target.md", dir + "/A/alias.md").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/B/none.md", dir + "/A/dangling.md").ok);
  FolderRefreshService scan;
  const auto found = scan.refresh(root, std::nullopt);
  ASSERT_EQ(found.size(), 2u);
  auto alias = found[0];
  EXPECT_EQ(alias->filename(), "alias.md");
  EXPECT_TRUE(alias->is_alias());
  ASSERT_TRUE(alias->alias_of());
  EXPECT_EQ(alias->alias_of()->filename(), "target.md")
      << "linked to a note that the same scan made later, in another folder";
  EXPECT_FALSE(alias->has_changes()) << "the links are saved with the scan";
  EXPECT_FALSE(found[1]->alias_of());

  // At the next scan the dangling link loses its node (the existence test follows the link) and
  // gets a new one.
  const std::string before = found[1]->object_id_string();
  root->refresh(std::nullopt);
  EXPECT_TRUE(found[1]->is_deleted());
  auto again = NoteCollection::where(pf::Dictionary{{"name", "A"}}).first()->notes_sorted();
  ASSERT_EQ(names({again.begin(), again.end()}),
            (std::vector<std::string>{"alias.md", "dangling.md"}));
  EXPECT_NE(again[1]->object_id_string(), before);
}

// Links back into the folder being scanned are not followed again; the scan ends and takes the
// rest, a link to a folder elsewhere included.
TEST_F(FolderRefresh, LinkLoopsEndAndTheRestIsIndexed) {
  make_file(dir + "/A/a.md", "a");
  make_file(dir + "/Other/o.md", "o");
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir, dir + "/A/up").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/A", dir + "/A/self").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/Other", dir + "/A/elsewhere").ok);
  t::LogCapture log;
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed(), (std::set<std::string>{"A/", "A/a.md", "A/elsewhere/", "A/elsewhere/o.md",
                                              "Other/", "Other/o.md"}));
  EXPECT_EQ(log.count("leads back into a folder being scanned"), 2u);
  // A later scan of the kept nodes changes nothing.
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed().size(), 6u);
}

TEST_F(FolderRefresh, FoldersThatCannotBeReadAreLeftAsTheyAre) {
  make_file(dir + "/Locked/secret.md", "s");
  make_file(dir + "/Open/free.md", "f");
  WithoutReadOverride as_a_user;
  ASSERT_EQ(::chmod((dir + "/Locked").c_str(), 0), 0);
  t::LogCapture log;
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed(), (std::set<std::string>{"Locked/", "Open/", "Open/free.md"}));
  ASSERT_EQ(::chmod((dir + "/Locked").c_str(), 0755), 0);
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed().count("Locked/secret.md"), 1u);

  // Known nodes inside a folder that cannot be read stay in the index.
  ASSERT_EQ(::chmod((dir + "/Locked").c_str(), 0), 0);
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed().count("Locked/secret.md"), 1u);
  EXPECT_GE(log.count("cannot read " + dir + "/Locked"), 2u);
  ASSERT_EQ(::chmod((dir + "/Locked").c_str(), 0755), 0);

  // A scan of a collection whose folder is gone leaves its nodes alone.
  auto open = NoteCollection::where(pf::Dictionary{{"name", "Open"}}).first();
  ASSERT_TRUE(FileOperations::move(dir + "/Open", t::fixture_home() + "/Moved").ok);
  open->refresh(std::nullopt);
  EXPECT_EQ(open->children_count(), 1);
}

// New entries are checked against every child the index keeps (one whose extension is no longer
// supported included), in any letter case (beyond ASCII too), and against each other; the new
// nodes come after all of them and follow their own items.
TEST_F(FolderRefresh, NewEntriesClashingInLetterCaseWithKnownChildrenStayOut) {
  note(root, "Plan");
  note(root, "\xc3\xa4rger");  // "ärger"
  Note::create_item(pf::Dictionary{{"file_name", "keep.png"}, {"parent", pf::Value(root)}});
  make_file(dir + "/PLAN.md", "x");
  make_file(dir + "/\xc3\x84RGER.md", "x");  // "ÄRGER.md"
  make_file(dir + "/KEEP.PNG/inside.md", "x");
  make_file(dir + "/fresh.md", "x");
  make_file(dir + "/Folder/deep.md", "x");
  t::LogCapture log;
  root->refresh();
  EXPECT_EQ(log.count("is not taken into the library"), 3u);
  const auto children = root->children();
  EXPECT_EQ(names(children), (std::vector<std::string>{"Plan.md", "\xc3\xa4rger.md", "keep.png",
                                                       "Folder", "fresh.md"}));
  EXPECT_EQ(row_orders(children), (std::vector<int64_t>{0, 1, 2, 3, 4}));
  for (const auto& child : children)
    EXPECT_TRUE(child->is_filereference_integrity()) << child->filename();
  const auto deep = std::dynamic_pointer_cast<NoteCollection>(children[3])->children();
  ASSERT_EQ(names(deep), (std::vector<std::string>{"deep.md"}));
  EXPECT_TRUE(deep[0]->is_filereference_integrity());
  EXPECT_FALSE(root->has_changes());
}

// A wide new tree, whose folders are listed ahead while their parents' nodes are made, comes in
// whole and in the order of its names, whichever folder is listed first.
TEST_F(FolderRefresh, AWideNewTreeComesInWholeAndInOrder) {
  for (int a = 0; a < 12; ++a)
    for (int b = 0; b < 6; ++b)
      for (int n = 0; n < 3; ++n)
        make_file(dir + "/F" + std::to_string(a) + "/G" + std::to_string(b) + "/n" +
                      std::to_string(n) + ".md",
                  "x");
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "/F3/G2/back").c_str()), 0);
  root->refresh(std::nullopt);
  expect_disk_and_index_agree(source);
  EXPECT_EQ(indexed().size(), 12u * (1 + 6 * (1 + 3)));
  const auto top = root->children();
  ASSERT_EQ(top.size(), 12u);
  EXPECT_EQ(names({top[0], top[1], top[2], top[3]}),
            (std::vector<std::string>{"F0", "F1", "F10", "F11"}));
  EXPECT_EQ(row_orders(top), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
