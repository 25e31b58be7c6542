/*
 * Replaces whole files through a temporary file and a rename, overwrites notes in place behind a
 * recovery copy, and finishes at the next launch what a cut-short save left undone. A note save
 * writes its recovery record through the same atomic replace, so that record is either whole or
 * absent when the restore reads it. The restore compares the note with both texts in the record
 * and completes the save, or puts the new text in a separate file. Saving and restoring notes hold
 * one lock. Successful writes also go into a table of paths and times with its own lock, which
 * answers whether a change to a path was the application's own.
 */
#include "platform/foundation/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
#include "platform/foundation/TextRanges.h"

namespace platform::foundation {

namespace {

const Logger& log() {
  static const Logger logger("filewriter", "FileWriter");
  return logger;
}

std::string errno_text(int err) {
  return std::strerror(err);
}

// A bare name gives ".", so a relative path still has a folder to create files in: "a.md" gives
// ".", "/a.md" gives "/", "/x/a.md" gives "/x".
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

// Read from /proc because umask() can only report the mask by setting it, which would briefly
// change it for the other threads too. The value is octal text after the six characters of
// "Umask:", and strtol skips the blank before it. When the line is not found, 022 is assumed.
mode_t process_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

// Loops because the system may take fewer bytes than asked: if 4 of 10 are taken, the next round
// passes the remaining 6, at `offset` + 4 when positional. Without `positional` the descriptor's
// own position advances and `offset` is ignored. On failure errno is left for the caller, and part
// of the bytes may already be written.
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

// A rename lives in the folder, not in the file, so the folder has to be flushed for the new name
// to survive a crash. This is best effort: a folder that cannot be opened or flushed is not
// reported.
void fsync_folder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Creates missing parents first, by recursion that ends at a path that exists or is its own parent
// ("/" or "."). EEXIST counts as success because another process may create the folder between the
// stat and the mkdir.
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

// The whole content of an open file, read from its start.
bool read_all(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (off_t at = 0;;) {
    // pread takes its place from `at` and leaves the descriptor's position alone, so the same
    // descriptor can be read here and then written by position without seeking.
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

// Closes the descriptor on every way out of the scope. A negative one is ignored, so it can be set
// up before the result of open is checked.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// A new temporary file ".<name>.tmp-XXXXXX" in the folder holding the bytes, flushed and closed,
// with the given permissions (and the owner of `owner`, when given and allowed); its path, or
// nothing with `error` set.
std::optional<std::string> write_temporary(const std::string& folder, std::string name,
                                           std::span<const std::string_view> pieces, mode_t mode,
                                           std::string& error, const struct stat* owner = nullptr,
                                           bool flush = true) {
  // The dot and ".tmp-XXXXXX" add 12 bytes, so a name cut to 200 gives at most 212, within the
  // usual limit of 255 bytes for a file name. The cut affects only the temporary name.
  if (name.size() > 200) name.resize(200);
  std::string tmpl = folder + "/." + name + ".tmp-XXXXXX";
  // mkstemp replaces the X's in the buffer it is given, so it needs a writable, null-terminated
  // copy. The real path can be read from it only after the call.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    error = "Cannot write in " + folder + ": " + errno_text(errno);
    return std::nullopt;
  }
  const std::string tmp(buf.data());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  OwnWrites::record(tmp);  // its events (created, written, renamed away) are ours too
  ::fchmod(fd, mode);
  if (owner && ::fchown(fd, owner->st_uid, owner->st_gid) != 0) { /* keep our own ownership */
  }
  const char* failed = nullptr;
  int err = 0;
  // The pieces go through plain sequential writes, so each lands after the one before it; the
  // offset of 0 is not used. errno is saved at the first failure, because the close below could
  // overwrite it.
  for (const std::string_view bytes : pieces) {
    if (!write_all(fd, bytes, 0, false)) {
      failed = "Cannot write";
      err = errno;
      break;
    }
  }
  if (!failed && flush && ::fsync(fd) != 0) {
    failed = "Cannot flush";
    err = errno;
  }
  // A close can be the first call to report a failed write on some file systems, so its result
  // counts, unless an earlier failure is already being reported.
  if (::close(fd) != 0 && !failed) {
    failed = "Cannot close";
    err = errno;
  }
  if (failed) {
    error = std::string(failed) + " " + tmp + ": " + errno_text(err);
    ::unlink(tmp.c_str());
    return std::nullopt;
  }
  return tmp;
}

// Overwrites an open regular file in place with the bytes, then flushes it.
bool overwrite_in_place(int fd, std::string_view bytes, int& err) {
  if (!write_all(fd, bytes, 0, true)) {
    err = errno;
    return false;
  }
  // The cut comes after the new bytes are written, so a shorter text never leaves the file shorter
  // than itself. With an old text of 6 bytes and a new one of 2, the length stays 6 until this
  // call and is then 2. `is_left_by_save` accepts only lengths that fit this order, so the two
  // must change together.
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
    err = errno;
    return false;
  }
  return true;
}

// Nanoseconds since 1970, so that two changes within the same second can still differ.
int64_t modification_time(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Answers 0 when the file cannot be examined, which a caller cannot tell from a real time of 0.
int64_t modification_time(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? modification_time(st) : 0;
}

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Version 1 records hold the new text only; version 2 records put the text from before the save
// after it, so that the launch can tell what the save left behind from later changes.
constexpr std::string_view kRecoveryMagicV1 = "RADODORA-NOTE-RECOVERY 1\n";
// Both marks must keep the same length: the restore finds the header by skipping the size of this
// one, whichever version it has recognised.
constexpr std::string_view kRecoveryMagic = "RADODORA-NOTE-RECOVERY 2\n";

// Held for the whole of a note save, the whole restore and a change of the test stage. It is not
// recursive, so code running under it must not call back into any of those. `write_atomically`
// does not take it and may be called while it is held.
std::mutex& note_save_mutex() {
  static std::mutex m;
  return m;
}

// Guarded by the note-save lock.
std::optional<FileWriter::SaveStage>& save_interruption() {
  static std::optional<FileWriter::SaveStage> stage;
  return stage;
}

// With no stage set the comparison is false for every stage, so saves run to their end.
bool stops_at(FileWriter::SaveStage stage) {
  return save_interruption() == stage;
}

// Whether the bytes are what an in-place write of `now` over `before` can leave at any point,
// however the file system ordered it: each byte one of the two texts' bytes at its place, and a
// length that the write passes through (the old one, anything up to a longer new one, or the new
// one once it was cut to size).
bool is_left_by_save(std::string_view bytes, std::string_view before, std::string_view now) {
  const size_t n = bytes.size();
  // With an old text of 2 bytes and a new one of 4, lengths 2 to 4 pass and 1 does not. With an
  // old one of 6 and a new one of 2, only 6 and 2 pass; a length of 4 means that something else
  // changed the file.
  if (n != now.size() && (n < before.size() || n > std::max(before.size(), now.size())))
    return false;
  // Old "abcdef" and new "XY" accept "Xbcdef" and "XYcdef", but not "XYcdeZ", whose last byte is
  // in neither text at that place. One foreign byte is enough to refuse, which keeps the restore
  // from writing over another program's change.
  for (size_t i = 0; i < n; ++i) {
    const bool from_now = i < now.size() && bytes[i] == now[i];
    const bool from_before = i < before.size() && bytes[i] == before[i];
    if (!from_now && !from_before) return false;
  }
  return true;
}

// The wall-clock time this process started (coarse, as file times are), so that a temporary file
// last changed before it cannot be one that a write of this process is using.
const struct timespec g_process_start = [] {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

// A time equal to the start is not before it, so a file from the same clock tick is kept rather
// than removed.
bool is_before_process_start(const struct timespec& t) {
  return t.tv_sec < g_process_start.tv_sec ||
         (t.tv_sec == g_process_start.tv_sec && t.tv_nsec < g_process_start.tv_nsec);
}

}  // namespace

// ---- Atomic replace ---------------------------------------------------------------------------

WriteResult FileWriter::write_atomically(const std::string& path, std::string_view bytes,
                                         Durability durability) {
  return write_atomically(path, std::span<const std::string_view>(&bytes, 1), durability);
}

WriteResult FileWriter::write_atomically(const std::string& path,
                                         std::span<const std::string_view> pieces,
                                         Durability durability) {
  const bool flush = durability == Durability::Flushed;
  std::string target = path;
  struct stat lst;
  // rename would replace the link itself, so the link is resolved first and the work continues on
  // its target. The temporary file then also lands in the target's folder, and so on its file
  // system, which rename requires.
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
  std::string error;
  // The mask 07777 drops the file-type bits and keeps the permissions, including set-id and
  // sticky. For a new file a umask of 022 gives 0644; it is subtracted here because fchmod, unlike
  // open, does not apply it.
  const auto written = write_temporary(folder, basename_of(target), pieces,
                                       exists ? st.st_mode & 07777 : 0666 & ~process_umask(), error,
                                       exists ? &st : nullptr, flush);
  if (!written) return WriteResult::failure(error);
  const std::string& tmp = *written;
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return WriteResult::failure("Cannot replace " + target + ": " + errno_text(err));
  }
  // The content was flushed before the rename and the folder is flushed after it, so the new name
  // cannot reach the disk ahead of the bytes it points to.
  if (flush) fsync_folder(folder);
  // Recorded under the resolved path and the path as given, because a change may be looked up
  // under either name.
  OwnWrites::record(target);
  if (target != path) OwnWrites::record(path);
  return WriteResult::success();
}

// ---- Guarded in-place save --------------------------------------------------------------------

std::string FileWriter::recovery_folder() {
  const std::string id = Bundle::main().bundle_identifier().value_or("radodora");
  return StandardPaths::application_support() + "/" + id + "/recovery";
}

WriteResult FileWriter::save_note_in_place(const std::string& path, std::string_view bytes,
                                           const FileState* expected) {
  std::lock_guard guard(note_save_mutex());
  struct stat lst;
  // lstat sees the link itself, so a link to a missing file is not taken for a new note; it goes
  // on to realpath and fails there.
  if (::lstat(path.c_str(), &lst) != 0) {
    if (errno != ENOENT)
      return WriteResult::failure("Cannot reach " + path + ": " + errno_text(errno));
    if (expected && expected->exists)
      return WriteResult::refused_changed(path + " was removed by another program");
    // A new note.
    WriteResult r = write_atomically(path, bytes);
    if (r) r.state = FileState::of_bytes(bytes, modification_time(path));
    return r;
  }
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved))
    return WriteResult::failure("The link " + path + " leads nowhere: " + errno_text(errno));
  const std::string target(resolved);

  // Opened before anything is written (without waiting, should something other than a file
  // stand there now): the note's bytes as they are now decide whether it may be written at all,
  // and go into the recovery copy.
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    // A second look by name, only to choose the message: opening a folder for writing, for
    // instance, fails before fstat could tell what it is. The errno of the open was saved first
    // because this call may change it.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return WriteResult::failure(target + " is not a regular file");
    return WriteResult::failure("Cannot open " + target + " for writing: " + errno_text(err));
  }
  FdCloser closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return WriteResult::failure("Cannot reach " + target + ": " + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return WriteResult::failure(target + " is not a regular file");
  std::string before;
  if (!read_all(fd, before))
    return WriteResult::failure("Cannot read " + target + ": " + errno_text(errno));
  // The content and the time both come from the open descriptor, so the comparison is about the
  // very file that will be overwritten, even if its name is moved meanwhile. Without `expected`
  // the state is not checked.
  if (expected && FileState::of_bytes(before, modification_time(st)) != *expected)
    return WriteResult::refused_changed(target + " was changed by another program");
  if (!text::is_valid_utf8(before))
    return WriteResult::refused_not_text(
        target + " holds bytes that are not UTF-8 text; it is not saved over");

  // 1. The recovery copy: complete or absent (it is itself written atomically).
  const std::string folder = recovery_folder();
  if (!make_folders(folder, 0700))
    return WriteResult::failure("Cannot create the recovery folder " + folder + ": " +
                                errno_text(errno));
  char idbuf[32];
  // The name depends only on the resolved path, so saves of one note through different links share
  // one recovery file, and a later save replaces the record an earlier one left.
  std::snprintf(idbuf, sizeof idbuf, "%016llx", static_cast<unsigned long long>(fnv1a(target)));
  const std::string recovery = folder + "/" + idbuf + ".recovery";
  // The path is kept as base64 because a file name may hold bytes that JSON text cannot carry.
  // Device and inode let the restore notice that another file has taken the note's place.
  Dictionary header{{"path_base64", Value(Data(target).base64())},
                    {"device", Value(static_cast<int64_t>(st.st_dev))},
                    {"inode", Value(static_cast<int64_t>(st.st_ino))},
                    {"length", Value(static_cast<int64_t>(bytes.size()))},
                    {"old_length", Value(static_cast<int64_t>(before.size()))}};
  std::string record(kRecoveryMagic);
  record += Json::generate(Value(header));
  record += '\n';
  // The lengths in the header are the only border between the two texts. Saving "hello" over "abc"
  // stores lengths 5 and 3 and the body "helloabc". The order, new before old, must match how the
  // restore cuts the body.
  record.append(bytes);
  record.append(before);
  // Uses the default, flushed durability: the record must be on disk before the first byte of the
  // note changes, otherwise a crash could leave a torn note and nothing to mend it with.
  if (auto r = write_atomically(recovery, record); !r) return r;
  const auto interrupted = [] { return WriteResult::failure("The save was cut short for a test"); };
  if (stops_at(SaveStage::AfterRecoveryCopy)) return interrupted();

  // 2. The note itself, in place. The space is reserved first, so that a full disk fails before
  // anything of the note is touched.
  if (static_cast<off_t>(bytes.size()) > st.st_size) {
    int err =
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) == 0 ? 0 : errno;
    // EOPNOTSUPP, ENOSYS and EINVAL are taken to mean that space cannot be reserved here, and the
    // save goes on without it. Other errors, such as a full disk, end the save, and the recovery
    // copy is removed because the note is still whole.
    if (err != 0 && err != EOPNOTSUPP && err != ENOSYS && err != EINVAL) {
      ::unlink(recovery.c_str());
      return WriteResult::failure("Cannot save " + target + ": " + errno_text(err));
    }
  }
  // For a new text of 10 bytes, the first 5 are written over the note and the old bytes after them
  // stay. The recovery copy is left in place, as a crash would leave it.
  if (stops_at(SaveStage::HalfwayThroughTheNote)) {
    write_all(fd, bytes.substr(0, bytes.size() / 2), 0, true);
    return interrupted();
  }
  if (stops_at(SaveStage::BeforeTruncating)) {
    write_all(fd, bytes, 0, true);
    return interrupted();
  }
  int err = 0;
  if (!overwrite_in_place(fd, bytes, err)) {
    // The recovery copy stays: the next launch completes the save from it.
    log().error("Saving a note in place failed; its recovery copy is kept", target);
    return WriteResult::failure("Cannot save " + target + ": " + errno_text(err));
  }
  struct stat written;
  // Taken after the last write and through the same descriptor, so the answered state carries the
  // time that this save gave the file. It is 0 if fstat fails.
  const int64_t written_at = ::fstat(fd, &written) == 0 ? modification_time(written) : 0;
  if (stops_at(SaveStage::BeforeRemovingRecoveryCopy)) return interrupted();

  // 3. Done: the recovery copy goes.
  ::unlink(recovery.c_str());
  OwnWrites::record(target);
  if (target != path) OwnWrites::record(path);
  WriteResult done = WriteResult::success();
  done.state = FileState::of_bytes(bytes, written_at);
  return done;
}

// Waits for a running note save or restore to finish, so a stage never changes in the middle of
// one.
void FileWriter::interrupt_saves_for_testing(std::optional<SaveStage> stage) {
  std::lock_guard guard(note_save_mutex());
  save_interruption() = stage;
}

namespace {

// Writes the text as a new file beside the note, "<name> (interrupted save)<extension>" (then
// " 2", " 3", ...), never replacing anything, and makes it durable; the recovery folder takes it
// when the note's folder cannot. Its path, or nothing.
std::optional<std::string> keep_beside(const std::string& note, std::string_view text) {
  std::string name = basename_of(note);
  const size_t dot = name.rfind('.');
  // A leading dot does not start an extension: ".notes" is all stem. "Plan.md" becomes "Plan
  // (interrupted save).md", then "Plan (interrupted save 2).md".
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  const std::string stem = name.substr(0, name.size() - extension.size());
  for (const std::string& folder : {dirname_of(note), FileWriter::recovery_folder()}) {
    std::string error;
    const std::string_view pieces[] = {text};
    // The text is written once per folder, and only the final naming is tried again below. A
    // folder that cannot take it, for example because it is gone, passes the turn to the recovery
    // folder.
    const auto tmp = write_temporary(folder, name, pieces, 0666 & ~process_umask(), error);
    if (!tmp) continue;
    for (int n = 1; n <= 1000; ++n) {
      const std::string copy = folder + "/" + stem + " (interrupted save" +
                               (n > 1 ? " " + std::to_string(n) : "") + ")" + extension;
      int rc = ::renameat2(AT_FDCWD, tmp->c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without RENAME_NOREPLACE: a hard link cannot replace anything either.
        rc = ::link(tmp->c_str(), copy.c_str());
        if (rc == 0) ::unlink(tmp->c_str());
      }
      if (rc == 0) {
        fsync_folder(folder);
        OwnWrites::record(copy);
        return copy;
      }
      // Only a taken name is worth another number. A different error would repeat for each of the
      // 1000 names, so the temporary file is dropped and the next folder tried.
      if (errno != EEXIST) break;
    }
    ::unlink(tmp->c_str());
  }
  return std::nullopt;
}

}  // namespace

std::vector<RecoveryReport> FileWriter::restore_note_recovery_files() {
  std::lock_guard guard(note_save_mutex());
  std::vector<RecoveryReport> reports;
  const std::string folder = recovery_folder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return reports;
  // The names are collected before any work, because the loop below removes and renames entries of
  // this folder and may add files to it.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(n);
  }
  ::closedir(dir);

  for (const auto& name : names) {
    const std::string file = folder + "/" + name;
    if (is_temporary_name(name)) {
      // An unfinished recovery copy: the note was not touched yet.
      ::unlink(file.c_str());
      reports.push_back(
          {"", RecoveryReport::Outcome::Discarded, "unfinished recovery copy " + name, {}});
      continue;
    }
    // Nine is the length of ".recovery". Files already set aside end in ".unrestored" and are
    // skipped here, so a damaged record is reported once and not at each launch.
    if (name.size() < 9 || name.compare(name.size() - 9, 9, ".recovery") != 0) continue;

    auto keep_aside = [&](const std::string& note, const std::string& why) {
      std::string aside = file + ".unrestored";
      ::rename(file.c_str(), aside.c_str());
      log().error("A note's recovery copy was kept aside: " + why, aside);
      reports.push_back(
          {note, RecoveryReport::Outcome::KeptAside, why + " (" + aside + ")", aside});
    };

    std::string record;
    if (!read_file(file, record)) {
      keep_aside("", "unreadable recovery copy");
      continue;
    }
    const bool with_old_text = record.rfind(kRecoveryMagic, 0) == 0;
    if (!with_old_text && record.rfind(kRecoveryMagicV1, 0) != 0) {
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
    const std::string_view body = std::string_view(record).substr(eol + 1);
    // A missing, non-integer or negative length gives nothing and so counts as damage; a negative
    // one would otherwise turn into a huge size.
    const auto length_of = [&](const char* key) -> std::optional<size_t> {
      if (!header[key].is_integer() || header[key].as_integer() < 0) return std::nullopt;
      return static_cast<size_t>(header[key].as_integer());
    };
    const auto length = length_of("length");
    const auto old_length = with_old_text ? length_of("old_length") : std::optional<size_t>(0);
    // The two lengths must account for the body exactly: 5 and 3 need 8 bytes, and a body cut to 7
    // is refused. The test for a length beyond the body comes first, because the unsigned
    // subtraction after it would wrap around.
    if (!path_data || !length || !old_length || *length > body.size() ||
        body.size() - *length != *old_length) {
      keep_aside("", "damaged recovery copy");
      continue;
    }
    const std::string_view bytes = body.substr(0, *length);
    // Records from before the old text was kept say nothing of it: only a whole new text counts.
    const std::optional<std::string_view> before =
        with_old_text ? std::optional<std::string_view>(body.substr(*length)) : std::nullopt;
    const std::string note = path_data->bytes();

    // Nothing is removed until one of the two texts is whole on disk.
    auto finish = [&](RecoveryReport report) {
      ::unlink(file.c_str());
      reports.push_back(std::move(report));
    };
    // Takes the recovery file away only once the new text is stored in a file of its own. If that
    // fails, the record itself is set aside instead, so the text still exists somewhere.
    auto keep_both = [&](const std::string& why) {
      const auto copy = keep_beside(note, bytes);
      if (!copy) {
        keep_aside(note, why + "; its text could not be written beside it");
        return;
      }
      log().error("An interrupted save's text was kept beside its note: " + why, *copy);
      finish({note, RecoveryReport::Outcome::KeptAside, why + " (" + *copy + ")", *copy});
    };

    const int fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    FdCloser closer{fd};
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      keep_both("the note is gone");
      continue;
    }
    std::string now;
    if (!read_all(fd, now)) {
      keep_both("the note could not be read");
      continue;
    }
    // Compared with the values taken at the save. A program that replaces files by renaming leaves
    // a different inode under the same path, and that file is not to be completed from this
    // record.
    const bool same_file = header["device"].is_integer() && header["inode"].is_integer() &&
                           static_cast<int64_t>(st.st_dev) == header["device"].as_integer() &&
                           static_cast<int64_t>(st.st_ino) == header["inode"].as_integer();
    // Checked before the identity of the file: when the content is already the new text there is
    // nothing to overwrite, so a replaced file is fine too. The fsync comes before the record is
    // dropped because the text may so far be only in memory.
    if (now == bytes) {
      // The save had finished; only its last step did not happen.
      if (::fsync(fd) == 0) {
        finish({note, RecoveryReport::Outcome::Restored, "the save had finished", {}});
        continue;
      }
    } else if (same_file && before && is_left_by_save(now, *before, bytes)) {
      int err = 0;
      if (overwrite_in_place(fd, bytes, err)) {
        OwnWrites::record(note);
        log().info("An interrupted note save was completed", note);
        finish({note, RecoveryReport::Outcome::Restored, {}, {}});
        continue;
      }
    }
    // Reached as well when the flush or the overwrite above failed. `now` still holds what was
    // read before that attempt, so the same tests tell a failed write from a change made by
    // another program.
    keep_both(!same_file ? "the note was replaced by another file"
              : now == bytes || (before && is_left_by_save(now, *before, bytes))
                  ? "the note could not be written"
                  : "the note was changed after the interrupted save");
  }
  return reports;
}

// ---- Temporary files left behind --------------------------------------------------------------

bool FileWriter::is_temporary_name(std::string_view name) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr size_t kRandom = 6;  // mkstemp's letters and digits
  // The shortest match has 13 characters, such as ".a.tmp-Ab12Cd": a dot, one character of the
  // name, the mark and six random ones. The mark is then looked for at 13 - 6 - 5 = 2, counted
  // from the end because the name in front may contain ".tmp-" itself.
  if (name.size() < 2 + kMark.size() + kRandom || name[0] != '.') return false;
  const size_t mark = name.size() - kRandom - kMark.size();
  if (name.substr(mark, kMark.size()) != kMark) return false;
  for (char c : name.substr(name.size() - kRandom))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool FileWriter::remove_if_stale_temporary(const std::string& path) {
  if (!is_temporary_name(basename_of(path))) return false;
  struct stat st;
  // lstat keeps a link with such a name from being judged by its target. A time at or after the
  // start of this process may belong to a write still under way, so those files stay.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      !is_before_process_start(st.st_mtim))
    return false;
  if (::unlink(path.c_str()) != 0) return false;
  OwnWrites::record(path);
  log().info("Removed a temporary file that an interrupted write left behind", path);
  return true;
}

size_t FileWriter::remove_stale_temporaries(const std::string& folder) {
  // Names are gathered first and removed afterwards, so the folder does not change while it is
  // being read. A folder that cannot be opened gives 0.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (is_temporary_name(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
  }
  size_t removed = 0;
  for (const auto& name : names)
    removed += remove_if_stale_temporary(folder + "/" + name) ? 1 : 0;
  return removed;
}

// ---- Own writes -------------------------------------------------------------------------------

namespace {
// Both maps hold the same paths and are changed together under the mutex. The steady times measure
// ages and are not disturbed when the clock is set; the wall times can be compared with the times
// of file-system events.
struct OwnWriteTable {
  std::mutex mutex;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> entries;
  std::unordered_map<std::string, double> wall_times;  // seconds since 1970, for event times
  size_t writes_since_prune = 0;
};
// Created on first use and never destroyed, so writes recorded while the process is shutting down
// still find a usable table.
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
  // Pruning runs on every 1025th record rather than each time, which spreads the cost of walking
  // the whole table. Entries older than five minutes can therefore remain until the next pass.
  if (++t.writes_since_prune > 1024) {
    t.writes_since_prune = 0;
    for (auto it = t.entries.begin(); it != t.entries.end();) {
      if (now - it->second > std::chrono::minutes(5)) {
        // The wall time goes first, because the key is read from the entry that the next line
        // erases.
        t.wall_times.erase(it->first);
        it = t.entries.erase(it);
      } else
        ++it;
    }
  }
}

// Asking does not use up the record, so several events caused by one write are all recognised. The
// limit itself still counts as within, and an unknown path gives false.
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
