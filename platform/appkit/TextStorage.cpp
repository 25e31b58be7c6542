/*
 * Stores a text's attributes as sorted runs laid over UTF-16 positions, each run holding a start
 * and an index into a table of distinct styles. A run ends where the next one starts, and the
 * first starts at 0 even when the text is empty. Attribute changes cut runs at the range's edges,
 * swap style indices, merge equal neighbours and then report the range. Reports go to a callback,
 * at once or joined into one range when the outermost editing batch ends. Edits of the characters
 * move the runs along but do not call it.
 */
#include "platform/appkit/TextStorage.h"

#include <algorithm>
#include <unordered_map>

namespace platform::appkit {

// ---- TextAttributes ----------------------------------------------------------------------------

void TextAttributes::add(const TextAttributes& other) {
  if (other.foreground) foreground = other.foreground;
  if (other.background) background = other.background;
  if (other.underline) underline = other.underline;
  if (other.link) link = other.link;
  // A new font starts with only the traits that come with it. Without a font the traits are joined
  // to those present, so adding attributes can turn bold on but never off.
  if (other.font) {
    font = other.font;
    font_traits = 0;
  }
  font_traits |= other.font_traits;
}

void TextAttributes::remove(TextAttribute name) {
  switch (name) {
    case TextAttribute::Foreground:
      foreground.reset();
      break;
    case TextAttribute::Background:
      background.reset();
      break;
    case TextAttribute::Underline:
      underline.reset();
      break;
    case TextAttribute::Link:
      link.reset();
      break;
    case TextAttribute::Font:
      // Without a font of its own the text has the view's, which carries no traits.
      font.reset();
      font_traits = 0;
      break;
  }
}

// Clearing comes before setting, so a mask that holds both bold and unbold ends up bold. Other
// bits in the mask are ignored.
void TextAttributes::apply_font_traits(unsigned mask) {
  if (mask & kUnboldFontMask) font_traits &= ~static_cast<unsigned>(kBoldFontMask);
  if (mask & kUnitalicFontMask) font_traits &= ~static_cast<unsigned>(kItalicFontMask);
  font_traits |= mask & (kBoldFontMask | kItalicFontMask);
}

// ---- TextStorage -------------------------------------------------------------------------------

TextStorage::TextStorage() : runs_{{0, 0}}, styles_{TextAttributes{}} {}

// The end is computed from the original location, so a part cut off at the front is not made up at
// the back: in a text of 10, {-3, 5} becomes {0, 2} and {8, 5} becomes {8, 2}. A negative length
// counts as 0.
TextRange TextStorage::clamp(TextRange range) const {
  const int64_t len = length();
  const int64_t start = std::clamp<int64_t>(range.location, 0, len);
  const int64_t end = std::clamp<int64_t>(range.location + std::max<int64_t>(range.length, 0), start, len);
  return TextRange{start, end - start};
}

// Equal attributes share one index, which lets runs be compared by number alone. Entries are not
// altered once added, so index 0 stays the plain style.
uint32_t TextStorage::intern(const TextAttributes& attributes) {
  for (size_t i = 0; i < styles_.size(); ++i)
    if (styles_[i] == attributes) return static_cast<uint32_t>(i);
  styles_.push_back(attributes);
  return static_cast<uint32_t>(styles_.size() - 1);
}

// Returns the index of the run that starts at the position, cutting a run in two if needed. A
// position at or past the end gives runs_.size(), which serves as an exclusive bound.
size_t TextStorage::split_at(int64_t position) {
  if (position <= 0) return 0;
  if (position >= length()) return runs_.size();
  auto it = std::upper_bound(runs_.begin(), runs_.end(), position,
                             [](int64_t p, const RunStart& r) { return p < r.start; });
  size_t i = static_cast<size_t>(it - runs_.begin()) - 1;
  if (runs_[i].start == position) return i;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i + 1), RunStart{position, runs_[i].style});
  return i + 1;
}

// Compares each run from first through last, inclusive, with the one kept before it. Three runs of
// equal style at 0, 3 and 5, merged around (1, 2), leave only the one at 0.
void TextStorage::merge_around(size_t first, size_t last) {
  if (runs_.empty()) return;
  const size_t lo = first > 0 ? first - 1 : 0;
  const size_t hi = std::min(last + 1, runs_.size());
  if (hi <= lo + 1) return;
  size_t write = lo + 1;
  for (size_t read = lo + 1; read < hi; ++read)
    if (runs_[read].style != runs_[write - 1].style) runs_[write++] = runs_[read];
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(write),
              runs_.begin() + static_cast<std::ptrdiff_t>(hi));
}

template <class F>
void TextStorage::change_styles(TextRange range, F transform) {
  const TextRange r = clamp(range);
  if (r.length == 0) return;
  // The earlier edge is cut first: the second cut lies behind it and cannot shift that index.
  const size_t first = split_at(r.location);
  const size_t last = split_at(r.end());
  std::unordered_map<uint32_t, uint32_t> memo;
  for (size_t i = first; i < last; ++i) {
    const uint32_t old_style = runs_[i].style;
    auto found = memo.find(old_style);
    if (found == memo.end()) {
      // Works on a copy because the table entry may be shared by runs outside the range. The memo
      // transforms each style once, however many runs use it.
      TextAttributes changed = styles_[old_style];
      transform(changed);
      found = memo.emplace(old_style, intern(changed)).first;
    }
    runs_[i].style = found->second;
  }
  merge_around(first, last);
  note_changed(r);
}

void TextStorage::add_attributes(const TextAttributes& attributes, TextRange range) {
  change_styles(range, [&](TextAttributes& a) { a.add(attributes); });
}

void TextStorage::remove_attribute(TextAttribute name, TextRange range) {
  change_styles(range, [&](TextAttributes& a) { a.remove(name); });
}

void TextStorage::apply_font_traits(unsigned mask, TextRange range) {
  change_styles(range, [&](TextAttributes& a) { a.apply_font_traits(mask); });
}

void TextStorage::clear_attributes(TextRange range) {
  change_styles(range, [](TextAttributes& a) { a = TextAttributes{}; });
}

void TextStorage::copy_attributes(const TextStorage& source, TextRange range) {
  const TextRange r = clamp(range);
  if (r.length == 0) return;
  std::vector<RunStart> fresh;
  for (const auto& run : source.runs_in(TextRange{0, r.length}))
    fresh.push_back(RunStart{r.location + run.range.location, intern(*run.attributes)});
  const size_t first = split_at(r.location);
  const size_t last = split_at(r.end());
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
              runs_.begin() + static_cast<std::ptrdiff_t>(last));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
  merge_around(first, first + fresh.size());
  note_changed(r);
}

TextStorage TextStorage::of_length(int64_t length) {
  TextStorage storage;
  storage.text_.assign(static_cast<size_t>(std::max<int64_t>(length, 0)), u' ');
  return storage;
}

const TextAttributes& TextStorage::attributes_at(int64_t index, TextRange* effective_range) const {
  static const TextAttributes kNone;
  if (index < 0 || index >= length()) {
    if (effective_range) *effective_range = TextRange{std::clamp<int64_t>(index, 0, length()), 0};
    return kNone;
  }
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](int64_t p, const RunStart& r) { return p < r.start; });
  // The last run starting at or before the index contains it; the run at 0 guarantees there is
  // one.
  const size_t i = static_cast<size_t>(it - runs_.begin()) - 1;
  if (effective_range) {
    const int64_t end = i + 1 < runs_.size() ? runs_[i + 1].start : length();
    *effective_range = TextRange{runs_[i].start, end - runs_[i].start};
  }
  return styles_[runs_[i].style];
}

std::vector<TextStorage::Run> TextStorage::runs_in(TextRange range) const {
  std::vector<Run> out;
  const TextRange r = clamp(range);
  if (r.length == 0) return out;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), r.location,
                             [](int64_t p, const RunStart& run) { return p < run.start; });
  for (size_t i = static_cast<size_t>(it - runs_.begin()) - 1; i < runs_.size(); ++i) {
    const int64_t start = std::max(runs_[i].start, r.location);
    const int64_t end = std::min(i + 1 < runs_.size() ? runs_[i + 1].start : length(), r.end());
    if (start >= r.end()) break;
    // The piece points into the style table instead of holding a copy, so it must not be kept past
    // a set_string, which replaces the table.
    if (end > start) out.push_back(Run{TextRange{start, end - start}, &styles_[runs_[i].style]});
  }
  return out;
}

void TextStorage::begin_editing() {
  ++editing_;
}

void TextStorage::end_editing() {
  if (editing_ == 0) return;
  if (--editing_ > 0 || !dirty_) return;
  const TextRange changed = *dirty_;
  // Cleared before the callback, so that a batch opened from within it starts with no range of its
  // own.
  dirty_.reset();
  if (attributes_changed_) attributes_changed_(changed);
}

void TextStorage::end_editing_quietly() noexcept {
  try {
    end_editing();
  } catch (...) {
    // Unwinding already: the view shows the rest at its next change.
  }
}

void TextStorage::note_changed(TextRange range) {
  if (editing_ > 0) {
    if (!dirty_) {
      dirty_ = range;
    } else {
      // The joined range includes any gap: {2, 3} and {10, 2} give {2, 10}.
      const int64_t start = std::min(dirty_->location, range.location);
      const int64_t end = std::max(dirty_->end(), range.end());
      dirty_ = TextRange{start, end - start};
    }
    return;
  }
  if (attributes_changed_) attributes_changed_(range);
}

void TextStorage::replace_characters(TextRange range, std::u16string_view text) {
  const TextRange r = clamp(range);
  const int64_t inserted = static_cast<int64_t>(text.size());
  const int64_t delta = inserted - r.length;
  size_t at;
  if (r.length > 0) {
    const size_t first = split_at(r.location);
    const size_t last = split_at(r.end());
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                runs_.begin() + static_cast<std::ptrdiff_t>(last));
    at = first;
  } else {
    at = split_at(r.location);
  }
  // For 5 characters put into an empty text, the run at 0 moves to 5, the new plain run takes 0,
  // and the loop below drops the one at 5, now at the end.
  for (size_t i = at; i < runs_.size(); ++i)
    runs_[i].start += delta;
  if (inserted > 0)
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), RunStart{r.location, 0});
  text_.replace(static_cast<size_t>(r.location), static_cast<size_t>(r.length), text);
  // Deleting the whole text leaves no runs, but lookups need one at 0.
  if (runs_.empty() || runs_.front().start != 0) runs_.insert(runs_.begin(), RunStart{0, 0});
  // A run may now start at the end of a shorter text.
  while (runs_.size() > 1 && runs_.back().start >= length())
    runs_.pop_back();
  merge_around(at, std::min(at + 1, runs_.size()));
  // Dropping a dirty range that no longer fits: the batch's owner repaints what it changed.
  if (dirty_) dirty_ = clamp(*dirty_);
}

// Indices into the old style table mean nothing afterwards, so runs and styles are reset together.
// An open batch stays open but forgets its range.
void TextStorage::set_string(std::u16string text) {
  text_ = std::move(text);
  runs_.assign(1, RunStart{0, 0});
  styles_.assign(1, TextAttributes{});
  dirty_.reset();
}

}  // namespace platform::appkit
