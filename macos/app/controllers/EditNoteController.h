#pragma once
// The editor pane: opens a note in the Markdown editor with the editor theme and highlighting,
// puts the caret back where the user left it, tracks unsaved changes, saves, and asks what to do
// when another program changes the note.
//
// The dirty state is the window's edited mark (and the toolbar's Save button): typing sets it, a
// save clears it, and so does undoing back to the loaded text when no save came between. Nothing
// compares texts: the mark is what the last change said.
//
// Saving writes the file only when the pane is dirty, through the note's guarded in-place save,
// with every line keeping its own line end (see LineEnds). A save that cannot write leaves the
// pane dirty and tells the user which file and why; a clean save writes nothing, yet stores the
// caret and its line, saves the index and announces "ContentChanged", so the page is rebuilt at
// the caret's line. A note whose file is not UTF-8 text, or cannot be read, opens empty and
// read-only with a notice saying why, and is never written.
//
// While the pane is shown it follows the editor settings (font, theme, highlighting, maximum
// width), its text changes and undo, and changes of the note on disk; it lets go of all of them
// when it disappears.

#include <memory>
#include <optional>
#include <string>

#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/delegates/TouchbarEdit.h"
#include "macos/app/helpers/LineEnds.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/AttributedString.h"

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

  // ---- Dirty state and saving ----
  void document_edited(bool edited = true);
  // True when the file holds the editor's text afterwards (written, or nothing to write).
  bool save_content();
  void add_spark_entry();
  // The text to share: the selection when there is one, else the whole text, with its look.
  platform::foundation::AttributedString content_to_share();

  // ---- Settings ----
  void set_editor_theme(const std::string& name);
  void save_editor_width();
  void file_changed_while_editing();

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
  void reload_from_disk();

  std::shared_ptr<Note> item_;
  std::shared_ptr<EditNoteLayout> layout_;
  std::shared_ptr<MarkdownEditorTextView> edit_field_;
  std::shared_ptr<MarkdownHighlighter> mdhighlighter_;
  LineEnds line_ends_;
  std::optional<std::string> read_only_reason_;
  bool needs_redraw_ = false;
  bool saved_prev_ = false;
  bool handling_content_on_disk_change_ = false;
  bool document_edited_ = false;

  Kamuvet::NotificationCenter::Token font_observer_, theme_observer_, highlighting_observer_,
      editor_observer_, undo_observer_, change_observer_, content_on_disk_observer_;
};
