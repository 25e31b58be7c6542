/*
 * Spawns Xvfb, reads its display number from a pipe and keeps the server in a function-local
 * static until the process exits. use_private_display points the environment at that server, or
 * falls back to offscreen and records the reason. on_private_display answers from the same two
 * statics, the held server and the recorded reason.
 */
#include "tests/support/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace radodora::testing {

namespace {

std::unique_ptr<PrivateDisplay>& process_display() {
  static std::unique_ptr<PrivateDisplay> display;
  return display;
}

std::string& process_display_problem() {
  // This text stands when neither use_private_display nor stay_offscreen has replaced it.
  static std::string problem = "the executable does not run on a display of its own";
  return problem;
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen) {
  int ready[2];
  // Close-on-exec keeps the pipe's own descriptors out of the server; the copy made on descriptor
  // 3 stays open there.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // The server writes its display number to descriptor 3 once it takes connections.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    posix_spawn_file_actions_adddup2(&actions, null, 1);
    posix_spawn_file_actions_adddup2(&actions, null, 2);
  }
  std::string screen_arg = screen;
  const char* args[] = {"Xvfb",      "-displayfd", "3",        "-screen", "0", screen_arg.c_str(),
                        "-nolisten", "tcp",        "-noreset", nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (null >= 0) ::close(null);
  ::close(ready[1]);
  // posix_spawnp returns the error number itself, so the message is built from spawned and not
  // from errno.
  if (spawned != 0) {
    ::close(ready[0]);
    error_ = std::string("Xvfb could not start (") + std::strerror(spawned) +
             "): install the xvfb package";
    return;
  }
  // Set before the wait, so that the destructor also ends a server that never reports its display.
  pid_ = pid;
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may come in pieces, and only the newline shows it is complete. One deadline of 20
  // seconds covers all the reads.
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd fd{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    char buffer[16];
    const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    // Zero means that the server closed its end, for example by exiting, so the wait stops before
    // the deadline.
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(ready[0]);
  const size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    error_ = "Xvfb did not report a display";
    return;
  }
  // A report of "99\n" gives end 2 and the name ":99".
  name_ = ":" + number.substr(0, end);
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

void use_private_display(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return;
    }
  auto display = std::make_unique<PrivateDisplay>();
  if (display->name().empty()) {
    process_display_problem() = "no display of its own: " + display->error();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return;
  }
  setenv("DISPLAY", display->name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  // Stored only on success: a non-null pointer is what on_private_display takes as yes.
  process_display() = std::move(display);
  // The server ends with the process, after the application object.
  std::atexit([] { process_display().reset(); });
}

void stay_offscreen(const std::string& why) {
  process_display_problem() = why;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool on_private_display(std::string* why_not) {
  if (process_display()) return true;
  if (why_not) *why_not = process_display_problem();
  return false;
}

}  // namespace radodora::testing
