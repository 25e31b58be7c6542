/*
 * Keeps the spelling marks of one TextView in step with its text. An edit shifts the marks at once
 * and widens a dirty range, whose lines are checked when the timer fires; a load or switching on
 * has the whole text checked on the global queue. That result comes back to the main queue with
 * the generation it was started under, and the edits logged meanwhile are replayed over it. The
 * marks live in the view, sorted by position. The members have no lock, so the worker gets a copy
 * of the text and a weak pointer, and does not touch this object.
 */
#include "platform/appkit/SpellingMarks.h"

#include <algorithm>

#include "platform/appkit/SpellChecker.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/Dispatch.h"

namespace platform::appkit {

namespace {

namespace text = platform::foundation::text;
using Range = SpellingMarks::Range;

// Where a position of the text before an edit stands after it.
int64_t map_position(int64_t p, int64_t position, int64_t removed, int64_t added) {
  // For an edit at 10 that replaces 4 units by 6, position 8 stays, 20 becomes 22, and 12, inside
  // the replaced text, goes to the end of the new text at 16.
  if (p <= position) return p;
  if (p >= position + removed) return p + added - removed;
  return position + added;
}

// A range wholly inside deleted text shrinks to an empty one: 11..13 becomes 10..10 when 4 units
// at 10 are removed.
Range map_range(Range r, int64_t position, int64_t removed, int64_t added) {
  const int64_t start = map_position(r.location, position, removed, added);
  const int64_t end = map_position(r.end(), position, removed, added);
  return Range{start, std::max<int64_t>(end - start, 0)};
}

Range united(const std::optional<Range>& a, Range b) {
  if (!a) return b;
  // The gap between the two is covered as well: 2..5 and 20..24 give 2..24, so more lines may be
  // checked than were edited.
  const int64_t start = std::min(a->location, b.location);
  return Range{start, std::max(a->end(), b.end()) - start};
}

// The marks an edit leaves: those before it stay, those after it move, those it touched go.
void move_marks(std::vector<Range>& marks, int64_t position, int64_t removed, int64_t added) {
  std::vector<Range> kept;
  kept.reserve(marks.size());
  for (const Range& m : marks) {
    // A mark that ends exactly where the edit begins is kept, as when a letter is typed right
    // after a marked word; the check of that line replaces it later.
    if (m.end() <= position)
      kept.push_back(m);
    else if (m.location >= position + removed)
      kept.push_back(Range{m.location + added - removed, m.length});
  }
  marks = std::move(kept);
}

}  // namespace

SpellingMarks::SpellingMarks(TextView& view) : view_(view) {
  // Each edit restarts the timer, so a check comes 300 milliseconds after the last one and not
  // once per key.
  timer_.setSingleShot(true);
  timer_.setInterval(300);
  QObject::connect(&timer_, &QTimer::timeout, [this] { check_dirty_lines(); });
}

SpellingMarks::~SpellingMarks() = default;

// Needs marks that are sorted and do not overlap, so that their ends rise too and the binary
// search on end() holds. A mark 5..9 is not returned for a range that starts at 9.
std::vector<Range> SpellingMarks::in_range(const std::vector<Range>& marks, Range range) {
  std::vector<Range> out;
  auto it = std::lower_bound(marks.begin(), marks.end(), range.location,
                             [](const Range& m, int64_t at) { return m.end() <= at; });
  for (; it != marks.end() && it->location < range.end(); ++it)
    out.push_back(*it);
  return out;
}

bool SpellingMarks::is_pending() const {
  // A deferred word does not count, since nothing is scheduled for it until the caret moves.
  return enabled_ && (timer_.isActive() || whole_running_ || dirty_.has_value());
}

void SpellingMarks::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) {
    check_whole_text();
    return;
  }
  // Makes the result of a check still on the worker stale. whole_running_ stays set until that
  // result arrives, so switching on again meanwhile queues a new check instead of starting a
  // second one.
  ++generation_;
  timer_.stop();
  dirty_.reset();
  deferred_word_.reset();
  if (view_.spelling_marks_.empty()) return;
  view_.spelling_marks_.clear();
  view_.show_attributes(Range{0, view_.length()});
}

void SpellingMarks::text_loaded() {
  ++generation_;
  view_.spelling_marks_.clear();
  timer_.stop();
  dirty_.reset();
  deferred_word_.reset();
  if (enabled_) check_whole_text();
}

void SpellingMarks::text_changed(int64_t position, int64_t removed, int64_t added) {
  if (!enabled_) return;
  move_marks(view_.spelling_marks_, position, removed, added);
  // A pure deletion gives an empty range, which still names the line to check.
  const Range changed{position, added};
  if (whole_running_) edits_while_running_.push_back(Edit{position, removed, added});
  // The old dirty range is in positions from before this edit and must be mapped before it is
  // joined: 20..25 with 3 units inserted at 10 becomes 23..28, and together with 10..13 gives
  // 10..28.
  dirty_ = united(dirty_ ? std::optional(map_range(*dirty_, position, removed, added)) : dirty_,
                  changed);
  if (deferred_word_) deferred_word_ = map_range(*deferred_word_, position, removed, added);
  timer_.start();
}

void SpellingMarks::selection_moved() {
  if (!enabled_ || !deferred_word_) return;
  const Range s = view_.selected_range();
  // A caret at either edge of the word still counts as being on it; a selection with any length
  // counts as leaving it.
  if (s.length == 0 && s.location >= deferred_word_->location &&
      s.location <= deferred_word_->end())
    return;
  mark_dirty(*deferred_word_);
  deferred_word_.reset();
  timer_.start();
}

void SpellingMarks::mark_dirty(Range range) {
  dirty_ = united(dirty_, range);
}

void SpellingMarks::check_whole_text() {
  // One check runs at a time; a further request is just noted, and whole_text_checked() starts it.
  if (whole_running_) {
    whole_again_ = true;
    return;
  }
  whole_running_ = true;
  whole_again_ = false;
  edits_while_running_.clear();
  const uint64_t generation = generation_;
  std::weak_ptr<pf::Object> weak = view_.weak_from_this();
  pf::DispatchQueue::global()->async([text = view_.string16(), generation, weak] {
    std::vector<Range> found;
    // Without a dictionary `found` stays empty but is still delivered, since its arrival is what
    // clears whole_running_.
    if (auto checker = SpellChecker::shared())
      found = checker->misspelled_ranges(text, Range{0, static_cast<int64_t>(text.size())});
    pf::DispatchQueue::main()->async([weak, generation, found = std::move(found)]() mutable {
      auto object = weak.lock();
      if (!object) return;
      auto& view = static_cast<TextView&>(*object);
      // Reached through the view rather than a captured `this`, because this object may be gone by
      // then.
      if (view.spelling_) view.spelling_->whole_text_checked(generation, std::move(found));
    });
  });
}

void SpellingMarks::whole_text_checked(uint64_t generation, std::vector<Range> found) {
  // Cleared before the early returns, or no later whole check could start.
  whole_running_ = false;
  std::vector<Edit> edits = std::move(edits_while_running_);
  edits_while_running_.clear();
  if (!enabled_) return;
  if (whole_again_ || generation != generation_) {
    check_whole_text();
    return;
  }
  // Marks of places edited meanwhile are dropped; those places are checked again.
  std::optional<Range> edited;
  // Replayed oldest first, because each edit's position refers to the text as the edits before it
  // left it.
  for (const Edit& e : edits) {
    move_marks(found, e.position, e.removed, e.added);
    if (edited) edited = map_range(*edited, e.position, e.removed, e.added);
    edited = united(edited, Range{e.position, e.added});
  }
  view_.spelling_marks_ = std::move(found);
  view_.show_attributes(Range{0, view_.length()});
  if (edited) {
    mark_dirty(*edited);
    timer_.start();
  }
}

void SpellingMarks::check_dirty_lines() {
  if (!enabled_ || !dirty_) return;
  auto checker = SpellChecker::loaded();
  if (!checker) {
    // The dictionary is not there yet: the whole text is checked once it is.
    dirty_.reset();
    // A check already under way has these edits in its text or in its log, so it covers them.
    if (!whole_running_) check_whole_text();
    return;
  }
  const std::u16string& s = view_.string16();
  const Range lines = text::line_range_for(s, view_.text_storage().clamp(*dirty_));
  dirty_.reset();
  std::vector<Range> found = checker->misspelled_ranges(s, lines);
  // The word the caret ends is still being typed.
  const Range selection = view_.selected_range();
  if (selection.length == 0) {
    auto typing = std::find_if(found.begin(), found.end(), [&](const Range& r) {
      // A caret inside the word counts too: a word at 4..9 is held back for carets 5 to 9, but not
      // for 4, where the caret stands before it.
      return r.location < selection.location && selection.location <= r.end();
    });
    if (typing != found.end()) {
      deferred_word_ = *typing;
      found.erase(typing);
    }
  }
  replace_marks(lines, found);
}

void SpellingMarks::replace_marks(Range range, const std::vector<Range>& found) {
  auto& marks = view_.spelling_marks_;
  Range shown = range;
  std::vector<Range> kept;
  kept.reserve(marks.size() + found.size());
  for (const Range& m : marks) {
    // A dropped mark may reach beyond the range; `shown` grows to cover it, so that no part of its
    // drawing is left behind.
    if (m.location < range.end() && m.end() > range.location)
      shown = united(shown, m);
    else
      kept.push_back(m);
  }
  kept.insert(kept.end(), found.begin(), found.end());
  // Restores the order that the binary search in in_range() depends on.
  std::sort(kept.begin(), kept.end(),
            [](const Range& a, const Range& b) { return a.location < b.location; });
  marks = std::move(kept);
  view_.show_attributes(shown);
}

}  // namespace platform::appkit
