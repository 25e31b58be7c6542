#include "macos/app/views/MarkdownEditorTextView.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/foundation/DateFormatter.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

MarkdownEditorTextView::MarkdownEditorTextView() {
  text_finder_.client = this;
}

std::shared_ptr<MarkdownEditorTextView> MarkdownEditorTextView::make() {
  return std::make_shared<MarkdownEditorTextView>();
}

pf::ClassInfo& MarkdownEditorTextView::klass() {
  static pf::ClassInfo& c = [&]() -> pf::ClassInfo& {
    pf::ClassInfo& cls = pf::ClassRegistry::define("MarkdownEditorTextView", &ak::TextView::klass());
    cls.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
      return pf::Value(std::static_pointer_cast<pf::Object>(MarkdownEditorTextView::make()));
    });
    return cls;
  }();
  return c;
}

// ---- Cursor and character questions ------------------------------------------------------------

void MarkdownEditorTextView::advance_cursor(std::optional<TextRange> range) {
  const TextRange r = range_or_selection(range);
  const TextRange next = Categories::make_safe_range(std::u16string_view(string16()), r.location, 1);
  set_selected_range(TextRange{next.end(), 0});
}

bool MarkdownEditorTextView::is_anything_selected(std::optional<TextRange> range) const {
  return range_or_selection(range).length > 0;
}

std::string MarkdownEditorTextView::next_char(std::optional<TextRange> range) const {
  const TextRange r = range_or_selection(range);
  if (r.length > 0) return {};
  return pf::text::utf8(Categories::next_char(std::u16string_view(string16()), r.location));
}

std::string MarkdownEditorTextView::prev_char(std::optional<TextRange> range) const {
  const TextRange r = range_or_selection(range);
  if (r.length > 0) return {};
  return pf::text::utf8(Categories::prev_char(std::u16string_view(string16()), r.location));
}

bool MarkdownEditorTextView::is_next_char_is(std::string_view character,
                                             std::optional<TextRange> range) const {
  const TextRange r = range_or_selection(range);
  if (r.length > 0) return false;
  return Categories::is_next_char_is(std::u16string_view(string16()),
                                     std::u16string_view(pf::text::utf16(character)), r.location);
}

bool MarkdownEditorTextView::is_prev_char_is(std::string_view character,
                                             std::optional<TextRange> range) const {
  const TextRange r = range_or_selection(range);
  if (r.length > 0) return false;
  return Categories::is_prev_char_is(std::u16string_view(string16()),
                                     std::u16string_view(pf::text::utf16(character)), r.location);
}

bool MarkdownEditorTextView::is_end_of_string(std::optional<TextRange> range,
                                              int64_t offset) const {
  return range_or_selection(range).location + offset >= length();
}

bool MarkdownEditorTextView::is_beginning_of_string(std::optional<TextRange> range,
                                                    int64_t offset) const {
  return range_or_selection(range).location - offset <= 0;
}

bool MarkdownEditorTextView::is_start_of_line(std::optional<TextRange> range) const {
  const int64_t position = range_or_selection(range).location;
  return Categories::start_of_line_position(std::u16string_view(string16()), position) == position;
}

// ---- Commands ----------------------------------------------------------------------------------

void MarkdownEditorTextView::paste() {
  paste_as_plain_text();
}

void MarkdownEditorTextView::insert_spark_entry() {
  const std::string when = RoridUrov::string_with_style(
      pf::Date::now(), pf::DateFormatterStyle::Medium, pf::DateFormatterStyle::Medium);
  const std::u16string entry = pf::text::utf16("###### " + when + "\n\n");
  const std::u16string separator = u"\n\n---\n\n";
  if (Preferences::is_sparks_append_top()) {
    set_selected_range(TextRange{0, 0});
    insert_text(std::u16string_view(separator));
    set_selected_range(TextRange{0, 0});
    insert_text(std::u16string_view(entry));
    set_selected_range(TextRange{static_cast<int64_t>(entry.size()), 0});
  } else {
    set_selected_range(TextRange{length(), 0});
    insert_text(std::u16string_view(separator));
    insert_text(std::u16string_view(entry));
    set_selected_range(TextRange{length(), 0});
  }
}

void MarkdownEditorTextView::scroll_cursor_to_top(TextRange range) {
  scroll_range_to_top(range, kScrollOffset);
}

double MarkdownEditorTextView::text_column_padding(double view_width) {
  double candidate = 0;
  if (auto limit = Preferences::editor_max_width())
    candidate = (view_width - static_cast<double>(*limit)) / 2;
  return std::max(candidate, static_cast<double>(EditNoteLayout::TEXT_INSET_LEFT_RIGHT));
}

void MarkdownEditorTextView::view_will_draw() {
  // The view's width is what the text may take: without the scroller beside it.
  const QScrollBar* scroller = text_edit()->verticalScrollBar();
  const int width = text_edit()->width() - (scroller->isVisible() ? scroller->width() : 0);
  set_line_fragment_padding(text_column_padding(width));
}
