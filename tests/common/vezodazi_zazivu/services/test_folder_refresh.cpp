// The folder refresh: depths, what leaves the index and what enters it, the order of new nodes,
// names the library never takes (and ":", which it takes), alias notes and their links, and scans
// that meet a link back into the folder being scanned, or folders that cannot be read.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <set>

#include "common/vezodazi_zazivu/services/FolderRefreshService.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Text.h"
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
  // Every node below the root by its path below the folder, with its identity.
  std::map<std::string, std::string> identities() {
    std::map<std::string, std::string> out;
    std::function<void(const std::shared_ptr<NoteCollection>&)> walk =
        [&](const std::shared_ptr<NoteCollection>& parent) {
          for (const auto& child : parent->children()) {
            out[child->relative_path()] = child->object_id_string();
            if (auto sub = std::dynamic_pointer_cast<NoteCollection>(child)) walk(sub);
          }
        };
    walk(root);
    return out;
  }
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

// A launch refreshes an index that is not in memory at all (a new store connection): the nodes
// whose items are still there keep their identities and places, those whose items are gone
// leave, and new items come in after the kept ones, exactly as a refresh over the objects does.
TEST_F(FolderRefresh, ARefreshOfAnIndexNotInMemoryKeepsWhatStaysAndFollowsTheDisk) {
  auto a = collection(root, "A");
  note(a, "a");
  note(a, "b");
  auto b = collection(a, "B");
  note(b, "c");
  note(root, "e");
  Note::create_item(pf::Dictionary{{"file_name", "keep.png"}, {"parent", pf::Value(root)}});
  note(collection(root, "C"), "d");
  root->refresh(std::nullopt);
  const auto before = identities();
  const std::string source_id = source->object_id_string();
  a.reset();
  b.reset();
  root.reset();
  source.reset();
  Database::clean_up();
  Database::load_or_create();
  source = std::dynamic_pointer_cast<CollectionSource>(Database::find_by_unique_id(source_id));
  ASSERT_TRUE(source);
  root = source->root_collection();

  ASSERT_TRUE(FileOperations::remove(dir + "/A/b.md").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/C").ok);
  make_file(dir + "/A/B/new.md", "new");
  make_file(dir + "/D/f.md", "f");
  source->refresh_all_files();

  const auto after = identities();
  for (const char* kept : {"A", "A/a.md", "A/B", "A/B/c.md", "e.md", "keep.png"}) {
    ASSERT_TRUE(after.count(kept)) << kept;
    EXPECT_EQ(after.at(kept), before.at(kept)) << kept << " keeps its identity";
  }
  for (const char* gone : {"A/b.md", "C", "C/d.md"})
    EXPECT_FALSE(after.count(gone)) << gone;
  for (const char* added : {"A/B/new.md", "D", "D/f.md"})
    EXPECT_TRUE(after.count(added)) << added;
  EXPECT_EQ(indexed(), (std::set<std::string>{"A/", "A/a.md", "A/B/", "A/B/c.md", "A/B/new.md",
                                              "D/", "D/f.md", "e.md", "keep.png"}));
  // The new note comes after the one its folder kept.
  std::vector<std::string> in_b;
  for (const auto& child :
       std::dynamic_pointer_cast<NoteCollection>(Database::find_by_unique_id(after.at("A/B")))
           ->children())
    in_b.push_back(child->filename());
  EXPECT_EQ(in_b, (std::vector<std::string>{"c.md", "new.md"}));
  EXPECT_FALSE(root->has_changes()) << "the scan saved";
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

  // A link is there as long as the link is, wherever it leads: the dangling alias note keeps its
  // node (and identity) through every later scan, and comes to its note once that exists.
  const std::string before = found[1]->object_id_string();
  for (int scan = 0; scan < 2; ++scan) {
    root->refresh(std::nullopt);
    EXPECT_FALSE(found[1]->is_deleted()) << "scan " << scan;
  }
  auto again = NoteCollection::where(pf::Dictionary{{"name", "A"}}).first()->notes_sorted();
  ASSERT_EQ(names({again.begin(), again.end()}),
            (std::vector<std::string>{"alias.md", "dangling.md"}));
  EXPECT_EQ(again[1]->object_id_string(), before);
  EXPECT_TRUE(again[1]->is_exist());
}

// A folder is entered once per scan, at its own place when the walk of the source reaches it
// there: links back into the folders being scanned, links to folders the library holds in place,
// and further links to a folder elsewhere that the scan has entered get no node (with a log line);
// the first link to a folder elsewhere, or to one the walk does not enter, comes in whole.
TEST_F(FolderRefresh, EachFolderIsEnteredOncePerScan) {
  const std::string outside = t::fixture_home() + "/Outside";
  make_file(dir + "/A/a.md", "a");
  make_file(dir + "/Other/o.md", "o");
  make_file(dir + "/.hidden/h.md", "h");
  make_file(outside + "/x.md", "x");
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir, dir + "/A/up").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/A", dir + "/A/self").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link("../Other", dir + "/A/elsewhere").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/.hidden", dir + "/A/shown").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(outside, dir + "/A/out").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(outside, dir + "/Other/out again").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(outside, outside + "/loop").ok);
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/Other", outside + "/in").ok);
  const std::set<std::string> expected{"A/",       "A/a.md",       "A/out/", "A/out/x.md",
                                       "A/shown/", "A/shown/h.md", "Other/", "Other/o.md"};
  t::LogCapture log;
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed(), expected);
  EXPECT_EQ(log.count("is not entered: it leads back into a folder being scanned"), 3u);
  EXPECT_EQ(log.count("is not entered: it leads to a folder the library holds at its own place"),
            2u);
  EXPECT_EQ(log.count(dir + "/Other/out again is not entered: it leads to a folder this scan has "
                            "already entered"),
            1u);

  // Later scans, of the whole tree and of one folder, keep to it and to the nodes they found.
  auto out = source->find_node_by_path(Categories::Location(dir + "/A/out")).node;
  ASSERT_TRUE(out);
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed(), expected);
  NoteCollection::where(pf::Dictionary{{"name", "A"}}).first()->refresh(0);
  EXPECT_EQ(indexed(), expected);
  EXPECT_FALSE(out->is_deleted());
}

// Nine folders, each linking to all the others: each comes in once, with its own note.
TEST_F(FolderRefresh, MutuallyLinkedFoldersComeInOnce) {
  constexpr int kFolders = 9;
  for (int i = 0; i < kFolders; ++i) {
    make_file(dir + "/F" + std::to_string(i) + "/n.md", "n");
    for (int j = 0; j < kFolders; ++j) {
      if (j == i) continue;
      ASSERT_EQ(::symlink(("../F" + std::to_string(j)).c_str(),
                          (dir + "/F" + std::to_string(i) + "/to F" + std::to_string(j)).c_str()),
                0);
    }
  }
  root->refresh(std::nullopt);
  std::set<std::string> expected;
  for (int i = 0; i < kFolders; ++i) {
    expected.insert("F" + std::to_string(i) + "/");
    expected.insert("F" + std::to_string(i) + "/n.md");
  }
  EXPECT_EQ(indexed(), expected);
  EXPECT_EQ(NoteCollection::count() + Note::count(), 1 + 2 * kFolders);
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

// A folder that cannot be read, or that may be read but not searched (its entries cannot be
// examined), says nothing about what it holds: every node below it stays, with its identity,
// and once it can be read again nothing changes either.
TEST_F(FolderRefresh, FoldersThatCannotBeSearchedKeepTheirNodes) {
  make_file(dir + "/Locked/n.md", "n");
  make_file(dir + "/Locked/Sub/deep.md", "d");
  make_file(dir + "/Open/free.md", "f");
  root->refresh(std::nullopt);
  const auto before = identities();
  ASSERT_EQ(before.size(), 6u);
  const std::string locked = dir + "/Locked";
  for (const mode_t mode : {0644, 0311, 0}) {
    {
      WithoutReadOverride as_a_user;
      ASSERT_EQ(::chmod(locked.c_str(), mode), 0);
      t::LogCapture log;
      root->refresh(std::nullopt);
      EXPECT_EQ(identities(), before) << std::oct << mode;
      EXPECT_EQ(log.count("cannot read " + locked + "; it is left as it is"), 1u)
          << std::oct << mode;
      ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    }
    root->refresh(std::nullopt);
    EXPECT_EQ(identities(), before) << std::oct << mode;
  }
}

// Paths longer than the system takes in one call are scanned like any other: a note 4,900 bytes
// deep comes in, and it and its folders keep their identities through later scans.
TEST_F(FolderRefresh, DeepPathsAreIndexedLikeAnyOther) {
  const t::DeepFile tree(dir, 4900, "deep.md", "deep");
  root->refresh(std::nullopt);
  const auto found = identities();
  std::string deepest;
  for (const auto& [relative, id] : found)
    if (relative.size() > deepest.size()) deepest = relative;
  EXPECT_EQ(dir + "/" + deepest, tree.path());
  const auto note = std::dynamic_pointer_cast<Note>(Database::find_by_unique_id(found.at(deepest)));
  ASSERT_TRUE(note);
  EXPECT_GE(note->absolute_path()->size(), 4900u);
  EXPECT_TRUE(note->is_exist());
  for (int scan = 0; scan < 2; ++scan) {
    root->refresh(std::nullopt);
    EXPECT_EQ(identities(), found) << "scan " << scan;
  }
}

// Only regular files, links to them and links that lead nowhere become notes: a fifo, a socket
// or a device with a note's name, or a link to one, is left out with a log line. Nothing the
// index holds makes a read wait, a note whose file was replaced by a fifo included.
TEST_F(FolderRefresh, OnlyFilesAndLinksToFilesBecomeNotes) {
  make_file(dir + "/r.md", "r");
  ASSERT_EQ(::mkfifo((dir + "/x.md").c_str(), 0644), 0);
  std::vector<std::string> special{"x.md", "to-fifo.md", "null.md"};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir + "/s.md";
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (socket_path.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    special.push_back("s.md");
  }
  ASSERT_EQ(::symlink((dir + "/x.md").c_str(), (dir + "/to-fifo.md").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir + "/null.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/r.md").c_str(), (dir + "/to-r.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/none.md").c_str(), (dir + "/gone.md").c_str()), 0);
  t::LogCapture log;
  root->refresh(std::nullopt);
  EXPECT_EQ(indexed(), (std::set<std::string>{"gone.md", "r.md", "to-r.md"}));
  for (const auto& name : special)
    EXPECT_EQ(
        log.count(dir + "/" + name + " is not taken into the library: it is not a regular file"),
        1u)
        << name;

  ASSERT_EQ(::unlink((dir + "/r.md").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "/r.md").c_str(), 0644), 0);
  for (const auto& note : root->notes().array()) {
    auto read = std::async(std::launch::async, [note] { return note->content(true); });
    if (read.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "reading " << note->filename() << " waits";
      // Lets the read go on, so that the test can end.
      for (const auto& fifo : {dir + "/r.md", dir + "/x.md"})
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_EQ(read.get(), "") << note->filename();
  }
  ::close(socket);
}

// What a scan leaves out is recorded on the source and announced once, naming the items; the
// record follows later scans of each folder. A name with ":" is an ordinary name on this system:
// its note comes in like any other.
TEST_F(FolderRefresh, LeftOutItemsAreRecordedAndAnnouncedOnce) {
  std::vector<std::set<std::string>> posts;
  const auto token = App::notification_center().observe(
      CollectionSource::kLeftOutNotification, [&](const pf::Notification& n) {
        EXPECT_EQ(n.object.object_as<CollectionSource>(), source);
        std::set<std::string> names;
        for (const auto& item : n.user_info.as_dictionary().get("items").as_array())
          names.insert(item.as_dictionary().get("name").as_string());
        posts.push_back(names);
      });
  auto recorded = [&] {
    std::map<std::string, std::string> out;
    for (const auto& item : source->left_out_items())
      out[item.path.substr(dir.size() + 1)] = LeftOutItem::code(item.reason);
    return out;
  };
  for (const char* name : {"a:b.md", "Readme.md", "README.md", "Sub/c:d.md", "fine.md"})
    make_file(dir + "/" + name, "x");
  ASSERT_EQ(::mkfifo((dir + "/x.md").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir + "/Sub/y.md").c_str(), 0644), 0);
  root->refresh(std::nullopt);
  // Which of the two readme files comes first is the file system's order.
  const std::string second = indexed().count("Readme.md") ? "README.md" : "Readme.md";
  const std::map<std::string, std::string> expected{
      {second, "name_case"}, {"Sub/y.md", "not_a_file"}, {"x.md", "not_a_file"}};
  EXPECT_EQ(recorded(), expected);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], (std::set<std::string>{second, "y.md", "x.md"}));
  EXPECT_TRUE(indexed().count("a:b.md"));
  EXPECT_TRUE(indexed().count("Sub/c:d.md"));

  root->refresh(std::nullopt);
  EXPECT_EQ(posts.size(), 1u) << "nothing new to tell";
  EXPECT_EQ(recorded(), expected);

  // A scan of the top folder alone renews its own records and keeps those of "Sub".
  ASSERT_EQ(::unlink((dir + "/x.md").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "/e.md").c_str(), 0644), 0);
  root->refresh(0);
  auto now = expected;
  now.erase("x.md");
  now["e.md"] = "not_a_file";
  EXPECT_EQ(recorded(), now);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1], std::set<std::string>{"e.md"});
  App::notification_center().unobserve(token);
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

// In a new folder the new entries are checked against each other in any letter case, beyond
// ASCII too, and an ASCII name against one that only folds to it ("\u212a" is the Kelvin sign,
// whose lower case is "k").
TEST_F(FolderRefresh, NewEntriesOfANewFolderClashingInLetterCaseStayOut) {
  for (const char* name : {"a.md", "A.md", "\xc3\xa4rger.md", "\xc3\x84RGER.md", "k.md",
                           "\xe2\x84\xaa.md", "Sub/x.md", "SUB/y.md", "other.md"})
    make_file(dir + "/New/" + name, "x");
  t::LogCapture log;
  root->refresh(std::nullopt);
  EXPECT_EQ(log.count("is not taken into the library"), 4u);
  const auto top = root->children();
  ASSERT_EQ(top.size(), 1u);
  std::set<std::string> folded;
  std::vector<std::string> kept;
  for (const auto& child : std::dynamic_pointer_cast<NoteCollection>(top[0])->children()) {
    kept.push_back(child->filename());
    folded.insert(pf::text::downcase(child->filename()));
  }
  EXPECT_EQ(folded, (std::set<std::string>{"a.md", "\xc3\xa4rger.md", "k.md", "other.md", "sub"}))
      << testing::PrintToString(kept);
  // The Kelvin sign sorts after "k": the ASCII name is the one kept.
  EXPECT_NE(std::find(kept.begin(), kept.end(), "k.md"), kept.end());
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
