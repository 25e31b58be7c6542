#pragma once
// The Markdown editor's commands over the operations of an editor (MarkdownEditorOperations): the
// cursor and character questions, what typing does (brackets and quotes paired, closing characters
// stepped over, a code fence opened by a third backtick, Ctrl+[ and Ctrl+] shifting lines), the
// inline and block markup, tables, and the line selection and moves.
//
// Every command reached from a menu, the touch bar or a key command breaks undo coalescing first
// and then makes one replacement, so it is one undo step; what typing inserts joins the typing
// around it. A change the editor refuses (a read-only editor) ends the command: nothing else
// happens, the selection included. Markup commands add markers without looking for markers
// already there; only the heading commands toggle.
//
// Line commands work on the whole lines the selection touches, line feeds included (the cursor's
// line without a selection; nothing at the end of a text that ends with a line feed).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/vezodazi_zazivu/helpers/MarkdownStringHelper.h"
#include "macos/app/views/MarkdownEditorOperations.h"
#include "platform/appkit/KeyEvent.h"

class MarkdownEditorCommands {
 public:
  using TextRange = MarkdownEditorOperations::TextRange;
  using ListKind = MarkdownStringHelper::ListKind;

  // Where the wrap leaves the cursor: `offset` from the start of the inserted text (from its end
  // when negative, -1 being just before its last character); none leaves it after the insertion.
  // It applies after wrapping a selection only when `always_offset`.
  struct Placement {
    std::optional<int64_t> offset;
    bool always_offset = false;
  };

  static const std::u16string_view SAMPLE_TABLE;
  static const std::u16string_view LOREM_IPSUM;

  explicit MarkdownEditorCommands(MarkdownEditorOperations& editor) : editor_(editor) {}

  // ---- Cursor and character questions (a range left out is the selection) ----
  void advance_cursor(std::optional<TextRange> range = std::nullopt);
  bool is_anything_selected(std::optional<TextRange> range = std::nullopt) const;
  std::u16string next_char(std::optional<TextRange> range = std::nullopt) const;
  std::u16string prev_char(std::optional<TextRange> range = std::nullopt) const;
  bool is_next_char_is(std::u16string_view c, std::optional<TextRange> range = std::nullopt) const;
  bool is_prev_char_is(std::u16string_view c, std::optional<TextRange> range = std::nullopt) const;
  bool is_end_of_string(std::optional<TextRange> range = std::nullopt, int64_t offset = 0) const;
  bool is_beginning_of_string(std::optional<TextRange> range = std::nullopt,
                              int64_t offset = 0) const;
  bool is_start_of_line(std::optional<TextRange> range = std::nullopt) const;

  // ---- Typing ----
  // One key press: true when it was handled here, false to let the editor type it. Ctrl+[ and
  // Ctrl+] shift lines always; the pairing rules act while matching characters are on.
  bool interpret_key_event(const platform::appkit::KeyEvent& event);
  // The line holds exactly two backticks before the cursor.
  bool should_insert_code_block() const;
  // Whether the character occurs an even number of times in the lines the range touches.
  bool is_char_balanced(std::u16string_view c, std::optional<TextRange> range = std::nullopt) const;
  // The spaces to the next tab stop, typed at the cursor.
  bool insert_spaces_for_tab();

  // ---- Inline markup ----
  void insert_surrounding_markdown(std::u16string_view open, std::u16string_view close,
                                   std::optional<Placement> placement = std::nullopt);
  void format_bold();
  void format_italic();
  void format_inline_code();
  void format_strikethrough();
  void format_comment();
  void format_link();
  void format_image();
  void format_lorem();

  // ---- Block markup ----
  // Level 1 to 6 on the line of the selection's start: the same level's marker is removed, another
  // level's replaced, and a line without one gets it.
  void insert_heading(int level);
  void format_heading(int level);
  void format_shift_right();
  void format_shift_left();
  void format_blockquote();
  void format_list(ListKind kind);
  void format_code_block();

  // ---- Tables ----
  void format_insert_table();
  void format_cleanup_table();

  // ---- Lines ----
  void select_line();
  // The touched lines change places with the line above (below); the selection stays on them.
  // Nothing moves past the start or the end of the text, and lines stay apart when the last line
  // has no line feed: the text keeps or lacks its final line feed as before.
  void move_line_up();
  void move_line_down();

  // The whole lines the range touches.
  TextRange line_range(TextRange range) const;

 private:
  TextRange selection_or(std::optional<TextRange> range) const {
    return range ? *range : editor_.selection();
  }
  std::u16string substring(TextRange range) const;
  void wrap_action(std::u16string_view open, std::u16string_view close,
                   std::optional<Placement> placement = std::nullopt);

  MarkdownEditorOperations& editor_;
};
