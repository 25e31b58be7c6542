/*
 * Ties a reference to an item's device, inode and creation time, taken from one statx that does
 * not follow links. Finding the item again is a matter of comparing those three with a fresh statx
 * at a candidate path: first the recorded path, then the entries of its folder, then the Trash
 * folders. A lookup leaves the recorded path as it was, so a later one starts from the same place.
 */
#include "platform/foundation/FileReference.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/foundation/Trash.h"

namespace platform::foundation {

namespace {

// One statx of the item itself (a link not followed): device, inode and, where the file system
// records one, the creation time.
std::optional<FileReference> examine(const std::string& path) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
    return std::nullopt;
  return FileReference::of_examined(path, sx);
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  // A bare "a.md" gives ".", "/a.md" gives "/", and "/notes/a.md" gives "/notes".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<FileReference> FileReference::of(const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto r = examine(path);
  if (!r) return std::nullopt;
  std::string trimmed = path;
  // The size test keeps "/" from being trimmed to an empty path.
  while (trimmed.size() > 1 && trimmed.back() == '/')
    trimmed.pop_back();
  // A trailing slash makes the examination follow a link; the creation time is the item's own.
  if (trimmed.size() != path.size()) {
    const auto own = examine(trimmed);
    r->birth_ns_ = own ? own->birth_ns_ : std::nullopt;
  }
  r->path_ = std::move(trimmed);
  return r;
}

FileReference FileReference::of_examined(std::string path, const struct statx& examined) {
  FileReference r;
  r.path_ = std::move(path);
  r.device_ = makedev(examined.stx_dev_major, examined.stx_dev_minor);
  r.inode_ = examined.stx_ino;
  // The mask tells whether the file system supplied a creation time; without it the field stays
  // empty rather than holding a meaningless number.
  if (examined.stx_mask & STATX_BTIME)
    r.birth_ns_ = static_cast<int64_t>(examined.stx_btime.tv_sec) * 1'000'000'000 +
                  examined.stx_btime.tv_nsec;
  return r;
}

bool FileReference::is_at(const std::string& path) const {
  const auto e = examine(path);
  if (!e || e->device_ != device_ || e->inode_ != inode_) return false;
  // A creation time unknown on either side cannot rule the item out, so device and inode then
  // decide; operator== is stricter and wants both unknown or both equal.
  return !birth_ns_ || !e->birth_ns_ || *e->birth_ns_ == *birth_ns_;
}

std::optional<std::string> FileReference::find_in(const std::string& folder) const {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
    // The inode from readdir is a cheap filter that spares a statx for entries that cannot match;
    // is_at still has to confirm device and creation time.
    if (e->d_ino != inode_) continue;
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string candidate = (folder == "/" ? "" : folder) + "/" + name;
    if (is_at(candidate)) {
      found = std::move(candidate);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::optional<std::string> FileReference::path() const {
  if (is_at(path_)) return path_;
  if (auto renamed = find_in(parent_of(path_))) return renamed;
  for (const auto& folder : Trash::files_folders_for(path_))
    if (auto trashed = find_in(folder)) return trashed;
  return std::nullopt;
}

}  // namespace platform::foundation
