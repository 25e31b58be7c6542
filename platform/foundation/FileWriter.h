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
// is removed. At launch `restore_note_recovery_files` finishes any save that was interrupted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

struct WriteResult {
  bool ok = false;
  std::string error;  // what went wrong, for the log or the user
  explicit operator bool() const { return ok; }
  static WriteResult success() { return {true, {}}; }
  static WriteResult failure(std::string why) { return {false, std::move(why)}; }
};

struct RecoveryReport {
  std::string note_path;
  enum class Outcome { Restored, KeptAside, Discarded } outcome;
  std::string detail;
};

class FileWriter {
 public:
  // Atomic replace of an ordinary file. The folder must exist. An existing file's permissions are
  // kept; a new file gets 0666 less the umask.
  static WriteResult write_atomically(const std::string& path, std::string_view bytes);

  // The guarded in-place save of a note. A note that does not exist yet is created (atomically).
  // Refused when the path, after following links, is not a regular file.
  static WriteResult save_note_in_place(const std::string& path, std::string_view bytes);

  // Finishes interrupted note saves: each complete recovery file is written into its note (when
  // the note is still the same file) and removed. A recovery file whose note is gone or was
  // replaced by another file is kept aside (renamed with ".unrestored") and reported.
  static std::vector<RecoveryReport> restore_note_recovery_files();

  // The folder of recovery files: "<data folder>/<bundle identifier>/recovery".
  static std::string recovery_folder();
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
