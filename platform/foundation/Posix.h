#pragma once
// Thin wrappers over the POSIX file calls, for code that wants the system's own answer rather than
// the never-failing helpers of FileOperations: each call does exactly what its system call does and
// throws std::system_error (the call's errno, the path or paths in the message) when it fails.
// Nothing here replaces an item unless the system call itself does (rename(2) does).
//
// Files and folders that are opened are RAII objects: `File` and `Folder` close what they hold when
// they go out of scope, on every way out.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::foundation::posix {

// The error of a failed call. `what()` reads "<call> <path>: <description>", or
// "<call> (<first>, <second>): <description>" for the calls that take two paths (the system
// call's first argument first), or "<call>: <description>" for a call without a path (getcwd).
class PathError : public std::system_error {
 public:
  PathError(int error_number, std::string call, std::string path, std::string other = {});
  const std::string& call() const { return call_; }
  const std::string& path() const { return path_; }
  // The second path of link, symlink and rename; empty for the others.
  const std::string& other_path() const { return other_; }
  int error_number() const { return code().value(); }

 private:
  std::string call_, path_, other_;
};

// A file time: seconds since 1970 and nanoseconds.
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  FileTime() = default;
  FileTime(int64_t s, int64_t ns) : seconds(s), nanoseconds(ns) {}
  // Seconds since 1970 as a number; kept to the microsecond when set with utimes.
  static FileTime from_seconds(double seconds);
  double to_seconds() const { return static_cast<double>(seconds) + nanoseconds / 1e9; }
  friend bool operator==(const FileTime&, const FileTime&) = default;
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

// The stat(2) record of an item.
struct FileStatus {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t mode = 0;  // type and permission bits
  uint64_t link_count = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  uint64_t special_device = 0;  // of a device file
  int64_t size = 0;
  int64_t block_size = 0;
  int64_t blocks = 0;
  FileTime access_time, modification_time, status_change_time;

  uint32_t permissions() const { return mode & 07777; }
  bool is_regular_file() const;
  bool is_folder() const;
  bool is_symbolic_link() const;
  bool is_fifo() const;
  bool is_socket() const;
  bool is_block_device() const;
  bool is_character_device() const;
  // "file", "directory", "characterSpecial", "blockSpecial", "fifo", "link", "socket" or
  // "unknown".
  std::string type_name() const;
};

FileStatus stat(const std::string& path);
FileStatus lstat(const std::string& path);
// Nothing instead of an error, for tests of what is there.
std::optional<FileStatus> stat_if_any(const std::string& path);
std::optional<FileStatus> lstat_if_any(const std::string& path);

// access(2) with the real user and group ids; `mode` is R_OK, W_OK, X_OK or F_OK.
bool access(const std::string& path, int mode);

// The content of a symbolic link, however long. EINVAL when the item is no link.
std::string readlink(const std::string& path);
// link(2): `new_name` becomes a second name of the existing file.
void link(const std::string& existing, const std::string& new_name);
// symlink(2): creates `link_path` as a symbolic link whose content is `content`.
void symlink(const std::string& content, const std::string& link_path);
// rename(2): an existing item at `new_name` is replaced, as the system call does.
void rename(const std::string& old_name, const std::string& new_name);
void chmod(const std::string& path, uint32_t mode);
// chmod of the item itself, a link not followed. Linux cannot change the mode of a link: for a
// link the call fails (EOPNOTSUPP) and that error is passed on.
void lchmod(const std::string& path, uint32_t mode);
// An id left out is left unchanged.
void chown(const std::string& path, std::optional<uint32_t> owner, std::optional<uint32_t> group);
void lchown(const std::string& path, std::optional<uint32_t> owner, std::optional<uint32_t> group);
// utimes(2), to the microsecond; without times both become the current time.
void utimes(const std::string& path, std::optional<FileTime> access,
            std::optional<FileTime> modification);
void truncate(const std::string& path, int64_t length);
void mkdir(const std::string& path, uint32_t mode = 0777);
void rmdir(const std::string& path);
void unlink(const std::string& path);
// The process's current folder (getcwd(3)), however long.
std::string getcwd();

// The open(2) flags of an fopen(3) mode text: "r", "w", "a", each optionally followed by "+",
// and any of "b", "t" (no effect), "x" (exclusive creation) and "e"; text after ":" (an encoding)
// is ignored. std::invalid_argument for any other text.
int open_flags(std::string_view mode);
// open(2); the file descriptor is the caller's to close. Files are opened close-on-exec.
int open(const std::string& path, int flags, uint32_t permissions = 0666);
int open(const std::string& path, std::string_view mode, uint32_t permissions = 0666);

// How lines are read: up to and including the separator (nothing: the whole rest is one line; the
// empty text: paragraphs, each ending at a run of two or more line feeds, the extra line feeds
// skipped), at most `limit` bytes (a character is never cut in two).
struct LineOptions {
  std::optional<std::string> separator = std::string("\n");
  std::optional<size_t> limit;
};

// An open file, closed when the object goes (or by `close`). Reads are buffered for line reading.
class File {
 public:
  File() = default;
  File(int descriptor, std::string path);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File open(const std::string& path, std::string_view mode = "r",
                   uint32_t permissions = 0666);
  static File open(const std::string& path, int flags, uint32_t permissions = 0666);

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor; closing a closed file does nothing.
  void close();

  // Reads at most `length` bytes, or everything to the end; the bytes unchanged.
  std::string read(std::optional<size_t> length = std::nullopt);
  // The next line, or nothing at the end of the file.
  std::optional<std::string> read_line(const LineOptions& options = {});
  void write(std::string_view bytes);
  // Moves to a byte offset from the start.
  void seek(int64_t offset);
  FileStatus stat() const;

 private:
  bool fill();  // reads more into the buffer; false at the end
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  size_t buffer_pos_ = 0;
  bool at_end_ = false;
};

// The lines of a file, read lazily: the file is opened when iteration begins and closed when the
// iteration's last iterator goes. Each `begin()` reads the file anew.
class LineRange {
 public:
  LineRange(std::string path, LineOptions options)
      : path_(std::move(path)), options_(std::move(options)) {}

  class iterator {
   public:
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const std::string& operator*() const { return *line_; }
    const std::string* operator->() const { return &*line_; }
    iterator& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.line_; }

   private:
    friend class LineRange;
    struct State {
      File file;
      LineOptions options;
    };
    std::shared_ptr<State> state_;
    std::optional<std::string> line_;
  };

  // Opens the file (throws when it cannot) and reads the first line.
  iterator begin() const;
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string path_;
  LineOptions options_;
};

// An open folder stream (opendir(3)), closed when the object goes (or by `close`).
class Folder {
 public:
  explicit Folder(const std::string& path);
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool is_open() const { return dir_ != nullptr; }
  const std::string& path() const { return path_; }
  // The next entry name ("." and ".." included), or nothing at the end.
  std::optional<std::string> read();
  void close();

 private:
  void* dir_ = nullptr;  // DIR*
  std::string path_;
};

// Every name of a folder in the order read, "." and ".." included.
std::vector<std::string> folder_entries(const std::string& path);

// The home folder of the process's user ($HOME, else the password database).
std::string home_folder();
// The home folder of a user by name (getpwnam); nothing for a user that does not exist.
std::optional<std::string> home_folder_of(const std::string& user);

// The system's name, kernel release and kernel version as uname(2) gives them, blank-separated
// ("Linux 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"); "" when it fails.
std::string operating_system_version_string();

// Who is asking, for permission tests by mode bits.
struct Credentials {
  uint32_t effective_user = 0;
  uint32_t real_group = 0;
  uint32_t effective_group = 0;
  std::vector<uint32_t> supplementary_groups;  // getgroups(2)

  static Credentials of_process();
  // The group is the real or effective group or one of the supplementary ones.
  bool is_member_of(uint32_t group) const;
};

enum class Access { Read, Write, Execute };

// Whether the mode bits of an item owned by `owner` and `group` let `who` read, write or
// execute it (access control lists are not consulted). The superuser may always read and
// write, and execute when any execute bit is set; anyone else is judged by the owner's bits when
// owning the item, else the group's bits when a member of its group, else the others' bits.
bool permits(uint32_t mode, uint32_t owner, uint32_t group, const Credentials& who, Access what);

// Creates the folder and every missing folder above it (mkdir -p); an existing folder is fine.
// Throws for the first call that fails (a file in the way, no permission).
void make_path(const std::string& path, uint32_t mode = 0777);
// Removes the item and, for a folder, everything below it (rm -r). Symbolic links are removed,
// never followed, also when a folder is replaced by a link while the removal runs (the walk goes
// through open folder descriptors). Throws for the first failure; what was removed until then
// stays removed.
void remove_tree(const std::string& path);
// Walks the tree at `path` without following symbolic links: `visit` gets the start path, then
// each path below it ("<start>/<name>/…") before the paths below that one, in the order the
// folders are read. A folder that cannot be read is reported but not entered. Throws when the
// start itself cannot be examined.
void walk_tree(const std::string& path, const std::function<void(const std::string&)>& visit);

}  // namespace platform::foundation::posix
