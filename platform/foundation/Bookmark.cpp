/*
 * Turns a path into bytes (a magic line, then JSON) and back into a path. An item is identified by
 * device, inode and, where known, creation time. Resolving goes from the strongest evidence to the
 * weakest: the recorded path, the recorded parent folder, the Trash folders, and last whatever
 * item of the same kind stands at the recorded path. Only the first of these counts as current;
 * the others come back stale.
 */
#include "platform/foundation/Bookmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Trash.h"

namespace platform::foundation {

namespace {

constexpr std::string_view kMagic = "RADODORA-BOOKMARK 1\n";

struct Record {
  std::string path;
  int64_t device = 0, inode = 0, parent_device = 0, parent_inode = 0;
  bool is_folder = false;
  std::optional<int64_t> birth_ns;  // creation time, where the file system keeps one
};

// An item's creation time in nanoseconds: inodes are reused, so device and inode alone would
// take a folder made anew under an old one's inode for the bookmarked one.
std::optional<int64_t> birth_time(const std::string& path) {
  struct statx sx;
  // Flags of 0 follow links, as the `stat` calls here do, so both describe the same item. The call
  // can succeed without a creation time, hence the check of the returned mask.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
    return std::nullopt;
  return static_cast<int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". A trailing slash would make "/a/b/" its own
// parent "/a/b", so `create` strips it first.
std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<Record> decode(const Data& data) {
  const std::string& bytes = data.bytes();
  // Searching backwards from position 0 tests only the start of the data, so the magic line must
  // come first.
  if (bytes.rfind(kMagic, 0) != 0) return std::nullopt;
  Value v;
  try {
    v = Json::parse(std::string_view(bytes).substr(kMagic.size()));
  } catch (const JsonError&) {
    return std::nullopt;
  }
  // Base64 because a file name may hold bytes that are not UTF-8, which a JSON string cannot
  // carry.
  auto path =
      v["path_base64"].is_string() ? Data::from_base64(v["path_base64"].as_string()) : std::nullopt;
  for (const char* key : {"device", "inode", "parent_device", "parent_inode"})
    if (!v[key].is_integer()) return std::nullopt;
  if (!path || !v["is_folder"].is_bool()) return std::nullopt;
  Record r;
  r.path = path->bytes();
  r.device = v["device"].as_integer();
  r.inode = v["inode"].as_integer();
  r.parent_device = v["parent_device"].as_integer();
  r.parent_inode = v["parent_inode"].as_integer();
  r.is_folder = v["is_folder"].as_bool();
  // Optional, unlike the fields above: without it `same_item` goes by device and inode alone.
  if (v["birth_ns"].is_integer()) r.birth_ns = v["birth_ns"].as_integer();
  return r;
}

// `st` must come from a `stat` of this same `path`. A creation time that cannot be read now does
// not rule the item out; only two known, differing times do.
bool same_item(const std::string& path, const struct stat& st, const Record& r) {
  if (static_cast<int64_t>(st.st_dev) != r.device || static_cast<int64_t>(st.st_ino) != r.inode)
    return false;
  if (!r.birth_ns) return true;
  auto birth = birth_time(path);
  return !birth || *birth == *r.birth_ns;
}

// The entry of the folder that is the recorded item, by device and inode.
std::optional<std::string> find_by_inode(const std::string& folder, const Record& r) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
    // The inode in the entry is a cheap filter that spares a `stat` of the other entries; device
    // and creation time are checked after it.
    if (static_cast<int64_t>(e->d_ino) != r.inode) continue;
    std::string candidate = (folder == "/" ? "" : folder) + "/" + e->d_name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && same_item(candidate, st, r)) {
      found = std::move(candidate);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::atomic<bool>& refuse_creation() {
  static std::atomic<bool> refuse{false};
  return refuse;
}

}  // namespace

void Bookmark::refuse_creation_for_testing(bool refuse) {
  refuse_creation().store(refuse);
}

std::optional<Data> Bookmark::create(const std::string& path, std::string* error, int* error_code) {
  // Takes the error by value, so building the message cannot change the code that is reported.
  // Callers may pass null for either output.
  auto fail = [&](int err) -> std::optional<Data> {
    if (error) *error = "Cannot make a bookmark of " + path + ": " + std::strerror(err);
    if (error_code) *error_code = err;
    return std::nullopt;
  };
  if (refuse_creation().load()) return fail(EPERM);
  std::string absolute = path;
  if (absolute.empty()) return fail(ENOENT);
  // Anchored at the current folder, because the record may be read by a process started elsewhere.
  if (absolute[0] != '/') absolute = FileOperations::current_folder() + "/" + absolute;
  // "/a/b//" becomes "/a/b"; the size check keeps "/" itself from becoming empty.
  while (absolute.size() > 1 && absolute.back() == '/')
    absolute.pop_back();
  struct stat st, pst;
  if (::stat(absolute.c_str(), &st) != 0) return fail(errno);
  if (::stat(parent_of(absolute).c_str(), &pst) != 0) return fail(errno);
  Dictionary d{{"path_base64", Value(Data(absolute).base64())},
               {"device", Value(static_cast<int64_t>(st.st_dev))},
               {"inode", Value(static_cast<int64_t>(st.st_ino))},
               {"parent_device", Value(static_cast<int64_t>(pst.st_dev))},
               {"parent_inode", Value(static_cast<int64_t>(pst.st_ino))},
               {"is_folder", Value(S_ISDIR(st.st_mode))},
               {"created", Value(Date::now().seconds_since_1970())}};
  if (auto birth = birth_time(absolute)) d.set("birth_ns", Value(*birth));
  return Data(std::string(kMagic) + Json::generate(Value(std::move(d))));
}

BookmarkResolution Bookmark::resolve(const Data& data) {
  BookmarkResolution out;
  auto record = decode(data);
  if (!record) {
    out.error = "The bookmark data is damaged or not a bookmark";
    out.error_code = EINVAL;
    return out;
  }
  const Record& r = *record;
  out.recorded_path = r.path;
  struct stat st;
  const bool at_path = ::stat(r.path.c_str(), &st) == 0;
  // `st` is filled only when `at_path` is true, so that test must come first here and in the last
  // fallback.
  if (at_path && same_item(r.path, st, r)) {
    out.path = r.path;
    return out;
  }
  // Renamed within its folder: look for the inode there.
  if (auto renamed = find_by_inode(parent_of(r.path), r)) {
    out.path = std::move(renamed);
    out.is_stale = true;
    return out;
  }
  // Moved to the Trash: the item is found there, as the desktop platform's bookmarks find it.
  for (const auto& folder : Trash::files_folders_for(r.path)) {
    if (auto trashed = find_by_inode(folder, r)) {
      out.path = std::move(trashed);
      out.is_stale = true;
      return out;
    }
  }
  // Replaced by another item of the same kind (a folder made anew, a file saved by replacement).
  if (at_path && S_ISDIR(st.st_mode) == r.is_folder) {
    out.path = r.path;
    out.is_stale = true;
    return out;
  }
  // A folder now standing where a file was recorded gives EEXIST; a path that cannot be reached
  // gives ENOENT.
  out.error_code = at_path ? EEXIST : ENOENT;
  out.error = at_path ? "The item at " + r.path + " is no longer the bookmarked one"
                      : "The bookmarked item " + r.path + " does not exist";
  return out;
}

std::optional<std::string> Bookmark::recorded_path(const Data& data) {
  auto record = decode(data);
  if (!record) return std::nullopt;
  return record->path;
}

bool Bookmark::start_access(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Entering a folder needs the execute permission besides reading. `eaccess` checks the effective
  // user and group, which are the ones that count when files are opened.
  const int mode = S_ISDIR(st.st_mode) ? (R_OK | X_OK) : R_OK;
  return ::eaccess(path.c_str(), mode) == 0;
}

}  // namespace platform::foundation
