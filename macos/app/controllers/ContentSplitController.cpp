/*
 * Switches the content area between a preview pane and an editor pane, and keeps item_, editing_
 * and the collapsed panes in step. Viewing goes through display_item and editing through
 * edit_note; the save, cancel and close commands end in one of these or stop where a save fails.
 * The unsaved-text sheets answer later, through completions that return to the controller. The
 * parent hears of each change of mode from set_editing. Both panes are created when the view
 * loads, so the two entry points load it first.
 */
#include "macos/app/controllers/ContentSplitController.h"

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/services/PrintDocumentService.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/UserDefaults.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;

const std::string& ContentSplitController::AUTOSAVE_NAME() {
  // Used twice: given to the split view, and turned into the defaults key that
  // autosaved_divider_position reads. A different name in either place would leave that reader
  // without its frames.
  static const std::string name = "live_preview_split";
  return name;
}

ContentSplitController::ContentSplitController() = default;
ContentSplitController::~ContentSplitController() = default;

void ContentSplitController::view_did_load() {
  preview_ = std::make_shared<PreviewController>();
  // shared_from_this needs the controller to be owned by a shared_ptr already, so this cannot move
  // into the constructor.
  preview_->set_parent_controller(std::static_pointer_cast<ak::ViewController>(shared_from_this()));
  editor_ = EditNoteController::make();

  preview_item_ = ak::SplitViewItem::make(preview_);
  editor_item_ = ak::SplitViewItem::make(editor_);
  preview_item_->set_can_collapse(true);
  editor_item_->set_can_collapse(true);
  preview_item_->set_collapse_behavior(ak::SplitViewItemCollapseBehavior::UseConstraints);
  editor_item_->set_collapse_behavior(ak::SplitViewItemCollapseBehavior::UseConstraints);
  split_view().set_autosave_name(AUTOSAVE_NAME());
  // The order matters: the editor is pane 0 and the preview pane 1. Divider 0 therefore sets the
  // editor's width, and the second stored frame is the preview's.
  add_split_view_item(editor_item_);
  add_split_view_item(preview_item_);
  // Starts with the preview alone, matching the viewing mode set below.
  editor_item_->set_collapsed(true);

  item_ = nullptr;
  set_editing(false);
  initial_display_ = true;
}

void ContentSplitController::view_did_appear() {
  // The kept editor width is applied first, and the 250-point minimums are set after it.
  if (Preferences::is_live_preview()) restore_autosaved_positions();
  preview_item_->set_minimum_thickness(kPaneMinimum);
  editor_item_->set_minimum_thickness(kPaneMinimum);
}

// ---- Viewing and editing ---------------------------------------------------------------------

bool ContentSplitController::save_editor() { return editor_->save_content(); }

namespace {

// Through the split's animation when the animations setting is on, directly otherwise.
void change_pane(ak::SplitViewItem& item, bool collapsed, bool animated) {
  if (animated)
    item.set_collapsed_animated(collapsed);
  else
    item.set_collapsed(collapsed);
}

}  // namespace

void ContentSplitController::show_panes_for_viewing() {
  // Only the live preview (never the first display) changes the panes animated.
  const bool animated =
      Preferences::is_live_preview() && !initial_display_ && Preferences::is_animations();
  change_pane(*preview_item_, false, animated);
  change_pane(*editor_item_, true, animated);
}

bool ContentSplitController::display_item(const NodePtr& item, bool refresh_wait) {
  // Called for its effect: loading the view creates the preview and editor used below.
  view();
  // The save comes before any change of state, so a false answer leaves the item, the panes and
  // the mode as they were. With refresh_wait the caller has already saved or given up the text,
  // and nothing is saved here.
  if (editing_ && !refresh_wait && !save_editor()) return false;
  item_ = item;
  // editing_ still tells whether the editor is being left at this point; clearing it earlier would
  // pass false to the preview every time.
  preview_->show_item(item, RefreshOptions{editing_});
  show_panes_for_viewing();
  set_editing(false);
  initial_display_ = false;
  const auto sidebar = parent_ ? parent_->sidebar_controller() : nullptr;
  // An empty selection is reported to nobody: the sidebar's delegate passes on only an item.
  if (!item && sidebar && sidebar->outline_view()) sidebar->outline_view()->deselect_all();
  // Keyboard focus goes back to the sidebar's list, out of the editor that has just been hidden.
  if (auto* window = view()->window()) {
    if (sidebar) window->make_first_responder(sidebar->outline_view().get());
  }
  return true;
}

void ContentSplitController::edit_note(const std::shared_ptr<Note>& note) {
  if (!note) return;
  view();
  // Asking for the note already under edit skips the loading, so typed text is not replaced by the
  // file's; only the panes are arranged again.
  if (!(note == item_ && editing_)) {
    // Taken before anything changes: an editor that is collapsed now needs no extra hiding, since
    // showing it below has the same effect.
    const bool switching = editing_ && !editor_item_->is_collapsed();
    // Another note's unsaved text is never dropped: it is saved first, and stays when it cannot.
    if (editing_ && editor_->is_document_edited() && !save_editor()) return;
    // A fresh note starts from a clear edited mark.
    editor_->document_edited(false);
    // With the editor on screen, hiding and showing it again makes its title, toolbar state and
    // per-note observers follow the new note.
    if (switching) editor_item_->set_collapsed(true);
    // Set before set_editing, which calls the parent: whatever the parent asks for from there
    // already finds the new note.
    item_ = note;
    set_editing(true);
    editor_->prepare_view(note);
  }
  if (Preferences::is_live_preview()) {
    // Both panes, the editor first, then the divider where the editor's width was kept.
    const bool animated = Preferences::is_animations();
    change_pane(*editor_item_, false, animated);
    change_pane(*preview_item_, false, animated);
    // Comes after both panes are opened, as the divider has a place to take only between two
    // visible panes.
    restore_autosaved_positions();
    return;
  }
  // The editor is opened before the preview is closed, so the two are never collapsed together.
  editor_item_->set_collapsed(false);
  preview_item_->set_collapsed(true);
}

bool ContentSplitController::remove_item(const NodePtr& item) {
  // Displaying nothing also saves a note under edit, even when it is the one being removed. The
  // preview drops its children only after that has succeeded.
  if (!display_item(nullptr)) return false;
  preview_->remove_item(item);
  return true;
}

void ContentSplitController::add_spark(const std::shared_ptr<Note>& note) {
  // Text under edit is saved before the spark entry goes in, and a failed save stops the command.
  if (!save_menu()) return;
  edit_note(note);
  // edit_note can return without opening the note, for a null note or a failed save, so the mode
  // and item are checked before anything is inserted.
  if (editing_ && item_ == note) editor_->add_spark_entry();
}

bool ContentSplitController::is_currently_viewing_note() const {
  return std::dynamic_pointer_cast<Note>(item_) != nullptr;
}

namespace {

// The note the preview shows; nothing when it shows no note's page.
std::shared_ptr<NoteController> shown_note(const std::shared_ptr<PreviewController>& preview) {
  // The cast gives null both for an empty preview and for a controller of another kind, such as
  // one that shows no note.
  if (!preview) return nullptr;
  return std::dynamic_pointer_cast<NoteController>(preview->current_controller());
}

}  // namespace

// A note's page whose view is not there yet is still to come.
bool ContentSplitController::is_page_loaded() const {
  const auto note = shown_note(preview_);
  if (!note) return true;
  const auto& view = note->webview();
  // A finished load is not enough: a load under way again, or a view that holds no page source,
  // counts as not loaded.
  return view && view->finished_loading() && !view->is_loading() && view->page_source().has_value();
}

bool ContentSplitController::is_page_painted() const {
  const auto note = shown_note(preview_);
  if (!note) return true;
  const auto& view = note->webview();
  return view && view->is_page_painted() && view->page_source().has_value();
}

bool ContentSplitController::is_document_dirty() const {
  if (!editing_) return false;
  // Once the view is in a window, the window's edited mark decides. The editor's own flag is asked
  // only without a window.
  if (auto* window = view_if_loaded() ? view_if_loaded()->window() : nullptr)
    return window->is_document_edited();
  return editor_ && editor_->is_document_edited();
}

// ---- Commands --------------------------------------------------------------------------------

bool ContentSplitController::save_menu(ak::UserInterfaceItem*) {
  // With nothing under edit there is nothing to save, which counts as success, so callers can use
  // the answer as leave to go on.
  if (!editing_) return true;
  return save_editor();
}

void ContentSplitController::edit_or_save_menu(ak::UserInterfaceItem*) {
  if (editing_) {
    // A failed save keeps the note in the editor.
    if (!save_editor()) return;
    // Shows the item again without a second save, as the text has just been written.
    note_saved_or_cancelled();
    set_editing(false);
    return;
  }
  if (!preview_ || !preview_->is_currently_viewing_note()) return;
  auto note = std::dynamic_pointer_cast<Note>(item_);
  // An alias opens for editing only while its original exists; otherwise the command does nothing.
  if (note && (!note->is_alias() || note->is_aliased_original_exists())) edit_note(note);
}

void ContentSplitController::cancel_editing_menu(ak::UserInterfaceItem*) {
  if (editing_) {
    // The mark is cleared first because showing the item again does not clear it, and
    // is_document_dirty would go on reporting discarded text.
    editor_->document_edited(false);
    note_saved_or_cancelled();
  }
  set_editing(false);
}

std::string ContentSplitController::discard_sheet_message(const std::string& name) {
  return "Do you want to discard the changes you made in the note \"" + name + "\"?";
}

void ContentSplitController::cancel_editing_asking(ak::UserInterfaceItem* sender) {
  // Without unsaved text there is nothing to lose, so no sheet is shown.
  if (!editing_ || !is_document_dirty()) {
    cancel_editing_menu(sender);
    return;
  }
  if (auto* d = App::delegate()) d->set_operate_modally(true);
  pf::AlertRequest sheet;
  sheet.message = discard_sheet_message(item_ ? item_->name().value_or("") : std::string());
  sheet.informative = "The text you typed since the note was last saved will be lost.";
  sheet.style = pf::AlertStyle::Warning;
  // Keeping the text is the default and what Escape answers: one key never discards it.
  sheet.buttons = {"Keep Editing", "Discard Changes"};
  sheet.window = view()->window();
  std::weak_ptr<ak::ViewController> weak =
      std::static_pointer_cast<ak::ViewController>(shared_from_this());
  // The sheet may be answered after the controller is gone, so it holds a weak pointer. The item
  // is captured as it is now, to be compared with the one under edit when the answer comes.
  sheet.completion = [weak, edited = item_](int answer) {
    if (auto self = std::static_pointer_cast<ContentSplitController>(weak.lock()))
      self->discard_sheet_ended(answer, edited);
  };
  pf::Alerts::run(sheet);
}

void ContentSplitController::discard_sheet_ended(int answer, const Concerns::NodePtr& edited) {
  if (auto* d = App::delegate()) d->set_operate_modally(false);
  // Only a note still under edit is discarded.
  if (answer == 1 && editing_ && item_ == edited) cancel_editing_menu();
}

void ContentSplitController::toggle_live_preview_clicked(ak::UserInterfaceItem*) {
  if (!editing_) return;
  // The width has to be kept before the setting flips and the pane closes: save_editor_width does
  // nothing once live preview is off.
  if (Preferences::is_live_preview()) editor_->save_editor_width();
  preview_item_->set_collapsed(Preferences::is_live_preview());
  if (!Preferences::is_live_preview()) restore_autosaved_positions();
  // The setting is written last because the lines above read its old value. If it was on, the
  // preview collapses and false is stored; if it was off, the preview opens, the divider is
  // restored and true is stored.
  Preferences::set_live_preview(pf::Value(!Preferences::is_live_preview()));
}

// The true argument is what keeps display_item from saving, so a cancelled text does not reach the
// file.
void ContentSplitController::note_saved_or_cancelled() { display_item(item_, true); }

// ---- Closing and quitting --------------------------------------------------------------------

std::string ContentSplitController::close_sheet_message(const std::string& name) {
  return "Do you want to save the changes you made in the note \"" + name + "\"?";
}

// With no unsaved text the answer is immediate, and a quit leaves the panes untouched. Otherwise a
// sheet is put up and the answer only says that the decision is pending: TerminateLater for a
// quit, SheetShown for a close.
ContentSplitController::CloseResult ContentSplitController::close_window(bool quitting) {
  if (!is_document_dirty()) {
    if (quitting) return CloseResult::TerminateNow;
    note_saved_or_cancelled();
    set_editing(false);
    return CloseResult::Closed;
  }
  if (auto* d = App::delegate()) d->set_operate_modally(true);
  pf::AlertRequest sheet;
  sheet.message = close_sheet_message(item_ ? item_->name().value_or("") : std::string());
  sheet.informative = "Your changes will be lost if you don't save them.";
  // The order fixes the answers read in close_sheet_ended: 0 saves, 1 cancels, 2 drops the text.
  sheet.buttons = {"Save", "Cancel", "Don't Save"};
  sheet.window = view()->window();
  std::weak_ptr<ak::ViewController> weak =
      std::static_pointer_cast<ak::ViewController>(shared_from_this());
  sheet.completion = [weak, quitting](int answer) {
    if (auto self = std::static_pointer_cast<ContentSplitController>(weak.lock()))
      self->close_sheet_ended(answer, quitting);
  };
  pf::Alerts::run(sheet);
  return quitting ? CloseResult::TerminateLater : CloseResult::SheetShown;
}

void ContentSplitController::close_sheet_ended(int answer, bool quitting) {
  if (auto* d = App::delegate()) d->set_operate_modally(false);
  // Stays false for Cancel and for a failed save, both of which leave the editor open with its
  // text.
  bool proceed = false;
  if (answer == 0) {
    // Quitting goes ahead only when the note was written.
    if (save_editor()) {
      note_saved_or_cancelled();
      set_editing(false);
      proceed = true;
    }
  } else if (answer == 2) {
    editor_->document_edited(false);
    note_saved_or_cancelled();
    set_editing(false);
    proceed = true;
  }
  // A quit was answered TerminateLater, so the application is still waiting and must get its reply
  // for every button, Cancel included. A plain close has no one waiting.
  if (quitting) {
    if (auto* app = pf::Application::shared()) app->reply_to_application_should_terminate(proceed);
  }
}

// ---- Print, headings, sharing, divider ---------------------------------------------------------

void ContentSplitController::print_document(ak::UserInterfaceItem*) {
  // With nothing shown there is nothing to print.
  if (!is_currently_viewing() || !item_) return;
  PrintDocumentService(item_).execute();
}

pf::Array ContentSplitController::headers() {
  if (!preview_) return {};
  return preview_->headers();
}

void ContentSplitController::goto_header_clicked(ak::UserInterfaceItem* sender) {
  if (!sender || !is_currently_viewing_note()) return;
  // The menu item carries the anchor as its represented object; a sender without text there
  // scrolls nowhere.
  const auto anchor = sender->represented_object().text();
  if (anchor) preview_->scroll_view_to_anchor(*anchor);
}

// While editing, the attributed text is reduced to its plain string; while viewing, the result is
// the page file's URL as text.
pf::Value ContentSplitController::content_to_share() {
  if (editing_) return pf::Value(editor_->content_to_share().string());
  if (!item_ || !preview_) return {};
  if (auto url = preview_->content_to_share()) return pf::Value(url->absolute_string());
  return {};
}

std::vector<ak::SharingItem> ContentSplitController::sharing_items() {
  if (editing_) return {ak::SharingItem::attributed_text(editor_->content_to_share())};
  if (!item_ || !preview_) return {};
  if (auto url = preview_->content_to_share()) {
    // Only a URL that converts to a file path is offered. Both a missing URL and one without a
    // path lead to the alert below.
    if (const auto path = Categories::to_path(*url)) return {ak::SharingItem::file(*path)};
  }
  // A note or a folder is shown, but its page file could not be made: nothing is shared.
  const auto name = item_->filename();
  pf::AlertRequest alert;
  alert.message = "\u201C" + name + "\u201D cannot be shared";
  alert.informative = "Its page could not be prepared for sharing.";
  pf::Alerts::run(alert);
  return {};
}

void ContentSplitController::restore_autosaved_positions() {
  const auto width = Preferences::editor_saved_width();
  // No width has been kept yet, so the divider stays where the split view put it.
  if (!width) return;
  split_view().set_position_of_divider(static_cast<double>(*width), 0);
}

std::optional<int64_t> ContentSplitController::autosaved_divider_position() const {
  const pf::Value frames =
      pf::UserDefaults::standard()->object_for_key(ak::SplitView::autosave_key(AUTOSAVE_NAME()));
  // Expects one frame text per pane. A missing value, fewer than two entries or a text that does
  // not parse gives no position.
  if (!frames.is_array() || frames.as_array().size() < 2) return std::nullopt;
  const auto text = frames.as_array()[1].text();
  const auto pane = text ? ak::SplitView::parse_frame_text(*text) : std::nullopt;
  if (!pane) return std::nullopt;
  // The second pane's width in whole points ("799.0" gives 799).
  return static_cast<int64_t>(pane->first.size.width);
}

// ---- Responder -------------------------------------------------------------------------------

bool ContentSplitController::responds_to_action(const std::string& action) const {
  // The same three actions are listed in perform_action and validate_user_interface_item, and the
  // lists must change together: an action named only here would be accepted and then do nothing.
  return action == "printDocument:" || action == "goto_header_clicked:" ||
         action == "edit_or_save_menu:";
}

void ContentSplitController::perform_action(const std::string& action,
                                            ak::UserInterfaceItem& sender) {
  if (action == "printDocument:")
    print_document(&sender);
  else if (action == "goto_header_clicked:")
    goto_header_clicked(&sender);
  else if (action == "edit_or_save_menu:")
    edit_or_save_menu(&sender);
}

bool ContentSplitController::validate_user_interface_item(ak::UserInterfaceItem& item) {
  const std::string& action = item.action();
  if (action == "printDocument:") return is_currently_viewing();
  // Tests the item, not the mode: the headings stay available while a note is edited, unlike
  // printing.
  if (action == "goto_header_clicked:") return is_currently_viewing_note();
  if (action == "edit_or_save_menu:") return true;
  return false;
}

void ContentSplitController::set_editing(bool editing) {
  // Several paths clear the mode twice, once in display_item and once after it; this check keeps
  // the parent from being told again when nothing changed.
  if (editing_ == editing) return;
  editing_ = editing;
  // The history's Back and Forward are not offered while the editor is up: the toolbar's
  // segments follow at once, as the menu's items do at their next validation.
  if (parent_) parent_->editing_did_change();
}
