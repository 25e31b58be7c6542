/*
 * Starts other programs with posix_spawnp and exchanges text with them over pipes, and pins
 * threads to one core for a while. A Process keeps both pipe ends open for a dialogue by lines,
 * while output_of collects the whole output and the exit status of one run. run_child builds on
 * output_of: it starts this same executable with a flag naming an entry of a registry, which
 * static Child objects fill before main. In the new process run_if_child finds that flag and calls
 * the registered function, whose return value becomes its answer.
 */
#include "bench/Processes.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace bench_process {

struct SharedCore::Kept {
  pid_t thread;
  cpu_set_t cores;
};

SharedCore::SharedCore() {
  core_ = ::sched_getcpu();
  // With core_ at -1 every later add() refuses, and kept_ stays empty, so the destructor changes
  // nothing.
  if (core_ < 0 || !add(::gettid())) core_ = -1;
}

SharedCore::~SharedCore() {
  for (const Kept& k : kept_)
    ::sched_setaffinity(k.thread, sizeof k.cores, &k.cores);
}

bool SharedCore::add(pid_t thread) {
  if (core_ < 0 || thread <= 0) return false;
  Kept kept{thread, {}};
  if (::sched_getaffinity(thread, sizeof kept.cores, &kept.cores) != 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core_, &one);
  if (::sched_setaffinity(thread, sizeof one, &one) != 0) return false;
  // Recorded only once the move has succeeded, so the destructor restores just the threads that
  // were really moved.
  kept_.push_back(kept);
  return true;
}

namespace {

// A descriptor of -1 leaves that stream inherited from this process. The copies made by dup2 on 0
// and 1 survive the exec, while the O_CLOEXEC originals close there; otherwise the child would
// hold the write end of its own input and never see it end.
pid_t spawn(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
            const std::vector<int>& close_in_child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  for (int fd : close_in_child)
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> args;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so rc is used here and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

// The map is made on first call, so static Child objects in other source files can register in
// whatever order they are initialised.
std::map<std::string, ChildMain>& children() {
  static std::map<std::string, ChildMain> all;
  return all;
}

std::string self_path() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

constexpr const char* kChildFlag = "--radodora-child=";

}  // namespace

Process::Process(const std::vector<std::string>& argv) {
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    throw std::runtime_error("no pipe");
  }
  try {
    pid_ = spawn(argv, to_child[0], from_child[1], {});
  } catch (...) {
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
      ::close(fd);
    throw;
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
}

// Closing the pipes comes before waiting: a child that reads until its input ends gets that end
// and can exit. The wait blocks until it does.
Process::~Process() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

bool Process::write_line(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  // A pipe may take only part of a long line, so the loop goes on from the bytes already written.
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One read may bring several lines or part of one. After "a\nb" the call answers "a" and "b" stays
// in pending_ until its line feed arrives; at the end of output an unfinished line is not
// answered.
std::optional<std::string> Process::read_line() {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::optional<std::string> output_of(const std::vector<std::string>& argv) {
  int from_child[2];
  if (::pipe2(from_child, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = -1;
  try {
    pid = spawn(argv, -1, from_child[1], {});
  } catch (const std::exception&) {
    ::close(from_child[0]);
    ::close(from_child[1]);
    return std::nullopt;
  }
  ::close(from_child[1]);
  std::string out;
  char buffer[4096];
  // The output is drained before the wait, since a child with more output than the pipe holds
  // would block and never exit.
  for (;;) {
    const ssize_t n = ::read(from_child[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(from_child[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

Child::Child(const char* name, ChildMain main) {
  children()[name] = std::move(main);
}

std::optional<std::string> run_child(const std::string& name,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{self_path(), kChildFlag + name};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return output_of(argv);
}

std::optional<int> run_if_child(int argc, char** argv) {
  const size_t flag = std::strlen(kChildFlag);
  if (argc < 2 || std::strncmp(argv[1], kChildFlag, flag) != 0) return std::nullopt;
  // The name is what follows the flag's prefix in argv[1]; the measurement's own arguments start
  // at argv[2], matching the order run_child builds.
  const auto it = children().find(argv[1] + flag);
  if (it == children().end()) {
    std::fprintf(stderr, "no child measurement named %s\n", argv[1] + flag);
    // A non-zero status makes output_of in the parent answer nothing.
    return 2;
  }
  return it->second(std::vector<std::string>(argv + 2, argv + argc));
}

}  // namespace bench_process
