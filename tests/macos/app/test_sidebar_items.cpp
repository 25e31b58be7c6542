// New items from the sidebar: folder and note names, read-only places, entries for files opened
// from outside, and library sources (refused where they would meet an existing one).
#include <gtest/gtest.h>

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "libs/roridurov/cocoa/Localized.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/PopUpButton.h"
#include "tests/macos/app/SidebarTest.h"

namespace sidebar_test {
namespace {

using radodora::testing::AlertRecorder;
namespace fs = std::filesystem;

using SidebarItems = SidebarTest;

// Makes folders, notes, open-file entries and sources through the context menu, the add menu and
// the data source, then compares the model, the disk and the alerts shown. Items written straight
// to disk become nodes only after root->refresh, and the outline follows with reload_sidebar_data,
// so a lookup by path comes after both. A new item is read back from delegate().selected_item(),
// which checks the selection at the same time. AlertRecorder keeps its alerts until cleared, so it
// is emptied before a step whose alerts are counted.
TEST_F(SidebarItems, NewFoldersAndNotesGetTheFirstFreeNameAndAreSelected) {
  auto source = add_source("Items");
  auto root = source->root_collection();
  const std::string dir = *root->absolute_path();

  struct Case {
    const char* label;
    std::vector<std::string> existing;  // files (".md", ".txt") and folders ("/" at the end)
    std::string command;                // the context menu's title
    std::string expected;               // the new node's name
    std::string expected_file;
  };
  // The first free number wins and letter case is ignored: "New Collection" and "new collection 2"
  // are both taken, which leaves 3, and "untitled.md" pushes the new note to "Untitled 2". The
  // extension counts for notes, so "Untitled.txt" does not block "Untitled.md".
  const std::vector<Case> cases = {
      {"folders", {"New Collection/", "new collection 2/"}, RoridUrov::_("menuNewFolder"),
       "New Collection 3", "New Collection 3"},
      {"notes", {"untitled.md"}, RoridUrov::_("menuNewNote"), "Untitled 2", "Untitled 2.md"},
      {"another extension", {"Untitled.txt"}, RoridUrov::_("menuNewNote"), "Untitled",
       "Untitled.md"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case works in a folder of its own, Place 1 to Place 3, so names made by one case
    // cannot take a name in the next.
    const std::string name = "Place " + std::to_string(++number);
    const std::string here = dir + "/" + name;
    fs::create_directories(here);
    for (const auto& e : c.existing) {
      if (e.back() == '/')
        fs::create_directories(here + "/" + e);
      else
        radodora::testing::write_file(here + "/" + e, "x\n");
    }
    root->refresh(std::nullopt);
    sidebar().reload_sidebar_data();
    auto place = std::dynamic_pointer_cast<NoteCollection>(
        CollectionSource::find_node_by_path_in_library(here).node);
    ASSERT_TRUE(place);

    // The returned item is the one that was picked. It is checked for being enabled, so the result
    // below comes from a command the user could really have chosen.
    auto picked = context_menu(place, choose(c.command));
    ASSERT_TRUE(picked);
    ASSERT_TRUE(picked->is_enabled());
    auto made = delegate().selected_item();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), c.expected);
    EXPECT_EQ(made->note_collection(), place);
    EXPECT_TRUE(fs::exists(here + "/" + c.expected_file));
    EXPECT_EQ(place->children().back(), made);  // after the existing children
    EXPECT_TRUE(AlertRecorder::alerts().empty());
  }
}

TEST_F(SidebarItems, NothingIsMadeInTheDocumentation) {
  auto docs = std::dynamic_pointer_cast<NoteCollection>(special("documentation"));
  ASSERT_TRUE(docs);
  ASSERT_TRUE(docs->is_container_readonly());
  const auto before = docs->children().size();
  NodePtr inside = docs->children().empty() ? NodePtr(docs) : docs->children().front();

  // The context menu's creation items are disabled there.
  context_menu(inside, [](ak::Menu& m) {
    EXPECT_FALSE(item_titled(m, RoridUrov::_("menuNewNote"))->is_enabled());
    EXPECT_FALSE(item_titled(m, RoridUrov::_("menuNewFolder"))->is_enabled());
    EXPECT_TRUE(item_titled(m, RoridUrov::_("menuAddFolderToLibrary"))->is_enabled());
    return nullptr;
  });

  // The add menu (its items stay enabled) answers with an alert and makes nothing.
  outline().select_row_indexes({outline().row_for_item_expand_parents(inside)});
  auto button = sidebar().addmenu_button();
  for (int index : {0, 1}) {
    AlertRecorder::clear();
    // The runner outlives this pass of the loop and is called from perform_click, so it holds its
    // own copy of the index: 0 picks the new note, 1 the new folder.
    ak::Menu::set_runner_for_testing([index](ak::Menu& m) { return m.item_at_index(index); });
    auto picked = button->perform_click();
    ASSERT_TRUE(picked && picked->is_enabled());
    ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
    EXPECT_EQ(AlertRecorder::alerts()[0].message, index == 0
                                                      ? "New notes cannot be created in this location"
                                                      : "New folders cannot be created in this location");
  }
  EXPECT_EQ(docs->children().size(), before);
  // The button still shows the add image.
  ASSERT_TRUE(button->face_image());
  EXPECT_NE(button->face_image()->source_name().find("plus.circle"), std::string::npos);
}

TEST_F(SidebarItems, OutsideFilesOfOneNameGetEntriesEachLinkingItsOwnFile) {
  // Equal file names in different folders: the entries clash by name although the files have
  // nothing to do with each other.
  const std::string one = radodora::testing::fixture_folder("Outside One") + "/notes.md";
  const std::string two = radodora::testing::fixture_folder("Outside Two") + "/notes.md";
  radodora::testing::write_file(one, "first\n");
  radodora::testing::write_file(two, "second\n");
  auto first = data_source().create_open_file(pf::Url::file_url(one));
  auto second = data_source().create_open_file(pf::Url::file_url(two));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name(), "notes");
  EXPECT_EQ(second->name(), "notes 2");
  // The entry's own path is a symbolic link, so its target is compared and not the path itself.
  // The contents read below show that "notes 2" did not end up on the first file.
  EXPECT_EQ(fs::read_symlink(*first->absolute_path()), one);
  EXPECT_EQ(fs::read_symlink(*second->absolute_path()), two);
  EXPECT_EQ(first->content(), "first\n");
  EXPECT_EQ(second->content(), "second\n");
  EXPECT_EQ(delegate().selected_item(), second);
}

TEST_F(SidebarItems, AFolderThatMeetsASourceIsRefusedNamingBoth) {
  auto notes = add_source("notes");
  const std::string dir = *notes->collection_folder_path();
  fs::create_directories(dir + "/inner/deeper");
  const std::string home = radodora::testing::fixture_home();
  // The "above" case needs a folder that really contains the source; this confirms that the source
  // lies directly in the fixture's home.
  ASSERT_EQ(fs::path(dir).parent_path().string(), home);
  const std::string above = fs::path(dir).parent_path().string();
  // The link lies outside the source and its path shares no folder with it, so it can be
  // recognised only by following it to the real folder.
  const std::string link = radodora::testing::fixture_folder("links") + "/to notes";
  fs::create_directory_symlink(dir, link);
  // "notes2" starts with the text "notes". A comparison of path strings without regard to the
  // separator would take it for a folder inside the source.
  const std::string sibling = radodora::testing::fixture_folder("notes2");
  const auto sources_before = CollectionSource::array().size();

  struct Case {
    const char* label;
    std::string folder;
    const char* informative;  // a fragment of the alert's second line; none: added
  };
  const std::vector<Case> cases = {
      {"the source's folder", dir, "It is the folder of the library source \xE2\x80\x9Cnotes"},
      {"a folder inside it", dir + "/inner/deeper", "lies inside the library source"},
      {"a folder above it", above, "holds the library source"},
      {"a link to it", link, "It is the folder of the library source"},
      {"the local source's folder", *local_source()->collection_folder_path(),
       "\xE2\x80\x9COn This Computer\xE2\x80\x9D"},
      {"a folder beside it whose name begins alike", sibling, nullptr},
  };
  // Refused folders must leave the number of sources as it was, so it is read anew for each case.
  // Only the last case adds one, which is why the total afterwards is sources_before + 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AlertRecorder::clear();
    const auto count = CollectionSource::array().size();
    auto made = data_source().create_source(pf::Url::file_url(c.folder));
    if (c.informative) {
      EXPECT_FALSE(made);
      EXPECT_EQ(CollectionSource::array().size(), count);
      ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
      const auto alert = AlertRecorder::alerts()[0];
      // The message names the folder as the user chose it, so for the link it is "to notes" and
      // not the name of the folder behind it. The source it meets is named in the informative
      // text.
      EXPECT_NE(alert.message.find(fs::path(c.folder).filename().string()), std::string::npos)
          << alert.message;
      EXPECT_NE(alert.informative.find(c.informative), std::string::npos) << alert.informative;
    } else {
      ASSERT_TRUE(made);
      EXPECT_TRUE(AlertRecorder::alerts().empty());
      EXPECT_EQ(CollectionSource::array().size(), count + 1);
      EXPECT_EQ(delegate().selected_item(), made->root_collection());
    }
  }
  EXPECT_EQ(CollectionSource::array().size(), sources_before + 1);

  // A folder that is gone by the time it is added: said so, nothing stays.
  AlertRecorder::clear();
  EXPECT_FALSE(data_source().create_source(pf::Url::file_url(home + "/never there")));
  // Still only the one source from the loop: the failed attempt must not leave a half-made source
  // in the list.
  EXPECT_EQ(CollectionSource::array().size(), sources_before + 1);
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  EXPECT_NE(AlertRecorder::alerts()[0].informative.find("no longer exists"), std::string::npos);
  // No folder chosen: nothing at all.
  EXPECT_FALSE(data_source().create_source(std::nullopt));
}

}  // namespace
}  // namespace sidebar_test
