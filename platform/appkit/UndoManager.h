#pragma once
// The undo history of a text view: groups of text changes, each undone and redone as a whole.
//
// Grouping follows the platform's text views:
// - every change made in one pass of the event loop joins one group (a command that makes two
//   replacements is one step);
// - typing coalesces: an insertion right after the previous insertion, or a deletion right next
//   to the previous deletion, joins that group in later passes too, until the selection moves
//   elsewhere or coalescing is broken;
// - `break_coalescing` ends the current group, and the group that the next change opens ends
//   with its event-loop pass: a command that breaks coalescing first is one undo step of its own,
//   and what is typed after it is another.
//
// The manager does not change the text itself: the view hands it every change it made (also the
// changes of an undo, which go to the other stack) and applies what the manager asks of it.
// After an undo or redo it posts kDidUndoChangeNotification / kDidRedoChangeNotification on the
// default notification centre, with itself as the object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Messaging.h"

namespace platform::appkit {

class UndoManager : public PlatformObject {
 public:
  static constexpr const char* kDidUndoChangeNotification = "NSUndoManagerDidUndoChangeNotification";
  static constexpr const char* kDidRedoChangeNotification = "NSUndoManagerDidRedoChangeNotification";

  // One replacement: `removed` was at `location` and `inserted` took its place.
  struct Change {
    int64_t location = 0;
    std::u16string removed;
    std::u16string inserted;
  };
  // Makes the change's inverse: replaces `inserted` at `location` by `removed`.
  using Applier = std::function<void(const Change& change)>;

  UndoManager();
  ~UndoManager() override;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  bool can_undo() const { return !undo_stack_.empty(); }
  bool can_redo() const { return !redo_stack_.empty(); }
  bool is_undoing() const { return undoing_; }
  bool is_redoing() const { return redoing_; }
  void undo();
  void redo();
  void remove_all_actions();
  // The next change starts a group of its own, which ends with its event-loop pass.
  void break_coalescing();
  // The next change starts a group of its own (the selection moved away from the typing).
  void end_typing();
  size_t undo_levels() const { return undo_stack_.size(); }

  // ---- For the view ----
  void set_applier(Applier applier) { applier_ = std::move(applier); }
  // Records a change the view made (outside an undo or redo: a new change, which clears the redo
  // stack).
  void record(Change change);

 private:
  struct Group {
    std::vector<Change> changes;
    bool closed = false;          // nothing more joins it
    bool in_event_pass = true;    // opened in the event-loop pass that is running
    bool closes_with_pass = false;
  };
  void open_group(std::vector<Group>& stack, bool closes_with_pass);
  void schedule_pass_end();
  void pass_ended();
  void replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag, const char* notice);

  std::vector<Group> undo_stack_;
  std::vector<Group> redo_stack_;
  Applier applier_;
  bool undoing_ = false;
  bool redoing_ = false;
  bool after_break_ = false;
  bool pass_end_scheduled_ = false;
  std::shared_ptr<UndoManager*> alive_;  // cleared at destruction: a scheduled pass end checks it
};

}  // namespace platform::appkit
