#include "platform/foundation/FileLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace platform::foundation {

namespace {

// The process id at the start of the file, 0 when there is none.
int64_t written_process_id(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  int64_t pid = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
    pid = pid * 10 + (text[i] - '0');
  return pid;
}

void write_process_id(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  // Only a note for whoever finds the lock taken: the lock holds whether or not it is written.
  if (::ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
}

// What one kind of lock answered.
enum class Taken { Yes, ByAnother, NotOffered };

Taken take_flock(int fd, int simulated, int& error) {
  int r;
  do {
    errno = simulated;
    r = simulated ? -1 : ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return Taken::Yes;
  if (errno == EWOULDBLOCK) return Taken::ByAnother;
  error = errno;
  return Taken::NotOffered;
}

// A lock of the open file description: owned by this open of the file (not by the process, as
// the older fcntl locks are), so it lives exactly as long as the descriptor.
Taken take_description_lock(int fd, int simulated, int& error) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // the whole file, however long it grows
  int r;
  do {
    errno = simulated;
    r = simulated ? -1 : ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return Taken::Yes;
  if (errno == EAGAIN || errno == EACCES) return Taken::ByAnother;
  error = errno;
  return Taken::NotOffered;
}

}  // namespace

FileLock FileLock::take(const std::string& path, const Failure& simulated) {
  FileLock lock;
  if (simulated.open) {
    errno = simulated.open;
  } else {
    lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  }
  if (lock.fd_ < 0) {
    lock.error_ = path + ": " + std::strerror(errno);
    return lock;
  }
  int flock_error = 0, fcntl_error = 0;
  const Taken whole = take_flock(lock.fd_, simulated.flock, flock_error);
  // Taken too where flock was: another process may get only this kind from the file system.
  const Taken description = whole == Taken::ByAnother
                                ? Taken::NotOffered
                                : take_description_lock(lock.fd_, simulated.fcntl, fcntl_error);
  if (whole == Taken::ByAnother || description == Taken::ByAnother) {
    lock.state_ = State::HeldByAnother;
    lock.holder_ = written_process_id(lock.fd_);
  } else if (whole == Taken::Yes || description == Taken::Yes) {
    lock.state_ = State::Held;
    lock.kinds_ = whole == Taken::Yes && description == Taken::Yes ? "flock+fcntl"
                  : whole == Taken::Yes                            ? "flock"
                                                                   : "fcntl";
    write_process_id(lock.fd_);
    return lock;
  } else {
    lock.error_ = path + ": no lock on this file system (flock: " + std::strerror(flock_error) +
                  "; fcntl: " + std::strerror(fcntl_error) + ")";
  }
  lock.release();
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Failed)),
      holder_(std::exchange(other.holder_, 0)),
      kinds_(std::move(other.kinds_)),
      error_(std::move(other.error_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Failed);
    holder_ = std::exchange(other.holder_, 0);
    kinds_ = std::move(other.kinds_);
    error_ = std::move(other.error_);
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

void FileLock::release() {
  // Closing the only descriptor of the open file lets both kinds of lock go.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform::foundation
