#pragma once
// What the editing commands need of an editor: its text and selection, and edits made the way
// typing makes them. The Markdown editor text view answers them; the commands never touch a widget,
// so they work over any editor that does.
//
// Positions are UTF-16 units of the text, which holds line feeds as its only line ends. An edit
// goes through `insert_text`: the text replaces the selection or the range, is recorded for undo
// and announced like typing, and leaves the caret after it; it answers false when the editor
// refuses the change (a read-only editor refuses every one). `break_undo_coalescing` makes the
// next change begin an undo step of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/TextRanges.h"

class MarkdownEditorOperations {
 public:
  using TextRange = platform::foundation::text::Utf16Range;

  virtual ~MarkdownEditorOperations() = default;
  virtual const std::u16string& text() const = 0;
  virtual TextRange selection() const = 0;
  virtual void select(TextRange range) = 0;
  virtual bool replace(TextRange range, std::u16string_view replacement) = 0;
  virtual void break_undo_coalescing() = 0;
  // The editor's own line end at the caret, as the Return key types it.
  virtual bool insert_newline() { return replace(selection(), u"\n"); }

  bool insert_text(std::u16string_view text) { return replace(selection(), text); }
  int64_t length() const { return static_cast<int64_t>(text().size()); }
};
