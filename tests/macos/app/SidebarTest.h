#pragma once
// What the sidebar's tests share: the application delegate over a library package in the
// fixture's folders (the start-up data made: the local source with Inbox, Spark File, documentation
// and Open Files), a main controller whose sidebar is shown in a window, and helpers that act as
// a user would: rows by node, cells, editing a name, choosing from the context menu.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/views/OutlineDataCellView.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace sidebar_test {

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using Concerns::NodePtr;

// The application's delegate with a library package whose store the fixture opens.
class TestAppDelegate : public AppDelegate {
 public:
  DocumentPackage* document_package() const override { return package.get(); }
  std::unique_ptr<DocumentPackage> package =
      std::make_unique<DocumentPackage>(DocumentPackage::WithoutStore{});
};

class SidebarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // A new main controller with its sidebar in a window (the previous one goes).
  void launch();
  // The store saved and closed, opened again, and a new sidebar: what a relaunch gives.
  void relaunch();

  MainController& main() { return *main_; }
  SidebarController& sidebar() { return *main_->sidebar_controller(); }
  OutlineView& outline() { return *sidebar().outline_view(); }
  SidebarDelegate& delegate() { return *sidebar().sidebar_delegate(); }
  SidebarDataSource& data_source() { return *sidebar().sidebar_data_source(); }

  std::shared_ptr<CollectionSource> local_source();
  std::shared_ptr<NoteCollection> local_root();
  // A special collection or note of the start-up data ("inbox", "documentation", …).
  NodePtr special(const std::string& type);
  static std::shared_ptr<NoteCollection> folder(const std::shared_ptr<NoteCollection>& parent,
                                                const std::string& name);
  static std::shared_ptr<Note> note(const std::shared_ptr<NoteCollection>& parent,
                                    const std::string& name);
  // A folder of the fixture's home, added as a library source (refreshed, roots reloaded).
  std::shared_ptr<CollectionSource> add_source(const std::string& folder_name);

  int64_t row(const NodePtr& node) { return outline().row_for_item(node); }
  // The names the rows show, top to bottom (a source row: what its header cell shows).
  std::vector<std::string> row_names();
  // The node's cell (made when out of sight), revealing the node first.
  std::shared_ptr<ak::TableCellView> cell(const NodePtr& node);
  std::shared_ptr<OutlineDataCellView> data_cell(const NodePtr& node);
  // Opens the node's name in its row for editing as a user would (select, double click); answers
  // the field being edited, or nothing when no field is.
  std::shared_ptr<ak::TextField> start_renaming(const NodePtr& node);
  // Edits the node's name in its row as a user would: double click, type, Return.
  void type_name(const NodePtr& node, const std::string& text);
  // Opens the context menu over the node's row (none: below the rows) and lets `choose` pick an
  // item of the updated menu (it may change the library first); answers the item picked.
  std::shared_ptr<ak::MenuItem> context_menu(
      const NodePtr& node,
      const std::function<std::shared_ptr<ak::MenuItem>(ak::Menu&)>& choose);
  // The menu item of that title in the menu or its submenus.
  static std::shared_ptr<ak::MenuItem> item_titled(const ak::Menu& menu, const std::string& title);

 protected:
  TestAppDelegate app_;
  std::shared_ptr<MainController> main_;
  std::shared_ptr<ak::Window> window_;
};

// A `choose` for `context_menu`: the item of that title.
inline std::function<std::shared_ptr<ak::MenuItem>(ak::Menu&)> choose(const std::string& title) {
  return [title](ak::Menu& m) { return SidebarTest::item_titled(m, title); };
}

}  // namespace sidebar_test
