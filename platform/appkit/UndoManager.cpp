#include "platform/appkit/UndoManager.h"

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
    last.inserted += next.inserted;
    return true;
  }
  if (is_deletion(next) && is_deletion(last)) {
    // Backspace: the character before the last deletion.
    if (next.location + static_cast<int64_t>(next.removed.size()) == last.location) {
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

}  // namespace

UndoManager::UndoManager() : alive_(std::make_shared<UndoManager*>(this)) {}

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
  group.closes_with_pass = closes_with_pass;
  stack.push_back(std::move(group));
  schedule_pass_end();
}

void UndoManager::schedule_pass_end() {
  if (pass_end_scheduled_) return;
  pass_end_scheduled_ = true;
  std::weak_ptr<UndoManager*> alive = alive_;
  pf::DispatchQueue::main()->async([alive] {
    if (auto self = alive.lock(); self && *self) (*self)->pass_ended();
  });
}

void UndoManager::pass_ended() {
  pass_end_scheduled_ = false;
  for (auto* stack : {&undo_stack_, &redo_stack_}) {
    for (auto& group : *stack) {
      if (!group.in_event_pass) continue;
      group.in_event_pass = false;
      if (group.closes_with_pass) group.closed = true;
    }
  }
}

void UndoManager::record(Change change) {
  if (undoing_ || redoing_) {
    auto& stack = undoing_ ? redo_stack_ : undo_stack_;
    if (!stack.empty()) stack.back().changes.push_back(std::move(change));
    return;
  }
  redo_stack_.clear();
  Group* group = undo_stack_.empty() ? nullptr : &undo_stack_.back();
  if (group && !group->closed && !group->changes.empty()) {
    if (coalesce(group->changes.back(), change)) return;
    if (group->in_event_pass) {
      group->changes.push_back(std::move(change));
      return;
    }
  }
  open_group(undo_stack_, after_break_);
  after_break_ = false;
  undo_stack_.back().changes.push_back(std::move(change));
}

void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag,
                         const char* notice) {
  if (from.empty() || !applier_) return;
  Group group = std::move(from.back());
  from.pop_back();
  Group opposite;
  opposite.closed = true;
  opposite.in_event_pass = false;
  to.push_back(std::move(opposite));
  flag = true;
  try {
    for (auto it = group.changes.rbegin(); it != group.changes.rend(); ++it)
      applier_(*it);
  } catch (...) {
    flag = false;
    throw;
  }
  flag = false;
  if (to.back().changes.empty()) to.pop_back();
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
