#include "platform/foundation/OpenRequests.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

constexpr char kHeader[] = "radodora-open 1\n";
constexpr size_t kMaxRequest = 1 << 20;

const Logger& logger() {
  static const Logger l("open-requests", "OpenRequests");
  return l;
}

struct Connection {
  int fd = -1;
  std::string buffer;
  std::unique_ptr<QSocketNotifier> notifier;
};

struct Listener {
  int fd = -1;
  std::string path;
  OpenRequests::Handler handler;
  std::unique_ptr<QSocketNotifier> notifier;
  std::map<int, std::unique_ptr<Connection>> connections;
};
Listener& listener() {
  static Listener* l = new Listener;
  return *l;
}

bool fill_address(const std::string& path, sockaddr_un& addr) {
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether the peer runs as this user.
bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

std::optional<std::vector<std::string>> parse_request(const std::string& bytes) {
  const size_t header = std::strlen(kHeader);
  if (bytes.compare(0, header, kHeader) != 0) return std::nullopt;
  std::vector<std::string> paths;
  size_t pos = header;
  while (pos < bytes.size()) {
    const size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) return std::nullopt;  // an unterminated path: refused whole
    std::string p = bytes.substr(pos, end - pos);
    if (p.empty() || p.front() != '/') return std::nullopt;
    paths.push_back(std::move(p));
    pos = end + 1;
  }
  return paths;
}

void close_connection(int fd) {
  auto& l = listener();
  auto it = l.connections.find(fd);
  if (it == l.connections.end()) return;
  it->second->notifier->setEnabled(false);
  it->second->notifier.release()->deleteLater();
  ::close(fd);
  l.connections.erase(it);
}

void connection_readable(int fd) {
  auto& l = listener();
  auto it = l.connections.find(fd);
  if (it == l.connections.end()) return;
  Connection& c = *it->second;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      c.buffer.append(buf, static_cast<size_t>(n));
      if (c.buffer.size() > kMaxRequest) {
        logger().error("An open request was larger than allowed and is ignored");
        close_connection(fd);
        return;
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
    if (n < 0 && errno == EINTR) continue;
    break;  // end of the request (or an error)
  }
  auto paths = parse_request(c.buffer);
  if (!paths) {
    logger().error("An open request that is not one of ours was ignored");
    close_connection(fd);
    return;
  }
  static const char kOk[] = "ok\n";
  [[maybe_unused]] ssize_t w = ::send(fd, kOk, sizeof kOk - 1, MSG_NOSIGNAL);
  close_connection(fd);
  if (l.handler) {
    try {
      l.handler(*paths);
    } catch (const std::exception& e) {
      logger().error(std::string("Handling an open request failed: ") + e.what());
    }
  }
}

void accept_connections() {
  auto& l = listener();
  for (;;) {
    const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!peer_is_us(fd)) {
      logger().error("An open request from another user was refused");
      ::close(fd);
      continue;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(c->notifier.get(), &QSocketNotifier::activated,
                     [fd] { connection_readable(fd); });
    l.connections.emplace(fd, std::move(c));
    connection_readable(fd);
  }
}

// Connects to the socket; -1 when nothing listens there.
int connect_to(const std::string& path) {
  sockaddr_un addr;
  if (!fill_address(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> OpenRequests::socket_path() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || dir[0] != '/') return std::nullopt;
  struct stat st;
  // The folder must be the user's own and closed to others, or another user could stand in.
  if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return std::nullopt;
  const std::string id = Bundle::main().bundle_identifier().value_or("radodora");
  return std::string(dir) + "/" + id + ".open";
}

bool OpenRequests::send_to_running(const std::vector<std::string>& paths,
                                   double timeout_seconds) {
  const auto path = socket_path();
  if (!path) return false;
  const int fd = connect_to(*path);
  if (fd < 0) return false;
  if (!peer_is_us(fd)) {
    ::close(fd);
    return false;
  }
  std::string request = kHeader;
  for (const auto& p : paths) {
    request += p;
    request.push_back('\0');
  }
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(timeout_seconds * 1000));
  while (answer.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[16];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer == "ok\n";
}

bool OpenRequests::listen(Handler handler) {
  auto& l = listener();
  if (l.fd >= 0) {
    l.handler = std::move(handler);
    return true;
  }
  const auto path = socket_path();
  if (!path) {
    logger().info("No private runtime folder: later launches open their own window");
    return false;
  }
  sockaddr_un addr;
  if (!fill_address(*path, addr)) return false;
  // A socket left by a process that ended is removed; one that answers belongs to a running one.
  if (const int probe = connect_to(*path); probe >= 0) {
    ::close(probe);
    return false;
  }
  ::unlink(path->c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const mode_t old = ::umask(077);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(fd, 8) != 0) {
    logger().error(std::string("Cannot listen for open requests: ") + std::strerror(errno));
    ::close(fd);
    return false;
  }
  l.fd = fd;
  l.path = *path;
  l.handler = std::move(handler);
  l.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(l.notifier.get(), &QSocketNotifier::activated, [] { accept_connections(); });
  return true;
}

bool OpenRequests::is_listening() { return listener().fd >= 0; }

void OpenRequests::stop() {
  auto& l = listener();
  while (!l.connections.empty()) close_connection(l.connections.begin()->first);
  if (l.fd < 0) return;
  l.notifier.reset();
  ::close(l.fd);
  ::unlink(l.path.c_str());
  l.fd = -1;
  l.path.clear();
  l.handler = nullptr;
}

}  // namespace platform::foundation
