#pragma once
// File and folder operations on POSIX (and Qt for the Trash). Nothing here throws: every
// operation answers what happened, with a description for the log.
//
// Moves and copies never replace an existing item: a rename is made with RENAME_NOREPLACE, a copy
// creates its target exclusively, and a move across devices copies and then deletes. Reads,
// folder examinations and the existence tests take paths of any length: a path longer than the
// system takes in one call is resolved folder by folder (each part relative to the folder before
// it), as the kernel would resolve it whole. Writing
// files belongs to FileWriter (atomic replace, guarded in-place note saves). Every change made
// here is recorded in OwnWrites, so that the file-system events it causes can be told apart.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileReference.h"
#include "platform/foundation/FileWriter.h"

namespace platform::foundation {

// What a read found.
struct FileRead {
  enum class Status {
    Ok,            // `bytes` holds the whole file
    Missing,       // nothing exists at the path (a link to nothing counts as missing)
    NotReadable,   // the process may not read it (access check with the effective ids)
    NotPermitted,  // the read itself failed with EPERM
    Failed,        // any other failure (a folder, a fifo, socket or device, an I/O error);
                   // `error_number` says which
  };
  Status status = Status::Failed;
  std::string bytes;
  int64_t modified_ns = 0;  // Ok: the file's modification time as it was read
  int error_number = 0;
  std::string error;  // a description for the log
};

class FileOperations {
 public:
  // Creates the folder and every missing folder above it. An existing folder is success; a file
  // in the way is a failure.
  static WriteResult make_folders(const std::string& path);

  // Reads a regular file (or what a link leads to) whole. Anything else fails without being
  // opened for reading: a folder (EISDIR), a fifo, socket or device (EINVAL), so that a fifo never
  // blocks the caller; the file is opened non-blocking and checked again once open.
  static FileRead read(const std::string& path);

  // Moves (renames) an item. Never replaces an existing item at `to` (EEXIST); moving an item
  // onto its own path changes nothing and succeeds. Across devices the item is copied (a folder
  // with everything in it) and then the original is removed.
  static WriteResult move(const std::string& from, const std::string& to);
  // The longest name, in bytes, that the file system holding the folder takes for an entry (255
  // where it does not say).
  static size_t longest_file_name(const std::string& folder);

  // Copies a file, a folder with everything in it, or a link (as a link). Never replaces an
  // existing item at `to`; a failed copy leaves nothing behind. Permissions and times are kept.
  static WriteResult copy(const std::string& from, const std::string& to);

  // Removes an item; a folder with everything in it. Links are removed, never followed.
  static WriteResult remove(const std::string& path);

  // Moves the item to the freedesktop Trash; `trashed_path` tells where it went.
  static WriteResult move_to_trash(const std::string& path, std::string* trashed_path = nullptr);

  // Creates an empty regular file; fails (EEXIST) when any item is already at the path, so that
  // nothing is ever written over.
  static WriteResult create_file(const std::string& path);

  // Creates a symbolic link at `link` whose content is `target`; never replaces an item.
  static WriteResult make_symbolic_link(const std::string& target, const std::string& link);
  // The content of a symbolic link, or nothing when the path is not one.
  static std::optional<std::string> link_target(const std::string& path);
  // The absolute path with every link resolved, or nothing when it leads nowhere.
  static std::optional<std::string> resolved_path(const std::string& path);

  // stat(2): the item (following links) exists / is a folder / is a regular file.
  static bool exists(const std::string& path);
  static bool is_folder(const std::string& path);
  static bool is_regular_file(const std::string& path);
  // lstat(2): the item itself is a symbolic link.
  static bool is_symbolic_link(const std::string& path);
  // The item (not following a last link) exists.
  static bool item_exists(const std::string& path);
  // The names in a folder ("." and ".." left out), in the order the file system gives them;
  // nothing when it cannot be read.
  static std::optional<std::vector<std::string>> list_folder(const std::string& path);
  // One entry of a folder as `examine_folder` found it.
  struct FolderEntry {
    std::string name;
    bool is_symbolic_link = false;  // lstat(2)
    // stat(2), a link counting by what it leads to (a link that leads nowhere is none of them):
    bool is_folder = false;
    bool is_regular_file = false;
    bool is_special = false;  // a fifo, socket or device
    // The device and inode of the folder (of a link: of the folder it leads to).
    uint64_t folder_device = 0;
    uint64_t folder_inode = 0;
    // The reference of the entry itself; nothing when it was gone before it could be examined.
    std::optional<FileReference> reference;
  };
  // The device and inode of a folder, as `examine_folder` found it open.
  struct FolderIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  // The entries of a folder ("." and ".." left out) in the order the file system gives them, each
  // examined once relative to the open folder (a link a second time, following it), for scans
  // that would otherwise examine every entry by its path several times; and, when asked for, the
  // identity of the folder itself. Nothing when the folder cannot be read, or when its entries
  // cannot be examined (a folder that may be read but not searched): what such a folder holds is
  // not known. An entry gone before it could be examined has no reference.
  static std::optional<std::vector<FolderEntry>> examine_folder(const std::string& path,
                                                                FolderIdentity* identity = nullptr);
  // The item's modification time (following links) in nanoseconds since 1970; nothing when
  // nothing is there.
  static std::optional<int64_t> modification_time_ns(const std::string& path);
  // Sets the item's modification time (following links), leaving its access time; false when
  // that fails.
  static bool set_modification_time_ns(const std::string& path, int64_t ns);
  // access(2) with the effective ids (eaccess).
  static bool is_readable(const std::string& path);

  // The process's current folder, for making relative paths absolute.
  static std::string current_folder();
};

}  // namespace platform::foundation
