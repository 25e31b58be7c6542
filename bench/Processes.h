#pragma once
// Other processes for the benchmarks: node, and this benchmark program run again as a child that
// measures one thing in a fresh process (peak memory is a property of a whole process).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench_process {

// A program started with its standard input and output connected to us, line by line.
class Process {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit Process(const std::vector<std::string>& argv);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool write_line(const std::string& line);
  // The next line of its output without the line feed; nothing at its end.
  std::optional<std::string> read_line();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

// Keeps the calling thread and the main threads of other processes on one core while it lives:
// the core the calling thread is on when it is made. The cores of a virtual machine are not alike
// (on ours some run at half speed while the host's other guests are busy), so two sides compared
// on different cores are compared as much by their cores as by their work. Threads the processes
// start later keep their own freedom; each thread's cores are given back at the end.
class SharedCore {
 public:
  SharedCore();
  ~SharedCore();
  SharedCore(const SharedCore&) = delete;
  SharedCore& operator=(const SharedCore&) = delete;

  // Puts the thread on the core too (a process's id names its main thread); false when it could
  // not.
  bool add(pid_t thread);
  int core() const { return core_; }

 private:
  struct Kept;
  int core_ = -1;
  std::vector<Kept> kept_;
};

// Runs a program to its end; answers its standard output, or nothing when it could not start or
// did not exit with 0.
std::optional<std::string> output_of(const std::vector<std::string>& argv);

// Children: a benchmark file defines a named measurement with a static `Child`; `run_child` starts
// this program again with "--radodora-child=<name>" and the arguments, and answers what the
// measurement printed. The benchmarks' main runs the measurement instead of the benchmarks when
// asked to (`run_if_child`).
using ChildMain = std::function<int(const std::vector<std::string>& arguments)>;
struct Child {
  Child(const char* name, ChildMain main);
};
std::optional<std::string> run_child(const std::string& name,
                                     const std::vector<std::string>& arguments);
std::optional<int> run_if_child(int argc, char** argv);

}  // namespace bench_process
