// Notes and their text: creation options (file names, copies, files never written over), the text
// read once and kept, saves in place through links with their notices, files that are not text,
// failed saves, the front-matter split, and the note's answers as a tree node.
#include <sys/stat.h>
#include <unistd.h>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

class NoteContent : public OneSourceTest {
 protected:
  // The objects "ContentChanged" and "ContentChangedOnDisk" were posted with, in order.
  std::vector<std::shared_ptr<pf::Object>> posted(const std::string& name,
                                                  const std::function<void()>& action) {
    std::vector<std::shared_ptr<pf::Object>> out;
    auto token = App::notification_center().observe(
        name, [&out](const pf::Notification& n) { out.push_back(n.object.as_object()); });
    action();
    App::notification_center().unobserve(token);
    return out;
  }
};

TEST_F(NoteContent, FileNamesGiveNameAndExtension) {
  struct Case {
    pf::Dictionary options;
    std::string name, ext;
  };
  const std::vector<Case> cases{
      {{{"file_name", "Plan.markdown"}}, "Plan", ".markdown"},
      {{{"file_name", "a.tar.gz"}}, "a.tar", ".gz"},
      {{{"file_name", "README"}}, "README", ""},
      {{{"file_name", "Summary.txt"}, {"name", "Ignored"}, {"file_ext", ".md"}}, "Summary", ".txt"},
      {{{"name", "Untitled"}}, "Untitled", ".md"},
      {{{"name", "Untitled"}}, "Untitled 2", ".md"},
      {{{"name", "untitled"}}, "untitled 3", ".md"},
  };
  for (const auto& c : cases) {
    pf::Dictionary options = c.options;
    options.set("parent", pf::Value(root));
    auto n = Note::create_item(options);
    EXPECT_EQ(n->name(), c.name);
    EXPECT_EQ(n->file_ext(), c.ext);
    EXPECT_FALSE(n->is_alias());
    EXPECT_TRUE(FileOperations::is_regular_file(dir + "/" + n->filename())) << n->filename();
  }
  EXPECT_THROW(Note::create_item(pf::Dictionary{{"name", "x"}}), std::invalid_argument);
}

TEST_F(NoteContent, CopiesAndEmptyFilesNeverWriteOverAFile) {
  make_file(dir + "/Original.md", "original");
  // A copy of a file; `original_file` wins over `dont_create_file`.
  auto copied =
      Note::create_item(pf::Dictionary{{"name", "Copied"},
                                       {"parent", pf::Value(root)},
                                       {"dont_create_file", true},
                                       {"original_file", pf::Value(dir + "/Original.md")}});
  ASSERT_TRUE(copied);
  EXPECT_EQ(t::read_file(dir + "/Copied.md"), "original");
  Note::create_item(
      pf::Dictionary{{"name", "Alias"}, {"parent", pf::Value(root)}, {"is_alias", true}});
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Alias.md"));
  Note::create_item(
      pf::Dictionary{{"name", "Later"}, {"parent", pf::Value(root)}, {"dont_create_file", true}});
  EXPECT_FALSE(FileOperations::item_exists(dir + "/Later.md"));
  EXPECT_EQ(copied->row_order(), 0);
}

// A note made from a file that cannot be copied is no note at all: nothing in the index, nothing
// written at its place, an item already there untouched, and the reason told.
TEST_F(NoteContent, AnOriginalThatCannotBeCopiedMakesNoNote) {
  make_file(dir + "/Taken.md", "already here");
  const std::string outside = t::fixture_folder("Outside");
  t::write_file(outside + "/text.md", "text");
  ::mkdir((outside + "/folder.md").c_str(), 0755);
  const std::string unreadable = outside + "/unreadable.md";
  ASSERT_TRUE(t::make_unreadable_file(unreadable));
  struct Case {
    std::string label, name, original, reason;
  };
  const std::vector<Case> cases{
      {"missing", "Missing", outside + "/none.md", "No such file"},
      {"unreadable", "Unreadable", unreadable, "Cannot copy"},
      {"a folder", "Folder", outside + "/folder.md", "is a folder"},
      {"a file already at the place", "Taken", outside + "/text.md", "Cannot copy"},
  };
  const size_t before = root->children().size();
  for (const auto& c : cases) {
    std::string why;
    auto made = Note::create_item(pf::Dictionary{{"name", pf::Value(c.name)},
                                                 {"parent", pf::Value(root)},
                                                 {"original_file", pf::Value(c.original)}},
                                  &why);
    EXPECT_FALSE(made) << c.label;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.label << ": " << why;
    EXPECT_EQ(Note::where(pf::Dictionary{{"name", pf::Value(c.name)}}).count(), 0) << c.label;
    if (c.name != "Taken") {
      EXPECT_FALSE(FileOperations::item_exists(dir + "/" + c.name + ".md")) << c.label;
    }
  }
  EXPECT_EQ(t::read_file(dir + "/Taken.md"), "already here");
  EXPECT_EQ(root->children().size(), before);
}

TEST_F(NoteContent, TextIsReadOnceAndAgainOnRefresh) {
  auto n = note(root, "Read");
  make_file(dir + "/Read.md", "first");
  EXPECT_EQ(n->content(), "first");
  EXPECT_EQ(n->content_state(), Note::ContentState::Text);
  make_file(dir + "/Read.md", "second");
  EXPECT_EQ(n->content(), "first") << "kept until a refresh is asked for";
  EXPECT_EQ(n->content(true), "second");
  ASSERT_TRUE(FileOperations::remove(dir + "/Read.md").ok);
  EXPECT_EQ(n->content(true), "second") << "a missing file leaves the kept text";
  EXPECT_TRUE(n->is_content_editable());
}

// A file that is not UTF-8 text reads as its text to show (U+FFFD for each maximal subpart that is
// not UTF-8) but is never written over, with that text or any other.
TEST_F(NoteContent, FilesThatAreNotTextAreNeverSavedOver) {
  auto n = note(root, "Binary");
  const std::string bytes("\xff\xfe\x00\x01 not text \xc3", 15);
  make_file(dir + "/Binary.md", bytes);
  t::LogCapture log;
  EXPECT_EQ(n->content(true),
            "\xEF\xBF\xBD\xEF\xBF\xBD" + std::string("\x00\x01", 2) + " not text \xEF\xBF\xBD");
  EXPECT_EQ(n->content_state(), Note::ContentState::NotText);
  EXPECT_FALSE(n->is_content_editable());
  EXPECT_GE(log.count("FileSystem.read_file: "), 1u);
  const auto notices = posted("ContentChanged", [&] {
    EXPECT_FALSE(n->set_content(""));
    EXPECT_FALSE(n->set_content(n->content()));
  });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(t::read_file(dir + "/Binary.md"), bytes);
  // Read again once the file holds text: it may be edited again.
  make_file(dir + "/Binary.md", "text now");
  EXPECT_EQ(n->content(true), "text now");
  EXPECT_TRUE(n->set_content("edited"));
  EXPECT_EQ(t::read_file(dir + "/Binary.md"), "edited");
}

// Whether a note's file may be written is decided from its bytes when the save is made, not from
// what an earlier read found: bytes that became something other than text since (the note
// fetched again, refreshed, or only read before) are never written over; a file that became
// text is saved.
TEST_F(NoteContent, TheFileAsItIsWhenSavingDecidesWhetherItIsWritten) {
  const std::string binary("\xff\xfe\x00\x01 not text \xc3", 15);
  struct Case {
    const char* what;
    std::string before;  // what the note's first read found
    std::function<void(const std::shared_ptr<Note>&)> then;
    std::string now;  // what the file holds when the save is made
    bool saved;
  };
  const std::vector<Case> cases{
      {"read as text, then refreshed by a scan", "text",
       [](const auto& n) { n->update_node(Concerns::NoteFilesystem::UpdateFrom::Path); }, binary,
       false},
      {"read as text, nothing since", "text", [](const auto&) {}, binary, false},
      {"never read", "", [](const auto&) {}, binary, false},
      {"read as bytes, text now", binary, [](const auto&) {}, "text again", true},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = note(root, "Case " + std::to_string(++i));
    const std::string path = *n->absolute_path();
    make_file(path, c.before);
    if (!c.before.empty()) n->content(true);
    c.then(n);
    make_file(path, c.now);
    const auto notices = posted("ContentChanged", [&] { EXPECT_EQ(n->set_content("x"), c.saved); });
    EXPECT_EQ(t::read_file(path), c.saved ? "x" : c.now);
    EXPECT_EQ(notices.size(), c.saved ? 1u : 0u);
    if (!c.saved) {
      EXPECT_EQ(n->content_state(), Note::ContentState::NotText);
      EXPECT_FALSE(n->is_content_editable());
    }
  }
}

// Saves go to the resolved target of a link, in place, and tell the note, then its target or
// its aliases; a failed save says so and tells nobody.
TEST_F(NoteContent, SavesInPlaceThroughLinksWithTheirNotices) {
  auto target = note(root, "Target", "old");
  const unsigned long inode = t::inode_of(dir + "/Target.md");
  auto sub = collection(root, "Sub");
  auto first = target->create_alias(sub);
  auto second = target->create_alias(root);
  ASSERT_TRUE(FileOperations::is_symbolic_link(*first->absolute_path()));

  auto objects = posted("ContentChanged", [&] { EXPECT_TRUE(first->set_content("via alias")); });
  EXPECT_EQ(objects, (std::vector<std::shared_ptr<pf::Object>>{first, target}))
      << "the target's other alias is not told";
  EXPECT_EQ(t::read_file(dir + "/Target.md"), "via alias");
  EXPECT_EQ(t::inode_of(dir + "/Target.md"), inode) << "saved in place";
  EXPECT_TRUE(FileOperations::is_symbolic_link(*first->absolute_path()));

  objects = posted("ContentChanged", [&] { EXPECT_TRUE(target->set_content("direct")); });
  EXPECT_EQ(objects, (std::vector<std::shared_ptr<pf::Object>>{target, first, second}));
  EXPECT_EQ(second->content(true), "direct");
  EXPECT_EQ(t::inode_of(dir + "/Target.md"), inode);

  // A folder where the note's file was: the save fails, reports it and changes nothing.
  ASSERT_TRUE(FileOperations::remove(dir + "/Target.md").ok);
  ASSERT_TRUE(FileOperations::make_folders(dir + "/Target.md").ok);
  objects = posted("ContentChanged", [&] { EXPECT_FALSE(target->set_content("lost?")); });
  EXPECT_TRUE(objects.empty());
  EXPECT_EQ(target->content(), "direct") << "the kept text is still what the file had";
}

TEST_F(NoteContent, FrontMatterIsSplitOffOncePerText) {
  auto n = note(root, "Meta", "no front matter here\n");
  EXPECT_EQ(n->content_no_metadata(), "no front matter here\n");
  EXPECT_TRUE(n->metatdata().empty());
  ASSERT_TRUE(n->set_content("---\ntitle: Trip\nauthor: me\n---\nBody\n"));
  EXPECT_EQ(n->content_no_metadata(), "Body\n");
  EXPECT_EQ(n->metatdata(), (pf::Dictionary{{"title", "Trip"}}));
  make_file(dir + "/Meta.md", "---\ndescription: Later\n---\nNew body\n");
  EXPECT_EQ(n->content_no_metadata(), "Body\n") << "kept until a refresh";
  EXPECT_EQ(n->metatdata(true), (pf::Dictionary{{"description", "Later"}}));
  EXPECT_EQ(n->content_no_metadata(), "New body\n");
}

TEST_F(NoteContent, TreeAnswersTrashabilityAndOriginals) {
  auto plain = note(root, "Plain");
  EXPECT_FALSE(plain->children());
  EXPECT_TRUE(plain->descendents().empty());
  EXPECT_EQ(plain->children_count(), 0);
  EXPECT_FALSE(plain->has_children());
  EXPECT_EQ(plain->last_cursor_location(), 0);
  plain->set_cursor_location(42);
  EXPECT_EQ(plain->last_cursor_location(), 42);

  auto spark = Note::create_item(pf::Dictionary{
      {"name", "Spark"}, {"parent", pf::Value(root)}, {"special_type", "spark_file"}});
  auto outside = Note::create_item(pf::Dictionary{
      {"name", "Outside"}, {"parent", pf::Value(root)}, {"special_type", "open_file"}});
  auto aliased = note(root, "Aliased");
  auto alias = aliased->create_alias(root);
  outside->create_alias(root);
  auto odd = Note::create_item(
      pf::Dictionary{{"name", "Odd"}, {"parent", pf::Value(root)}, {"special_type", "unknown"}});
  const std::vector<std::pair<std::shared_ptr<Note>, bool>> trashable{
      {plain, true}, {spark, false}, {outside, true}, {aliased, false}, {alias, true}, {odd, true}};
  for (const auto& [n, expected] : trashable)
    EXPECT_EQ(n->is_trashable(), expected) << n->filename();

  EXPECT_FALSE(plain->is_aliased_original_exists()) << "an ordinary note stands for nothing";
  EXPECT_TRUE(alias->is_aliased_original_exists());
  EXPECT_EQ(aliased->all_aliased_items(), (std::vector<std::shared_ptr<Note>>{alias}));
  ASSERT_TRUE(FileOperations::remove(dir + "/Aliased.md").ok);
  EXPECT_FALSE(alias->is_aliased_original_exists());
}

// A note leaving the index takes its rendered page with it, also when its folder is deleted.
TEST_F(NoteContent, RenderedPagesGoWithTheirNotes) {
  auto sub = collection(root, "Sub");
  auto inside = note(sub, "Inside", "x");
  auto alone = note(root, "Alone", "y");
  for (const auto& n : {inside, alone})
    ASSERT_TRUE(n->save_rendered_cache_contents("<p>page</p>"));
  const auto inside_page = *inside->rendered_cache_filename();
  const auto alone_page = *alone->rendered_cache_filename();
  alone->destroy();
  EXPECT_FALSE(FileOperations::item_exists(alone_page));
  sub->destroy();
  EXPECT_FALSE(FileOperations::item_exists(inside_page));
  Database::save_now();
}

}  // namespace
