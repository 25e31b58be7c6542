#pragma once
// Writing files without losing what was there.
//
// Ordinary files (settings, caches, themes, exports) are replaced atomically: the bytes go to a
// temporary file in the same folder, are flushed, and the temporary file is renamed over the
// target. A symbolic link is followed, so the link stays and its target is replaced.
//
// Notes are user data that keep their identity on disk (inode, links to them), so a note is
// saved in place behind a recovery copy: the new bytes are first written and flushed to a
// recovery file in the application's own data folder, then the note (the resolved target of a
// link, which must be a regular file) is overwritten in place and flushed, then the recovery file
// is removed. At launch `restore_note_recovery_files` finishes any save that was interrupted, when
// the note still holds only what that save left behind.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileState.h"

namespace platform::foundation {

struct WriteResult {
  bool ok = false;
  std::string error;      // what went wrong, for the log or the user
  int error_number = 0;   // the system's error number, where the system refused
  bool not_text = false;  // refused: the note's file holds bytes that are not UTF-8 text
  // Refused: the note is not in the state the caller expected (another program changed it).
  bool changed = false;
  // A note's save: the note's state once written.
  std::optional<FileState> state;
  explicit operator bool() const { return ok; }
  static WriteResult success() { return with(true, {}); }
  static WriteResult failure(std::string why) { return with(false, std::move(why)); }
  static WriteResult refused_not_text(std::string why) {
    WriteResult r = with(false, std::move(why));
    r.not_text = true;
    return r;
  }
  static WriteResult refused_changed(std::string why) {
    WriteResult r = with(false, std::move(why));
    r.changed = true;
    return r;
  }

 private:
  static WriteResult with(bool ok, std::string error) {
    WriteResult r;
    r.ok = ok;
    r.error = std::move(error);
    return r;
  }
};

struct RecoveryReport {
  std::string note_path;
  enum class Outcome { Restored, KeptAside, Discarded } outcome;
  std::string detail;
  // KeptAside: the file that now holds the interrupted save's text (or the damaged recovery copy).
  std::string kept_path;
};

// Whether an atomic replace waits until the new content and the rename are on the disk (`Flushed`),
// or leaves that to the system (`Unflushed`: for caches that can be made again, whose writes would
// otherwise wait for the disk twice). Either way a reader sees the old file or the whole new one;
// after a crash an unflushed file may be empty.
enum class Durability { Flushed, Unflushed };

class FileWriter {
 public:
  // Atomic replace of an ordinary file. The folder must exist. An existing file's permissions are
  // kept; a new file gets 0666 less the umask.
  static WriteResult write_atomically(const std::string& path, std::string_view bytes,
                                      Durability durability = Durability::Flushed);
  // The same for content given in pieces, written one after another (no copy of them joined).
  static WriteResult write_atomically(const std::string& path,
                                      std::span<const std::string_view> pieces,
                                      Durability durability = Durability::Flushed);

  // The guarded in-place save of a note. A note that does not exist yet is created (atomically).
  // Refused when the path, after following links, is not a regular file, and (`not_text`) when
  // the file holds bytes that are not UTF-8 at the moment of writing, whatever was read from it
  // before: a note that is not text is never written over. The recovery copy holds the note's
  // text from before the save as well as the new one.
  // With `expected`, the note is written only when it is found in that state (looked at through
  // the descriptor it is written with, so nothing another program wrote before can slip in
  // between): otherwise, and when it is gone or there against the expectation, the answer is
  // `changed` and nothing is written. A save answers the note's state once written.
  static WriteResult save_note_in_place(const std::string& path, std::string_view bytes,
                                        const FileState* expected = nullptr);

  // Finishes interrupted note saves. A note that holds only what its save left behind (the text
  // from before, the new text, or a torn mix of the two) gets the new text, in place. A note that
  // holds anything else (changed by another program since), was replaced by another file or is
  // gone is left as it is, and the interrupted save's text is kept beside it in
  // "<name> (interrupted save)<extension>" (numbered when taken; in the recovery folder when the
  // note's folder cannot take it), logged and reported with that path. A recovery file goes only
  // once one of the two texts is whole on disk; one that cannot be read is kept aside (renamed
  // with ".unrestored").
  static std::vector<RecoveryReport> restore_note_recovery_files();

  // The folder of recovery files: "<data folder>/<bundle identifier>/recovery".
  static std::string recovery_folder();

  // Temporary files of `write_atomically` (".<name>.tmp-XXXXXX") left behind by a process that
  // was killed while writing. `is_temporary_name` tells the names; `remove_if_stale_temporary`
  // removes the item at the path when it is such a file that no write of this process can be
  // using: a regular file of ours with such a name, last changed before this process started.
  // `remove_stale_temporaries` does that for every entry of one folder (not below it) and answers
  // how many went. Each removal is logged.
  static bool is_temporary_name(std::string_view name);
  static bool remove_if_stale_temporary(const std::string& path);
  static size_t remove_stale_temporaries(const std::string& folder);

  // Where a save can be cut short in tests, leaving what a crash at that point would leave.
  enum class SaveStage {
    AfterRecoveryCopy,           // the note untouched
    HalfwayThroughTheNote,       // the first half of the new text written over the note
    BeforeTruncating,            // the new text written, a longer old text's tail still there
    BeforeRemovingRecoveryCopy,  // the note saved
  };
  // The next saves stop there and answer a failure (nothing: saves run whole). Reset per fixture.
  static void interrupt_saves_for_testing(std::optional<SaveStage> stage);
};

// The application's own writes (path and time), kept so that file-system events caused by them
// can be told from changes made by other programs.
class OwnWrites {
 public:
  // Every change the file layer makes is recorded: writes, created folders and links, both ends
  // of a move, the target of a copy, removed and trashed items.
  static void record(const std::string& path);
  // True when the path was written by the application within the last `within_seconds`.
  static bool is_own_write(const std::string& path, double within_seconds);
  // When the application last changed the path (wall-clock time), for comparing with the times
  // of file-system events; nothing when it did not (or the record was pruned, after 5 minutes).
  static std::optional<double> last_write_time(const std::string& path);
  static void forget_all();
};

}  // namespace platform::foundation
