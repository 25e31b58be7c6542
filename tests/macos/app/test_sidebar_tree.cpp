// The sidebar's tree: group rows, the open-files folder, unreachable sources, remembered
// expansion across relaunches and reloads, and renaming in place through the real name field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <filesystem>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/appkit/Controls.h"
#include "platform/foundation/FileOperations.h"
#include "tests/macos/app/SidebarTest.h"

namespace sidebar_test {
namespace {

using radodora::testing::AlertRecorder;
namespace fs = std::filesystem;

template <class T>
std::shared_ptr<T> find(const std::string& identity) {
  return std::dynamic_pointer_cast<T>(Database::find_by_unique_id(identity));
}

using SidebarTree = SidebarTest;

TEST_F(SidebarTree, SourcesAreGroupRowsInOrderAndOnlyAddedOnesTakeNewNames) {
  auto notes = add_source("Notes Order");
  auto local = local_root();
  ASSERT_TRUE(local);
  ASSERT_LT(local->row_order(), notes->root_collection()->row_order());
  const auto roots = data_source().root_nodes();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0], local);
  EXPECT_EQ(roots[1], notes->root_collection());
  EXPECT_LT(row(local), row(notes->root_collection()));
  // The local source is shown in this system's words; its stored name stays as stores have it.
  EXPECT_EQ(row_names().front(), "On This Computer");
  EXPECT_EQ(cell(local)->text_field()->string_value(), "On This Computer");
  EXPECT_EQ(local_source()->name(), "On My Mac");

  for (const auto& root : roots) {
    auto row_view = outline().row_view_at_row(row(root), true);
    ASSERT_TRUE(row_view);
    EXPECT_TRUE(row_view->is_group_row_style());
  }
  auto inbox_row = outline().row_view_at_row(outline().row_for_item_expand_parents(special("inbox")), true);
  ASSERT_TRUE(inbox_row);
  EXPECT_FALSE(inbox_row->is_group_row_style());
  EXPECT_FALSE(cell(local)->text_field()->is_editable());
  EXPECT_TRUE(cell(notes->root_collection())->text_field()->is_editable());
  EXPECT_EQ(cell(notes->root_collection())->text_field()->string_value(), "Notes Order");
}

TEST_F(SidebarTree, TheEmptyOpenFilesFolderShowsOnlyUnderTheLocalRoot) {
  auto local = local_root();
  auto open_files = std::dynamic_pointer_cast<NoteCollection>(special("open_files"));
  ASSERT_TRUE(open_files);
  ASSERT_FALSE(open_files->has_children());
  EXPECT_GE(outline().row_for_item_expand_parents(open_files), 0);

  // Moved under a folder, it hides there while empty; the folder stays expandable.
  auto holder = folder(local, "Holder");
  auto children = local->children();
  const auto at = std::find(children.begin(), children.end(), open_files) - children.begin();
  NoteCollection::move_item_at_index(at, local, 0, holder);
  sidebar().reload_sidebar_data();
  outline().expand_item(holder);
  EXPECT_TRUE(outline().is_expandable(holder));
  EXPECT_TRUE(outline().is_item_expanded(holder));
  EXPECT_EQ(row(open_files), -1);
  EXPECT_TRUE(data_source().children_for_item(holder).empty());
  EXPECT_FALSE(data_source().child_index_of_item(holder, open_files));
}

TEST_F(SidebarTree, ASourceWhoseFolderIsGoneListsNothingAndCannotBeSelected) {
  auto gone = add_source("Gone");
  auto kept = note(gone->root_collection(), "Kept");
  sidebar().reload_sidebar_data();
  ASSERT_GE(outline().row_for_item_expand_parents(kept), 0);
  auto root = gone->root_collection();
  fs::remove_all(*gone->collection_folder_path());
  sidebar().reload_sidebar_data();
  EXPECT_EQ(row(kept), -1);
  EXPECT_TRUE(data_source().children_for_item(root).empty());
  outline().select_row_indexes({row(local_root())});
  const int64_t selected = outline().selected_row();
  outline().mouse_down_at_row(row(root), false);
  EXPECT_EQ(outline().selected_row(), selected);
  outline().key_down("end");
  EXPECT_EQ(outline().selected_row(), selected);
}

TEST_F(SidebarTree, FoldersOpenedByClicksReopenAfterARelaunch) {
  auto notes = add_source("Notes Expansion");
  auto root = notes->root_collection();
  auto a = folder(root, "A");
  auto b = folder(a, "B");
  note(b, "Deep");
  auto c = folder(root, "C");
  auto d = folder(c, "D");
  note(d, "Hidden");
  sidebar().reload_sidebar_data();

  // Opened by clicks on their triangles, one level after the other.
  outline().mouse_down_at_row(row(root), true);
  outline().mouse_down_at_row(row(a), true);
  outline().mouse_down_at_row(row(b), true);
  ASSERT_TRUE(outline().is_item_expanded(b));
  // A folder flagged inside one that is not.
  d->set_value("is_expanded", pf::Value(true));
  c->set_value("is_expanded", pf::Value(false));
  const std::string a_id = a->object_id_string(), b_id = b->object_id_string();
  const std::string c_id = c->object_id_string(), d_id = d->object_id_string();

  relaunch();
  auto a2 = find<NoteCollection>(a_id), b2 = find<NoteCollection>(b_id);
  auto c2 = find<NoteCollection>(c_id), d2 = find<NoteCollection>(d_id);
  ASSERT_TRUE(a2 && b2 && c2 && d2);
  EXPECT_TRUE(outline().is_item_expanded(a2));
  EXPECT_TRUE(outline().is_item_expanded(b2));
  EXPECT_GE(row(b2->children().front()), 0);
  EXPECT_FALSE(outline().is_item_expanded(c2));
  EXPECT_EQ(row(d2), -1);
  EXPECT_TRUE(d2->is_expanded());  // its flag stays

  // A change on disk reloads the sidebar: the same folders stay open, the same row selected.
  auto deep = b2->children().front();
  outline().select_row_indexes({row(deep)});
  radodora::testing::write_file(*b2->absolute_path() + "/Added.md", "new\n");
  b2->refresh();
  App::notification_center().post("FolderChanged");
  QApplication::processEvents();
  EXPECT_TRUE(outline().is_item_expanded(a2));
  EXPECT_TRUE(outline().is_item_expanded(b2));
  EXPECT_EQ(outline().selected_row(), row(deep));
  const auto names = row_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Added"), names.end());
}

// ---- Renaming -------------------------------------------------------------------------------

struct RenameCase {
  const char* label;
  const char* typed;
  const char* expected_name;  // the name afterwards, in the index and in the field
  std::vector<std::string> present;  // files that must be there afterwards (with their text)
  std::vector<std::string> absent;
  bool alert;
};

TEST_F(SidebarTree, NamesTypedIntoTheFieldAreCheckedAgainstDiskAndIndex) {
  auto notes = add_source("Notes Names");
  auto root = notes->root_collection();
  const std::string dir = *root->absolute_path();
  const std::vector<RenameCase> cases = {
      {"unchanged", "Note", "Note", {"Note.md"}, {}, false},
      {"case only", "note", "Note", {"Note.md"}, {"note.md"}, false},
      {"slash", "a/b", "a-b", {"a-b.md"}, {"Note.md"}, false},
      {"empty", "", "Note", {"Note.md"}, {".md"}, false},
      {"a sibling's name in other case", "OTHER", "Note", {"Note.md", "Other.md"}, {}, false},
      {"a name only an untracked file holds", "Ghost", "Note", {"Note.md", "Ghost.md"}, {}, true},
      {"hidden", ".x", "Note", {"Note.md"}, {".x.md"}, false},
      {"the folder itself", ".", "Note", {"Note.md"}, {"..md"}, false},
      {"the folder above", "..", "Note", {"Note.md"}, {"...md"}, false},
      {"a sibling's name", "Other", "Note", {"Note.md", "Other.md"}, {}, false},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AlertRecorder::clear();
    // A folder of its own: "Note" with text, "Other", and a file the index does not hold.
    auto place = folder(root, "Case " + std::to_string(++number));
    const std::string here = *place->absolute_path();
    auto n = note(place, "Note");
    ASSERT_TRUE(n->set_content("text of Note\n"));
    note(place, "Other");
    radodora::testing::write_file(here + "/Ghost.md", "text of Ghost\n");
    sidebar().reload_sidebar_data();

    type_name(n, c.typed);
    EXPECT_EQ(n->name(), c.expected_name);
    EXPECT_EQ(cell(n)->text_field()->string_value(), c.expected_name);
    for (const auto& f : c.present) EXPECT_TRUE(fs::exists(here + "/" + f)) << f;
    for (const auto& f : c.absent) EXPECT_FALSE(fs::exists(here + "/" + f)) << f;
    EXPECT_EQ(radodora::testing::read_file(here + "/" + c.expected_name + ".md"), "text of Note\n");
    EXPECT_EQ(radodora::testing::read_file(here + "/Ghost.md"), "text of Ghost\n");
    EXPECT_EQ(AlertRecorder::alerts().size(), c.alert ? 1u : 0u);
    // The window title follows the item after every edit.
    EXPECT_EQ(app_.window_title().rfind(c.expected_name + std::string(".md"), 0), 0u)
        << app_.window_title();
  }

  // A folder's name that the library would leave out, or a sibling's, is refused without a
  // message: the field shows the name again and nothing changes on disk.
  auto f = folder(root, "Folder");
  folder(root, "Sibling");
  radodora::testing::write_file(dir + "/Folder/Inside.md", "inside\n");
  f->refresh();
  sidebar().reload_sidebar_data();
  for (const char* typed : {"x.app", "x.dSYM", ".", "..", ".hidden", "sibling"}) {
    SCOPED_TRACE(typed);
    AlertRecorder::clear();
    type_name(f, typed);
    EXPECT_EQ(f->name(), "Folder");
    EXPECT_EQ(cell(f)->text_field()->string_value(), "Folder");
    EXPECT_EQ(radodora::testing::read_file(dir + "/Folder/Inside.md"), "inside\n");
    EXPECT_TRUE(AlertRecorder::alerts().empty()) << AlertRecorder::alerts().front().message;
    EXPECT_EQ(app_.window_title().rfind("Folder", 0), 0u) << app_.window_title();
  }
  EXPECT_FALSE(fs::exists(dir + "/x.app"));
  EXPECT_FALSE(fs::exists(dir + "/.hidden"));
  EXPECT_TRUE(fs::is_directory(dir + "/Sibling"));
  AlertRecorder::clear();

  // A source takes the name; its folder keeps its own.
  type_name(root, "My Notes");
  EXPECT_EQ(notes->name(), "My Notes");
  EXPECT_EQ(root->name(), "My Notes");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(*root->absolute_path(), dir);
  EXPECT_EQ(cell(root)->text_field()->string_value(), "My Notes");
}

// A name longer than the disk takes is refused in the application's words (never the disk's
// "Cannot move <path>": "File name too long"), and nothing changes on disk or in the index; a name
// just within the limit is taken.
TEST_F(SidebarTree, ANameTooLongForTheDiskIsRefusedAndNothingChanges) {
  auto notes = add_source("Long Names");
  auto root = notes->root_collection();
  const std::string dir = *root->absolute_path();
  ASSERT_EQ(pf::FileOperations::longest_file_name(dir), 255u);
  std::string umlauts;
  for (int i = 0; i < 130; ++i) umlauts += "\xC3\xBC";  // 130 letters, 260 bytes
  struct Case {
    const char* label;
    bool is_note;
    std::string typed;
    size_t bytes;  // of the file name on disk
  };
  const std::vector<Case> cases = {
      {"a note, 300 letters", true, std::string(300, 'n'), 303},
      {"a note, 130 letters of two bytes", true, umlauts, 263},
      {"a note, one byte over", true, std::string(253, 'o'), 256},
      {"a folder, 256 letters", false, std::string(256, 'f'), 256},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AlertRecorder::clear();
    auto place = folder(root, "Case " + std::to_string(++number));
    const std::string here = *place->absolute_path();
    NodePtr node = c.is_note ? NodePtr(note(place, "Keep")) : NodePtr(folder(place, "Keep"));
    if (auto n = std::dynamic_pointer_cast<Note>(node)) {
      ASSERT_TRUE(n->set_content("kept\n"));
    }
    sidebar().reload_sidebar_data();
    const std::string file = c.is_note ? "Keep.md" : "Keep";
    type_name(node, c.typed);
    EXPECT_EQ(node->name(), "Keep");
    EXPECT_EQ(cell(node)->text_field()->string_value(), "Keep");
    EXPECT_EQ(*node->absolute_path(), here + "/" + file);
    EXPECT_EQ(std::distance(fs::directory_iterator(here), fs::directory_iterator{}), 1);
    if (c.is_note) {
      EXPECT_EQ(radodora::testing::read_file(here + "/" + file), "kept\n");
    }
    const auto alerts = AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, std::string("The ") + (c.is_note ? "note" : "folder") +
                                     " \xE2\x80\x9CKeep\xE2\x80\x9D could not be renamed");
    EXPECT_NE(alerts[0].informative.find("too long"), std::string::npos) << alerts[0].informative;
    EXPECT_NE(alerts[0].informative.find("at most 255 bytes, and this one has " +
                                         std::to_string(c.bytes)),
              std::string::npos)
        << alerts[0].informative;
    EXPECT_EQ(alerts[0].informative.find(dir), std::string::npos) << "no path";
    EXPECT_EQ(alerts[0].informative.find("Cannot"), std::string::npos);
  }
  // Right at the limit the name is taken.
  AlertRecorder::clear();
  auto n = note(root, "Short");
  sidebar().reload_sidebar_data();
  const std::string longest(252, 'a');
  type_name(n, longest);
  EXPECT_EQ(n->name(), longest);
  EXPECT_TRUE(fs::exists(dir + "/" + longest + ".md"));
  EXPECT_TRUE(AlertRecorder::alerts().empty());
}

TEST_F(SidebarTree, AReloadWhileANameIsEditedRenamesThatNodeOrNothing) {
  auto notes = add_source("Notes Reload");
  auto root = notes->root_collection();
  auto first = note(root, "First");
  auto second = note(root, "Second");
  sidebar().reload_sidebar_data();

  // Rows move under the editor: the edit still names its own node.
  const int64_t r = outline().row_for_item_expand_parents(second);
  outline().select_row_indexes({r});
  outline().double_click_at_row(r);
  auto field = cell(second)->text_field();
  ASSERT_TRUE(field->is_editing());
  field->line_edit()->setText("Renamed");
  auto above = folder(root, "Above");
  NoteCollection::move_item_at_index(2, root, 0, root);
  ASSERT_EQ(root->children().front(), above);
  App::notification_center().post("FolderChanged");
  QApplication::processEvents();
  ASSERT_TRUE(field->is_editing());
  field->end_editing();
  EXPECT_EQ(second->name(), "Renamed");
  EXPECT_EQ(first->name(), "First");
  EXPECT_EQ(above->name(), "Above");

  // The node goes while its name is edited: nothing is renamed.
  const int64_t f = outline().row_for_item_expand_parents(first);
  outline().select_row_indexes({f});
  outline().double_click_at_row(f);
  auto first_field = cell(first)->text_field();
  ASSERT_TRUE(first_field->is_editing());
  first_field->line_edit()->setText("Ghost");
  const std::string path = *first->absolute_path();
  first->move_to_trash();
  sidebar().reload_sidebar_data();
  EXPECT_FALSE(first_field->is_editing());
  EXPECT_FALSE(fs::exists(*root->absolute_path() + "/Ghost.md"));
  EXPECT_EQ(second->name(), "Renamed");
  EXPECT_EQ(above->name(), "Above");
  EXPECT_TRUE(radodora::testing::AlertRecorder::alerts().empty());
}

}  // namespace
}  // namespace sidebar_test
