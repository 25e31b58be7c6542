#pragma once
// Continuous spell checking of one text view: when and where its words are checked, and the marks
// kept in step with its text (an internal part of TextView).
//
// - A load, and switching spelling on, check the whole text on a worker (the dictionary loads
//   there too); the result comes back to the main thread and is mapped through the edits made
//   meanwhile (marks in edited places are dropped, and those places are checked again). A load
//   while it runs makes its result stale.
// - An edit moves the marks after it, drops those it touched, and checks its lines on the main
//   thread after a short pause in typing. The word the caret stands at the end of is not marked
//   while it is being typed; it is checked when the caret leaves it.
// - Switching spelling off drops every mark.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QTimer>

#include "platform/foundation/TextRanges.h"

namespace platform::appkit {

class TextView;

class SpellingMarks {
 public:
  using Range = platform::foundation::text::Utf16Range;

  explicit SpellingMarks(TextView& view);
  ~SpellingMarks();

  void set_enabled(bool on);
  bool is_enabled() const { return enabled_; }
  bool is_pending() const;
  void text_loaded();
  void text_changed(int64_t position, int64_t removed, int64_t added);
  void selection_moved();

  // The marks that touch the range (for painting).
  static std::vector<Range> in_range(const std::vector<Range>& marks, Range range);

 private:
  struct Edit {
    int64_t position, removed, added;
  };
  void check_whole_text();
  void whole_text_checked(uint64_t generation, std::vector<Range> found);
  void check_dirty_lines();
  // Replaces the marks inside the range by `found` and shows the change.
  void replace_marks(Range range, const std::vector<Range>& found);
  void mark_dirty(Range range);

  TextView& view_;
  QTimer timer_;
  bool enabled_ = false;
  bool whole_running_ = false;
  bool whole_again_ = false;
  uint64_t generation_ = 0;
  std::vector<Edit> edits_while_running_;
  std::optional<Range> dirty_;
  // The word being typed, left unmarked until the caret leaves it.
  std::optional<Range> deferred_word_;
};

}  // namespace platform::appkit
