/*
 * Groups text changes into undo steps and replays them last change first. A new change merges into
 * the newest undo step, joins it as a separate change, or opens another, depending on the clock,
 * word boundaries and the current event pass. Undo and redo share one routine that hands a step's
 * changes to the applier; whatever is recorded meanwhile becomes the matching step on the other
 * stack, routed there by the undoing and redoing flags.
 */
#include "platform/appkit/UndoManager.h"

#include <QChar>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::appkit {

namespace {

bool is_insertion(const UndoManager::Change& c) {
  return c.removed.empty() && !c.inserted.empty();
}
bool is_deletion(const UndoManager::Change& c) {
  return c.inserted.empty() && !c.removed.empty();
}

// Folds `next` into `last` when it continues typing there; false when it does not.
bool coalesce(UndoManager::Change& last, const UndoManager::Change& next) {
  // Typing on: an insertion right after what the last change inserted (also after a typed
  // character replaced a selection).
  if (is_insertion(next) && !last.inserted.empty() &&
      next.location == last.location + static_cast<int64_t>(last.inserted.size())) {
    // With "ab" inserted at 5, an insertion at 7 (5 + 2) lands here. Lengths count UTF-16 units,
    // so locations must too.
    last.inserted += next.inserted;
    return true;
  }
  if (is_deletion(next) && is_deletion(last)) {
    // Backspace: the character before the last deletion.
    if (next.location + static_cast<int64_t>(next.removed.size()) == last.location) {
      // After "c" was removed at 4, removing "b" at 3 fits since 3 + 1 = 4; the run becomes "bc"
      // at 3.
      last.location = next.location;
      last.removed = next.removed + last.removed;
      return true;
    }
    // Forward delete: the character after it, now at the same place.
    if (next.location == last.location) {
      last.removed += next.removed;
      return true;
    }
  }
  return false;
}

// Letters and digits (with the marks that combine with them) make words.
bool is_word_character(char32_t c) {
  return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Joins a surrogate pair into one code point, so a letter outside the basic plane still counts as
// a letter. Empty text gives 0.
char32_t first_character(std::u16string_view s) {
  if (s.empty()) return 0;
  if (QChar::isHighSurrogate(s[0]) && s.size() > 1 && QChar::isLowSurrogate(s[1]))
    return QChar::surrogateToUcs4(s[0], s[1]);
  return s[0];
}

char32_t last_character(std::u16string_view s) {
  if (s.empty()) return 0;
  const size_t n = s.size();
  if (QChar::isLowSurrogate(s[n - 1]) && n > 1 && QChar::isHighSurrogate(s[n - 2]))
    return QChar::surrogateToUcs4(s[n - 2], s[n - 1]);
  return s[n - 1];
}

}  // namespace

UndoManager::UndoManager()
    : clock_([] { return std::chrono::steady_clock::now(); }),
      alive_(std::make_shared<UndoManager*>(this)) {}

UndoManager::~UndoManager() {
  *alive_ = nullptr;
}

pf::ClassInfo& UndoManager::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSUndoManager", &PlatformObject::klass());
  return c;
}

void UndoManager::remove_all_actions() {
  undo_stack_.clear();
  redo_stack_.clear();
  after_break_ = false;
  save_point_ = 0;
}

void UndoManager::mark_save_point() {
  // Without this, further typing could merge into the saved step, keep its id and still look
  // saved.
  end_typing();
  save_point_ = top_id();
}

bool UndoManager::is_at_save_point() const {
  return top_id() == save_point_;
}

void UndoManager::set_clock(Clock clock) {
  clock_ = std::move(clock);
}

void UndoManager::break_coalescing() {
  end_typing();
  after_break_ = true;
}

void UndoManager::end_typing() {
  if (!undo_stack_.empty()) undo_stack_.back().closed = true;
}

void UndoManager::open_group(std::vector<Group>& stack, bool closes_with_pass) {
  Group group;
  group.id = next_id_++;
  group.closes_with_pass = closes_with_pass;
  stack.push_back(std::move(group));
  schedule_pass_end();
}

void UndoManager::schedule_pass_end() {
  if (pass_end_scheduled_) return;
  pass_end_scheduled_ = true;
  // The queued block may outlive the manager, so it holds a weak handle and checks the pointer
  // that the destructor nulls.
  std::weak_ptr<UndoManager*> alive = alive_;
  pf::DispatchQueue::main()->async([alive] {
    if (auto self = alive.lock(); self && *self) (*self)->pass_ended();
  });
}

void UndoManager::pass_ended() {
  pass_end_scheduled_ = false;
  close_pass_groups();
}

void UndoManager::input_event_began() {
  // The queued block may not have run yet when the next event arrives, so the earlier pass is
  // ended here as well.
  close_pass_groups();
}

void UndoManager::close_pass_groups() {
  for (auto* stack : {&undo_stack_, &redo_stack_}) {
    for (auto& group : *stack) {
      if (!group.in_event_pass) continue;
      group.in_event_pass = false;
      // Other groups stay open: later typing can still merge into their last change, but separate
      // changes can no longer be added.
      if (group.closes_with_pass) group.closed = true;
    }
  }
}

bool UndoManager::ends_step(const Group& group, const Change& next,
                            std::chrono::steady_clock::time_point now) const {
  // A command's group takes every change of its pass.
  if (group.closes_with_pass && group.in_event_pass) return false;
  if (now - group.last_change >= kPause) return true;
  const Change& last = group.changes.back();
  if (!last.typed || !next.typed) return false;
  const char32_t before = last_character(last.inserted);
  if (before == u'\n') return true;
  // After "one", a space starts a new step; "two" then joins that space, so the steps are "one"
  // and " two".
  return before != 0 && is_word_character(before) && !next.inserted.empty() &&
         !is_word_character(first_character(next.inserted));
}

void UndoManager::record(Change change) {
  // A replay is running: the change goes to the step replay() has just pushed, and the redo stack
  // must not be cleared.
  if (undoing_ || redoing_) {
    auto& stack = undoing_ ? redo_stack_ : undo_stack_;
    if (!stack.empty()) stack.back().changes.push_back(std::move(change));
    return;
  }
  const auto now = clock_();
  redo_stack_.clear();
  Group* group = undo_stack_.empty() ? nullptr : &undo_stack_.back();
  if (group && !group->closed && !group->changes.empty() && !ends_step(*group, change, now)) {
    const bool typed = change.typed;
    if (coalesce(group->changes.back(), change)) {
      group->changes.back().typed = typed;  // the run now ends with this change's text
      group->last_change = now;
      return;
    }
    if (group->in_event_pass) {
      group->changes.push_back(std::move(change));
      group->last_change = now;
      return;
    }
  }
  // After a break, the new step takes every change of its pass, regardless of pauses and word
  // ends, and closes with it.
  open_group(undo_stack_, after_break_);
  after_break_ = false;
  undo_stack_.back().changes.push_back(std::move(change));
  undo_stack_.back().last_change = now;
}

void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag,
                         const char* notice) {
  if (from.empty() || !applier_) return;
  Group group = std::move(from.back());
  from.pop_back();
  Group opposite;
  // Keeping the id lets the save point be recognised again after an undo and a redo.
  opposite.id = group.id;
  opposite.closed = true;
  opposite.in_event_pass = false;
  to.push_back(std::move(opposite));
  flag = true;
  try {
    for (auto it = group.changes.rbegin(); it != group.changes.rend(); ++it)
      applier_(*it);
  } catch (...) {
    // Left set, the flag would send later edits to the opposite stack.
    flag = false;
    throw;
  }
  flag = false;
  // If the applier recorded nothing, there is nothing to replay the other way, so the empty step
  // is dropped.
  if (to.back().changes.empty()) to.pop_back();
  // What is typed next is a step of its own.
  end_typing();
  if (auto self = weak_from_this().lock())
    pf::NotificationCenter::default_center().post(notice, pf::Value(self));
}

void UndoManager::undo() {
  replay(undo_stack_, redo_stack_, undoing_, kDidUndoChangeNotification);
}

void UndoManager::redo() {
  replay(redo_stack_, undo_stack_, redoing_, kDidRedoChangeNotification);
}

}  // namespace platform::appkit
