/*
 * Builds the main controller in a plain window, without the menu bar or the full launch, and works
 * the sidebar's outline as a user does: clicks, typed names and context menus. The library helpers
 * put items straight into the database, while the outline helpers find a node's row and act on its
 * cell. The delegate, the controller and the window are replaced together on each launch, so cells
 * and fields fetched before a relaunch belong to the old sidebar.
 */
#include "tests/macos/app/SidebarTest.h"

#include <algorithm>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/Application.h"

namespace sidebar_test {

void SidebarTest::SetUp() {
  pf::Application::shared()->set_delegate(&app_);
  Database::load_or_create();
  app_.package->setup_data();
  launch();
}

void SidebarTest::TearDown() {
  // Goes first so that no menu opened during the teardown reaches a test's runner.
  ak::Menu::set_runner_for_testing(nullptr);
  app_.set_main_controller(nullptr);
  main_.reset();
  window_.reset();
  pf::Application::shared()->set_delegate(nullptr);
}

void SidebarTest::launch() {
  // The delegate lets go of the old controller before the fixture does, so it never points at one
  // that is being torn down.
  app_.set_main_controller(nullptr);
  main_.reset();
  window_ = ak::Window::make(ak::Rect(0, 0, 1000, 600));
  main_ = std::make_shared<MainController>();
  // The delegate knows the new controller before its view is first asked for here.
  app_.set_main_controller(main_);
  main_->view()->set_frame(ak::Rect(0, 0, 1000, 600));
  window_->set_content_view(main_->view());
  window_->order_front();
  window_->layout_if_needed();
  // Lets events queued while the window was built run before a test looks at the rows.
  QApplication::processEvents();
}

// Controller and window go before the database closes, so no view is left over a closed database.
// `setup_data` is not run again: the new sidebar shows what the reopened database holds.
void SidebarTest::relaunch() {
  app_.set_main_controller(nullptr);
  main_.reset();
  window_.reset();
  Database::close();
  Database::load_or_create();
  launch();
}

std::shared_ptr<CollectionSource> SidebarTest::local_source() {
  for (const auto& s : CollectionSource::array())
    if (s->is_local()) return s;
  return nullptr;
}

std::shared_ptr<NoteCollection> SidebarTest::local_root() {
  auto s = local_source();
  return s ? s->root_collection() : nullptr;
}

// A collection of that special type is preferred; notes are searched only when there is none.
NodePtr SidebarTest::special(const std::string& type) {
  if (auto c = NoteCollection::where(pf::Dictionary{{"special_type", pf::Value(type)}}).first())
    return c;
  return Note::where(pf::Dictionary{{"special_type", pf::Value(type)}}).first();
}

// Creates the record only; unlike `add_source`, it does not reload the sidebar.
std::shared_ptr<NoteCollection> SidebarTest::folder(const std::shared_ptr<NoteCollection>& parent,
                                                    const std::string& name) {
  return NoteCollection::create_item(
      pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(parent)}});
}

std::shared_ptr<Note> SidebarTest::note(const std::shared_ptr<NoteCollection>& parent,
                                        const std::string& name) {
  return Note::create_item(pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(parent)}});
}

std::shared_ptr<CollectionSource> SidebarTest::add_source(const std::string& folder_name) {
  const std::string path = radodora::testing::fixture_folder(folder_name);
  auto source = CollectionSource::create_item(
      pf::Dictionary{{"name", pf::Value(Categories::last_path_component(path))},
                     {"source_url", pf::Value(path)},
                     {"source_type", "folder"}});
  source->root_collection()->refresh(std::nullopt);
  // The data source takes in the new source first, then the outline reloads its rows from it.
  data_source().reload_sources();
  sidebar().reload_sidebar_data();
  return source;
}

// Lists rows from top to bottom as the outline currently has them, so children of collapsed
// folders are missing. Rows whose item is not a file system node are skipped.
std::vector<std::string> SidebarTest::row_names() {
  std::vector<std::string> out;
  for (int64_t r = 0; r < outline().number_of_rows(); ++r) {
    auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(outline().item_at_row(r));
    if (!node) continue;
    // A source's row shows what its header cell shows.
    auto header = node->is_root_node() ? cell(node) : nullptr;
    out.push_back(header ? header->text_field()->string_value() : node->name().value_or(""));
  }
  return out;
}

std::shared_ptr<ak::TableCellView> SidebarTest::cell(const NodePtr& node) {
  // Finding the row expands the node's parents, so asking for a cell can add rows to the outline.
  const int64_t r = outline().row_for_item_expand_parents(node);
  return std::dynamic_pointer_cast<ak::TableCellView>(outline().view_at_column_row(0, r, true));
}

std::shared_ptr<OutlineDataCellView> SidebarTest::data_cell(const NodePtr& node) {
  // Null when the node's cell is of another kind.
  return std::dynamic_pointer_cast<OutlineDataCellView>(cell(node));
}

// Selects the row, then double-clicks it. Null when the node has no row or when the double-click
// did not start editing, so a test can also check that a name cannot be changed.
std::shared_ptr<ak::TextField> SidebarTest::start_renaming(const NodePtr& node) {
  const int64_t r = outline().row_for_item_expand_parents(node);
  if (r < 0) return nullptr;
  outline().select_row_indexes({r});
  outline().double_click_at_row(r);
  auto c = std::dynamic_pointer_cast<ak::TableCellView>(outline().view_at_column_row(0, r, false));
  if (!c || !c->text_field() || !c->text_field()->is_editing()) return nullptr;
  return c->text_field();
}

void SidebarTest::type_name(const NodePtr& node, const std::string& text) {
  auto field = start_renaming(node);
  ASSERT_TRUE(field) << "the name is being edited";
  QLineEdit* edit = field->line_edit();
  // With everything selected, the typed text replaces the old name; for an empty text a single
  // Backspace deletes it all.
  edit->selectAll();
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  if (text.empty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  else if (ascii)
    QTest::keyClicks(edit, QString::fromStdString(text));
  else  // letters the test's keys cannot type arrive as an input method's text does
    edit->insert(QString::fromStdString(text));
  // Return ends the editing, which the next line insists on.
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_FALSE(field->is_editing());
}

std::shared_ptr<ak::MenuItem> SidebarTest::context_menu(
    const NodePtr& node, const std::function<std::shared_ptr<ak::MenuItem>(ak::Menu&)>& choose) {
  // Without a node the row stays -1 and the click lands at y 590, near the edge of the 600-point
  // view, as a click beside the rows.
  int64_t r = -1;
  if (node) r = outline().row_for_item_expand_parents(node);
  std::shared_ptr<ak::MenuItem> picked;
  // The runner stands in for showing the menu: `choose` picks from it, and the pick goes both to
  // the menu's code and to the caller. Null comes back when nothing was picked or no menu opened.
  ak::Menu::set_runner_for_testing([&](ak::Menu& menu) {
    picked = choose(menu);
    return picked;
  });
  outline().context_menu_at_row(r, ak::Point{10, r < 0 ? 590.0 : outline().rect_of_row(r).origin.y});
  // The runner refers to this call's locals and must not outlive it.
  ak::Menu::set_runner_for_testing(nullptr);
  return picked;
}

// Searches depth first: a match inside a submenu comes before an item of the same title further
// down the outer menu.
std::shared_ptr<ak::MenuItem> SidebarTest::item_titled(const ak::Menu& menu,
                                                       const std::string& title) {
  for (const auto& item : menu.item_array()) {
    if (item->title() == title) return item;
    if (item->has_submenu())
      if (auto found = item_titled(*item->submenu(), title)) return found;
  }
  return nullptr;
}

}  // namespace sidebar_test
