#include "platform/foundation/LibraryLock.h"

#include <errno.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFolders.h"

namespace platform::foundation {

namespace {

const Logger& logger() {
  static const Logger l("launch", "LibraryLock");
  return l;
}

// The socket's address in the abstract namespace: a NUL, then the name (no closing NUL).
socklen_t abstract_address(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const size_t length = std::min(name.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Launches that wait for the holder connect to its socket to learn who it is; the holder takes
// those connections and closes them, so that they never fill its queue.
std::map<int, QPointer<QSocketNotifier>>& answering() {
  static auto* m = new std::map<int, QPointer<QSocketNotifier>>;
  return *m;
}

void answer_probes(int fd) {
  for (;;) {
    const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    ::close(c);
  }
}

void start_answering(int fd) {
  auto* app = QCoreApplication::instance();
  if (!app) return;  // a process without an event loop leaves them queued (the queue is long)
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, [fd] { answer_probes(fd); });
  answering()[fd] = notifier;
}

void stop_answering(int fd) {
  auto it = answering().find(fd);
  if (it == answering().end()) return;
  delete it->second.data();  // gone already when the application object went first
  answering().erase(it);
}

// What the socket's name answered.
struct Arbiter {
  enum class Kind { Held, HeldByAnother, NotAvailable } kind;
  int fd = -1;
  int64_t holder = 0;
  std::string problem;
};

Arbiter take_arbiter(const std::string& name) {
  sockaddr_un addr;
  const socklen_t length = abstract_address(name, addr);
  // The holder binds, then listens: a launch that comes between the two, or as the holder ends,
  // asks again for a moment. A name bound by something that never answers is not our holder's.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return {Arbiter::Kind::NotAvailable, -1, 0,
              std::string("no socket for the lock: ") + std::strerror(errno)};
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0) {
      if (::listen(fd, SOMAXCONN) == 0) return {Arbiter::Kind::Held, fd, 0, {}};
      const std::string why = std::strerror(errno);
      ::close(fd);
      return {Arbiter::Kind::NotAvailable, -1, 0, "the lock's socket cannot listen: " + why};
    }
    if (errno != EADDRINUSE) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      return {Arbiter::Kind::NotAvailable, -1, 0, "the lock's socket cannot be bound: " + why};
    }
    // Taken: connected, the socket tells whose it is.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0) {
      ucred cred{};
      socklen_t size = sizeof cred;
      const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0;
      ::close(fd);
      if (known && cred.uid == ::getuid()) return {Arbiter::Kind::HeldByAnother, -1, cred.pid, {}};
      return {Arbiter::Kind::NotAvailable, -1, 0,
              "the lock's socket is held by another user (" +
                  (known ? std::to_string(cred.uid) : std::string("unknown")) + ")"};
    }
    ::close(fd);  // not listening yet, gone meanwhile, or its queue is full: once more
  }
  return {Arbiter::Kind::NotAvailable, -1, 0,
          "the lock's socket is held by something that does "
          "not answer"};
}

std::optional<int> error_named(const std::string& name) {
  static const std::map<std::string, int> errors{
      {"EROFS", EROFS},     {"EACCES", EACCES},         {"EPERM", EPERM},   {"ENOENT", ENOENT},
      {"ENOLCK", ENOLCK},   {"EINVAL", EINVAL},         {"ENOSYS", ENOSYS}, {"EIO", EIO},
      {"ENOTSUP", ENOTSUP}, {"EOPNOTSUPP", EOPNOTSUPP},
  };
  const auto it = errors.find(name);
  if (it == errors.end()) return std::nullopt;
  return it->second;
}

// The failure RADODORA_TEST_LOCK_FAILURE asks for (nothing when unset).
FileLock::Failure simulated_failure() {
  FileLock::Failure failure;
  const char* text = std::getenv("RADODORA_TEST_LOCK_FAILURE");
  if (!text || !*text) return failure;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    const size_t eq = part.find('=');
    const std::string call = part.substr(0, eq);
    const auto error = eq == std::string::npos ? std::nullopt : error_named(part.substr(eq + 1));
    if (!error || (call != "open" && call != "flock" && call != "fcntl")) {
      logger().error("RADODORA_TEST_LOCK_FAILURE: not understood: " + part);
      continue;
    }
    (call == "open" ? failure.open : call == "flock" ? failure.flock : failure.fcntl) = *error;
  }
  return failure;
}

// The abstract socket's name for the library of that digest.
std::string arbiter_name_for(const std::string& digest) {
  return PrivateFolders::identifier() + "-" + std::to_string(::getuid()) + "-" + digest + ".lock";
}

}  // namespace

std::string LibraryLock::arbiter_name(const std::string& library) {
  return arbiter_name_for(PrivateFolders::library_digest(library));
}

LibraryLock LibraryLock::take(const std::string& library) {
  LibraryLock lock;
  const std::string digest = PrivateFolders::library_digest(library);
  // The lock files in their order; a place without a folder says why instead.
  struct Place {
    std::string path;
    FileLock::Failure failure;
    std::string missing;
  };
  const auto files = PrivateFolders::library_files(digest, ".lock");
  const std::vector<Place> places{
      {library + ".lock", simulated_failure(), {}},
      {files.in_runtime.value_or(""), {}, files.in_runtime ? "" : "no private runtime folder"},
      {files.in_fallback.value_or(""), {}, files.in_fallback ? "" : "no private fallback folder"},
  };

  const auto held_by_another = [&lock](int64_t holder) {
    lock.release();
    lock.state_ = State::HeldByAnother;
    lock.holder_ = holder;
    return std::move(lock);
  };
  for (const Place& place : places) {
    if (!place.missing.empty()) {
      lock.problems_.push_back(place.missing);
      continue;
    }
    FileLock file = FileLock::take(place.path, place.failure);
    switch (file.state()) {
      case FileLock::State::Held:
        lock.places_.push_back(place.path + " (" + file.kinds() + ")");
        lock.files_.push_back(std::move(file));
        break;
      case FileLock::State::HeldByAnother:
        return held_by_another(file.holder());
      case FileLock::State::Failed:
        lock.problems_.push_back(file.error());
        break;
    }
  }
  const std::string name = arbiter_name_for(digest);
  Arbiter arbiter = take_arbiter(name);
  switch (arbiter.kind) {
    case Arbiter::Kind::Held:
      lock.arbiter_ = arbiter.fd;
      lock.places_.push_back("@" + name);
      start_answering(arbiter.fd);
      break;
    case Arbiter::Kind::HeldByAnother:
      return held_by_another(arbiter.holder);
    case Arbiter::Kind::NotAvailable:
      lock.problems_.push_back(arbiter.problem);
      break;
  }
  lock.state_ = lock.places_.empty() ? State::Failed : State::Held;
  for (const auto& problem : lock.problems_)
    logger().info("The library's lock is not taken at one place: " + problem);
  return lock;
}

LibraryLock::LibraryLock(LibraryLock&& other) noexcept
    : files_(std::move(other.files_)),
      arbiter_(std::exchange(other.arbiter_, -1)),
      state_(std::exchange(other.state_, State::Failed)),
      holder_(std::exchange(other.holder_, 0)),
      places_(std::move(other.places_)),
      problems_(std::move(other.problems_)) {}

LibraryLock& LibraryLock::operator=(LibraryLock&& other) noexcept {
  if (this != &other) {
    release();
    files_ = std::move(other.files_);
    arbiter_ = std::exchange(other.arbiter_, -1);
    state_ = std::exchange(other.state_, State::Failed);
    holder_ = std::exchange(other.holder_, 0);
    places_ = std::move(other.places_);
    problems_ = std::move(other.problems_);
  }
  return *this;
}

LibraryLock::~LibraryLock() {
  release();
}

void LibraryLock::release() {
  files_.clear();
  if (arbiter_ >= 0) {
    stop_answering(arbiter_);
    ::close(arbiter_);
  }
  arbiter_ = -1;
  places_.clear();
}

}  // namespace platform::foundation
