#pragma once
// One process per user and library, in every case the machine allows. The lock is held, at once,
// at every one of these places that can be had, always tried in this order:
//   1. "<package folder>.lock" beside the package folder (the only place that launches in other
//      sessions, containers or machines sharing the folder have in common),
//   2. "<identifier>-<digest>.lock" in the user's private runtime folder,
//   3. "<digest>.lock" in the private fallback folder (PrivateFolders.h: where launches with a
//      runtime folder and launches without one meet),
//   4. an abstract socket "<identifier>-<uid>-<digest>.lock", bound and listening for the life of
//      the process. Binding a name is exclusive and the kernel lets the name go with the process,
//      so it arbitrates without any file system: two launches that find no lock file at all still
//      never both hold the library.
// Each lock file is held by both kinds of file lock the file system offers (FileLock.h). A place
// that cannot be had (a read-only data folder, a file system without locks, no runtime folder, a
// refused fallback folder) is skipped, logged. A place held by another process keeps this one
// off: what it took is let go at once. The socket's name is the one place another user can take
// first; a holder that is not this user (or does not answer, as our holder always does once it
// listens) does not count, and the lock files decide. When no place at all can be had the state
// is Failed, and the caller must not open the library.
//
// Tests make the lock file beside the package folder fail as a file system without locks does
// with RADODORA_TEST_LOCK_FAILURE: comma-separated "<call>=<error>" with the call "open", "flock"
// or "fcntl" and the error's name ("open=EROFS", "flock=ENOLCK,fcntl=ENOLCK").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/FileLock.h"

namespace platform::foundation {

class LibraryLock {
 public:
  enum class State { Held, HeldByAnother, Failed };

  // Takes the lock for the library (the path of its package folder) without waiting.
  static LibraryLock take(const std::string& library);

  LibraryLock() = default;  // holds nothing (Failed)
  LibraryLock(LibraryLock&& other) noexcept;
  LibraryLock& operator=(LibraryLock&& other) noexcept;
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
  ~LibraryLock();

  State state() const { return state_; }
  bool is_held() const { return state_ == State::Held; }
  // When another holds it: that process's id (0 when unknown).
  int64_t holder() const { return holder_; }
  // Where it is held: the lock files with their kinds ("<path> (flock+fcntl)") and the socket's
  // name ("@<name>").
  const std::vector<std::string>& places() const { return places_; }
  // Why places could not be had, one line each.
  const std::vector<std::string>& problems() const { return problems_; }

  // The abstract socket's name for the library (without the leading NUL).
  static std::string arbiter_name(const std::string& library);

 private:
  void release();
  std::vector<FileLock> files_;
  int arbiter_ = -1;
  State state_ = State::Failed;
  int64_t holder_ = 0;
  std::vector<std::string> places_;
  std::vector<std::string> problems_;
};

}  // namespace platform::foundation
