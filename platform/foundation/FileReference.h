#pragma once
// A reference to a file-system item itself rather than to its path: it keeps the item's device,
// inode and (where the file system records one) creation time, and finds the item again after
// another program gave it a new name within its folder or moved it to the Trash. Inodes are
// reused, so the creation time tells an item made anew under an old inode from the referenced
// one. The item at the path itself is referenced: a symbolic link is not followed.

#include <cstdint>
#include <optional>
#include <string>

struct statx;  // <sys/stat.h>

namespace platform::foundation {

class FileReference {
 public:
  // The reference of the item at the path; nothing when no item is there.
  static std::optional<FileReference> of(const std::string& path);
  // The reference made from a statx(2) of the item at the path that asked at least for its inode
  // and did not follow a link (the creation time is taken where the file system gave one), for
  // scans that examine each entry once.
  static FileReference of_examined(std::string path, const struct statx& examined);

  // The item's current path: where it was when the reference was made, when it is still there;
  // else the entry of that folder, or of a Trash folder of its volume, that is the item; nothing
  // when it cannot be found.
  std::optional<std::string> path() const;
  // The path at which the reference was made.
  const std::string& recorded_path() const { return path_; }

  friend bool operator==(const FileReference& a, const FileReference& b) {
    return a.device_ == b.device_ && a.inode_ == b.inode_ && a.birth_ns_ == b.birth_ns_;
  }

 private:
  FileReference() = default;
  bool is_at(const std::string& path) const;
  std::optional<std::string> find_in(const std::string& folder) const;

  std::string path_;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  std::optional<int64_t> birth_ns_;
};

}  // namespace platform::foundation
