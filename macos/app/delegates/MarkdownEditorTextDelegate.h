#pragma once
// The editor's key commands, asked before the editor performs one of its own: Tab and Shift-Tab
// shift the touched lines right and left (never a tab character), Return continues the list item
// or block quote the cursor is in, and Delete removes an empty pair of brackets or quotes, or an
// empty code fence, in one stroke. A command answers whether it handled the key; when it did not,
// the editor does what it always does.
//
// It works over the operations of an editor (MarkdownEditorOperations) and the commands over them,
// so it needs no widget. The settings are read at every key: continuation
// ("editor_auto_continue_block"), counting up ("editor_autoincrement_lists") and the one-stroke
// Delete ("editor_enable_matching_characters").

#include <array>
#include <string>
#include <string_view>

#include "macos/app/views/MarkdownEditorCommands.h"

class MarkdownEditorTextDelegate {
 public:
  // The pairs Delete removes together, the cursor between them.
  static constexpr std::array<std::u16string_view, 6> EMPTY_CHARACTER_PAIRS{u"\"\"", u"''", u"``",
                                                                            u"()",   u"[]", u"{}"};
  // The empty fence that a third backtick makes, the cursor on its middle line.
  static constexpr std::u16string_view EMPTY_CODE_FENCE = u"```\n\n```\n";

  MarkdownEditorTextDelegate(MarkdownEditorOperations& editor, MarkdownEditorCommands& commands)
      : editor_(editor), commands_(commands) {}

  // A command of the editor ("insertTab:", "insertBacktab:", "insertNewline:",
  // "deleteBackward:", ...): true when handled here.
  bool do_command_by_selector(std::string_view command);

  // Return's continuations: true when they changed the text.
  bool insert_next_list_item(bool autoincrement = true);
  bool insert_next_blockquote_line();
  // A line end followed by the white space that began the cursor's line.
  bool insert_next_indented_line();

 private:
  bool insert_tab_command();
  bool insert_backtab_command();
  bool insert_newline_command();
  bool delete_backward_command();
  bool apply(const std::optional<MarkdownEdit>& edit);

  MarkdownEditorOperations& editor_;
  MarkdownEditorCommands& commands_;
};
