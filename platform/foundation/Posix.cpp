/*
 * Turns POSIX file, folder, user and permission calls into C++ functions that return plain values
 * and for the most part report failure as a PathError built from errno. A few small helpers do the
 * shared work: fail() picks up errno right after a call, and status_of() converts the system's
 * stat record. File pairs a descriptor with a read-ahead buffer that read, read_line, write and
 * seek share, so the descriptor's own offset may stand ahead of the reader's position. LineRange
 * pulls its lines through File, while Folder wraps a directory stream. Of the tree functions at
 * the end, remove_tree works through open folder descriptors and walk_tree by path.
 */
#include "platform/foundation/Posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace platform::foundation::posix {

namespace {

// Builds the part of the message before the colon; std::system_error appends the error's
// description. For example, ("rename", "a", "b") gives "rename (a, b)", and an empty path with no
// second one leaves just the call's name.
std::string message_of(const std::string& call, const std::string& path, const std::string& other) {
  if (path.empty() && other.empty()) return call;
  if (other.empty()) return call + " " + path;
  return call + " (" + path + ", " + other + ")";
}

// Reads errno, so it must follow the failed call directly: a library call in between could replace
// the error that gets reported.
[[noreturn]] void fail(const char* call, const std::string& path, const std::string& other = {}) {
  throw PathError(errno, call, path, other);
}

FileTime time_of(const struct timespec& ts) {
  return FileTime(static_cast<int64_t>(ts.tv_sec), static_cast<int64_t>(ts.tv_nsec));
}

FileStatus status_of(const struct stat& st) {
  FileStatus s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.mode = st.st_mode;
  s.link_count = st.st_nlink;
  s.owner = st.st_uid;
  s.group = st.st_gid;
  s.special_device = st.st_rdev;
  s.size = st.st_size;
  s.block_size = st.st_blksize;
  s.blocks = st.st_blocks;
  s.access_time = time_of(st.st_atim);
  s.modification_time = time_of(st.st_mtim);
  s.status_change_time = time_of(st.st_ctim);
  return s;
}

// A UTF-8 lead byte's sequence length; 1 for anything else.
size_t sequence_length(unsigned char lead) {
  // Lead bytes that valid UTF-8 never uses (0xC0, 0xC1 and 0xF5 upward) count as single bytes, as
  // do stray continuation bytes, so malformed text is cut at the plain limit.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// The length at which a line of `limit` bytes may end without cutting a UTF-8 character: the
// character that the limit cuts is completed (when the bytes after it continue it).
size_t complete_character(std::string_view bytes, size_t limit) {
  // Steps back over at most three continuation bytes to reach the lead byte of the character
  // around the limit. The caller must pass more than `limit` bytes, or the indexing would run past
  // the end.
  size_t start = limit;
  while (start > 0 && limit - start < 3 &&
         (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start == 0) return limit;
  const unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
  const size_t need = sequence_length(lead);
  if (need == 1) return limit;
  // With "abc" followed by 0xC3 0xA9 and a limit of 4, the lead byte is at index 3 and needs 2
  // bytes, so end is 5 and the line grows by one byte. A character that already ends at the limit
  // gives end == limit and changes nothing.
  size_t end = start - 1 + need;
  if (end <= limit) return limit;
  for (size_t i = limit; i < end; ++i)
    if (i >= bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return limit;
  return end;
}

}  // namespace

// The base class is initialized before the members, so message_of still sees the three texts
// intact; they are moved into the members only afterwards.
PathError::PathError(int error_number, std::string call, std::string path, std::string other)
    : std::system_error(error_number, std::generic_category(), message_of(call, path, other)),
      call_(std::move(call)),
      path_(std::move(path)),
      other_(std::move(other)) {}

// Rounding down keeps the fraction non-negative for times before 1970 too: -0.25 becomes -1 second
// plus 750000000 nanoseconds. The fraction is rounded to whole microseconds.
FileTime FileTime::from_seconds(double seconds) {
  const double whole = std::floor(seconds);
  return FileTime(static_cast<int64_t>(whole), std::llround((seconds - whole) * 1e6) * 1000);
}

bool FileStatus::is_regular_file() const {
  return S_ISREG(mode);
}
bool FileStatus::is_folder() const {
  return S_ISDIR(mode);
}
bool FileStatus::is_symbolic_link() const {
  return S_ISLNK(mode);
}
bool FileStatus::is_fifo() const {
  return S_ISFIFO(mode);
}
bool FileStatus::is_socket() const {
  return S_ISSOCK(mode);
}
bool FileStatus::is_block_device() const {
  return S_ISBLK(mode);
}
bool FileStatus::is_character_device() const {
  return S_ISCHR(mode);
}

std::string FileStatus::type_name() const {
  if (is_regular_file()) return "file";
  if (is_folder()) return "directory";
  if (is_character_device()) return "characterSpecial";
  if (is_block_device()) return "blockSpecial";
  if (is_fifo()) return "fifo";
  if (is_symbolic_link()) return "link";
  if (is_socket()) return "socket";
  return "unknown";
}

// In this namespace the wrappers carry the names of the system calls, so the leading "::" is what
// reaches the system's function, and "struct stat" is needed to name the type rather than the
// function.
FileStatus stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) fail("stat", path);
  return status_of(st);
}

FileStatus lstat(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) fail("lstat", path);
  return status_of(st);
}

// Any failure gives nothing, not just a missing item; a folder on the way that may not be searched
// looks the same. A link whose target is gone also gives nothing here, while lstat_if_any still
// finds the link.
std::optional<FileStatus> stat_if_any(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return status_of(st);
}

std::optional<FileStatus> lstat_if_any(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return status_of(st);
}

// False stands for any failure, including a missing item; the reason is not passed on.
bool access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode) == 0;
}

std::string readlink(const std::string& path) {
  std::string buffer(256, '\0');
  for (;;) {
    // readlink(2) neither ends the text with a zero byte nor reports that it cut it, so the
    // returned count is the sole clue. A content of 255 bytes fits the first buffer; one of 256
    // fills it and is read again with 512.
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) fail("readlink", path);
    // A full buffer may have cut the content: try again with more room.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

void link(const std::string& existing, const std::string& new_name) {
  if (::link(existing.c_str(), new_name.c_str()) != 0) fail("link", existing, new_name);
}

// The content comes first, as in the system call. It is stored as plain text, so it need not name
// an existing item.
void symlink(const std::string& content, const std::string& link_path) {
  if (::symlink(content.c_str(), link_path.c_str()) != 0) fail("symlink", content, link_path);
}

void rename(const std::string& old_name, const std::string& new_name) {
  if (::rename(old_name.c_str(), new_name.c_str()) != 0) fail("rename", old_name, new_name);
}

void chmod(const std::string& path, uint32_t mode) {
  if (::chmod(path.c_str(), mode) != 0) fail("chmod", path);
}

void lchmod(const std::string& path, uint32_t mode) {
  if (::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) fail("lchmod", path);
}

void chown(const std::string& path, std::optional<uint32_t> owner, std::optional<uint32_t> group) {
  // An id of -1 tells chown(2) to leave that id as it is.
  if (::chown(path.c_str(), owner ? *owner : static_cast<uid_t>(-1),
              group ? *group : static_cast<gid_t>(-1)) != 0)
    fail("chown", path);
}

void lchown(const std::string& path, std::optional<uint32_t> owner, std::optional<uint32_t> group) {
  if (::lchown(path.c_str(), owner ? *owner : static_cast<uid_t>(-1),
               group ? *group : static_cast<gid_t>(-1)) != 0)
    fail("lchown", path);
}

void utimes(const std::string& path, std::optional<FileTime> access,
            std::optional<FileTime> modification) {
  // A null times argument lets the system set both times itself. This is also permitted to users
  // who may write the file without owning it, whereas explicit times require the owner or a
  // privileged user.
  if (!access && !modification) {
    if (::utimes(path.c_str(), nullptr) != 0) fail("utimes", path);
    return;
  }
  const FileTime now = [] {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return time_of(ts);
  }();
  struct timeval tv[2];
  // The order is fixed by utimes(2): access time first, then modification time. When one time is
  // given, the other becomes the current time; it does not keep its old value.
  const FileTime times[2] = {access.value_or(now), modification.value_or(now)};
  for (int i = 0; i < 2; ++i) {
    tv[i].tv_sec = static_cast<time_t>(times[i].seconds);
    // Cuts rather than rounds: 1999 nanoseconds become 1 microsecond.
    tv[i].tv_usec = static_cast<suseconds_t>(times[i].nanoseconds / 1000);
  }
  if (::utimes(path.c_str(), tv) != 0) fail("utimes", path);
}

void truncate(const std::string& path, int64_t length) {
  if (::truncate(path.c_str(), static_cast<off_t>(length)) != 0) fail("truncate", path);
}

void mkdir(const std::string& path, uint32_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) fail("mkdir", path);
}

void rmdir(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) fail("rmdir", path);
}

void unlink(const std::string& path) {
  if (::unlink(path.c_str()) != 0) fail("unlink", path);
}

std::string getcwd() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      // The buffer is larger than the path, so it is shortened to the text before the terminating
      // zero byte.
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    // ERANGE means the buffer was too small and is worth another try; any other error, such as a
    // current folder that has been removed, is final.
    if (errno != ERANGE) fail("getcwd", "");
    buffer.resize(buffer.size() * 2);
  }
}

int open_flags(std::string_view mode) {
  // Kept whole for the error message, because `mode` loses its encoding part below.
  const std::string_view given = mode;
  if (const auto colon = mode.find(':'); colon != std::string_view::npos)
    mode = mode.substr(0, colon);
  auto invalid = [&] { return std::invalid_argument("invalid access mode " + std::string(given)); };
  if (mode.empty()) throw invalid();
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      throw invalid();
  }
  bool plus = false;
  // The letters after the first may come in any order, so "rb+" and "r+b" give the same flags. A
  // second "+" is refused.
  for (char c : mode.substr(1)) {
    switch (c) {
      case '+':
        if (plus) throw invalid();
        plus = true;
        // Only the access bits are swapped, so creation, truncation and append flags survive: "w+"
        // becomes O_RDWR | O_CREAT | O_TRUNC.
        flags = (flags & ~O_ACCMODE) | O_RDWR;
        break;
      case 'b':
      case 't':
        break;
      case 'x':
        // Exclusive creation goes with "w" alone; "rx" and "ax" are refused.
        if (mode[0] != 'w') throw invalid();
        flags |= O_EXCL;
        break;
      case 'e':
        flags |= O_CLOEXEC;
        break;
      default:
        throw invalid();
    }
  }
  return flags;
}

// The permissions matter only when the call creates the file, and the process's umask is taken off
// them.
int open(const std::string& path, int flags, uint32_t permissions) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(permissions));
  if (fd < 0) fail("open", path);
  return fd;
}

int open(const std::string& path, std::string_view mode, uint32_t permissions) {
  return open(path, open_flags(mode), permissions);
}

// ---- File --------------------------------------------------------------------------------------

File::File(int descriptor, std::string path) : fd_(descriptor), path_(std::move(path)) {}

File::~File() {
  close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      buffer_pos_(other.buffer_pos_),
      at_end_(other.at_end_) {
  // Marks the source as closed, so that its destructor does not close the descriptor that now
  // belongs to this object.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a file to itself would close the descriptor it is meant to keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    buffer_pos_ = other.buffer_pos_;
    at_end_ = other.at_end_;
    other.fd_ = -1;
  }
  return *this;
}

File File::open(const std::string& path, std::string_view mode, uint32_t permissions) {
  // The qualified name is needed because File::open hides the function of the namespace. The new
  // File owns the descriptor from here on.
  return File(posix::open(path, mode, permissions), path);
}

File File::open(const std::string& path, int flags, uint32_t permissions) {
  return File(posix::open(path, flags, permissions), path);
}

void File::close() {
  if (fd_ < 0) return;
  ::close(fd_);  // the descriptor is released whatever close answers
  fd_ = -1;
  buffer_.clear();
  buffer_pos_ = 0;
}

// Appends one chunk of up to 65536 bytes behind the unread ones, and returns true only when at
// least one byte was added. It may move the unread bytes to the front of the buffer, so callers
// must count from buffer_pos_ and not keep absolute offsets across a call.
bool File::fill() {
  // The end is remembered: bytes added to the file later are not seen until write or seek clears
  // the flag.
  if (at_end_) return false;
  if (fd_ < 0) throw PathError(EBADF, "read", path_);
  if (buffer_pos_ > 0) {
    buffer_.erase(0, buffer_pos_);
    buffer_pos_ = 0;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    // A signal interrupted the call before any byte was read, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read", path_);
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

// Keeps filling until the request is met, so a result shorter than `length` means the end of the
// file was reached. At the end the result is empty, and a length of 0 reads nothing.
std::string File::read(std::optional<size_t> length) {
  while (!length || buffer_.size() - buffer_pos_ < *length)
    if (!fill()) break;
  const size_t available = buffer_.size() - buffer_pos_;
  const size_t take = length ? std::min(*length, available) : available;
  std::string out = buffer_.substr(buffer_pos_, take);
  buffer_pos_ += take;
  return out;
}

std::optional<std::string> File::read_line(const LineOptions& options) {
  if (options.limit && *options.limit == 0) throw std::invalid_argument("invalid limit: 0");
  const bool whole = !options.separator;
  const bool paragraphs = options.separator && options.separator->empty();
  // For paragraphs the separator is two line feeds. With "\n\na\nb\n\n\nc" the first call returns
  // "a\nb\n\n", dropping the two leading line feeds and the third one after the text; the next
  // call returns "c".
  const std::string separator = paragraphs ? "\n\n" : options.separator.value_or("");
  // Line feeds before or after a paragraph belong to none.
  auto skip_line_feeds = [this] {
    while (buffer_pos_ < buffer_.size() || fill()) {
      if (buffer_[buffer_pos_] != '\n') break;
      ++buffer_pos_;
    }
  };
  if (paragraphs) skip_line_feeds();
  // Read until the buffer holds the separator, enough bytes to cut at the limit, or the rest.
  size_t end = std::string::npos;
  // Counted from buffer_pos_, since fill() may shift the buffer.
  size_t from = 0;  // where the separator may begin, from the line's start
  for (;;) {
    const size_t pending = buffer_.size() - buffer_pos_;
    if (!whole) {
      const size_t at = buffer_.find(separator, buffer_pos_ + from);
      if (at != std::string::npos) {
        end = at - buffer_pos_ + separator.size();
        break;
      }
      // Resumes the search just far enough back to catch a separator split between two chunks:
      // with 10 pending bytes and a separator of 2, it starts at 9. Searching from the line's
      // start each time would make long lines slow.
      from = pending >= separator.size() ? pending - separator.size() + 1 : 0;
    }
    // Three bytes beyond the limit are enough, as a UTF-8 character cut at the limit lacks at most
    // three bytes.
    if (options.limit && pending >= *options.limit + 3) break;
    if (!fill()) break;
  }
  const std::string_view pending(buffer_.data() + buffer_pos_, buffer_.size() - buffer_pos_);
  // Nothing is returned only when no bytes are left; a last line without a separator still comes
  // back as a line.
  if (pending.empty()) return std::nullopt;
  if (end == std::string::npos) end = pending.size();
  // The limit counts the separator too, and the result can exceed it by up to three bytes to
  // finish a character. The rest of the line stays buffered for the next call.
  if (options.limit && end > *options.limit)
    end = std::min(pending.size(), complete_character(pending, *options.limit));
  std::string line(pending.substr(0, end));
  buffer_pos_ += end;
  if (paragraphs) skip_line_feeds();
  return line;
}

void File::write(std::string_view bytes) {
  if (fd_ < 0) throw PathError(EBADF, "write", path_);
  // Bytes read ahead are given back, so that the write lands where the reader stands.
  if (buffer_pos_ < buffer_.size())
    ::lseek(fd_, -static_cast<off_t>(buffer_.size() - buffer_pos_), SEEK_CUR);
  buffer_.clear();
  buffer_pos_ = 0;
  at_end_ = false;
  while (!bytes.empty()) {
    // write(2) may accept only part of the bytes, so the loop drops what was taken and goes on
    // with the rest. A failure can therefore leave the first part written.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write", path_);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void File::seek(int64_t offset) {
  if (fd_ < 0) throw PathError(EBADF, "lseek", path_);
  // The buffer is dropped only after the move succeeded; when it fails, reading can go on from the
  // old position.
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail("lseek", path_);
  buffer_.clear();
  buffer_pos_ = 0;
  at_end_ = false;
}

FileStatus File::stat() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    // No system call ran for a closed file, so errno is set by hand for fail() to report.
    if (fd_ < 0) errno = EBADF;
    fail("fstat", path_);
  }
  return status_of(st);
}

// ---- LineRange ---------------------------------------------------------------------------------

LineRange::iterator LineRange::begin() const {
  iterator it;
  it.state_ = std::make_shared<iterator::State>(iterator::State{File::open(path_, "r"), options_});
  // Reads the first line, so the iterator of an empty file already equals end().
  ++it;
  return it;
}

// Copies of an iterator share one State and thus one file position, so advancing one copy takes
// lines away from the others. An iterator that has reached the end has no state left and must not
// be advanced again.
LineRange::iterator& LineRange::iterator::operator++() {
  line_ = state_->file.read_line(state_->options);
  if (!line_) state_.reset();  // closed as soon as the last line is read
  return *this;
}

// ---- Folder ------------------------------------------------------------------------------------

Folder::Folder(const std::string& path) : path_(path) {
  dir_ = ::opendir(path.c_str());
  if (!dir_) fail("opendir", path);
}

Folder::~Folder() {
  close();
}

Folder::Folder(Folder&& other) noexcept : dir_(other.dir_), path_(std::move(other.path_)) {
  other.dir_ = nullptr;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    close();
    dir_ = other.dir_;
    path_ = std::move(other.path_);
    other.dir_ = nullptr;
  }
  return *this;
}

std::optional<std::string> Folder::read() {
  if (!dir_) throw PathError(EBADF, "readdir", path_);
  // readdir returns null both at the end and on an error; only errno tells them apart, so it must
  // be zero beforehand.
  errno = 0;
  const dirent* entry = ::readdir(static_cast<DIR*>(dir_));
  if (!entry) {
    if (errno != 0) fail("readdir", path_);
    return std::nullopt;
  }
  // The name is copied because the entry's storage belongs to the stream and may be overwritten by
  // the next read.
  return std::string(entry->d_name);
}

void Folder::close() {
  if (!dir_) return;
  ::closedir(static_cast<DIR*>(dir_));
  dir_ = nullptr;
}

std::vector<std::string> folder_entries(const std::string& path) {
  Folder folder(path);
  std::vector<std::string> names;
  while (auto name = folder.read())
    names.push_back(std::move(*name));
  return names;
}

// ---- Users -------------------------------------------------------------------------------------

namespace {
std::optional<std::string> home_from_password_entry(bool by_name, const std::string& name) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 when there is no fixed size; 16384 is then the starting size, doubled
  // below as long as the call reports ERANGE.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int err = by_name ? getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)
                            : getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (err == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A user that does not exist shows as err 0 with `found` null. The entry's texts lie inside
    // `buffer`, so the folder must be copied before returning.
    if (err != 0 || !found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
  }
}
}  // namespace

std::string home_folder() {
  // An empty HOME counts as unset. When the password database has no answer either, the result is
  // "/".
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return home_from_password_entry(false, {}).value_or("/");
}

std::optional<std::string> home_folder_of(const std::string& user) {
  return home_from_password_entry(true, user);
}

std::string operating_system_version_string() {
  struct utsname names {};
  if (::uname(&names) != 0) return {};
  return std::string(names.sysname) + " " + names.release + " " + names.version;
}

Credentials Credentials::of_process() {
  Credentials c;
  c.effective_user = geteuid();
  c.real_group = getgid();
  c.effective_group = getegid();
  // A size of 0 asks just for the number of groups, which then sizes the array for the second
  // call.
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    // Bounded by what the second call delivered, not by the first count; a result of -1 adds no
    // groups.
    for (int i = 0; i < got; ++i)
      c.supplementary_groups.push_back(groups[static_cast<size_t>(i)]);
  }
  return c;
}

bool Credentials::is_member_of(uint32_t group) const {
  if (group == real_group || group == effective_group) return true;
  for (uint32_t g : supplementary_groups)
    if (g == group) return true;
  return false;
}

bool permits(uint32_t mode, uint32_t owner, uint32_t group, const Credentials& who, Access what) {
  const uint32_t read = 4, write = 2, execute = 1;
  const uint32_t bit = what == Access::Read ? read : what == Access::Write ? write : execute;
  if (who.effective_user == 0) return what != Access::Execute || (mode & 0111) != 0;
  // Exactly one class of bits decides, with no falling back to the next: with mode 0077 the owner
  // is refused although everyone else may read. With 0640 a group member gets (mode >> 3) & 7 = 4,
  // which permits reading but not writing.
  uint32_t bits;
  if (who.effective_user == owner)
    bits = (mode >> 6) & 7;
  else if (who.is_member_of(group))
    bits = (mode >> 3) & 7;
  else
    bits = mode & 7;
  return (bits & bit) != 0;
}

// ---- Trees -------------------------------------------------------------------------------------

void make_path(const std::string& path, uint32_t mode) {
  if (path.empty()) throw PathError(ENOENT, "mkdir", path);
  // Every prefix that ends before a separator, then the whole path. A prefix that exists is passed
  // over whatever it is: when it is no folder, the next mkdir says so (ENOTDIR).
  size_t pos = 0;
  for (;;) {
    const size_t slash = path.find('/', pos);
    const bool last =
        slash == std::string::npos || path.find_first_not_of('/', slash) == std::string::npos;
    const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    // Empty prefixes and those ending in a slash name nothing new. For "/a//b/" the calls are
    // mkdir "/a" and mkdir "/a//b"; the trailing slash adds none, and "/" alone makes no call.
    if (!prefix.empty() && prefix.back() != '/' &&
        ::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0) {
      // Saved because the stat below may change errno. Creating first and examining afterwards
      // means a folder made by another process in the meantime counts as success.
      const int err = errno;
      struct stat st;
      const bool is_folder = ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (!is_folder && (err != EEXIST || last)) {
        errno = err;
        fail("mkdir", prefix);
      }
    }
    if (last) return;
    pos = slash + 1;
  }
}

namespace {

// Removes everything inside the open folder `fd`, whose path is `path` (for messages).
void empty_folder(int fd, const std::string& path) {
  // On success the stream owns the descriptor and closedir closes it; on failure it is still ours,
  // and errno is saved before close can change it.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int err = errno;
    ::close(fd);
    throw PathError(err, "opendir", path);
  }
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  // The names are collected before anything is removed, because changing a folder while reading it
  // can make readdir miss entries.
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    // Cleared on every round, since the string and vector work in between may have set errno.
    errno = 0;
  }
  if (errno != 0) fail("readdir", path);
  for (const auto& name : names) {
    const std::string child = path + "/" + name;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An item that vanished since the names were read is already gone, which is the aim here.
      if (errno == ENOENT) continue;
      fail("lstat", child);
    }
    if (S_ISDIR(st.st_mode)) {
      const int child_fd =
          ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child_fd < 0) fail("open", child);
      // The call takes over child_fd and closes it. The parent's descriptor stays open meanwhile,
      // so the removal holds one descriptor for each level of depth.
      empty_folder(child_fd, child);
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) fail("rmdir", child);
    } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      fail("unlink", child);
    }
  }
}

}  // namespace

void remove_tree(const std::string& path) {
  struct stat st;
  // lstat rather than stat, so that a link to a folder is unlinked itself and its target left
  // alone. A missing path is an error here.
  if (::lstat(path.c_str(), &st) != 0) fail("lstat", path);
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) fail("unlink", path);
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fail("open", path);
  empty_folder(fd, path);
  if (::rmdir(path.c_str()) != 0) fail("rmdir", path);
}

void walk_tree(const std::string& path, const std::function<void(const std::string&)>& visit) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) fail("lstat", path);
  // Folders still to read, each with the names found in it; names are read whole and the folder
  // closed before going down, so a deep tree holds no descriptors open.
  struct Pending {
    std::string path;
    std::vector<std::string> names;
    size_t next = 0;
  };
  auto read_names = [](const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;  // a folder that cannot be read is not entered
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  };
  visit(path);
  if (!S_ISDIR(st.st_mode)) return;
  std::vector<Pending> stack;
  stack.push_back({path, read_names(path)});
  while (!stack.empty()) {
    Pending& top = stack.back();
    // All names of this folder are done, so the walk goes back to the one above; a folder with no
    // names is dropped here at once.
    if (top.next == top.names.size()) {
      stack.pop_back();
      continue;
    }
    // Adds a slash only when needed, so a start of "/" gives "/name" and not "//name". The child's
    // path is a copy, and `top` must not be used after the push_back below, which may move the
    // stack's elements.
    const std::string child =
        top.path + (top.path.back() == '/' ? "" : "/") + top.names[top.next++];
    visit(child);
    struct stat cs;
    // Examined after the visit, so a folder that `visit` removed is not entered. Names come from
    // the list read earlier, so an item deleted since then is still reported.
    if (::lstat(child.c_str(), &cs) == 0 && S_ISDIR(cs.st_mode))
      stack.push_back({child, read_names(child)});
  }
}

}  // namespace platform::foundation::posix
