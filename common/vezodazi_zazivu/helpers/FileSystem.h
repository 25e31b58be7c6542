#pragma once
// The application's file and folder operations: create, read, write, remove, trash, move and copy
// files and folders, find free names, locate the application's folders, make and follow aliases
// (symbolic links here) and keep bookmarks of outside folders.
//
// Nothing here shows anything to the user or throws: failures answer false, nothing or the empty
// text and write one line "FileSystem.<operation>: <description>" to the log (the alias and
// bookmark operations write the longer reports documented below). Callers decide what the user
// is told. Moves and copies never replace an existing item.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

// What `FileSystem::read_file` found. Only `Text` may be edited and saved back: every other kind
// is a note that must not be written over.
struct FileContent {
  enum class Kind {
    Text,             // `text` is the whole file, valid UTF-8
    Missing,          // nothing at the path (logged); reads as the empty text
    Unreadable,       // the process may not read it; reads as the empty text, not logged
    PermissionError,  // the read failed with EPERM (debug-logged); reads as nil
    NotText,          // the bytes are not valid UTF-8: `bytes` holds them, `text` the text to
                      // show (U+FFFD for what is not UTF-8); show read-only, never save
    ReadError,        // any other read failure (a folder, an I/O error), logged; `error` says why
  };
  Kind kind = Kind::ReadError;
  std::string text;
  std::string bytes;
  std::string error;

  bool is_text() const { return kind == Kind::Text; }
};

// What `FileSystem::resolve_security_bookmark` answers.
struct BookmarkResolution {
  std::optional<platform::foundation::Url> url;  // nothing when resolution failed
  bool is_stale = false;                         // make the bookmark anew from `url`
  std::optional<std::string> error_path;         // the recorded path when resolution failed
};

class FileSystem {
 public:
  using Location = Categories::Location;

  // ---- Files and folders ----
  // True when the folder exists afterwards.
  static bool mkdir_p(const Location& path);
  // Saves the text in place behind a recovery copy (a new file is created whole): the file keeps
  // its identity (inode, links to it). A link is followed only to a regular file; a link to a
  // folder, device or fifo is refused. Nothing is written, and false answered, when `text` is not
  // text.
  static bool write_file(const std::string& path, std::string_view text);
  static bool write_file(const std::string& path, const platform::foundation::Value& text);
  // The same save with the writer's whole answer: `not_text` when the file holds bytes that are
  // not UTF-8 at the moment of writing (it is never written over then), `changed` when it is not
  // in the `expected` state (when one is given). Failures are logged.
  static platform::foundation::WriteResult save_in_place(
      const std::string& path, std::string_view text,
      const platform::foundation::FileState* expected = nullptr);
  // For ordinary files (caches, exports): atomic replace of the file's content. On failure the
  // file is as it was, no temporary file is left, and `error` (when given) gets the reason.
  static bool replace_file(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr);
  // The same for a cache file, which can be made again: the write does not wait for the disk
  // (after a crash the file may be empty, which its reader takes for stale). `made_from_ns`, when
  // given, becomes the file's modification time: the time of the file its bytes were made from,
  // so that any later change of that file makes the cache older than it.
  static bool replace_cache_file(const std::string& path, std::string_view bytes,
                                 std::optional<int64_t> made_from_ns = std::nullopt);
  // The same on the cache writes' own queue a moment later (0.1 s; the file's folder made first):
  // the caller does not wait for the write, and a later text for the same file replaces one that
  // has not been written yet. Until it lands the file is as it was, which a reader takes for a
  // page to make again.
  static void replace_cache_file_later(std::string path, std::string bytes,
                                       std::optional<int64_t> made_from_ns = std::nullopt);
  // The same in the cache writes' order, the caller waiting for it, for a text given as pieces:
  // for a long text, which is written as it stands rather than copied onto the queue.
  static bool replace_cache_file_in_order(const std::string& path,
                                          std::span<const std::string_view> pieces,
                                          std::optional<int64_t> made_from_ns = std::nullopt);
  // Waits for the cache writes queued so far, those still waiting for their moment written at
  // once. Whatever removes cache files waits first, so that no write queued before lands after
  // the removal.
  static void wait_for_cache_writes();
  // Tests: runs the task on the cache writes' queue (a task that blocks holds the writes back).
  static void queue_cache_task_for_testing(std::function<void()> task);
  static FileContent read_file(const Location& path);
  // Removes a folder (with everything in it); false when no folder is there.
  static bool remove_dir(const Location& path);
  // Removes a file or a folder; false when nothing is there.
  static bool remove_file(const Location& path);
  static bool trash_file(const Location& path);
  // Moves or renames; false (logged) when an item exists at `to`.
  static bool rename(const Location& from, const Location& to);
  // Copies; when an item exists at `to` and `numbered` is set, tries "<name> 1.<ext>" to
  // "<name> 9.<ext>" without logging.
  static bool copy_item(const Location& from, const Location& to, bool numbered = false);
  // Replaces the file at `to` by a copy of `from`, with no moment at which `to` is missing or
  // half written (copy into a temporary folder beside it, then rename over it). On failure `to`
  // is as it was, the temporary folder is gone, and `error` (when given) gets the reason.
  static bool atomic_copy_item_at_URL(const platform::foundation::Url& from,
                                      const platform::foundation::Url& to,
                                      std::string* error = nullptr);
  static bool is_name_unique(const Location& path);
  // The argument when nothing exists there, else "<name> 2.<ext>", "<name> 3.<ext>"… beside it.
  static Location unique_name(const Location& path);

  // ---- The application's folders ----
  // "<data folder>/<bundle name>" ("_spec" added in the test build), created when missing.
  static std::optional<platform::foundation::Url> applicationDirectory();
  // The user's documents folder, found once and then kept.
  static std::optional<platform::foundation::Url> documentsDirectory();
  // "<documents>/<bundle name>" ("_spec" in the test build), created when missing.
  static std::optional<platform::foundation::Url> default_document_directory();

  // ---- Aliases and links ----
  // Aliases are symbolic links here. A Finder alias file is not one: this answers false for any
  // existing item (links included) and nothing when nothing is at the location.
  static std::optional<bool> is_finder_alias(const Location& path);
  static bool is_symlink(const Location& path);
  // The item the location really denotes, in the argument's form: a link's target with every link
  // resolved (nothing when it leads nowhere); any other item the argument itself.
  static std::optional<Location> actual_path(const Location& path);
  // A symbolic link at `alias_url` to the absolute path of `target_url`, which must exist; never
  // replaces an item.
  static bool create_alias_file(const platform::foundation::Url& target_url,
                                const platform::foundation::Url& alias_url);

  // ---- Bookmarks and access ----
  static std::optional<platform::foundation::Data> create_security_bookmark(const Location& url);
  static BookmarkResolution resolve_security_bookmark(const platform::foundation::Data& data);
  // Whether the item can be reached now (logged when not).
  static bool enable_scoped_access_to_url(const platform::foundation::Url& url);
  static void disable_scoped_access_to_url(const std::optional<platform::foundation::Url>& url);

  // The kept documents folder is forgotten (a new launch, for tests).
  static void reset_for_testing();
};
