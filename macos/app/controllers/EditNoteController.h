#pragma once
// The editor pane: opens a note in the Markdown editor with the editor theme and highlighting,
// puts the caret back where the user left it, tracks unsaved changes, saves, and asks what to do
// when another program changes the note.
//
// The dirty state is the window's edited mark (and the toolbar's Save button): typing sets it, a
// save clears it, and undo and redo set it by whether they land on the text last saved (the undo
// history's save point; a save ends the typing step). Nothing compares texts.
//
// Saving writes the file only when the pane is dirty, through the note's guarded in-place save,
// with every line keeping its own line end (see LineEnds). A save that cannot write leaves the
// pane dirty and tells the user which file and why; a clean save writes nothing, yet stores the
// caret and its line, saves the index and announces "ContentChanged", so the page is rebuilt at
// the caret's line. A note whose file is not UTF-8 text, or cannot be read, opens empty and
// read-only with a notice saying why, and is never written.
//
// Changes made by other programs: the pane remembers the state of the note's file (size, time,
// digest of the bytes) that its text came from, as loaded or saved, and as the user last answered
// a question about it. A change on disk brings up a sheet (Reload, Don't Reload) unless the file
// is in that state; a change that comes while the sheet is up is asked about once it is
// answered. A save that finds the file in any other state asks first (Save Anyway, Reload,
// Cancel), and the write itself is refused when the file changed after that look, so the text is
// never written over bytes the user was not asked about. Reload is one undoable step: undo gives
// back the text from before it.
//
// While the pane is shown it follows the editor settings (font, theme, highlighting, maximum
// width), its text changes, undo and redo, and changes of the note on disk; it lets go of all of
// them when it disappears.

#include <memory>
#include <optional>
#include <string>

#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/delegates/TouchbarEdit.h"
#include "macos/app/helpers/LineEnds.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/FileState.h"

class EditNoteLayout;
class MarkdownEditorTextView;
class Note;

class EditNoteController : public platform::appkit::ViewController, public TouchbarEdit {
 public:
  EditNoteController();
  ~EditNoteController() override;
  static std::shared_ptr<EditNoteController> make();
  // What the highlighters of controllers made from now on run on (tests and benchmarks).
  static void set_highlighter_environment(MarkdownHighlighter::Environment environment);
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // ---- What the pane holds ----
  const std::shared_ptr<Note>& item() const { return item_; }
  void set_item(std::shared_ptr<Note> note) { item_ = std::move(note); }
  const std::shared_ptr<MarkdownHighlighter>& mdhighlighter();
  const std::shared_ptr<MarkdownEditorTextView>& edit_field();
  EditNoteLayout* layout() const { return layout_.get(); }
  bool needs_redraw() const { return needs_redraw_; }
  bool saved_prev() const { return saved_prev_; }
  bool handling_content_on_disk_change() const { return handling_content_on_disk_change_; }
  // Whether the editor holds changes that are not saved (the window's edited mark, when it is
  // in a window).
  bool is_document_edited() const { return document_edited_; }

  // ---- Loading ----
  // Loads the note, read afresh, with the current theme, and highlights what is visible.
  void prepare_view(const std::shared_ptr<Note>& note);
  // The editor's whole text becomes the text (nothing: empty); a load, not an edit.
  void set_content(const std::optional<std::string>& text);
  // A copy of the editor's text.
  std::string content() const;
  // The caret goes to the line a page asked for, else to the stored position (clamped into the
  // text), and the editor scrolls it near the top and takes the keyboard focus.
  void restore_cursor();
  // The reason the note cannot be edited, when it cannot.
  const std::optional<std::string>& read_only_reason() const { return read_only_reason_; }
  // The state of the note's file that the editor's text is known against (see above).
  const platform::foundation::FileState& disk_state() const { return disk_state_; }

  // ---- Dirty state and saving ----
  void document_edited(bool edited = true);
  // True when the file holds the editor's text afterwards (written, or a read-only note); false
  // also when the user, asked about a change on disk, cancelled or took the file's text.
  bool save_content();
  void add_spark_entry();
  // The text to share: the selection when there is one, else the whole text, with its look.
  platform::foundation::AttributedString content_to_share();

  // ---- Settings ----
  void set_editor_theme(const std::string& name);
  void save_editor_width();
  // The sheet about a change on disk (nothing when the file is as the editor knows it).
  void file_changed_while_editing();

  // The texts of the questions about a change on disk.
  static constexpr const char* kChangedOnDiskMessage = "The file was changed on disk";
  // A change that came while the sheet about an earlier one was up.
  static constexpr const char* kChangedOnDiskAgainMessage = "The file was changed on disk again";
  static constexpr const char* kChangedOnDiskInformative =
      "Would you like to reload the file from disk?  If you have any unsaved changes, they will "
      "be lost.";

  // ---- What the preview children answer too ----
  void refresh(const platform::foundation::Dictionary& options = {});
  void refresh_if_needed(const platform::foundation::Dictionary& options = {});
  bool refresh_needed() const { return needs_redraw_; }
  void clean_up() {}

 protected:
  void load_view() override;
  void view_will_appear() override;
  void view_did_appear() override;
  void view_will_disappear() override;

 private:
  void observe_while_shown();
  void stop_observing();
  void report_save_failure(const std::string& title, const std::string& reason);
  // The note's file now (nothing there: a state that does not exist).
  platform::foundation::FileState current_disk_state() const;
  void set_disk_state(const platform::foundation::FileState& state);
  // Before the editor's text goes over the file: true when the file is as the editor knows it,
  // or the user said to save anyway; false when the user cancelled or reloaded.
  bool may_write_over_disk();
  void ask_about_change_on_disk(bool again);
  void reload_from_disk();
  // The editor's text becomes the text as one undo step (only the part that differs changes),
  // and that text is the saved one.
  void replace_text_as_saved(const std::string& text);

  std::shared_ptr<Note> item_;
  std::shared_ptr<EditNoteLayout> layout_;
  std::shared_ptr<MarkdownEditorTextView> edit_field_;
  std::shared_ptr<MarkdownHighlighter> mdhighlighter_;
  LineEnds line_ends_;
  std::optional<std::string> read_only_reason_;
  bool needs_redraw_ = false;
  bool saved_prev_ = false;
  bool handling_content_on_disk_change_ = false;
  bool asking_before_save_ = false;
  bool document_edited_ = false;
  platform::foundation::FileState disk_state_;
  uint64_t disk_state_serial_ = 0;  // moves with every new `disk_state_`

  Kamuvet::NotificationCenter::Token font_observer_, theme_observer_, highlighting_observer_,
      editor_observer_, undo_observer_, redo_observer_, change_observer_, content_on_disk_observer_;
};
