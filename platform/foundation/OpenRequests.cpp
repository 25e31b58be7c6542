/*
 * Passes file paths between two processes on the same library over Unix stream sockets, with both
 * ends of the exchange here. The sender connects, writes its request, shuts down its writing half
 * and waits for a short answer; the listener gathers bytes until end of file, parses them,
 * answers, closes and only then calls the handler. Qt socket notifiers drive the listening end, so
 * it needs a running event loop. Its state is one process-wide object without a lock, so
 * listening, stopping and the callbacks belong on one thread.
 */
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
#include <optional>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFolders.h"

namespace platform::foundation {

namespace {

// The sender writes this first and the parser demands it byte for byte, so two processes with
// different headers refuse each other's requests.
constexpr char kHeader[] = "radodora-open 1\n";
// The limit counts the header and the NUL bytes too; 1048576 bytes still pass, one more does not.
constexpr size_t kMaxRequest = 1 << 20;

const Logger& logger() {
  static const Logger l("open-requests", "OpenRequests");
  return l;
}

// One accepted peer. The buffer lives across notifier activations, because a request may arrive in
// several pieces.
struct Connection {
  int fd = -1;
  std::string buffer;
  std::unique_ptr<QSocketNotifier> notifier;
};

struct Socket {
  int fd = -1;
  std::string path;
  std::unique_ptr<QSocketNotifier> notifier;
};

struct Listener {
  std::vector<Socket> sockets;
  OpenRequests::Handler handler;
  std::map<int, std::unique_ptr<Connection>> connections;
};
// Created on first use and never destroyed, so only stop() closes the sockets and removes their
// files.
Listener& listener() {
  static Listener* l = new Listener;
  return *l;
}

bool fits_address(const std::string& path) {
  return PrivateFolders::fits_socket_address(path);
}

bool fill_address(const std::string& path, sockaddr_un& addr) {
  // The check must come first: the copy below takes the path with its NUL and has no bound of its
  // own.
  if (!fits_address(path)) return false;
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

// The header followed by "/a", NUL, "/b", NUL gives two paths; the header alone gives an empty
// list, which is still a valid request. One empty or relative path refuses everything.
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
  // Switched off before the descriptor is closed, because the kernel may give the same number to
  // the next connection while this notifier still waits to be deleted.
  it->second->notifier->setEnabled(false);
  // This can run inside the notifier's own signal, so deletion is left to the event loop;
  // destroying the sender here would pull it from under the emitting code.
  it->second->notifier.release()->deleteLater();
  ::close(fd);
  l.connections.erase(it);
}

// A request carries no length, so its end is the peer closing its writing half. Until then each
// call drains what is there and returns, keeping the partial request in the buffer.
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
  // The paths are copies, so they outlive the connection and its buffer, which close_connection
  // destroys.
  auto paths = parse_request(c.buffer);
  if (!paths) {
    logger().error("An open request that is not one of ours was ignored");
    close_connection(fd);
    return;
  }
  static const char kOk[] = "ok\n";
  // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
  // process. The answer goes out before the handler runs, so a slow handler does not use up the
  // sender's timeout.
  const bool answered = ::send(fd, kOk, sizeof kOk - 1, MSG_NOSIGNAL) == sizeof kOk - 1;
  close_connection(fd);
  if (!answered) {
    // The launch gave up waiting and told its user that its files were not opened.
    logger().error("An open request whose launch stopped waiting for it was dropped");
    return;
  }
  if (l.handler) {
    // An exception from the handler must not travel up through the Qt signal that led here.
    try {
      l.handler(*paths);
    } catch (const std::exception& e) {
      logger().error(std::string("Handling an open request failed: ") + e.what());
    }
  }
}

void accept_connections(int socket) {
  auto& l = listener();
  // The socket is non-blocking, so an empty queue makes accept4 fail and ends the loop; one
  // activation may stand for several waiting peers.
  for (;;) {
    const int fd = ::accept4(socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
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
    // Registered before the first read, since connection_readable finds the connection by
    // descriptor and does nothing for an unknown one. That read may already finish and remove it.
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

std::vector<std::string> OpenRequests::socket_paths(const std::string& library) {
  const std::string digest = PrivateFolders::library_digest(library);
  const auto files = PrivateFolders::library_files(digest, ".open");
  std::vector<std::string> paths;
  // Order matters: the sender takes the first socket that answers. A runtime path too long for a
  // socket address is left out.
  if (files.in_runtime && fits_address(*files.in_runtime)) paths.push_back(*files.in_runtime);
  // The one place where launches with a runtime folder and launches without one (su, a
  // container) meet.
  if (files.in_fallback) paths.push_back(*files.in_fallback);
  return paths;
}

OpenRequests::Handover OpenRequests::send_to_running(const std::string& library,
                                                     const std::vector<std::string>& paths,
                                                     double timeout_seconds) {
  const auto sockets = socket_paths(library);
  if (sockets.empty()) return Handover::Failed;
  int fd = -1;
  for (const auto& socket : sockets)
    if ((fd = connect_to(socket)) >= 0) break;
  if (fd < 0) return Handover::NoListener;
  // Checked before anything is written, so the paths are not sent to another user's process.
  if (!peer_is_us(fd)) {
    ::close(fd);
    return Handover::Failed;
  }
  std::string request = kHeader;
  for (const auto& p : paths) {
    request += p;
    request.push_back('\0');
  }
  size_t sent = 0;
  while (sent < request.size()) {
    // A stream socket may take only part of the data, hence the running offset.
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ::close(fd);
      return Handover::Failed;
    }
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  // The shutdown above marks the end of the request; without it the listener would go on waiting
  // for more and never answer.
  std::string answer;
  // Fixed once, so an answer arriving in pieces cannot stretch the wait; 5 seconds become 5000 ms.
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
  return answer == "ok\n" ? Handover::Taken : Handover::Failed;
}

bool OpenRequests::listen(const std::string& library, Handler handler) {
  auto& l = listener();
  // Calling again while listening only swaps the handler; the sockets stay as they are, whatever
  // library is named.
  l.handler = std::move(handler);
  if (!l.sockets.empty()) return true;
  for (const std::string& path : socket_paths(library)) {
    sockaddr_un addr;
    if (!fill_address(path, addr)) continue;
    // A socket left by a process that ended is removed; one that answers belongs to a running one.
    if (const int probe = connect_to(path); probe >= 0) {
      ::close(probe);
      logger().error("Another process listens for this library's open requests already", path);
      continue;
    }
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    // The mask makes the socket file accessible to this user alone. It applies to the whole
    // process, so it is put back right after the bind.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 8) != 0) {
      logger().error(std::string("Cannot listen for open requests: ") + std::strerror(errno),
                     path);
      ::close(fd);
      continue;
    }
    Socket& socket = l.sockets.emplace_back();
    socket.fd = fd;
    socket.path = path;
    socket.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(socket.notifier.get(), &QSocketNotifier::activated,
                     [fd] { accept_connections(fd); });
  }
  if (l.sockets.empty()) {
    logger().error("No socket for open requests: later launches cannot hand files over");
    l.handler = nullptr;
    return false;
  }
  return true;
}

bool OpenRequests::is_listening() { return !listener().sockets.empty(); }

// Connections are closed from the front until none is left, since each close erases its map entry.
// Each notifier goes before its descriptor, and afterwards listen can start afresh.
void OpenRequests::stop() {
  auto& l = listener();
  while (!l.connections.empty()) close_connection(l.connections.begin()->first);
  for (Socket& socket : l.sockets) {
    socket.notifier.reset();
    ::close(socket.fd);
    ::unlink(socket.path.c_str());
  }
  l.sockets.clear();
  l.handler = nullptr;
}

}  // namespace platform::foundation
