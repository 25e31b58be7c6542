/*
 * Adds a context menu and two kinds of expansion to the platform outline. The menu is assembled in
 * one go, submenus first, and is kept in context_menu_ as well as installed on the view. Both
 * expansion methods work through the platform's row lookups and expand_item: one walks down the
 * visible rows, the other climbs from a node to its topmost folder and opens the chain from there.
 */
#include "macos/app/views/OutlineView.h"

#include <vector>

#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/delegates/MenuActions.h"
#include "macos/app/helpers/MenuHelpers.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace act = menu_actions;

pf::ClassInfo& OutlineView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("OutlineView", &ak::OutlineView::klass());
  return c;
}

std::shared_ptr<ak::Menu> OutlineView::setup_context_menu() {
  context_menu_ = ak::Menu::make();
  // The delegate is read at this moment, so it has to be set on the outline before this call. When
  // it is not a menu delegate the cast gives null and this step is skipped.
  if (auto d = std::dynamic_pointer_cast<ak::MenuDelegate>(delegate_ref()))
    context_menu_->set_delegate(d);

  auto export_item = MenuHelpers::create_menu("Export", [](ak::Menu& m) {
    m.add_item_with_title("Markdown...", act::kExportMarkdown, "");
    m.add_item_with_title("HTML (styled)...", act::kExportHTML, "");
    m.add_item_with_title("HTML (plain)...", act::kExportHTMLPlain, "");
    m.add_item_with_title("Web Archive...", act::kExportWebArchive, "");
    m.add_item_with_title("PDF...", act::kExportPDF, "");
  });
  // The empty builder adds no entries here, unlike the export submenu above.
  auto open_with_item = MenuHelpers::create_menu("Open With", {});

  MenuHelpers::add_context_menu(*context_menu_, [&](ak::Menu& m) {
    m.add_item_with_title(RoridUrov::_("menuNewNote"), act::kNewNote, "");
    m.add_item_with_title(RoridUrov::_("menuNewFolder"), act::kNewCollection, "");
    m.add_item_with_title(RoridUrov::_("menuAddFolderToLibrary"), act::kNewSource, "");
    m.add_item(ak::MenuItem::separator_item());
    m.add_item_with_title("Use as Spark File", act::kUseAsSparkFile, "");
    m.add_item(ak::MenuItem::separator_item());
    m.add_item_with_title("Show in File Manager", "show_in_finder_clicked:", "");
    m.add_item(open_with_item);
    m.add_item(ak::MenuItem::separator_item());
    m.add_item(export_item);
    m.add_item(ak::MenuItem::separator_item());
    m.add_item_with_title("Move to Trash", act::kMoveToTrash, "");
  });
  set_menu(context_menu_);
  // As in a file manager, the Delete key removes the selected item (the rename field and the
  // editor keep the key for their text).
  set_delete_key_action(act::kMoveToTrash);
  return context_menu_;
}

void OutlineView::restore_expansion_state() {
  // The number of rows is asked again at every step: rows an expansion inserts are visited in
  // the same pass.
  for (int64_t row = 0; row < number_of_rows(); ++row) {
    // The cast gives null for rows that are not folders, and these are passed over.
    auto collection = std::dynamic_pointer_cast<NoteCollection>(item_at_row(row));
    if (collection && collection->is_expanded()) expand_item(collection);
  }
}

int64_t OutlineView::row_for_item_expand_parents(const Concerns::NodePtr& node) {
  if (!node) return -1;
  const int64_t row = row_for_item(node);
  // A node that already has a row is answered at once, without expanding anything.
  if (row != -1) return row;
  std::vector<std::shared_ptr<NoteCollection>> ancestors;
  for (auto parent = node->note_collection(); parent; parent = parent->note_collection())
    ancestors.push_back(parent);
  // The list runs from the nearest folder outwards, so it is walked backwards. For a note in B,
  // inside A, inside the root R, it holds B, A, R and the calls expand R, A, B: a folder gets its
  // row only once the one above it is open.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    expand_item(*it);
  return row_for_item(node);
}
