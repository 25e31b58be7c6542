/*
 * Answers the editor's key commands by name and changes the text through the editor's own
 * operations. do_command_by_selector picks the handler, and its answer decides whether the editor
 * still acts: false leaves the key to it. Return's edits are worked out by MarkdownStringHelper as
 * a MarkdownEdit and carried out by apply, while Tab and Shift-Tab go to the shared editor
 * commands.
 */
#include "macos/app/delegates/MarkdownEditorTextDelegate.h"

#include <algorithm>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"

using TextRange = MarkdownEditorOperations::TextRange;

bool MarkdownEditorTextDelegate::do_command_by_selector(std::string_view command) {
  if (command == "insertTab:") return insert_tab_command();
  if (command == "insertBacktab:") return insert_backtab_command();
  if (command == "insertNewline:") return insert_newline_command();
  if (command == "deleteBackward:") return delete_backward_command();
  // "moveToLeftEndOfLine:" and every other command: the editor's own.
  return false;
}

bool MarkdownEditorTextDelegate::insert_tab_command() {
  commands_.format_shift_right();
  return true;
}

bool MarkdownEditorTextDelegate::insert_backtab_command() {
  commands_.format_shift_left();
  return true;
}

// The undo group is closed first, even when continuation is switched off. A list item is tried
// before a block quote, and a plain Return follows when neither applies.
bool MarkdownEditorTextDelegate::insert_newline_command() {
  editor_.break_undo_coalescing();
  if (!Preferences::is_editor_auto_continue_block()) return false;
  if (insert_next_list_item(Preferences::is_editor_autoincrement_lists())) return true;
  return insert_next_blockquote_line();
}

bool MarkdownEditorTextDelegate::delete_backward_command() {
  if (!Preferences::is_editor_enable_matching_characters()) return false;
  const TextRange s = editor_.selection();
  // At the start of the text nothing lies before the cursor, and a selection is left to the
  // editor's own Delete.
  if (s.location <= 0 || s.length != 0) return false;
  const std::u16string& text = editor_.text();
  const std::u16string around = Categories::safe_substring(text, s.location - 1, 2);
  if (std::find(EMPTY_CHARACTER_PAIRS.begin(), EMPTY_CHARACTER_PAIRS.end(), around) !=
      EMPTY_CHARACTER_PAIRS.end()) {
    editor_.break_undo_coalescing();
    editor_.replace(Categories::make_safe_range(text, s.location - 1, 2), u"");
    return true;
  }
  // The fence is nine characters and the cursor stands after the first four, the three backticks
  // and their line end. With the cursor at 14 the range is 10 to 19, the closing line end
  // included.
  if (s.location >= 4 && Categories::safe_substring(text, s.location - 4, 9) == EMPTY_CODE_FENCE) {
    editor_.break_undo_coalescing();
    editor_.replace(Categories::make_safe_range(text, s.location - 4, 9), u"");
    return true;
  }
  return false;
}

// A refused removal stops the edit before anything is inserted, so the key falls back to the
// editor.
bool MarkdownEditorTextDelegate::apply(const std::optional<MarkdownEdit>& edit) {
  if (!edit) return false;
  if (edit->replace_range && !editor_.replace(*edit->replace_range, u"")) return false;
  if (!edit->insert_text.empty()) editor_.insert_text(edit->insert_text);
  return true;
}

bool MarkdownEditorTextDelegate::insert_next_list_item(bool autoincrement) {
  const TextRange s = editor_.selection();
  if (s.length > 0) return false;
  return apply(
      MarkdownStringHelper::md_insert_next_list_item(editor_.text(), s.location, autoincrement));
}

bool MarkdownEditorTextDelegate::insert_next_blockquote_line() {
  const TextRange s = editor_.selection();
  if (s.length > 0) return false;
  return apply(MarkdownStringHelper::md_get_blockquote_indent(editor_.text(), s.location));
}

bool MarkdownEditorTextDelegate::insert_next_indented_line() {
  const TextRange s = editor_.selection();
  if (s.length > 0) return false;
  // Read before the new line goes in, while the cursor is still on the line whose indent is
  // wanted.
  const std::u16string indent =
      MarkdownStringHelper::md_get_line_indent(editor_.text(), s.location);
  if (!editor_.insert_newline()) return false;
  editor_.insert_text(indent);
  return true;
}
