// Library sources added and repaired from the sidebar (the folder panel, the sheet of a source
// whose folder cannot be reached), and files and folders opened from outside (the Open command's
// panel, paths handed over by the system).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "platform/appkit/Controls.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/macos/app/SidebarTest.h"

namespace sidebar_test {
namespace {

using radodora::testing::AlertRecorder;
using radodora::testing::PanelAnswer;
using radodora::testing::PanelRecorder;
namespace fs = std::filesystem;
namespace t = radodora::testing;

// Drives the sidebar the way a user would and reads the outcome back from three places: the
// library's sources and notes, the outline's selection, and the recorders that stand in for alerts
// and panels. Recorder answers are set before the click or command, because the sheet and the
// panel are answered while that call runs. The repair tests make a source's folder unreachable,
// reload the sidebar and click the row, which raises the sheet. The opening tests hand paths to
// the main controller and compare source, entry and alert counts with the selection.
class SidebarSources : public SidebarTest {
 protected:
  // Holding sheets is a static setting of the recorder, so a test that turned it on would leave it
  // on for the next one. It is switched off even when an assertion ended the test early, and
  // before the base class tears down.
  void TearDown() override {
    AlertRecorder::hold_sheets(false);
    SidebarTest::TearDown();
  }

  // The root collections in sidebar order, by their sources' names.
  static std::vector<std::string> source_names() {
    // A root without a source appears as "?" and a source without a name as an empty string, so
    // either one shows up in a failed comparison instead of being skipped.
    std::vector<std::string> out;
    for (const auto& root : CollectionSource::root_collections().array()) {
      auto source = root->collection_source();
      out.push_back(source ? source->name().value_or("") : "?");
    }
    return out;
  }
  // A click on the source's row, as a user would select it.
  void click(const NodePtr& node) { outline().mouse_down_at_row(row(node), false); }
  // A root row answers with its source's name, any other row with its file name, and no selection
  // with an empty string. The expectations can therefore use one string for folders and files
  // alike.
  std::string selected_name() {
    auto node = delegate().selected_item();
    if (!node) return "";
    auto source = node->is_root_node() ? node->collection_source() : nullptr;
    return source ? source->name().value_or("") : node->filename();
  }
  // Counts the notes marked as open files in the whole database, wherever they are filed, so an
  // entry added in an unexpected place still changes the number.
  static int64_t open_file_entries() {
    return Note::where(pf::Dictionary{{"special_type", "open_file"}}).count();
  }
};

// ---- Repair -------------------------------------------------------------------------------------

TEST_F(SidebarSources, TheSheetOfAnUnreachableSource) {
  auto gone = add_source("Gone");
  // The path is read while the folder still exists, as the sheet's text has to quote it after the
  // folder is gone.
  const std::string folder = *gone->root_collection()->absolute_path();
  fs::remove_all(folder);
  sidebar().reload_sidebar_data();
  AlertRecorder::clear();
  // With sheets held, the click returns while the sheet is still unanswered, so the refused
  // selection and the pending count can be checked before a button is chosen.
  AlertRecorder::hold_sheets(true);
  click(gone->root_collection());
  EXPECT_EQ(outline().selected_row(), -1) << "its row is refused";
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  const auto sheet = AlertRecorder::alerts()[0];
  EXPECT_EQ(sheet.message, "Unable to access source folder!");
  EXPECT_EQ(sheet.informative,
            "We are unable to access the source folder 'Gone'. It may have been deleted or access "
            "permissions were lost. Please select a new folder or remove the folder.\n\nOriginal "
            "path: " +
                folder + "\n");
  // The order matters beyond looks: answers are given by position, so 0 is "Select...", 1 is
  // "Cancel" and 2 is "Remove" wherever a test answers this sheet.
  EXPECT_EQ(sheet.buttons, (std::vector<std::string>{"Select...", "Cancel", "Remove"}));
  EXPECT_EQ(AlertRecorder::pending_sheets(), 1u) << "a sheet, on the main window";
  // "Cancel" changes nothing; the row stays unselected, and a new click asks again.
  ASSERT_TRUE(AlertRecorder::answer_sheet(1));
  EXPECT_TRUE(PanelRecorder::panels().empty());
  EXPECT_EQ(outline().selected_row(), -1);
  EXPECT_EQ(source_names(), (std::vector<std::string>{"On My Mac", "Gone"}));
  // The first sheet was answered, so one pending sheet after this click is a new one and not the
  // old one still waiting.
  click(gone->root_collection());
  EXPECT_EQ(AlertRecorder::pending_sheets(), 1u);
}

TEST_F(SidebarSources, SelectPutsTheNewFolderInTheOldSourcesPlace) {
  auto second = add_source("Second");
  auto third = add_source("Third");
  // Orders that are not positions: the replacement must still land second.
  local_root()->set_row_order(0);
  second->root_collection()->set_row_order(57);
  third->root_collection()->set_row_order(200);
  // The new orders are saved before the sources are reloaded, so the sidebar starts from 0, 57 and
  // 200. A replacement that was simply appended would come after "Third".
  Database::save_now();
  data_source().reload_sources();
  fs::remove_all(*second->root_collection()->absolute_path());
  const std::string replacement = t::fixture_folder("Replacement");
  t::write_file(replacement + "/found.md", "found");
  sidebar().reload_sidebar_data();

  // The answer has to be in place first: the click below runs through the sheet and the panel
  // before it returns.
  PanelRecorder::set_answer(PanelAnswer::choose(replacement));
  click(second->root_collection());  // the sheet answers "Select..."
  const auto panels = PanelRecorder::panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, pf::PanelKind::Folder);
  EXPECT_EQ(panels[0].title, "Select a folder");
  EXPECT_EQ(panels[0].prompt, "Select");
  EXPECT_EQ(panels[0].message, "Choose a folder to add");
  EXPECT_EQ(panels[0].window, nullptr) << "application-modal";
  EXPECT_EQ(source_names(), (std::vector<std::string>{"On My Mac", "Replacement", "Third"}));
  auto roots = data_source().root_nodes();
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[1]->collection_source()->name(), "Replacement");
  // The single child is found.md, written into the replacement before it was chosen, so a count of
  // 1 shows that the folder's contents were read during the repair.
  EXPECT_EQ(roots[1]->children_count(), 1) << "scanned";
  // Three are left: "On My Mac", "Replacement" and "Third". A fourth would mean the unreachable
  // source had stayed in the database, even if the sidebar did not list it.
  EXPECT_EQ(CollectionSource::array().size(), 3u) << "the old source is gone";
}

// A folder of the old folder's name, found elsewhere, gives a source of that name: the old one's
// presence while the new one was made leaves no numbered name behind.
TEST_F(SidebarSources, TheReplacementTakesTheFoldersOwnName) {
  auto project = add_source("Project");
  const std::string folder = *project->root_collection()->absolute_path();
  // "Moved" is just the parent folder. The last path component stays "Project", which is what
  // makes the new source's name collide with the old one's.
  const std::string moved = t::fixture_folder("Moved") + "/Project";
  fs::rename(folder, moved);
  sidebar().reload_sidebar_data();
  PanelRecorder::set_answer(PanelAnswer::choose(moved));
  click(project->root_collection());
  auto roots = data_source().root_nodes();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1]->collection_source()->name(), "Project");
  EXPECT_EQ(roots[1]->name(), "Project");
  EXPECT_EQ(*roots[1]->absolute_path(), moved);
}

TEST_F(SidebarSources, RepairsThatCannotBeMadeKeepTheUnreachableSource) {
  auto inside = add_source("Holder");
  // Inner really exists on disk, so the refusal below comes from its place inside "Holder" and not
  // from a folder that cannot be found.
  fs::create_directories(*inside->root_collection()->absolute_path() + "/Inner");
  auto gone = add_source("Lost");
  fs::remove_all(*gone->root_collection()->absolute_path());
  sidebar().reload_sidebar_data();
  const auto before = source_names();

  // A folder inside another source: told why, and nothing changes.
  AlertRecorder::clear();
  PanelRecorder::set_answer(
      PanelAnswer::choose(*inside->root_collection()->absolute_path() + "/Inner"));
  click(gone->root_collection());
  // Alerts are recorded in the order shown, so index 0 is the sheet and index 1 the refusal that
  // followed the panel.
  ASSERT_EQ(AlertRecorder::alerts().size(), 2u) << "the sheet, then the refusal";
  EXPECT_EQ(AlertRecorder::alerts()[1].message,
            "\xE2\x80\x9CInner\xE2\x80\x9D is already in the library");
  EXPECT_EQ(source_names(), before);
  EXPECT_TRUE(gone->root_collection());

  // A cancelled panel changes nothing.
  AlertRecorder::clear();
  PanelRecorder::set_answer(PanelAnswer::cancel());
  click(gone->root_collection());
  // The panel recorder is not cleared between the two attempts, unlike the alert recorder: one
  // panel from the refused folder plus this cancelled one makes two.
  EXPECT_EQ(PanelRecorder::panels().size(), 2u);
  EXPECT_EQ(AlertRecorder::alerts().size(), 1u) << "the sheet only";
  EXPECT_EQ(source_names(), before);
  EXPECT_EQ(outline().selected_row(), -1);
}

TEST_F(SidebarSources, RemoveTakesTheSourceOutAndLeavesItsFolder) {
  auto moved = add_source("Moved");
  const std::string folder = *moved->root_collection()->absolute_path();
  t::write_file(folder + "/kept.md", "kept");
  // Scanning the folder puts kept.md into the library before the move, so the removal below deals
  // with a source that has a note and must still leave that note's file alone.
  moved->root_collection()->refresh(std::nullopt);
  // Moved elsewhere: the source cannot find it any more.
  const std::string elsewhere = t::fixture_folder("Elsewhere") + "/Moved";
  fs::rename(folder, elsewhere);
  sidebar().reload_sidebar_data();
  // Button 2 is "Remove" in the sheet's order "Select...", "Cancel", "Remove".
  AlertRecorder::set_answer(2);
  click(moved->root_collection());
  EXPECT_EQ(source_names(), (std::vector<std::string>{"On My Mac"}));
  EXPECT_EQ(t::read_file(elsewhere + "/kept.md"), "kept");
  EXPECT_TRUE(PanelRecorder::panels().empty());
}

// The cancelled round comes first, so the unchanged source list shows that cancelling adds
// nothing. Both rounds leave a recorded panel, which is why the second one is at index 1.
TEST_F(SidebarSources, AddingAFolderAsksWithTheFolderPanel) {
  const std::string chosen = t::fixture_folder("Chosen");
  auto sender = ak::MenuItem::make("Add");
  PanelRecorder::set_answer(PanelAnswer::cancel());
  sidebar().create_source_clicked(sender.get());
  EXPECT_EQ(source_names(), (std::vector<std::string>{"On My Mac"}));
  PanelRecorder::set_answer(PanelAnswer::choose(chosen));
  sidebar().create_source_clicked(sender.get());
  EXPECT_EQ(source_names(), (std::vector<std::string>{"On My Mac", "Chosen"}));
  EXPECT_EQ(selected_name(), "Chosen");
  ASSERT_EQ(PanelRecorder::panels().size(), 2u);
  EXPECT_EQ(PanelRecorder::panels()[1].kind, pf::PanelKind::Folder);
}

// ---- Opening files
// --------------------------------------------------------------------------------

TEST_F(SidebarSources, OpeningPaths) {
  const std::string out = t::fixture_folder("Outside");
  auto library = add_source("Library");
  const std::string lib = *library->root_collection()->absolute_path();
  t::write_file(lib + "/held.md", "held");
  fs::create_directories(lib + "/Sub");
  // The scan makes held.md a note of the library, which the case that opens it relies on: it
  // expects the existing note to be selected and no entry to be added.
  library->root_collection()->refresh(std::nullopt);
  data_source().reload_sources();
  sidebar().reload_sidebar_data();
  // Nearly every case gets a file of its own, because an entry made by one case would turn the
  // next opening of the same path into a plain selection. The two .rb files exist for this reason:
  // one is opened with the setting off, the other with it on.
  for (const char* name : {"plain.md", "NOTES.MD", "letter.rtf", "script.rb", "script2.rb",
                           "notes.md~", "twice.md", ".hidden.md"})
    t::write_file(out + "/" + name, "text");
  fs::create_directories(out + "/.dotted");
  t::write_file(out + "/.dotted/inner.md", "inner");
  t::write_file(out + "/target.md", "target");
  fs::create_symlink(out + "/target.md", out + "/link.md");
  // A fifo has an accepted extension but is no regular file. Reading one without a writer blocks,
  // so a regression here may show up as a test that hangs.
  ASSERT_EQ(::mkfifo((out + "/x.md").c_str(), 0644), 0);
  for (const char* name : {"F1", "F2", "Plain", "Above/Inner", "G/Inner", "WithFile"})
    fs::create_directories(out + "/" + name);
  // Makes Above the parent of a source's folder while Above itself is not a source, as the case of
  // a folder above a source needs.
  add_source("Outside/Above/Inner");

  // The numbers are differences from the state just before the case, not totals, since the cases
  // share one library that keeps growing.
  struct Case {
    const char* label;
    std::vector<std::string> paths;
    int sources;           // sources added
    int entries;           // entries added to the open-files folder
    size_t alerts;         // alerts shown
    std::string selected;  // the selection afterwards (unchanged: "")
    std::function<void()> before = nullptr;
  };
  // The order counts. Once the script2.rb case turns extended files on, the setting stays on for
  // the cases after it, so the script.rb case has to come earlier. Within a case, paths are taken
  // in turn: for G and G/Inner, G becomes a source, then Inner is refused with one alert and G
  // stays selected. When a file is among the paths, as with WithFile and plain.md, the folder adds
  // no source.
  const std::vector<Case> cases = {
      {"folders only", {out + "/F1", out + "/F2"}, 2, 0, 0, "F2"},
      {"a source's folder", {lib}, 0, 0, 1, ""},
      {"a folder inside a source", {lib + "/Sub"}, 0, 0, 1, ""},
      {"a folder above a source", {out + "/Above"}, 0, 0, 1, ""},
      {"a folder inside the one before it", {out + "/G", out + "/G/Inner"}, 1, 0, 1, "G"},
      {"a folder with a file", {out + "/WithFile", out + "/plain.md"}, 0, 1, 0, "plain.md"},
      {"an upper-case extension", {out + "/NOTES.MD"}, 0, 1, 0, "NOTES.MD"},
      {"rich text", {out + "/letter.rtf"}, 0, 0, 0, ""},
      {"an extended extension, setting off", {out + "/script.rb"}, 0, 0, 0, ""},
      {"an extended extension, setting on",
       {out + "/script2.rb"},
       0,
       1,
       0,
       "script2.rb",
       [] { pf::UserDefaults::standard()->set_object(pf::Value(true), "extended_file_support"); }},
      {"a backup name", {out + "/notes.md~"}, 0, 0, 0, ""},
      {"a hidden name", {out + "/.hidden.md"}, 0, 0, 0, ""},
      {"in a hidden folder (only its own name counts)",
       {out + "/.dotted/inner.md"},
       0,
       1,
       0,
       "inner.md"},
      {"a note the library holds", {lib + "/held.md"}, 0, 0, 0, "held.md"},
      {"one outside file twice", {out + "/twice.md", out + "/twice.md"}, 0, 1, 0, "twice.md"},
      {"a fifo named x.md", {out + "/x.md"}, 0, 0, 0, ""},
      {"a link to a file", {out + "/link.md"}, 0, 1, 0, "link.md"},
      {"a missing file", {out + "/none.md"}, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.before) c.before();
    // Without this the selection of the previous case would remain, and an expected empty string
    // could not tell "nothing was selected" from a leftover.
    outline().deselect_all();
    AlertRecorder::clear();
    const size_t sources = CollectionSource::array().size();
    const int64_t entries = open_file_entries();
    main().open_files(c.paths);
    EXPECT_EQ(CollectionSource::array().size(), sources + c.sources);
    EXPECT_EQ(open_file_entries(), entries + c.entries);
    EXPECT_EQ(AlertRecorder::alerts().size(), c.alerts);
    EXPECT_EQ(selected_name(), c.selected);
  }
  // Opened again later: the existing entry is selected, nothing is added.
  outline().deselect_all();
  // The entry for plain.md dates from the case that opened it along with a folder, so the count
  // taken here already includes it and must not move.
  const int64_t entries = open_file_entries();
  main().open_files({out + "/plain.md"});
  EXPECT_EQ(open_file_entries(), entries);
  EXPECT_EQ(selected_name(), "plain.md");
  EXPECT_EQ(t::read_file(out + "/plain.md"), "text");
}

TEST_F(SidebarSources, WithoutAnOpenFilesFolderNothingIsOpened) {
  const std::string out = t::fixture_folder("Outside");
  t::write_file(out + "/a.md", "a");
  // Clears the mark by which the folder is looked up, so the folder itself still exists but is no
  // longer found as the one for open files.
  special("open_files")->set_value("special_type", pf::Value());
  Database::save_now();
  main().open_files({out + "/a.md"});
  EXPECT_EQ(open_file_entries(), 0);
  EXPECT_EQ(delegate().selected_item(), nullptr);
}

TEST_F(SidebarSources, TheOpenPanelOpensEachChosenFileInTurn) {
  const std::string out = t::fixture_folder("Outside");
  for (const char* name : {"one.md", "two.md", "three.md"})
    t::write_file(out + "/" + name, name);
  // Three files in one answer, so the test covers the loop over the chosen files as well as the
  // panel's settings.
  PanelRecorder::set_answer(
      PanelAnswer::choose_all({out + "/one.md", out + "/two.md", out + "/three.md"}));
  auto sender = ak::MenuItem::make("Open...");
  main().open_file_clicked(sender.get());
  const auto panels = PanelRecorder::panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, pf::PanelKind::Open);
  EXPECT_TRUE(panels[0].allows_multiple_selection);
  EXPECT_TRUE(panels[0].resolves_aliases);
  EXPECT_EQ(panels[0].allowed_file_types, FileExtensions::supported_extensions(false));
  EXPECT_EQ(panels[0].title, "Select a file to open");
  EXPECT_EQ(panels[0].prompt, "Select");
  EXPECT_EQ(panels[0].message, "Choose a file to open");
  EXPECT_EQ(panels[0].window, nullptr);
  EXPECT_EQ(open_file_entries(), 3);
  // Each file is selected as it is opened, so the last of the three holds the selection at the
  // end, and the list below keeps the order in which they were chosen.
  EXPECT_EQ(selected_name(), "three.md");
  const auto& opened = main().opened_files();
  EXPECT_EQ(opened,
            (std::vector<std::string>{out + "/one.md", out + "/two.md", out + "/three.md"}));
}

}  // namespace
}  // namespace sidebar_test
