/*
 * Joins the sidebar and the content pane in one split view and carries commands between them. Menu
 * items, page links and the back/forward history mostly act by selecting a row in the sidebar; the
 * selection then comes back through sidebar_item_selected, which saves the editor, records
 * history, shows the item and stores the choice. Three flags steer that callback while a command
 * drives the sidebar: reselecting_ ignores it, dont_select_ suppresses saving and display, and
 * track_history_ suppresses recording. Commands that would take a note away from the editor save
 * it first and stop when the save fails. view_did_load has to run before the other handlers, since
 * it creates both child controllers.
 */
#include "macos/app/controllers/MainController.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/LeftOutReports.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/services/AnalyticsService.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/MenuActions.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/services/ExportHtmlService.h"
#include "macos/app/services/ExportMarkdownService.h"
#include "macos/app/services/ExportPDFService.h"
#include "macos/app/services/ExportWebarchiveService.h"
#include "macos/app/views/LeftOutNotice.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Panels.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/UserDefaults.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;

// The key is built on first call and kept, so it does not depend on the order in which static
// objects are initialised.
const std::string& MainController::SIDEBAR_FRAMES_KEY() {
  static const std::string key = ak::SplitView::autosave_key("sidebar_position");
  return key;
}

MainController::MainController() = default;
MainController::~MainController() = default;

void MainController::view_did_load() {
  // The threshold is the narrowest sidebar plus the narrowest window width set below, so an inline
  // sidebar at its minimum still leaves the content MIN_WIDTH.
  set_minimum_thickness_for_inline_sidebars(SIDEBAR_MIN + MIN_WIDTH);

  sidebar_controller_ = std::make_shared<SidebarController>();
  sidebar_controller_->set_parent_controller(this);
  content_controller_ = std::make_shared<ContentSplitController>();
  content_controller_->set_parent_controller(this);

  auto sidebar_item = ak::SplitViewItem::sidebar(sidebar_controller_);
  sidebar_item->set_minimum_thickness(SIDEBAR_MIN);
  sidebar_item->set_maximum_thickness(SIDEBAR_MAX);
  sidebar_item->set_collapse_behavior(ak::SplitViewItemCollapseBehavior::UseConstraints);
  auto content_item = ak::SplitViewItem::make(content_controller_);
  // The sidebar must be added first: is_sidebar_collapsed takes the front item to be the sidebar.
  add_split_view_item(sidebar_item);
  add_split_view_item(content_item);

  const auto& root = view();
  // A constraint with no second item compares against the constant alone, so the root view is at
  // least MIN_WIDTH wide, and by the next one at least MIN_HEIGHT high.
  root->add_constraint(ak::LayoutConstraint::make(root, ak::LayoutAttribute::Width,
                                                  ak::LayoutRelation::GreaterThanOrEqual, nullptr,
                                                  ak::LayoutAttribute::NotAnAttribute, 0,
                                                  MIN_WIDTH));
  root->add_constraint(ak::LayoutConstraint::make(root, ak::LayoutAttribute::Height,
                                                  ak::LayoutRelation::GreaterThanOrEqual, nullptr,
                                                  ak::LayoutAttribute::NotAnAttribute, 0,
                                                  MIN_HEIGHT));

  web_history_ = ak::BackForwardList();
  track_history_ = true;

  // The controller lives as long as the process; its observers stay registered.
  std::weak_ptr<const void> owner = std::static_pointer_cast<const void>(shared_from_this());
  // The observers capture a plain this and are tied to the weak owner. shared_from_this requires
  // that a shared_ptr already holds the controller when the view loads.
  auto& center = App::notification_center();
  webviewcmd_show_observer_ = center.observe(
      "WebViewCmdShowItem", {}, owner,
      [this](const pf::Notification& n) { webview_cmd_show_item(n.object); });
  webviewcmd_edit_observer_ = center.observe(
      "WebViewCmdEditItem", {}, owner,
      [this](const pf::Notification& n) { webview_cmd_edit_item(n.object); });
  folder_change_observer_ =
      center.observe("FolderChanged", {}, owner, [this](const pf::Notification&) {
        // The data source is re-read before the outline is redrawn; in the other order the rows
        // would still show the old sources.
        sidebar_controller_->sidebar_data_source()->reload_sources();
        sidebar_controller_->reload_sidebar_data();
      });
  documentation_observer_ = center.observe("PrefShowDocumentationChanged", {}, owner,
                                           [this](const pf::Notification&) {
                                             toggle_documentation();
                                           });

  left_out_observer_ = center.observe(
      CollectionSource::kLeftOutNotification, {}, owner, [this](const pf::Notification& n) {
        // The notification carries plain values, so the items are rebuilt here. An entry that is
        // no dictionary, has no path or has an unknown reason is dropped, and the rest are still
        // reported.
        std::vector<LeftOutItem> items;
        if (n.user_info.is_dictionary()) {
          const pf::Value list = n.user_info.as_dictionary().get("items");
          if (list.is_array()) {
            for (const auto& entry : list.as_array()) {
              if (!entry.is_dictionary()) continue;
              const auto& d = entry.as_dictionary();
              const auto path = d.get("path").text();
              const auto reason = LeftOutItem::reason_of(d.get("reason").text().value_or(""));
              if (path && reason) items.push_back(LeftOutItem{*path, *reason});
            }
          }
        }
        // False marks the list as partial: it holds what one notification reported, not what all
        // sources leave out.
        show_left_out_notice(items, false);
      });

  auto defaults = pf::UserDefaults::standard();
  // The default frames are written only when nothing is stored, so a sidebar width the user has
  // set survives the next launch. The second pane starts at SIDEBAR_DEFAULT + 1, one point past
  // the sidebar's width.
  if (defaults->object_for_key(SIDEBAR_FRAMES_KEY()).is_nil()) {
    defaults->set_object(
        pf::Value(pf::Array{
            pf::Value("0.0, 0.0, " + std::to_string(SIDEBAR_DEFAULT) + ", 600.0, NO"),
            pf::Value(std::to_string(SIDEBAR_DEFAULT + 1) + ", 0.0, 799.0, 600.0, NO")}),
        SIDEBAR_FRAMES_KEY());
    defaults->synchronize();
  }
}

bool MainController::is_sidebar_collapsed() const {
  const auto& items = split_view_items();
  // Before the view has loaded there are no items, and the sidebar then counts as not collapsed.
  return !items.empty() && items.front()->is_collapsed();
}

// ---- Selection and history -------------------------------------------------------------------

bool MainController::leave_editor_for(const NodePtr& item) {
  // Returns true when the selection may go ahead: nothing is being edited, or the edited note was
  // saved. On false the caller must change nothing.
  if (!content_controller_->is_currently_editing()) return true;
  // Save before anything is recorded: a failed save must leave all of sidebar, history, stored
  // selection and editor on the note under edit.
  if (content_controller_->save_menu()) return true;
  // The sidebar has already moved to the new row, so the edited note is selected again. That
  // raises another selection callback, which reselecting_ makes return at once; without the flag
  // it would try the failing save again. When the clicked item is the edited note itself, the row
  // is already right.
  if (auto editing = content_controller_->item(); editing && editing != item) {
    reselecting_ = true;
    sidebar_controller_->expand_select_item(editing);
    reselecting_ = false;
  }
  return false;
}

// Every selection ends up here, whether clicked, reached through history or made by a command. The
// order matters: leave the editor, record history, display, refresh the buttons, and only then
// store the item as the current selection.
void MainController::sidebar_item_selected(const NodePtr& item) {
  if (!item || reselecting_) return;
  // Under dont_select_ the caller deals with the editor itself, so no save is tried here and the
  // item is not displayed further down; history and the stored selection are still updated.
  if (!dont_select_ && !leave_editor_for(item)) {
    // The selection did not happen; a history walk that led here is forgotten too.
    track_history_ = true;
    update_back_forward_buttons();
    return;
  }
  // A selection that comes from walking the history must not be added as a new entry, since that
  // would change the very list being walked. The flag holds for one selection and is then raised
  // again.
  if (track_history_) {
    web_history_.add_item(ak::HistoryItem::make(item->object_id_string(),
                                                item->name().value_or(""),
                                                pf::Date::now().seconds_since_1970() - 978307200.0));
  } else {
    track_history_ = true;
  }
  if (!dont_select_) content_controller_->display_item(item);
  // The same validation as the menu's items, once the item is shown.
  update_back_forward_buttons();
  Preferences::set_current_selected_item(item->object_id_string());
}

void MainController::sidebar_item_edit(const NodePtr& item) {
  // Anything that is not a note, such as a folder, is ignored.
  if (auto note = std::dynamic_pointer_cast<Note>(item)) content_controller_->edit_note(note);
}

void MainController::go_back(const ak::HistoryItemRef& entry) {
  // An entry picked from a menu is followed even when the plain command is disabled. Without an
  // entry there must be something to go back to and no open editor.
  if (!enable_history_back() && !entry) return;
  if (entry)
    web_history_.go_to_item(entry);
  else
    web_history_.go_back();
  show_current_history();
}

void MainController::go_forward(const ak::HistoryItemRef& entry) {
  if (!enable_history_forward() && !entry) return;
  if (entry)
    web_history_.go_to_item(entry);
  else
    web_history_.go_forward();
  show_current_history();
}

// The list's position has already moved when this runs. The entry's URL string is the item's
// object id, stored there by sidebar_item_selected, so it can be looked up in the database. If the
// item is gone, the sidebar stays as it is and only the buttons change.
void MainController::show_current_history() {
  if (auto current = web_history_.current_item()) {
    auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(
        Database::find_by_unique_id(current->original_url_string()));
    if (node) {
      // Lowered just for this call, so the selection it causes shows the item without recording it
      // again.
      track_history_ = false;
      sidebar_controller_->expand_select_item(node);
      // A node without a row selected nothing: the next selection is recorded as usual.
      track_history_ = true;
    }
  }
  update_back_forward_buttons();
}

void MainController::update_back_forward_buttons() {
  if (auto* d = App::delegate())
    d->update_toolbar_back_forward_btn(enable_history_back(), enable_history_forward());
}

namespace {

// The history entry a menu item carries, if any.
ak::HistoryItemRef entry_of(const ak::UserInterfaceItem& sender) {
  // A menu item without a represented history entry yields null, which go_back and go_forward take
  // as a single step.
  auto carried = sender.represented_object().object_as<ak::HistoryEntryObject>();
  return carried ? carried->entry : nullptr;
}

}  // namespace

void MainController::history_back_clicked(ak::UserInterfaceItem* sender) {
  if (!sender) return go_back();
  go_back(entry_of(*sender));
}

void MainController::history_forward_clicked(ak::UserInterfaceItem* sender) {
  if (!sender) return go_forward();
  go_forward(entry_of(*sender));
}

bool MainController::enable_history_back() const {
  // Both directions are off while a note is being edited, even with entries in the list;
  // go_forward follows the same rule.
  return web_history_.back_list_count() > 0 && !content_controller_->is_currently_editing();
}

bool MainController::enable_history_forward() const {
  return web_history_.forward_list_count() > 0 && !content_controller_->is_currently_editing();
}

// ---- Page links ------------------------------------------------------------------------------

NodePtr MainController::find_item(const pf::Value& record) const {
  // Gives null for a record that is no dictionary, has no path, or names nothing in the database.
  // A non-null result therefore proves that the record is a dictionary, and the callers use it as
  // one without asking again.
  if (!record.is_dictionary()) return nullptr;
  const auto path = record.as_dictionary().get("path").text();
  if (!path) return nullptr;
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(Database::find_by_unique_id(*path));
}

void MainController::webview_cmd_show_item(const pf::Value& record) {
  NodePtr item = find_item(record);
  if (!item) return;
  // The anchor is handed over before the selection that shows the page, so it is already set when
  // the item is displayed. A link without a fragment leaves the requested anchor as it was.
  if (const auto url = pf::Url::from_string(record.as_dictionary().get("url").text().value_or(""))) {
    if (url->has_fragment())
      if (auto* d = App::delegate()) d->set_request_anchor("#" + url->fragment());
  }
  sidebar_controller_->expand_select_item(item);
}

namespace {

// A decimal integer as a line number: leading white space, an optional sign, the digits up to
// the first other character; 0 without digits.
int64_t leading_integer(const std::string& text) {
  // For example, " -12px" skips the space, notes the sign, reads 12 and stops at p, giving -12;
  // "abc" gives 0.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stops before the next step could overflow: at the limit, value * 10 + 9 still fits in 64
    // bits. The digits read so far are kept and the remaining ones ignored.
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// Only what Edit/Save would open: a note that is no alias, or an alias whose original exists.
bool is_editable(const NodePtr& item) {
  auto note = std::dynamic_pointer_cast<Note>(item);
  return note && (!note->is_alias() || note->is_aliased_original_exists());
}

}  // namespace

void MainController::webview_cmd_edit_item(const pf::Value& record) {
  NodePtr item = find_item(record);
  // Tested before anything is selected under dont_select_, and it also makes the later static cast
  // to Note valid, because is_editable accepts only notes.
  if (item && !is_editable(item)) {
    // A link that asks to edit a folder (or a broken alias) shows it instead.
    sidebar_controller_->expand_select_item(item);
    return;
  }
  // The row is selected without showing the note's preview, since the editor is about to open on
  // it. The flag must be down again afterwards, or later clicks would display nothing.
  dont_select_ = true;
  if (item) sidebar_controller_->expand_select_item(item);
  dont_select_ = false;
  if (!item) return;
  const pf::Value query = record.as_dictionary().get("query");
  if (query.is_dictionary()) {
    // The line is set on the note before the editor opens, because the editor reads it when it
    // places the caret. A query without a line leaves the note's value alone.
    if (const auto line = query.as_dictionary().get("line").text())
      std::static_pointer_cast<Note>(item)->set_cursor_line_number(leading_integer(*line));
  }
  sidebar_item_edit(item);
}

// ---- Item commands ---------------------------------------------------------------------------

void MainController::create_spark_clicked(ak::UserInterfaceItem*) {
  AnalyticsService::log_event("new_spark");
  auto spark = Note::spark_file();
  // A missing spark note is created and looked up again, and the sidebar is reloaded so that it
  // has a row to select. The second lookup may still find nothing, and then the command ends
  // without opening an editor.
  if (!spark) {
    if (auto* package = DocumentPackage::current()) package->create_spark_file();
    spark = Note::spark_file();
    sidebar_controller_->sidebar_data_source()->reload_sources();
    sidebar_controller_->reload_sidebar_data();
  }
  // Unsaved changes are saved first; when that fails the spark note is not selected nor opened.
  // (A clean editor's save cannot fail, and the spark command saves it anyway.)
  if (content_controller_->is_document_dirty() && !content_controller_->save_menu()) return;
  // The save has been dealt with above and add_spark opens the note, so the selection must neither
  // save nor display.
  dont_select_ = true;
  if (spark) sidebar_controller_->expand_select_item(spark);
  dont_select_ = false;
  if (!spark) return;
  content_controller_->add_spark(spark);
}

void MainController::use_as_spark_file_clicked(ak::UserInterfaceItem* sender) {
  auto note = std::dynamic_pointer_cast<Note>(sidebar_controller_->command_item(sender));
  auto* package = DocumentPackage::current();
  // Needs both a note and an open package; a folder as the command's item does nothing.
  if (!note || !package) return;
  package->use_as_spark_file(note);
  sidebar_controller_->reload_sidebar_data();
}

namespace {

// Whether the folder holds any entry on disk besides ".DS_Store", hidden ones included. A
// folder that cannot be listed (gone meanwhile) holds nothing to warn about.
bool holds_entries(const std::string& folder) {
  auto entries = pf::FileOperations::list_folder(folder);
  if (!entries) return false;
  for (const auto& name : *entries)
    if (name != "." && name != ".." && name != ".DS_Store") return true;
  return false;
}

// Returns the position of the chosen button in the list, counted from zero; the callers compare
// against these positions, so reordering buttons means changing them too.
int ask(const std::string& message, const std::string& informative,
        std::vector<std::string> buttons) {
  pf::AlertRequest request;
  request.message = message;
  request.informative = informative;
  request.buttons = std::move(buttons);
  return pf::Alerts::run(request);
}

std::string alias_lines(const std::vector<NodePtr>& aliases) {
  // Entries are separated by an empty line and the text ends in one line break. An alias without a
  // source keeps its line, with an empty name before the colon.
  std::string lines;
  for (const auto& alias : aliases) {
    if (!lines.empty()) lines += "\n\n";
    auto source = alias->collection_source();
    lines += "\xE2\xA4\xB3 " + (source ? source->display_name() : std::string()) + " : " +
             alias->relative_path();
  }
  return lines + "\n";
}

}  // namespace

// Asks up to two questions before touching anything, then has the content pane let go of the item,
// and moves it to the trash last.
void MainController::move_to_trash_clicked(ak::UserInterfaceItem* sender) {
  NodePtr item = sidebar_controller_->command_item(sender);
  if (!item) return;

  std::vector<NodePtr> aliases;
  if (auto note = std::dynamic_pointer_cast<Note>(item)) {
    for (const auto& a : note->all_aliased_items()) aliases.push_back(a);
  } else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(item)) {
    aliases = folder->all_aliased_items();
  }
  // Aliases inside the item go to the trash along with it, so only those elsewhere can break and
  // are worth a warning. Null entries are removed in the same pass, before alias_lines
  // dereferences them.
  std::erase_if(aliases, [&](const NodePtr& a) { return !a || a->is_contained_within(*item); });
  if (!aliases.empty()) {
    const int answer = ask("Warning: Some Aliases May Stop Working",
                           "There are aliased notes in other locations that connect to a note in "
                           "this folder.\n\nThese aliases may stop working if you continue:\n\n" +
                               alias_lines(aliases),
                           {"Cancel", "Move to Trash"});
    if (answer != 1) return;
  }

  // Root nodes skip this question. For other folders it looks at the disk, because files the
  // library does not list would be trashed too.
  if (std::dynamic_pointer_cast<NoteCollection>(item) && !item->is_root_node()) {
    const auto path = item->absolute_path();
    if (path && holds_entries(*path)) {
      const int answer = ask("Warning: This folder contains files/folder",
                             "This folder may still contain files and folders which are not "
                             "normally visible here, such as images, PDF's, etc.",
                             {"Cancel", "Move to Trash", "Show in File Manager"});
      // Showing the folder is an answer of its own: 2 opens it and then leaves by the next test,
      // so nothing is trashed.
      if (answer == 2) SidebarController::show_in_file_manager(*path);
      if (answer != 1) return;
    }
  }

  // A note under edit that cannot be saved keeps the library as it is.
  if (!content_controller_->remove_item(item)) return;
  sidebar_controller_->sidebar_delegate()->move_to_trash(item);
}

void MainController::toggle_documentation() {
  auto* package = DocumentPackage::current();
  if (Preferences::is_show_documentation()) {
    auto folder = package ? package->create_documentation() : nullptr;
    // Without a package, or when the folder cannot be created, the sidebar and the selection stay
    // as they are.
    if (!folder) return;
    sidebar_controller_->sidebar_data_source()->reload_sources();
    sidebar_controller_->reload_sidebar_data();
    sidebar_controller_->outline_view()->expand_item(folder);
    // The folder is expanded before its first child is selected, so that the child has a visible
    // row; an empty folder selects nothing.
    const auto children = folder->children();
    if (!children.empty()) sidebar_controller_->sidebar_delegate()->select_item(children.front());
    return;
  }
  // The content area is emptied also when there is no documentation folder.
  auto folder = NoteCollection::documentation_folder();
  if (!content_controller_->remove_item(folder)) return;
  if (folder) sidebar_controller_->sidebar_delegate()->move_to_trash(folder);
}

void MainController::export_markdown_clicked(ak::UserInterfaceItem* sender) {
  if (NodePtr item = sidebar_controller_->command_item(sender))
    std::make_shared<ExportMarkdownService>(item, export_window())->execute();
}

void MainController::export_html_clicked(ak::UserInterfaceItem* sender, const std::string& style) {
  // Only the exact style "no_style" exports without styling; any other value, the empty one
  // included, embeds it.
  if (NodePtr item = sidebar_controller_->command_item(sender))
    std::make_shared<ExportHtmlService>(
        item, export_window(), style == "no_style" ? RenderFormat::NoStyle : RenderFormat::Embedded)
        ->execute();
}

void MainController::export_webarchive_clicked(ak::UserInterfaceItem* sender) {
  if (NodePtr item = sidebar_controller_->command_item(sender))
    std::make_shared<ExportWebarchiveService>(item, export_window())->execute();
}

void MainController::export_pdf_clicked(ak::UserInterfaceItem* sender) {
  if (NodePtr item = sidebar_controller_->command_item(sender))
    std::make_shared<ExportPDFService>(item, export_window())->execute();
}

const ak::Window* MainController::export_window() const {
  // Null when there is no app delegate, so the export services must cope with having no window.
  auto* delegate = App::delegate();
  return delegate ? delegate->main_window() : nullptr;
}

namespace {

void show_sharing_picker(MainController& controller, std::vector<ak::SharingItem> items,
                         ak::View* under) {
  // Nothing shown: nothing to share.
  if (items.empty()) return;
  ak::SharingServicePicker picker(std::move(items));
  picker.set_delegate(&controller);
  // Without a view to hang from, as when the menu is used, the picker gets an empty rectangle and
  // a null view.
  const ak::Rect bounds = under ? under->bounds() : ak::Rect();
  picker.show_relative_to_rect(bounds, under, ak::RectEdge::MinY);
}

}  // namespace

void MainController::share_to_service_clicked(ak::UserInterfaceItem*) {
  show_sharing_picker(*this, content_controller_->sharing_items(), nullptr);
}

void MainController::share_to_service_clicked(ak::View& sender) {
  // Holds the view until the call returns, so it cannot be destroyed while the picker still uses
  // it.
  std::shared_ptr<pf::Object> keep = sender.shared_from_this();
  show_sharing_picker(*this, content_controller_->sharing_items(), &sender);
}

ak::Window* MainController::sharing_window() const {
  // Asks only for a view that is already loaded, so the question never triggers loading.
  return view_if_loaded() ? view_if_loaded()->window() : nullptr;
}

// ---- Files the library leaves out ------------------------------------------------------------

void MainController::show_left_out_notice() {
  // Collects from all sources and passes true, which tells LeftOutReports that the list is
  // complete rather than one notification's share.
  std::vector<LeftOutItem> items;
  for (const auto& source : CollectionSource::array())
    for (const auto& item : source->left_out_items())
      items.push_back(item);
  show_left_out_notice(items, true);
}

void MainController::show_left_out_notice(const std::vector<LeftOutItem>& items, bool complete) {
  // Keeps only the items not yet reported, so a repeated scan that finds the same files brings up
  // no second notice.
  const auto untold = LeftOutReports::take_untold(items, complete);
  if (untold.empty()) return;
  // Told after the scan that found them has finished, never inside it.
  std::weak_ptr<MainController> weak = std::static_pointer_cast<MainController>(shared_from_this());
  pf::DispatchQueue::main()->async([weak, untold] {
    auto self = weak.lock();
    ak::Window* window = self ? self->view()->window() : nullptr;
    if (!window) return;
    // One notice is reused while it exists, and later items are added to it. A new one is made
    // only on first need or after a dismissal has released the old one.
    if (!self->left_out_notice_) {
      auto notice = std::make_shared<LeftOutNotice>(window->content_size().width);
      // The callback is stored in the notice itself, so a shared pointer in it would keep the
      // notice alive for good.
      std::weak_ptr<LeftOutNotice> weak_notice = notice;
      notice->set_height_changed([window, weak_notice] {
        // The height is passed on only while this notice is the window's banner, so a late change
        // cannot bring it back after dismissal.
        if (auto n = weak_notice.lock(); n && window->banner_view() == n->view())
          window->set_banner_view(n->view(), n->height());
      });
      notice->set_dismissed([weak, window] {
        auto controller = weak.lock();
        if (!controller) return;
        // The window drops the banner first and the controller releases its own pointer later.
        window->set_banner_view(nullptr, 0);
        // Released once the button's click has returned.
        pf::DispatchQueue::main()->async([weak] {
          if (auto c = weak.lock()) c->left_out_notice_.reset();
        });
      });
      self->left_out_notice_ = notice;
    }
    self->left_out_notice_->add_items(untold);
    window->set_banner_view(self->left_out_notice_->view(), self->left_out_notice_->height());
  });
}

// ---- Opening files ---------------------------------------------------------------------------

void MainController::open_file_clicked(ak::UserInterfaceItem*) {
  auto panel = ak::OpenPanel::open_panel();
  panel->set_can_choose_directories(false);
  panel->set_can_choose_files(true);
  panel->set_resolves_aliases(true);
  panel->set_allows_multiple_selection(true);
  panel->set_allowed_file_types(FileExtensions::supported_extensions(false));
  panel->set_title("Select a file to open");
  panel->set_prompt("Select");
  panel->set_message("Choose a file to open");
  std::weak_ptr<MainController> self = std::static_pointer_cast<MainController>(shared_from_this());
  // The callback keeps the panel alive until it has read the chosen paths, but holds the
  // controller weakly, so an answer that arrives after the controller is gone does nothing.
  panel->run([self, panel](int answer) {
    auto controller = self.lock();
    if (!controller || answer != ak::kOKButton) return;
    // Each path goes in by itself, so one that turns out to be a folder does not affect how the
    // others are handled.
    for (const auto& path : panel->urls())
      controller->open_files({path});
  });
}

void MainController::open_files(const std::vector<std::string>& paths) {
  // Every path is remembered, even those that are skipped below or that arrive before the sidebar
  // is ready.
  opened_files_.insert(opened_files_.end(), paths.begin(), paths.end());
  if (!sidebar_controller_ || !sidebar_controller_->sidebar_data_source()) return;
  auto& data_source = *sidebar_controller_->sidebar_data_source();
  // Links are followed (a link to a folder is a folder); nothing is opened.
  if (std::all_of(paths.begin(), paths.end(),
                  [](const std::string& p) { return pf::FileOperations::is_folder(p); })) {
    // Reached only when all paths are folders; each becomes a source of its own. In a mixed list
    // such as a folder and a.md, the folder is skipped further down and only a.md is opened.
    for (const auto& path : paths)
      data_source.create_source(pf::Url::file_url(path));
    return;
  }
  // Files from outside need the "open_files" collection to go into; without it nothing is opened,
  // not even a file already in the library.
  if (!NoteCollection::where(pf::Dictionary{{"special_type", "open_files"}}).first()) return;
  for (const auto& path : paths) {
    if (!pf::FileOperations::is_regular_file(path)) continue;
    // Outside the library only the file's own name counts for hidden and excluded names.
    if (!FileExtensions::is_allowed(path)) continue;
    if (!FileExtensions::is_supported_extension(Categories::path_extension(path))) continue;
    // A file the library already holds is selected where it is, so it is not listed a second time
    // among the opened files.
    const auto found = CollectionSource::find_node_by_path_in_library(Categories::Location(path));
    if (found.node)
      sidebar_controller_->expand_select_item(found.node);
    else
      data_source.create_open_file(pf::Url::file_url(path));
  }
}

// ---- Responder -------------------------------------------------------------------------------

bool MainController::responds_to_action(const std::string& action) const {
  // These three actions must match the ones perform_action handles, and
  // validate_user_interface_item needs a case for each, since it disables whatever it does not
  // know.
  return action == menu_actions::kToggleSidebar || action == menu_actions::kHistoryBack ||
         action == menu_actions::kHistoryForward;
}

void MainController::perform_action(const std::string& action, ak::UserInterfaceItem& sender) {
  if (action == menu_actions::kToggleSidebar)
    toggle_sidebar();
  else if (action == menu_actions::kHistoryBack)
    history_back_clicked(&sender);
  else if (action == menu_actions::kHistoryForward)
    history_forward_clicked(&sender);
}

bool MainController::validate_user_interface_item(ak::UserInterfaceItem& item) {
  const std::string& action = item.action();
  if (action == menu_actions::kToggleSidebar) {
    // Validation also names the command after what it would do next: with the sidebar collapsed it
    // reads "Show Library".
    item.set_title(is_sidebar_collapsed() ? "Show Library" : "Hide Library");
    return true;
  }
  // The same test that sets the toolbar buttons, so menu and toolbar agree.
  if (action == menu_actions::kHistoryBack) return enable_history_back();
  if (action == menu_actions::kHistoryForward) return enable_history_forward();
  return false;
}
