#pragma once
// The Markdown editor: a plain-text view whose text column is centred at the maximum editor
// width, with the editing commands (MarkdownEditorCommands: typing aids, markup, tables, line
// moves), the key commands (MarkdownEditorTextDelegate: Tab, Shift-Tab, Return, Delete), Markdown
// drops, the find bar, the text-checking switches kept in the preferences, the plain-text paste,
// the dated spark entry and the scroll that brings a line near the top.
//
// The view is a Responder: its actions (MarkdownEditorActions.h) reach it along the responder
// chain from menus and the touch bar, and it validates them. Key presses reach its key hook before
// the widget's own handling: Ctrl+[ and Ctrl+] shift lines (taken before window shortcuts on
// those keys), typed brackets and quotes pair; Ctrl+F, Ctrl+G and Ctrl+Shift+G find, and Escape
// hides the find bar, when no window shortcut takes those keys first.
//
// Drops become Markdown at the character under the drop point, inserted as typed text and left
// selected: a link with its title ("text/x-moz-url") a link, or an image link for an address
// ending in ".jpg", ".png" or ".gif" (exactly so); the first "text/uri-list" entry an image link
// when it is a local image file, or the address itself (an image link for an image) when it is
// no local file; else the plain text ("text/plain"). Carriage returns become line feeds. Other
// drags get the standard drop.
//
// Positions are UTF-16 units of the view's text; a range argument left out is the selection.
// Character questions work on whole composed characters and never fail: positions outside the
// text give the empty text, false, or are clamped.

#include <memory>
#include <optional>
#include <string>

#include "macos/app/delegates/MarkdownEditorTextDelegate.h"
#include "macos/app/views/MarkdownEditorCommands.h"
#include "macos/app/views/MarkdownEditorOperations.h"
#include "platform/appkit/TextFinder.h"
#include "platform/appkit/TextView.h"

class MarkdownEditorTextView : public platform::appkit::TextView {
 public:
  using TextRange = platform::appkit::TextRange;

  // The distance between the top of the visible area and the line `scroll_cursor_to_top` shows.
  static constexpr double kScrollOffset = 200;

  MarkdownEditorTextView();
  static std::shared_ptr<MarkdownEditorTextView> make();
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  platform::appkit::TextFinder& text_finder() { return text_finder_; }
  MarkdownEditorCommands& commands() { return commands_; }
  MarkdownEditorTextDelegate& text_delegate() { return delegate_; }

  // ---- Cursor and character questions ----
  void advance_cursor(std::optional<TextRange> range = std::nullopt);
  bool is_anything_selected(std::optional<TextRange> range = std::nullopt) const;
  std::string next_char(std::optional<TextRange> range = std::nullopt) const;
  std::string prev_char(std::optional<TextRange> range = std::nullopt) const;
  bool is_next_char_is(std::string_view character,
                       std::optional<TextRange> range = std::nullopt) const;
  bool is_prev_char_is(std::string_view character,
                       std::optional<TextRange> range = std::nullopt) const;
  bool is_end_of_string(std::optional<TextRange> range = std::nullopt, int64_t offset = 0) const;
  bool is_beginning_of_string(std::optional<TextRange> range = std::nullopt,
                              int64_t offset = 0) const;
  bool is_start_of_line(std::optional<TextRange> range = std::nullopt) const;

  // ---- Commands ----
  // The clipboard's plain text replaces the selection as one undo step, its line ends made line
  // feeds.
  void paste();
  // A level-six heading with the date and time, at the start or at the end of the text as the
  // preferences say, set off by a thematic break; the caret goes after it.
  void insert_spark_entry();
  // Scrolls so that the range's line stands kScrollOffset below the top of the visible area.
  void scroll_cursor_to_top(TextRange range);
  // The find action of the sender's tag, with the find bar in the enclosing scroll view.
  void perform_text_finder_action(platform::appkit::UserInterfaceItem& sender);
  // The text a drop inserts, read from the drag's data; nothing when no kind of Markdown drop
  // applies.
  static std::optional<std::u16string> text_for_drop(
      const platform::appkit::DraggingPasteboard& pasteboard);
  // Inserts the text (carriage returns made line feeds) at the character under the point of the
  // visible area, as typed text, and selects it.
  void insert_text_at_dropped_point(const platform::appkit::Point& point, std::u16string_view text);

  // ---- Actions (Responder) ----
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;

  // The padding that centres the text column in a view of that width (never below the layout's
  // side inset).
  static double text_column_padding(double view_width);

 protected:
  void view_will_draw() override;
  void text_did_change() override;
  bool interpret_key_event(const platform::appkit::KeyEvent& event) override;
  bool do_command_by_selector(const std::string& command) override;
  bool claims_key_event(const platform::appkit::KeyEvent& event,
                        const std::string& command) override;
  bool perform_drag_operation(const platform::appkit::DraggingPasteboard& pasteboard,
                              const platform::appkit::Point& location) override;

 private:
  // The view's side of the editing commands.
  class Operations : public MarkdownEditorOperations {
   public:
    explicit Operations(MarkdownEditorTextView& view) : view_(view) {}
    const std::u16string& text() const override { return view_.string16(); }
    TextRange selection() const override { return view_.selected_range(); }
    void select(TextRange range) override { view_.set_selected_range(range); }
    bool replace(TextRange range, std::u16string_view text) override {
      return view_.insert_text(text, range);
    }
    void break_undo_coalescing() override { view_.break_undo_coalescing(); }

   private:
    MarkdownEditorTextView& view_;
  };

  Operations operations_{*this};
  MarkdownEditorCommands commands_{operations_};
  MarkdownEditorTextDelegate delegate_{operations_, commands_};
  platform::appkit::TextFinder text_finder_;
};
