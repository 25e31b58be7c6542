#pragma once
// The Markdown editor: a plain-text view whose text column is centred at the maximum editor
// width, with the cursor and character questions that typing and the editing commands ask, the
// plain-text paste, the dated spark entry and the scroll that brings a line near the top.
//
// Positions are UTF-16 units of the view's text; a range argument left out is the selection.
// Character questions work on whole composed characters and never fail: positions outside the
// text give the empty text, false, or are clamped.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/TextView.h"

class MarkdownEditorTextView : public platform::appkit::TextView {
 public:
  using TextRange = platform::appkit::TextRange;

  // The find controller: plain state until the find bar is built.
  struct TextFinder {
    platform::appkit::TextView* client = nullptr;
    platform::appkit::View* find_bar_container = nullptr;
    bool incremental_searching_enabled = true;
  };

  // The distance between the top of the visible area and the line `scroll_cursor_to_top` shows.
  static constexpr double kScrollOffset = 200;

  MarkdownEditorTextView();
  static std::shared_ptr<MarkdownEditorTextView> make();
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  TextFinder& text_finder() { return text_finder_; }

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

  // The padding that centres the text column in a view of that width (never below the layout's
  // side inset).
  static double text_column_padding(double view_width);

 protected:
  void view_will_draw() override;

 private:
  TextRange range_or_selection(std::optional<TextRange> range) const {
    return range ? *range : selected_range();
  }
  TextFinder text_finder_;
};
