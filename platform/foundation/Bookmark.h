#pragma once
// Bookmarks: a lasting record of an item that finds it again after a restart, stored opaque (in
// the index store and the user defaults) as bytes of our own versioned format: the item's path,
// device and inode, its parent's device and inode, and whether it is a folder.
//
// Resolving answers the item's path. An item found at its recorded path with its recorded inode
// is current. An item that was renamed inside its recorded parent is found there by inode, and the
// bookmark is reported stale (make it anew from the new path). An item moved to the Trash (see
// Trash.h) is found there, stale, so that callers can tell it was thrown away. An item replaced by
// another of the same kind at the recorded path is answered too, stale. When the item is gone,
// resolving fails and gives the recorded path.
//
// Access: on this platform no grant is needed; "starting access" answers whether the item can be
// reached (read, and for a folder also entered) by the process.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::foundation {

struct BookmarkResolution {
  std::optional<std::string> path;           // the item's current path; nothing when not found
  bool is_stale = false;                     // found, but the bookmark should be made anew
  std::optional<std::string> recorded_path;  // the path recorded in the data, when readable
  std::string error;                         // why it failed, for the log
  int error_code = 0;                        // errno of the failure (ENOENT for a gone item)
};

class Bookmark {
 public:
  // Bookmark data for an existing item (links followed); nothing, with `error`, otherwise.
  static std::optional<Data> create(const std::string& path, std::string* error = nullptr,
                                    int* error_code = nullptr);
  static BookmarkResolution resolve(const Data& data);
  // The path recorded in the data; nothing when the data is not a bookmark of ours.
  static std::optional<std::string> recorded_path(const Data& data);
  // Whether the process can reach the item now.
  static bool start_access(const std::string& path);

  // Tests may make every `create` fail (EPERM), as a system that refuses bookmarks would; the
  // fixture reset allows them again.
  static void refuse_creation_for_testing(bool refuse);
};

}  // namespace platform::foundation
