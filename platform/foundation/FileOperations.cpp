#include "platform/foundation/FileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>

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
  return WriteResult::failure(describe(what, err));
}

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

// Removes an item without following links; answers errno or 0.
int remove_item(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    int err = 0;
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
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(from.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return errno;
    return ::symlink(std::string(buf.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0
               ? 0
               : errno;
  }
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return errno;
    int err = 0;
    for (const auto& name : folder_entries(from, err)) {
      if ((err = copy_item(from + "/" + name, to + "/" + name))) break;
    }
    if (err) {
      remove_item(to);
      return err;
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return ENOTSUP;  // devices, fifos and sockets are not copied
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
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
    if (::fsync(out) != 0) {
      err = errno;
      ok = false;
    }
  }
  ::close(in);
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
    if (err == EEXIST && ::stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return failure("Cannot create the folder " + built, err == EEXIST ? ENOTDIR : err);
  }
  return WriteResult::success();
}

FileRead FileOperations::read(const std::string& path) {
  FileRead r;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    r.status = FileRead::Status::Missing;
    r.error_number = errno;
    r.error = describe("Cannot find " + path, errno);
    return r;
  }
  if (!is_readable(path)) {
    r.status = FileRead::Status::NotReadable;
    r.error_number = EACCES;
    r.error = describe("Cannot read " + path, EACCES);
    return r;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = 0;
  if (fd >= 0) {
    struct stat fst;
    if (::fstat(fd, &fst) == 0 && S_ISDIR(fst.st_mode)) {
      err = EISDIR;
    } else {
      char buf[1 << 16];
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
          if (errno == EINTR) continue;
          err = errno;
          break;
        }
        if (n == 0) break;
        r.bytes.append(buf, static_cast<size_t>(n));
      }
    }
    ::close(fd);
  } else {
    err = errno;
  }
  if (err == 0) {
    r.status = FileRead::Status::Ok;
    return r;
  }
  r.bytes.clear();
  r.status = err == EPERM ? FileRead::Status::NotPermitted : FileRead::Status::Failed;
  r.error_number = err;
  r.error = describe("Cannot read " + path, err);
  return r;
}

WriteResult FileOperations::move(const std::string& from, const std::string& to) {
  struct stat fst;
  if (::lstat(from.c_str(), &fst) != 0) return failure("Cannot move " + from, errno);
  if (from == to) return WriteResult::success();
  const std::string what = "Cannot move " + from + " to " + to;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    OwnWrites::record(from);
    OwnWrites::record(to);
    return WriteResult::success();
  }
  int err = errno;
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

WriteResult FileOperations::move_to_trash(const std::string& path, std::string* trashed_path) {
  if (!item_exists(path)) return failure("Cannot move " + path + " to the Trash", ENOENT);
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') absolute = current_folder() + "/" + path;
  QString in_trash;
  if (!QFile::moveToTrash(QString::fromStdString(absolute), &in_trash))
    return WriteResult::failure("Cannot move " + path + " to the Trash");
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
    const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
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
      offset += e->d_reclen;
      const char* raw = e->d_name;
      if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
      FolderEntry entry;
      entry.name = raw;
      struct statx sx;
      if (::statx(fd, raw, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME,
                  &sx) == 0) {
        entry.reference = FileReference::of_examined(prefix + "/" + entry.name, sx);
        if (S_ISLNK(sx.stx_mode)) {
          entry.is_symbolic_link = true;
          struct stat st;
          if (::fstatat(fd, raw, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
            entry.is_folder = true;
            entry.folder_device = st.st_dev;
            entry.folder_inode = st.st_ino;
          }
        } else if (S_ISDIR(sx.stx_mode)) {
          entry.is_folder = true;
          entry.folder_device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
          entry.folder_inode = sx.stx_ino;
        }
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

WriteResult FileOperations::create_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failure("Cannot create the file " + path, errno);
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  OwnWrites::record(path);
  if (!synced) return failure("Cannot create the file " + path, err);
  return WriteResult::success();
}

WriteResult FileOperations::make_symbolic_link(const std::string& target, const std::string& link) {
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
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::optional<std::string> FileOperations::resolved_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

bool FileOperations::exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool FileOperations::is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileOperations::is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileOperations::is_symbolic_link(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FileOperations::item_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool FileOperations::is_readable(const std::string& path) {
  return ::eaccess(path.c_str(), R_OK) == 0;
}

std::string FileOperations::current_folder() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return "/";
  std::string out(cwd);
  std::free(cwd);
  return out;
}

}  // namespace platform::foundation
