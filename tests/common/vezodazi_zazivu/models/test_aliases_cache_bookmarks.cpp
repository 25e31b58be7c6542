// Alias notes and their link files, the rendered-page cache files (names, staleness, atomic
// writes), and the bookmarks of files opened from outside the library.
#include <fcntl.h>
#include <sys/stat.h>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using Categories::Location;
using Concerns::NoteFilesystem;
using pf::FileOperations;
namespace t = radodora::testing;

class NodeFiles : public OneSourceTest {
 protected:
  // Sets a file's modification time (seconds since 1970, nanoseconds).
  static void set_mtime(const std::string& path, int64_t seconds, long nanoseconds = 0) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
};

TEST_F(NodeFiles, AliasFiles) {
  auto target = note(root, "Target", "the text");
  EXPECT_TRUE(target->aliased_items().empty());
  EXPECT_FALSE(target->has_aliased_items());
  EXPECT_FALSE(target->symlink_to(nullptr));

  auto links = collection(root, "Links");
  auto alias = target->create_alias(links);
  auto alias_of_alias = alias->create_alias(root);
  EXPECT_EQ(alias_of_alias->alias_of(), target) << "aliases stand for the first real note";
  EXPECT_EQ(alias_of_alias->name(), "Target 2");
  EXPECT_EQ(FileOperations::link_target(dir + "/Links/Target.md"), dir + "/Target.md");
  EXPECT_EQ(FileOperations::link_target(dir + "/Target 2.md"), dir + "/Target.md");
  EXPECT_TRUE(target->has_aliased_items());
  EXPECT_EQ(target->aliased_items().size(), 2u);

  // Missing link files are written again; existing items are left alone.
  ASSERT_TRUE(FileOperations::remove(dir + "/Links/Target.md").ok);
  ASSERT_TRUE(FileOperations::remove(dir + "/Target 2.md").ok);
  t::write_file(dir + "/Target 2.md", "an ordinary file now");
  EXPECT_EQ(NoteFilesystem::rebuild_all_symlinks().size(), 2u);
  EXPECT_EQ(FileOperations::link_target(dir + "/Links/Target.md"), dir + "/Target.md");
  EXPECT_EQ(t::read_file(dir + "/Target 2.md"), "an ordinary file now");

  // A name free in the index but taken on disk: no alias note stands for that file.
  t::write_file(dir + "/Links/Target 2.md", "someone else's");
  const auto before = links->children().size();
  EXPECT_THROW(target->create_alias(links), NodeFileError);
  EXPECT_EQ(links->children().size(), before);
  EXPECT_EQ(t::read_file(dir + "/Links/Target 2.md"), "someone else's");
}

TEST_F(NodeFiles, TrashingANoteTakesItsAliasFilesAndNeverTheirTargetTwice) {
  auto target = note(root, "Target", "kept in the trash");
  auto links = collection(root, "Links");
  auto alias = target->create_alias(links);

  // Trashing the alias note moves its link, not the note it leads to.
  ASSERT_TRUE(alias->move_to_trash());
  EXPECT_EQ(t::read_file(dir + "/Target.md"), "kept in the trash");
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Links/Target.md"));
  const std::string trash = pf::StandardPaths::application_support() + "/Trash/files";
  EXPECT_TRUE(FileOperations::is_symbolic_link(trash + "/Target.md"));

  auto again = target->create_alias(links);
  ASSERT_TRUE(target->move_to_trash());
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Target.md"));
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Links/Target.md"));
  EXPECT_EQ(again->alias_of(), nullptr);
}

TEST_F(NodeFiles, CacheKeys) {
  struct Case {
    std::string text, key;
  };
  const std::vector<Case> cases = {{"abc", "1EC49F71"}, {"", "0"}, {"a", "426"}};
  for (const auto& c : cases)
    EXPECT_EQ(NoteFilesystem::cache_key(c.text), c.key) << c.text;
  const std::string id = "x-coredata://6A1F3C7E-1111-2222-3333-444455556666/Note/p12";
  EXPECT_EQ(NoteFilesystem::cache_key(id), NoteFilesystem::cache_key(id));
  EXPECT_NE(NoteFilesystem::cache_key(id), NoteFilesystem::cache_key(id + "3"));

  // Past 96 units only the first, middle and last 32 count.
  std::string long_text(200, 'a');
  for (size_t i = 0; i < long_text.size(); ++i)
    long_text[i] = static_cast<char>('a' + i % 26);
  std::string unsampled = long_text;
  unsampled[40] = '#';  // between the first and the middle 32
  std::string sampled = long_text;
  sampled[100] = '#';  // in the middle 32 (84 to 115)
  EXPECT_EQ(NoteFilesystem::cache_key(unsampled), NoteFilesystem::cache_key(long_text));
  EXPECT_NE(NoteFilesystem::cache_key(sampled), NoteFilesystem::cache_key(long_text));
  // ASCII texts are read byte by byte, others through UTF-16: the same units give the same key.
  std::string accented = long_text;
  accented.replace(40, 1, "\xc3\xa9");  // "é", one unit, where it is not sampled
  EXPECT_EQ(NoteFilesystem::cache_key(accented), NoteFilesystem::cache_key(unsampled));
  // Text is hashed as UTF-16 units: "é" is one unit (two bytes in UTF-8).
  EXPECT_EQ(NoteFilesystem::cache_key("é"), "5BE");
}

TEST_F(NodeFiles, CacheFilesAndStaleness) {
  auto n = note(root, "Page", "# Page");
  const auto file = n->rendered_cache_filename();
  ASSERT_TRUE(file);
  // Named when the node was prepared, before its first save; kept for the object's life.
  EXPECT_EQ(Categories::parent_path(*file), *source->cache_folder());
  EXPECT_EQ(Categories::path_extension(*file), "html");
  EXPECT_FALSE(n->is_rendered_cache_exists());
  EXPECT_EQ(n->is_rendered_cache_old(), true);
  {
    t::LogCapture log;
    EXPECT_EQ(n->rendered_cache_contents(), "");
    EXPECT_TRUE(log.contains("FileSystem.read_file: Unable to find or access file " + *file));
  }

  ASSERT_TRUE(n->save_rendered_cache_contents("<h1>Page</h1>"));
  const unsigned long first_inode = t::inode_of(*file);
  ASSERT_TRUE(n->save_rendered_cache_contents("<h1>Page, again</h1>"));
  EXPECT_NE(t::inode_of(*file), first_inode) << "replaced whole, never written in place";
  EXPECT_EQ(n->rendered_cache_contents(), "<h1>Page, again</h1>");
  EXPECT_EQ(FileOperations::list_folder(*source->cache_folder())->size(), 1u) << "no leftovers";

  const std::string note_file = dir + "/Page.md";
  set_mtime(note_file, 1'700'000'000, 500);
  set_mtime(*file, 1'700'000'000, 500);
  EXPECT_EQ(n->is_rendered_cache_old(), false) << "equal times are not stale";
  set_mtime(note_file, 1'700'000'000, 501);
  EXPECT_EQ(n->is_rendered_cache_old(), true);

  // An alias note's staleness follows the file its link leads to.
  auto alias = n->create_alias(collection(root, "Links"));
  ASSERT_TRUE(alias->save_rendered_cache_contents("<p>alias</p>"));
  set_mtime(*alias->rendered_cache_filename(), 1'700'000'000, 600);
  EXPECT_EQ(alias->is_rendered_cache_old(), false);
  set_mtime(note_file, 1'700'000'001);
  EXPECT_EQ(alias->is_rendered_cache_old(), true);

  // Reading stale text drops the page; writing the note drops it too.
  EXPECT_EQ(alias->content(), "# Page");
  EXPECT_FALSE(alias->is_rendered_cache_exists());
  ASSERT_TRUE(n->save_rendered_cache_contents("<h1>Page</h1>"));
  ASSERT_TRUE(n->set_content("# Changed"));
  EXPECT_FALSE(n->is_rendered_cache_exists());

  // A rename keeps the cache file's name; the shareable copy is named after the node.
  ASSERT_TRUE(n->rename("Renamed"));
  EXPECT_EQ(n->rendered_cache_filename(), file);
  EXPECT_EQ(n->shareable_cache_filename(), *source->cache_folder() + "/Renamed.html");
  auto twin = note(collection(root, "Elsewhere"), "Renamed");
  EXPECT_EQ(twin->shareable_cache_filename(), n->shareable_cache_filename());

  // Without a source the package's cache folder is used directly.
  auto loose = NoteCollection::create_item(pf::Dictionary{{"name", "Loose"}});
  const std::string package_cache = *delegate_.package->cache_folder();
  EXPECT_EQ(Categories::parent_path(*loose->rendered_cache_filename()), package_cache);
  EXPECT_EQ(loose->shareable_cache_filename(), package_cache + "/Loose.html");
}

TEST_F(NodeFiles, OutsideFileBookmarks) {
  auto open_files = NoteCollection::create_item(pf::Dictionary{
      {"name", "Open Files"}, {"parent", pf::Value(root)}, {"special_type", "open_files"}});
  const std::string desk = folder("Desk");
  const std::string outside = desk + "/letter.md";
  t::write_file(outside, "Dear");
  auto opened = Note::create_item(pf::Dictionary{
      {"name", "letter"},
      {"parent", pf::Value(open_files)},
      {"special_type", "open_file"},
      {"bookmark", pf::Value(*FileSystem::create_security_bookmark(Location(outside)))},
      {"dont_create_file", true}});
  EXPECT_EQ(opened->original_bookmark_path(), std::nullopt);
  EXPECT_EQ(opened->bookmark_url(), pf::Url::file_url(outside));
  EXPECT_EQ(opened->original_bookmark_path(), outside);
  EXPECT_TRUE(opened->enable_access());

  // Resolved once: the remembered URL stands until asked to resolve again.
  const std::string away = folder("Away") + "/letter.md";
  ASSERT_TRUE(FileOperations::move(outside, away).ok);
  EXPECT_EQ(opened->bookmark_url(), pf::Url::file_url(outside));
  EXPECT_EQ(opened->bookmark_url(false), std::nullopt);
  EXPECT_EQ(opened->original_bookmark_path(), outside) << "the path the bookmark recorded";
  EXPECT_FALSE(opened->enable_access());
  ASSERT_TRUE(FileOperations::move(away, outside).ok);
  EXPECT_EQ(opened->bookmark_url(), pf::Url::file_url(outside)) << "a failure is tried again";

  opened->set_bookmark_url(std::nullopt);
  EXPECT_EQ(opened->bookmark(), std::nullopt);
  EXPECT_EQ(opened->bookmark_url(), std::nullopt);
  EXPECT_EQ(opened->original_bookmark_path(), std::nullopt);
  EXPECT_FALSE(opened->enable_access());
  EXPECT_FALSE(ZOQ::zoq()->contexts()->current()->has_changes()) << "saved";

  // Collections hold no bookmark: nothing to resolve, nothing to stop.
  EXPECT_EQ(open_files->bookmark_url(), std::nullopt);
  EXPECT_FALSE(open_files->enable_access());
  open_files->disable_access();
}

}  // namespace
