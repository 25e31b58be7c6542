#pragma once
// An exclusive lock on a file, held while the object lives. It is a kernel lock, so a process
// that ends in any way, killed included, lets it go with it: no lock is ever left behind to clear
// by hand. Both kinds of lock the kernel offers are taken, each where the file system offers it:
// a whole-file lock (flock) and a lock of the open file (fcntl's open-file-description lock). The
// two kinds do not see each other, so a file system that offers flock to one process and not to
// another (a lock daemon that went away) still keeps them apart through the other kind; one that
// offers neither gives no lock (Failed). The holder writes its process id into the file, so that
// a process that finds the lock taken can say which process holds it. The file is opened
// close-on-exec: the programs the holder starts never inherit the lock.

#include <cstdint>
#include <string>

namespace platform::foundation {

// How a file system without locks answers, for tests: an error number for the open (EROFS,
// EACCES), for flock (ENOLCK, EINVAL, EOPNOTSUPP) and for fcntl's lock; 0 leaves the call to the
// system.
struct LockFailure {
  int open = 0;
  int flock = 0;
  int fcntl = 0;
};

class FileLock {
 public:
  enum class State { Held, HeldByAnother, Failed };
  using Failure = LockFailure;

  // Takes the lock without waiting, making the file (mode 0600) when it is missing. A file held
  // by another open of it, in this process or another, answers HeldByAnother.
  static FileLock take(const std::string& path, const Failure& simulated = {});

  FileLock() = default;  // holds nothing (Failed, without an error)
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  State state() const { return state_; }
  bool is_held() const { return state_ == State::Held; }
  // The kinds held: "flock", "fcntl" or both, joined by "+" ("" when not held).
  const std::string& kinds() const { return kinds_; }
  // When another holds the lock: the process id it wrote into the file (0 when none is there).
  int64_t holder() const { return holder_; }
  // When taking it failed: the file and the system's reason.
  const std::string& error() const { return error_; }

 private:
  void release();
  int fd_ = -1;
  State state_ = State::Failed;
  int64_t holder_ = 0;
  std::string kinds_;
  std::string error_;
};

}  // namespace platform::foundation
