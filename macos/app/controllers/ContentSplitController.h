#pragma once
// The content area: the note editor and the preview side by side in a split view, of which only
// one shows at a time, the preview while viewing and the editor while editing. Every way into
// and out of the editor runs through here: showing an item chosen in the sidebar (a note under
// edit is saved first), opening a note for editing, saving, Edit/Save, cancelling, the spark
// command, emptying the area before an item leaves the library, and the close and quit-time
// save sheet.
//
// A save that fails keeps the note in the editor with its text and edited mark, and whatever
// asked to leave the editor is told so: a display does not happen, a pending quit is answered
// no, an item command stops before it touches the library. Leaving the editor without saving
// (Cancel, "Don't Save") clears the edited mark, so the dirty state is never read stale.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/appkit/SharingServicePicker.h"
#include "platform/appkit/SplitView.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class EditNoteController;
class MainController;
class Note;
class PreviewController;

class ContentSplitController : public platform::appkit::SplitViewController {
 public:
  static const std::string& AUTOSAVE_NAME();
  static constexpr bool TRACE = false;
  static constexpr double kPaneMinimum = 250;

  // What `close_window` answers: the termination reply when quitting, else whether the editor
  // closed at once (`Closed`) or a sheet now decides (`SheetShown`).
  enum class CloseResult { TerminateNow, TerminateLater, Closed, SheetShown };

  ContentSplitController();
  ~ContentSplitController() override;

  const std::shared_ptr<PreviewController>& preview_controller() const { return preview_; }
  const std::shared_ptr<EditNoteController>& editor_controller() const { return editor_; }
  MainController* parent_controller() const { return parent_; }
  void set_parent_controller(MainController* parent) { parent_ = parent; }
  const Concerns::NodePtr& item() const { return item_; }
  platform::appkit::SplitViewItem* editor_item() const { return editor_item_.get(); }
  platform::appkit::SplitViewItem* preview_item() const { return preview_item_.get(); }

  // ---- Viewing and editing ----
  // Shows the item (or nothing) in the preview and leaves the editor, saving a note under edit
  // first unless `refresh_wait`. False when that save failed: nothing changed. Showing nothing
  // clears the sidebar's selection, so no row stays highlighted beside the empty page.
  bool display_item(const Concerns::NodePtr& item, bool refresh_wait = false);
  void edit_note(const std::shared_ptr<Note>& note);
  // Empties the content area and drops the preview's children of the item. False when the note
  // under edit could not be saved: nothing changed, and the item must stay.
  bool remove_item(const Concerns::NodePtr& item);
  void add_spark(const std::shared_ptr<Note>& note);
  bool is_currently_editing() const { return editing_; }
  bool is_currently_viewing() const { return !editing_; }
  bool is_currently_viewing_note() const;
  bool is_document_dirty() const;
  // Whether the preview's page of the shown item has loaded (true when nothing is shown).
  bool is_page_loaded() const;
  // Whether that page has said it painted its first frame with its content and the view has
  // drawn it since (true when nothing is shown).
  bool is_page_painted() const;

  // ---- Commands ----
  // True when nothing was under edit or its save succeeded.
  bool save_menu(platform::appkit::UserInterfaceItem* sender = nullptr);
  void edit_or_save_menu(platform::appkit::UserInterfaceItem* sender = nullptr);
  void cancel_editing_menu(platform::appkit::UserInterfaceItem* sender = nullptr);
  // What the toolbar's Cancel and Edit › Cancel Editing run: with text not saved, a sheet asks
  // first (`discard_sheet_message`; "Keep Editing", the default and Escape's answer, or "Discard
  // Changes"), and only Discard Changes goes on to `cancel_editing_menu`; with nothing unsaved it
  // cancels at once. Nothing else brings typed text back once it is discarded.
  void cancel_editing_asking(platform::appkit::UserInterfaceItem* sender = nullptr);
  static std::string discard_sheet_message(const std::string& name);
  void toggle_live_preview_clicked(platform::appkit::UserInterfaceItem* sender = nullptr);
  // Leaves the editor without saving and shows the current item again.
  void note_saved_or_cancelled();

  // ---- Closing and quitting ----
  CloseResult close_window(bool quitting = false);
  static std::string close_sheet_message(const std::string& name);

  // ---- Print, headings, sharing, divider ----
  void print_document(platform::appkit::UserInterfaceItem* sender = nullptr);
  platform::foundation::Array headers();
  void goto_header_clicked(platform::appkit::UserInterfaceItem* sender);
  // The editor's text (the selection when there is one) while editing, else the preview's
  // shareable page file; nothing when nothing is shown.
  platform::foundation::Value content_to_share();
  // What the sharing picker offers: the editor's text (its selection when there is one) while a
  // note is edited, else the shown item's page file, made empty until a service takes it. None
  // when nothing is shown, and none, after an alert, when the page file cannot be made.
  std::vector<platform::appkit::SharingItem> sharing_items();
  bool can_collapse_subview() const { return false; }
  std::optional<int64_t> autosaved_divider_position() const;

  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;

 protected:
  void view_did_load() override;
  void view_did_appear() override;

 private:
  bool save_editor();
  void restore_autosaved_positions();
  void show_panes_for_viewing();
  void close_sheet_ended(int answer, bool quitting);
  void discard_sheet_ended(int answer, const Concerns::NodePtr& edited);

  MainController* parent_ = nullptr;
  std::shared_ptr<PreviewController> preview_;
  std::shared_ptr<EditNoteController> editor_;
  std::shared_ptr<platform::appkit::SplitViewItem> editor_item_;
  std::shared_ptr<platform::appkit::SplitViewItem> preview_item_;
  Concerns::NodePtr item_;
  bool editing_ = false;
  void set_editing(bool editing);
  bool initial_display_ = true;
};
