// File references follow an item renamed in its folder or moved to the Trash; the Trash is told
// by path components; bookmarks find items in the Trash too; files are created without ever
// writing over one.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/Bookmark.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileReference.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Trash.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::FileOperations;
using pf::FileReference;
namespace t = radodora::testing;

// No folder under /media is made here, so the answer has to come from the text of the path,
// whether or not such a volume is mounted.
TEST(Trash, TellsTrashFoldersByComponents) {
  const std::string home = pf::Trash::home_trash();
  const std::string uid = std::to_string(::getuid());
  // The "-old" row begins with the same characters as the home Trash, so a plain prefix test would
  // take it in. On other volumes a number is needed: .Trash-1000 counts whoever runs the test, and
  // .Trash counts with a numbered folder beneath it, but .Trash- and .Trash-notes do not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {home, true},
      {home + "/files/Notes", true},
      {home + "-old/files/Notes", false},
      {"/media/usb/.Trash-" + uid + "/files/Notes", true},
      {"/media/usb/.Trash-1000/files/Notes", true},
      {"/media/usb/.Trash/" + uid + "/files/Notes", true},
      {"/media/usb/.Trash-notes/x", false},
      {"/media/usb/.Trash-/x", false},
      {"/media/usb/.Trash/x", false},
      {"/home/u/Trash-talk/Notes", false},
      {"/home/u/.Trashy/1/Notes", false},
  };
  for (const auto& [path, inside] : cases)
    EXPECT_EQ(pf::Trash::contains(path), inside) << path;
}

TEST(FileReference, FollowsRenamesAndTheTrashButNotAStranger) {
  const std::string dir = t::fixture_folder("refs");
  t::write_file(dir + "/a.md", "a");
  const auto ref = FileReference::of(dir + "/a.md");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->path(), dir + "/a.md");
  EXPECT_FALSE(FileReference::of(dir + "/missing.md"));

  ASSERT_TRUE(FileOperations::move(dir + "/a.md", dir + "/b.md").ok);
  EXPECT_EQ(ref->path(), dir + "/b.md");
  std::string trashed;
  ASSERT_TRUE(FileOperations::move_to_trash(dir + "/b.md", &trashed).ok);
  EXPECT_EQ(ref->path(), trashed);
  EXPECT_TRUE(pf::Trash::contains(trashed));

  // Another file at the old place is not the referenced one.
  t::write_file(dir + "/a.md", "stranger");
  // The stranger is written while the trashed file still exists, so the two cannot share an inode
  // number; a file made after the removal could be handed the freed one.
  ASSERT_TRUE(FileOperations::remove(trashed).ok);
  EXPECT_EQ(ref->path(), std::nullopt);

  // A link is referenced itself, not the item it leads to.
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/a.md", dir + "/link.md").ok);
  // a.md exists again as the stranger, so a reference that followed the link would answer a.md,
  // which does not move, and the last check would fail.
  const auto link = FileReference::of(dir + "/link.md");
  ASSERT_TRUE(FileOperations::move(dir + "/link.md", dir + "/renamed-link.md").ok);
  EXPECT_EQ(link->path(), dir + "/renamed-link.md");
}

TEST(Bookmark, FindsAFolderMovedToTheTrash) {
  const std::string dir = t::fixture_folder("Library");
  const auto data = pf::Bookmark::create(dir);
  ASSERT_TRUE(data);
  std::string trashed;
  ASSERT_TRUE(FileOperations::move_to_trash(dir, &trashed).ok);
  // The path the bookmark was made from no longer holds the folder, so the answer is the new place
  // and the bookmark counts as stale.
  const auto r = pf::Bookmark::resolve(*data);
  EXPECT_EQ(r.path, trashed);
  EXPECT_TRUE(r.is_stale);
}

TEST(FileOperations, CreateFileNeverWritesOverAnything) {
  const std::string dir = t::fixture_folder("create");
  ASSERT_TRUE(FileOperations::create_file(dir + "/new.md").ok);
  EXPECT_TRUE(FileOperations::is_regular_file(dir + "/new.md"));
  EXPECT_EQ(t::read_file(dir + "/new.md"), "");
  t::write_file(dir + "/kept.md", "kept");
  EXPECT_FALSE(FileOperations::create_file(dir + "/kept.md").ok);
  EXPECT_EQ(t::read_file(dir + "/kept.md"), "kept");
  // The link's target does not exist, so a check that follows links would find the name free, and
  // a plain open with O_CREAT would make nowhere.md through the link.
  ASSERT_TRUE(FileOperations::make_symbolic_link(dir + "/nowhere.md", dir + "/dangling.md").ok);
  EXPECT_FALSE(FileOperations::create_file(dir + "/dangling.md").ok);
  EXPECT_FALSE(FileOperations::item_exists(dir + "/nowhere.md"));

  auto names = FileOperations::list_folder(dir);
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"dangling.md", "kept.md", "new.md"}));
  EXPECT_FALSE(FileOperations::list_folder(dir + "/none"));
  EXPECT_TRUE(FileOperations::modification_time_ns(dir + "/kept.md"));
  // The link is listed above but has no time here: the time asked for is that of the item it leads
  // to, which is missing.
  EXPECT_FALSE(FileOperations::modification_time_ns(dir + "/dangling.md"));
}
