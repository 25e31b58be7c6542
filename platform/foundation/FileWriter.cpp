#include "platform/foundation/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StandardPaths.h"

namespace platform::foundation {

namespace {

const Logger& log() {
  static const Logger logger("filewriter", "FileWriter");
  return logger;
}

std::string errno_text(int err) {
  return std::strerror(err);
}

std::string dirname_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string basename_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t process_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

bool write_all(int fd, std::string_view bytes, off_t offset, bool positional) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = positional ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                      offset + static_cast<off_t>(done))
                           : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void fsync_folder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool make_folders(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = dirname_of(path);
  if (parent != path && !make_folders(parent, mode)) return false;
  return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Overwrites an open regular file in place with the bytes, then flushes it.
bool overwrite_in_place(int fd, std::string_view bytes, int& err) {
  if (!write_all(fd, bytes, 0, true)) {
    err = errno;
    return false;
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
    err = errno;
    return false;
  }
  return true;
}

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

constexpr std::string_view kRecoveryMagic = "RADODORA-NOTE-RECOVERY 1\n";

std::mutex& note_save_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// ---- Atomic replace ---------------------------------------------------------------------------

WriteResult FileWriter::write_atomically(const std::string& path, std::string_view bytes) {
  std::string target = path;
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
      return WriteResult::failure("The link " + path + " leads nowhere: " + errno_text(errno));
    target = resolved;
  }
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return WriteResult::failure(target + " is a folder");

  const std::string folder = dirname_of(target);
  std::string name = basename_of(target);
  if (name.size() > 200) name.resize(200);
  std::string tmpl = folder + "/." + name + ".tmp-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return WriteResult::failure("Cannot write in " + folder + ": " + errno_text(errno));
  const std::string tmp(buf.data());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  OwnWrites::record(tmp);  // its events (created, written, renamed away) are ours too

  auto fail = [&](const std::string& what) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return WriteResult::failure(what + " " + target + ": " + errno_text(err));
  };
  if (exists) {
    ::fchmod(fd, st.st_mode & 07777);
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* keep our own ownership */
    }
  } else {
    ::fchmod(fd, 0666 & ~process_umask());
  }
  if (!write_all(fd, bytes, 0, false)) return fail("Cannot write");
  if (::fsync(fd) != 0) return fail("Cannot flush");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return WriteResult::failure("Cannot close " + target + ": " + errno_text(err));
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return WriteResult::failure("Cannot replace " + target + ": " + errno_text(err));
  }
  fsync_folder(folder);
  OwnWrites::record(target);
  if (target != path) OwnWrites::record(path);
  return WriteResult::success();
}

// ---- Guarded in-place save --------------------------------------------------------------------

std::string FileWriter::recovery_folder() {
  const std::string id = Bundle::main().bundle_identifier().value_or("radodora");
  return StandardPaths::application_support() + "/" + id + "/recovery";
}

WriteResult FileWriter::save_note_in_place(const std::string& path, std::string_view bytes) {
  std::lock_guard guard(note_save_mutex());
  struct stat lst;
  if (::lstat(path.c_str(), &lst) != 0) {
    if (errno == ENOENT) return write_atomically(path, bytes);  // a new note
    return WriteResult::failure("Cannot reach " + path + ": " + errno_text(errno));
  }
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved))
    return WriteResult::failure("The link " + path + " leads nowhere: " + errno_text(errno));
  const std::string target(resolved);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0)
    return WriteResult::failure("Cannot reach " + target + ": " + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return WriteResult::failure(target + " is not a regular file");

  // 1. The recovery copy: complete or absent (it is itself written atomically).
  const std::string folder = recovery_folder();
  if (!make_folders(folder, 0700))
    return WriteResult::failure("Cannot create the recovery folder " + folder + ": " +
                                errno_text(errno));
  char idbuf[32];
  std::snprintf(idbuf, sizeof idbuf, "%016llx", static_cast<unsigned long long>(fnv1a(target)));
  const std::string recovery = folder + "/" + idbuf + ".recovery";
  Dictionary header{{"path_base64", Value(Data(target).base64())},
                    {"device", Value(static_cast<int64_t>(st.st_dev))},
                    {"inode", Value(static_cast<int64_t>(st.st_ino))},
                    {"length", Value(static_cast<int64_t>(bytes.size()))}};
  std::string record(kRecoveryMagic);
  record += Json::generate(Value(header));
  record += '\n';
  record.append(bytes);
  if (auto r = write_atomically(recovery, record); !r) return r;

  // 2. The note itself, in place.
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    int err = errno;
    ::unlink(recovery.c_str());
    return WriteResult::failure("Cannot open " + target + " for writing: " + errno_text(err));
  }
  struct stat fst;
  if (::fstat(fd, &fst) != 0 || fst.st_dev != st.st_dev || fst.st_ino != st.st_ino ||
      !S_ISREG(fst.st_mode)) {
    ::close(fd);
    ::unlink(recovery.c_str());
    return WriteResult::failure(target + " changed while it was being saved");
  }
  // Reserve the space first, so that a full disk fails before anything of the note is touched.
  if (static_cast<off_t>(bytes.size()) > fst.st_size) {
    int err =
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) == 0 ? 0 : errno;
    if (err != 0 && err != EOPNOTSUPP && err != ENOSYS && err != EINVAL) {
      ::close(fd);
      ::unlink(recovery.c_str());
      return WriteResult::failure("Cannot save " + target + ": " + errno_text(err));
    }
  }
  int err = 0;
  if (!overwrite_in_place(fd, bytes, err)) {
    ::close(fd);
    // The recovery copy stays: the next launch completes the save from it.
    log().error("Saving a note in place failed; its recovery copy is kept", target);
    return WriteResult::failure("Cannot save " + target + ": " + errno_text(err));
  }
  ::close(fd);

  // 3. Done: the recovery copy goes.
  ::unlink(recovery.c_str());
  OwnWrites::record(target);
  if (target != path) OwnWrites::record(path);
  return WriteResult::success();
}

std::vector<RecoveryReport> FileWriter::restore_note_recovery_files() {
  std::lock_guard guard(note_save_mutex());
  std::vector<RecoveryReport> reports;
  const std::string folder = recovery_folder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return reports;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(n);
  }
  ::closedir(dir);

  for (const auto& name : names) {
    const std::string file = folder + "/" + name;
    if (name.rfind('.', 0) == 0 && name.find(".tmp-") != std::string::npos) {
      // An unfinished recovery copy: the note was not touched yet.
      ::unlink(file.c_str());
      reports.push_back(
          {"", RecoveryReport::Outcome::Discarded, "unfinished recovery copy " + name});
      continue;
    }
    if (name.size() < 9 || name.compare(name.size() - 9, 9, ".recovery") != 0) continue;

    auto keep_aside = [&](const std::string& note, const std::string& why) {
      std::string aside = file + ".unrestored";
      ::rename(file.c_str(), aside.c_str());
      log().error("A note's recovery copy was kept aside: " + why, aside);
      reports.push_back({note, RecoveryReport::Outcome::KeptAside, why + " (" + aside + ")"});
    };

    std::string record;
    if (!read_file(file, record) || record.rfind(kRecoveryMagic, 0) != 0) {
      keep_aside("", "unreadable recovery copy");
      continue;
    }
    auto eol = record.find('\n', kRecoveryMagic.size());
    if (eol == std::string::npos) {
      keep_aside("", "damaged recovery copy");
      continue;
    }
    Value header;
    try {
      header = Json::parse(
          std::string_view(record).substr(kRecoveryMagic.size(), eol - kRecoveryMagic.size()));
    } catch (const JsonError&) {
      keep_aside("", "damaged recovery copy");
      continue;
    }
    auto path_data = header["path_base64"].is_string()
                         ? Data::from_base64(header["path_base64"].as_string())
                         : std::nullopt;
    std::string_view bytes = std::string_view(record).substr(eol + 1);
    if (!path_data || !header["length"].is_integer() ||
        static_cast<size_t>(header["length"].as_integer()) != bytes.size()) {
      keep_aside("", "damaged recovery copy");
      continue;
    }
    const std::string note = path_data->bytes();
    struct stat st;
    if (::stat(note.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      keep_aside(note, "the note is gone");
      continue;
    }
    if (!header["device"].is_integer() || !header["inode"].is_integer() ||
        static_cast<int64_t>(st.st_dev) != header["device"].as_integer() ||
        static_cast<int64_t>(st.st_ino) != header["inode"].as_integer()) {
      keep_aside(note, "the note was replaced by another file");
      continue;
    }
    int fd = ::open(note.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    int err = 0;
    if (fd < 0 || !overwrite_in_place(fd, bytes, err)) {
      if (fd >= 0) ::close(fd);
      keep_aside(note, "the note could not be written");
      continue;
    }
    ::close(fd);
    ::unlink(file.c_str());
    OwnWrites::record(note);
    log().info("An interrupted note save was completed", note);
    reports.push_back({note, RecoveryReport::Outcome::Restored, {}});
  }
  return reports;
}

// ---- Own writes -------------------------------------------------------------------------------

namespace {
struct OwnWriteTable {
  std::mutex mutex;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> entries;
  std::unordered_map<std::string, double> wall_times;  // seconds since 1970, for event times
  size_t writes_since_prune = 0;
};
OwnWriteTable& own_writes() {
  static OwnWriteTable* t = new OwnWriteTable;
  return *t;
}
}  // namespace

void OwnWrites::record(const std::string& path) {
  auto& t = own_writes();
  auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(t.mutex);
  t.entries[path] = now;
  t.wall_times[path] = Date::now().seconds_since_1970();
  if (++t.writes_since_prune > 1024) {
    t.writes_since_prune = 0;
    for (auto it = t.entries.begin(); it != t.entries.end();) {
      if (now - it->second > std::chrono::minutes(5)) {
        t.wall_times.erase(it->first);
        it = t.entries.erase(it);
      } else
        ++it;
    }
  }
}

bool OwnWrites::is_own_write(const std::string& path, double within_seconds) {
  auto& t = own_writes();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find(path);
  if (it == t.entries.end()) return false;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second).count() <=
         within_seconds;
}

std::optional<double> OwnWrites::last_write_time(const std::string& path) {
  auto& t = own_writes();
  std::lock_guard lock(t.mutex);
  auto it = t.wall_times.find(path);
  if (it == t.wall_times.end()) return std::nullopt;
  return it->second;
}

void OwnWrites::forget_all() {
  auto& t = own_writes();
  std::lock_guard lock(t.mutex);
  t.entries.clear();
  t.wall_times.clear();
}

}  // namespace platform::foundation
