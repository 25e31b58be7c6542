#include "platform/foundation/FileReference.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/Trash.h"

namespace platform::foundation {

namespace {

std::optional<int64_t> birth_time(const std::string& path) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 ||
      !(sx.stx_mask & STATX_BTIME))
    return std::nullopt;
  return static_cast<int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec;
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<FileReference> FileReference::of(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  FileReference r;
  r.path_ = path;
  while (r.path_.size() > 1 && r.path_.back() == '/')
    r.path_.pop_back();
  r.device_ = st.st_dev;
  r.inode_ = st.st_ino;
  r.birth_ns_ = birth_time(r.path_);
  return r;
}

bool FileReference::is_at(const std::string& path) const {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (st.st_dev != device_ || st.st_ino != inode_) return false;
  if (!birth_ns_) return true;
  const auto birth = birth_time(path);
  return !birth || *birth == *birth_ns_;
}

std::optional<std::string> FileReference::find_in(const std::string& folder) const {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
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
