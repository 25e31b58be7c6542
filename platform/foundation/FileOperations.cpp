/*
 * Carries out file operations, through system calls and, for the trash, Qt, and reports the
 * outcome as a result value, an empty optional or a bool. Copying and removing walk trees
 * recursively through `copy_item` and `remove_item`, and `move` falls back on both when a rename
 * cannot cross devices. `read`, `examine_folder` and the questions built on `stat_path` go through
 * `PathAt`, which also takes paths too long for one system call. Methods that make, move or remove
 * an item pass its path to `OwnWrites` once the change is made.
 */
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::foundation {

namespace {

std::string describe(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

WriteResult failure(const std::string& what, int err) {
  WriteResult r = WriteResult::failure(describe(what, err));
  r.error_number = err;
  return r;
}

// An empty list has two meanings, told apart by `err`: 0 for an empty folder, otherwise the errno
// of opening it.
std::vector<std::string> folder_entries(const std::string& path, int& err) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    err = errno;
    return names;
  }
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(dir);
  err = 0;
  return names;
}

bool copy_bytes(int in, int out, int& err) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) return true;
    ssize_t done = 0;
    // A write may take less than it was given: of 65536 bytes read, a write of 40000 leaves 25536
    // for the next turn.
    while (done < n) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        return false;
      }
      done += w;
    }
  }
}

// Opens the folder at `path` for use as the starting folder of *at calls (O_PATH), part by
// part: each part is cut at a "/" and is shorter than PATH_MAX, and is resolved relative to the
// folder the part before it opened, as the kernel resolves a whole path. -1 with errno on failure.
int open_folder_in_parts(const std::string& path) {
  int fd = AT_FDCWD;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.size();
    if (end - pos >= PATH_MAX) {
      // The cut falls on the last slash that keeps the part below PATH_MAX, so a component is
      // never split. With PATH_MAX 4096 and that slash at index 4090, the first part is bytes 0 to
      // 4089 and the next begins at 4091.
      end = path.rfind('/', pos + PATH_MAX - 1);
      if (end == std::string::npos || end <= pos) {
        if (fd != AT_FDCWD) ::close(fd);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    // The first part of an absolute path keeps its leading "/"; doubled slashes give no part.
    const std::string part = path.substr(pos, end - pos);
    if (part.empty()) {
      pos = end + 1;
      continue;
    }
    const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Kept before `close`, which may set errno itself. The previous folder is no longer needed
    // once this part has been opened from it.
    const int err = errno;
    if (fd != AT_FDCWD) ::close(fd);
    if (next < 0) {
      errno = err;
      return -1;
    }
    fd = next;
    pos = end + 1;
  }
  if (fd == AT_FDCWD) fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Where a path's last component is to be looked up: the working folder with the whole path when
// the system takes it in one call, else the folder above it, opened in parts.
class PathAt {
 public:
  explicit PathAt(const std::string& path) {
    // Strictly less, because PATH_MAX counts the terminating zero. `name_` then points into the
    // caller's string, which must outlive this object.
    if (path.size() < PATH_MAX) {
      name_ = path.c_str();
      return;
    }
    // Trailing slashes stay with the last component: for "ab/cd/" the search starts at the d and
    // finds the slash at index 2, so `last_` is "cd/".
    const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
    if (slash == std::string::npos) {
      error_ = ENAMETOOLONG;
      return;
    }
    last_ = path.substr(slash + 1);
    name_ = last_.c_str();
    folder_ = open_folder_in_parts(slash == 0 ? "/" : path.substr(0, slash));
    if (folder_ < 0) error_ = errno;
  }
  ~PathAt() {
    if (folder_ >= 0) ::close(folder_);
  }
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // Answers the working folder after a failed opening too, so callers look at `error` first.
  int folder() const { return folder_ >= 0 ? folder_ : AT_FDCWD; }
  const char* name() const { return name_; }
  // 0, or errno of opening the folder above a long path.
  int error() const { return error_; }

 private:
  std::string last_;
  const char* name_ = "";
  int folder_ = -1;
  int error_ = 0;
};

// stat(2) or lstat(2) of a path of any length; errno on failure.
bool stat_path(const std::string& path, struct stat& st, bool follow) {
  const PathAt at(path);
  if (at.error()) {
    errno = at.error();
    return false;
  }
  return ::fstatat(at.folder(), at.name(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes an item without following links; answers errno or 0.
int remove_item(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    int err = 0;
    // The names are gathered before the first removal, and children go before their folder because
    // rmdir takes only an empty one. The first error ends the walk; what was removed up to then
    // stays removed.
    for (const auto& name : folder_entries(path, err)) {
      if (int e = remove_item(path + "/" + name)) return e;
    }
    if (err) return err;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
  }
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// Copies without replacing anything; on failure answers errno and leaves no partial target.
int copy_item(const std::string& from, const std::string& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    // Some file systems report size 0 for a link (procfs does), hence the PATH_MAX fallback.
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(from.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return errno;
    return ::symlink(std::string(buf.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0
               ? 0
               : errno;
  }
  if (S_ISDIR(st.st_mode)) {
    // The owner's rights are added so that entries can be created inside: a 0555 folder is made as
    // 0755 at most and gets its 0555 back below.
    if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return errno;
    int err = 0;
    for (const auto& name : folder_entries(from, err)) {
      if ((err = copy_item(from + "/" + name, to + "/" + name))) break;
    }
    // mkdir refuses an existing target, so the tree removed here is one this call made.
    if (err) {
      remove_item(to);
      return err;
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    // Set last, since creating the entries changed the folder's modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return ENOTSUP;  // devices, fifos and sockets are not copied
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  // O_EXCL makes an existing target an error, which also means that the file unlinked after a
  // later failure is one made by this call.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int err = 0;
  bool ok = copy_bytes(in, out, err);
  if (ok) {
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // Synced after the mode and times are set, so that a reported success covers them as well as
    // the bytes.
    if (::fsync(out) != 0) {
      err = errno;
      ok = false;
    }
  }
  ::close(in);
  // Some file systems report a failed write only at close; an earlier error keeps precedence.
  if (::close(out) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(to.c_str());
    return err;
  }
  return 0;
}

}  // namespace

WriteResult FileOperations::make_folders(const std::string& path) {
  if (path.empty()) return failure("Cannot create a folder at an empty path", ENOENT);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return WriteResult::success();
    return failure("Cannot create the folder " + path, EEXIST);
  }
  std::string built;
  size_t pos = 0;
  // Each turn takes one more component: "/a/b" gives "", which is skipped, then "/a" and "/a/b".
  // `pos` passes the end after the last one, which stops the loop.
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    built = path.substr(0, next);
    pos = next + 1;
    if (built.empty() || built == "." || built == "..") continue;
    if (::mkdir(built.c_str(), 0777) == 0) {
      OwnWrites::record(built);
      continue;
    }
    const int err = errno;
    // Already there, or just made by another process: as good as made here, but not recorded. A
    // file in the way answers ENOTDIR.
    if (err == EEXIST && ::stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return failure("Cannot create the folder " + built, err == EEXIST ? ENOTDIR : err);
  }
  return WriteResult::success();
}

FileRead FileOperations::read(const std::string& path) {
  FileRead r;
  const PathAt at(path);
  struct stat st;
  if (at.error() || ::fstatat(at.folder(), at.name(), &st, 0) != 0) {
    const int err = at.error() ? at.error() : errno;
    r.status = FileRead::Status::Missing;
    r.error_number = err;
    r.error = describe("Cannot find " + path, err);
    return r;
  }
  auto not_a_file = [&](const struct stat& found) {
    r.status = FileRead::Status::Failed;
    r.error_number = S_ISDIR(found.st_mode) ? EISDIR : EINVAL;
    r.error = S_ISDIR(found.st_mode)
                  ? describe("Cannot read " + path, EISDIR)
                  : "Cannot read " + path + ": not a regular file (a fifo, socket or device)";
    return r;
  };
  // Nothing but a regular file is opened: opening a fifo waits for a writer, and opening a
  // device may do something.
  if (!S_ISREG(st.st_mode)) return not_a_file(st);
  // The item may have been swapped since it was examined: O_NONBLOCK keeps a fifo from holding up
  // the open, and O_NOCTTY keeps a terminal from becoming the controlling one. The fstat below
  // then decides on what was really opened.
  int fd = ::openat(at.folder(), at.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    r.status = FileRead::Status::NotReadable;
    r.error_number = EACCES;
    r.error = describe("Cannot read " + path, EACCES);
    return r;
  }
  int err = 0;
  if (fd >= 0) {
    struct stat fst;
    if (::fstat(fd, &fst) != 0) {
      err = errno;
    } else if (!S_ISREG(fst.st_mode)) {
      // Replaced by something else since it was examined.
      ::close(fd);
      return not_a_file(fst);
    } else {
      r.modified_ns =
          static_cast<int64_t>(fst.st_mtim.tv_sec) * 1'000'000'000 + fst.st_mtim.tv_nsec;
      // Read straight into the text, one byte more than the file's size: a read that comes back
      // short of that has reached the end, so a file that did not grow takes one read.
      size_t size = 0;
      size_t room = static_cast<size_t>(fst.st_size) + 1;
      for (;;) {
        // A file of 100 bytes gets room for 101 and ends with one read of 100. If it grew and
        // filled the 101, the room goes to 65536 and doubles from there. A file that reports size
        // 0, as those in /proc do, starts with room for 1.
        if (size == room) room = std::max(room * 2, size_t{1} << 16);
        r.bytes.resize(room);
        const ssize_t n = ::read(fd, r.bytes.data() + size, room - size);
        if (n < 0) {
          if (errno == EINTR) continue;
          err = errno;
          break;
        }
        size += static_cast<size_t>(n);
        if (n == 0 || size < room) break;
      }
      r.bytes.resize(size);
    }
    ::close(fd);
  } else {
    err = errno;
  }
  if (err == 0) {
    r.status = FileRead::Status::Ok;
    return r;
  }
  // Nothing half-read is handed out. EPERM becomes NotPermitted, while an EACCES from the open was
  // answered above as NotReadable.
  r.bytes.clear();
  r.status = err == EPERM ? FileRead::Status::NotPermitted : FileRead::Status::Failed;
  r.error_number = err;
  r.error = describe("Cannot read " + path, err);
  return r;
}

size_t FileOperations::longest_file_name(const std::string& folder) {
  errno = 0;
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf answers -1 both on error and when there is no limit; 255 stands in for either.
  return most > 0 ? static_cast<size_t>(most) : 255;
}

WriteResult FileOperations::move(const std::string& from, const std::string& to) {
  struct stat fst;
  if (::lstat(from.c_str(), &fst) != 0) return failure("Cannot move " + from, errno);
  // Asked after the lstat, so moving a missing item onto itself still fails.
  if (from == to) return WriteResult::success();
  const std::string what = "Cannot move " + from + " to " + to;
  // RENAME_NOREPLACE makes the kernel check the target and rename in one step, so nothing can
  // appear at the target in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    OwnWrites::record(from);
    OwnWrites::record(to);
    return WriteResult::success();
  }
  int err = errno;
  // EINVAL also answers a folder moved into itself; the plain rename below refuses that as well.
  if (err == EINVAL || err == ENOSYS) {
    // A file system without RENAME_NOREPLACE: a hard link cannot replace anything, and for a
    // folder the target is checked just before the rename.
    if (!S_ISDIR(fst.st_mode)) {
      if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        OwnWrites::record(from);
        OwnWrites::record(to);
        return WriteResult::success();
      }
      err = errno;
    } else {
      struct stat tst;
      if (::lstat(to.c_str(), &tst) == 0) return failure(what, EEXIST);
      if (::rename(from.c_str(), to.c_str()) == 0) {
        OwnWrites::record(from);
        OwnWrites::record(to);
        return WriteResult::success();
      }
      err = errno;
    }
  }
  if (err != EXDEV) return failure(what, err);
  // Another device: copy (never replacing), then remove the original.
  if (int e = copy_item(from, to)) return failure(what, e);
  if (int e = remove_item(from)) {
    // Both now exist: the copy is whole, so nothing is lost; the caller is told.
    OwnWrites::record(to);
    return failure("Copied " + from + " to " + to + " but could not remove the original", e);
  }
  OwnWrites::record(from);
  OwnWrites::record(to);
  return WriteResult::success();
}

WriteResult FileOperations::copy(const std::string& from, const std::string& to) {
  if (int e = copy_item(from, to)) return failure("Cannot copy " + from + " to " + to, e);
  OwnWrites::record(to);
  return WriteResult::success();
}

WriteResult FileOperations::remove(const std::string& path) {
  if (int e = remove_item(path)) return failure("Cannot remove " + path, e);
  OwnWrites::record(path);
  return WriteResult::success();
}

namespace {

// Writes the escaped original path into the information file of an item just moved to the
// trash, so that the desktop's trash restores it under its own name. Qt leaves the path as it is.
void escape_trash_info(const std::string& original, const std::string& in_trash) {
  // For an item at "/t/files/note" the information file is "/t/info/note.trashinfo". An item whose
  // parent folder is not named "files" is left alone.
  const size_t slash = in_trash.rfind('/');
  if (slash == std::string::npos) return;
  const std::string files_folder = in_trash.substr(0, slash);
  const size_t parent = files_folder.rfind('/');
  if (parent == std::string::npos || files_folder.substr(parent + 1) != "files") return;
  const std::string info =
      files_folder.substr(0, parent) + "/info/" + in_trash.substr(slash + 1) + ".trashinfo";
  const FileRead read = FileOperations::read(info);
  if (read.status != FileRead::Status::Ok) return;
  const std::string& text = read.bytes;
  // The path as the trash's information files name it: URL-escaped, as a file URI's path is.
  const std::string escaped =
      "Path=" + Workspace::file_uri(original).substr(std::strlen("file://"));
  std::string fixed;
  size_t start = 0;
  bool changed = false;
  // Goes line by line and replaces what follows "Path="; the other lines, and a missing newline at
  // the end, are kept as they were.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t stop = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(start, stop - start);
    if (line.rfind("Path=", 0) == 0) {
      changed = changed || line != escaped;
      line = escaped;
    }
    fixed += line;
    if (end != std::string::npos) fixed += '\n';
    start = stop + 1;
  }
  if (changed) FileWriter::write_atomically(info, fixed);
}

}  // namespace

WriteResult FileOperations::move_to_trash(const std::string& path, std::string* trashed_path) {
  if (!item_exists(path)) return failure("Cannot move " + path + " to the Trash", ENOENT);
  std::string absolute = path;
  // A relative path is completed, because it also goes into the trash's information file, where
  // this process's working folder means nothing.
  if (absolute.empty() || absolute[0] != '/') absolute = current_folder() + "/" + path;
  QString in_trash;
  if (!QFile::moveToTrash(QString::fromStdString(absolute), &in_trash))
    return WriteResult::failure("Cannot move " + path + " to the Trash");
  escape_trash_info(absolute, in_trash.toStdString());
  if (trashed_path) *trashed_path = in_trash.toStdString();
  OwnWrites::record(absolute);
  return WriteResult::success();
}

std::optional<std::vector<std::string>> FileOperations::list_folder(const std::string& path) {
  int err = 0;
  auto names = folder_entries(path, err);
  if (err != 0) return std::nullopt;
  return names;
}

std::optional<std::vector<FileOperations::FolderEntry>> FileOperations::examine_folder(
    const std::string& path, FolderIdentity* identity) {
  const PathAt at(path);
  if (at.error()) return std::nullopt;
  const int fd = ::openat(at.folder(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Taken from the open descriptor, so it names the very folder that is listed below even if the
  // path is replaced meanwhile.
  if (identity) {
    struct stat own;
    if (::fstat(fd, &own) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    *identity = FolderIdentity{own.st_dev, own.st_ino};
  }
  // The root would otherwise give "//name".
  const std::string prefix = path == "/" ? std::string() : path;
  // Read straight into one buffer per thread: a scan lists many folders one after another.
  thread_local std::vector<char> buffer(64 * 1024);
  std::vector<FolderEntry> entries;
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    for (ssize_t offset = 0; offset < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer.data() + offset);
      // Records vary in length; `d_reclen` leads to the next one, and is added before the
      // `continue` below can skip ahead.
      offset += e->d_reclen;
      const char* raw = e->d_name;
      if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
      FolderEntry entry;
      entry.name = raw;
      struct statx sx;
      if (::statx(fd, raw, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME,
                  &sx) != 0) {
        // Gone since the listing; anything else (no search permission) leaves the whole folder
        // unknown.
        if (errno != ENOENT) {
          ::close(fd);
          return std::nullopt;
        }
        // The entry stays in the list with nothing but its name filled in.
        entries.push_back(std::move(entry));
        continue;
      }
      entry.reference = FileReference::of_examined(prefix + "/" + entry.name, sx);
      if (S_ISLNK(sx.stx_mode)) {
        entry.is_symbolic_link = true;
        struct stat st;
        // Follows the link, so device and inode are those of the folder it leads to. A dangling
        // link fails here and is marked as a link only.
        if (::fstatat(fd, raw, &st, 0) == 0) {
          if (S_ISDIR(st.st_mode)) {
            entry.is_folder = true;
            entry.folder_device = st.st_dev;
            entry.folder_inode = st.st_ino;
          } else {
            entry.is_regular_file = S_ISREG(st.st_mode);
            entry.is_special = !entry.is_regular_file;
          }
        }
      } else if (S_ISDIR(sx.stx_mode)) {
        entry.is_folder = true;
        // statx gives the device in two halves; joined, they compare with the `st_dev` that stat
        // gives.
        entry.folder_device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        entry.folder_inode = sx.stx_ino;
      } else {
        entry.is_regular_file = S_ISREG(sx.stx_mode);
        entry.is_special = !entry.is_regular_file;
      }
      entries.push_back(std::move(entry));
    }
  }
  ::close(fd);
  return entries;
}

std::optional<int64_t> FileOperations::modification_time_ns(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool FileOperations::set_modification_time_ns(const std::string& path, int64_t ns) {
  // UTIME_OMIT leaves the access time as it is. 1'500'000'000 ns becomes 1 s and 500'000'000 ns.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(ns / 1'000'000'000), ns % 1'000'000'000}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

WriteResult FileOperations::create_file(const std::string& path) {
  // Fails on an existing item, a dangling link included.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failure("Cannot create the file " + path, errno);
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  // Recorded even when the sync failed, since the file exists by then.
  OwnWrites::record(path);
  if (!synced) return failure("Cannot create the file " + path, err);
  return WriteResult::success();
}

WriteResult FileOperations::make_symbolic_link(const std::string& target, const std::string& link) {
  // The target is stored as given and not looked up; a relative one counts from the link's own
  // folder.
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return failure("Cannot create the link " + link, errno);
  OwnWrites::record(link);
  return WriteResult::success();
}

std::optional<std::string> FileOperations::link_target(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
  ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
  if (n < 0) return std::nullopt;
  // readlink writes no terminating zero, so the length it answered sets the end.
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::optional<std::string> FileOperations::resolved_path(const std::string& path) {
  // realpath fails when a part of the path does not exist; otherwise it allocates the answer,
  // which is freed here.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// Follows links, so a dangling link does not exist here, while `item_exists` answers true for it.
bool FileOperations::exists(const std::string& path) {
  struct stat st;
  return stat_path(path, st, true);
}

bool FileOperations::is_folder(const std::string& path) {
  struct stat st;
  return stat_path(path, st, true) && S_ISDIR(st.st_mode);
}

bool FileOperations::is_regular_file(const std::string& path) {
  struct stat st;
  return stat_path(path, st, true) && S_ISREG(st.st_mode);
}

bool FileOperations::is_symbolic_link(const std::string& path) {
  struct stat st;
  return stat_path(path, st, false) && S_ISLNK(st.st_mode);
}

bool FileOperations::item_exists(const std::string& path) {
  struct stat st;
  return stat_path(path, st, false);
}

bool FileOperations::is_readable(const std::string& path) {
  // Asks with the effective user and group ids, the ones an open is checked against; plain access
  // would use the real ones.
  return ::eaccess(path.c_str(), R_OK) == 0;
}

std::string FileOperations::current_folder() {
  char* cwd = ::getcwd(nullptr, 0);
  // getcwd fails when the working folder has been removed, for example.
  if (!cwd) return "/";
  std::string out(cwd);
  std::free(cwd);
  return out;
}

}  // namespace platform::foundation
