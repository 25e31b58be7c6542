#pragma once
// An exclusive lock on a file, held while the object lives. It is a kernel lock (flock), so a
// process that ends in any way, killed included, lets it go with it: no lock is ever left behind
// to clear by hand. The holder writes its process id into the file, so that a process that finds
// the lock taken can say which process holds it. The file is opened close-on-exec: the programs
// the holder starts never inherit the lock.

#include <cstdint>
#include <string>

namespace platform::foundation {

class FileLock {
 public:
  enum class State { Held, HeldByAnother, Failed };

  // Takes the lock without waiting, making the file (mode 0600) when it is missing. A file held
  // by another open of it, in this process or another, answers HeldByAnother.
  static FileLock take(const std::string& path);

  FileLock() = default;  // holds nothing (Failed, without an error)
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  State state() const { return state_; }
  bool is_held() const { return state_ == State::Held; }
  // When another holds the lock: the process id it wrote into the file (0 when none is there).
  int64_t holder() const { return holder_; }
  // When taking it failed: the file and the system's reason.
  const std::string& error() const { return error_; }

 private:
  void release();
  int fd_ = -1;
  State state_ = State::Failed;
  int64_t holder_ = 0;
  std::string error_;
};

}  // namespace platform::foundation
