#pragma once
// The undo history of a text view: groups of text changes, each undone and redone as a whole.
//
// Grouping follows the platform's text views:
// - every change made in one pass of the event loop joins one group (a command that makes two
//   replacements is one step);
// - typing coalesces: an insertion right after the previous insertion, or a deletion right next
//   to the previous deletion, joins that group in later passes too, until the selection moves
//   elsewhere or coalescing is broken;
// - but a step of typing ends at a word boundary after a run of letters (the first character
//   that is no letter or digit starts the next step), after a line break, and at a pause of
//   `kPause` or more since the step's last change (of any change, typed or not); typed changes
//   are the ones the view marks so (keyboard input);
// - `break_coalescing` ends the current group, and the group that the next change opens ends
//   with its event-loop pass: a command that breaks coalescing first is one undo step of its own,
//   and what is typed after it is another. An undo or redo ends the step too.
//
// The save point: `mark_save_point` ends the current step and remembers where the history
// stands; `is_at_save_point` answers whether undo and redo have brought it back there (emptying
// the history puts the save point at its start: a loaded text is the saved one). New changes
// made after undoing past the save point leave it out of reach.
//
// The manager does not change the text itself: the view hands it every change it made (also the
// changes of an undo, which go to the other stack) and applies what the manager asks of it.
// After an undo or redo it posts kDidUndoChangeNotification / kDidRedoChangeNotification on the
// default notification centre, with itself as the object.

#include <chrono>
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
    bool typed = false;  // made by typing (keyboard input)
  };
  // A pause in typing this long ends the step.
  static constexpr std::chrono::milliseconds kPause{1000};
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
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

  // The text as it is now is the saved one.
  void mark_save_point();
  bool is_at_save_point() const;

  // What the pauses in typing are measured with (tests give a clock they move themselves).
  void set_clock(Clock clock);

  // ---- For the view ----
  void set_applier(Applier applier) { applier_ = std::move(applier); }
  // A key press or input-method event begins: what the events before it changed is over, as at
  // the end of an event-loop pass (several events can arrive in one pass when typing is fast).
  void input_event_began();
  // Records a change the view made (outside an undo or redo: a new change, which clears the redo
  // stack).
  void record(Change change);

 private:
  struct Group {
    std::vector<Change> changes;
    uint64_t id = 0;              // the same for a group and its inverse on the other stack
    bool closed = false;          // nothing more joins it
    bool in_event_pass = true;    // opened in the event-loop pass that is running
    bool closes_with_pass = false;
    std::chrono::steady_clock::time_point last_change{};
  };
  void open_group(std::vector<Group>& stack, bool closes_with_pass);
  bool ends_step(const Group& group, const Change& next,
                 std::chrono::steady_clock::time_point now) const;
  uint64_t top_id() const { return undo_stack_.empty() ? 0 : undo_stack_.back().id; }
  void schedule_pass_end();
  void pass_ended();
  void close_pass_groups();
  void replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag, const char* notice);

  std::vector<Group> undo_stack_;
  std::vector<Group> redo_stack_;
  Applier applier_;
  bool undoing_ = false;
  bool redoing_ = false;
  bool after_break_ = false;
  bool pass_end_scheduled_ = false;
  uint64_t next_id_ = 1;
  // The id of the group on top of the undo stack when the text was saved (0: the empty stack).
  // Ids are never reused, so a save point whose group was dropped is never reached again.
  uint64_t save_point_ = 0;
  Clock clock_;
  std::shared_ptr<UndoManager*> alive_;  // cleared at destruction: a scheduled pass end checks it
};

}  // namespace platform::appkit
