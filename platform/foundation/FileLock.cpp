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

}  // namespace

FileLock FileLock::take(const std::string& path) {
  FileLock lock;
  lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd_ < 0) {
    lock.error_ = path + ": " + std::strerror(errno);
    return lock;
  }
  int r;
  do {
    r = ::flock(lock.fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    lock.state_ = State::Held;
    write_process_id(lock.fd_);
    return lock;
  }
  if (errno == EWOULDBLOCK) {
    lock.state_ = State::HeldByAnother;
    lock.holder_ = written_process_id(lock.fd_);
  } else {
    lock.error_ = path + ": " + std::strerror(errno);
  }
  lock.release();
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Failed)),
      holder_(std::exchange(other.holder_, 0)),
      error_(std::move(other.error_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Failed);
    holder_ = std::exchange(other.holder_, 0);
    error_ = std::move(other.error_);
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor of the open file lets the lock go
  fd_ = -1;
}

}  // namespace platform::foundation
