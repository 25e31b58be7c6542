#pragma once
// The developer console: in a development build, when RADODORA_CONSOLE=1 asks for it, a line
// console on standard input. Each line is one command, run on the main thread:
//
//   tree                 a 1          l 10         coll 3        center :v, 2, 1
//   mp [1, :two, "three", nil]        blink "#ff8000"
//
// A command is a shortcut of the inspector (or its alias) or `mp`, followed by literal arguments
// separated by blanks or commas, optionally in parentheses: integers, decimal numbers, :symbols,
// "texts" (with backslash escapes), [lists], nil, true and false. A command that answers prints
// "=> " and the answer's inspect text; a failing one prints its error on standard error, and the
// console goes on.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/foundation/Value.h"

namespace RoridUrov::Repl {

namespace pf = platform::foundation;

class Console {
 public:
  // Whether the build mode and the variable's value ask for the console: "development" and "1".
  static bool is_asked_for(std::string_view build_mode, const char* variable);
  // Starts the console on standard input when the build mode and RADODORA_CONSOLE ask for it;
  // answers whether it started.
  static bool start_if_asked();

  // Reads lines from the descriptor on a thread of its own (the descriptor is the caller's) and
  // runs each on the main queue. While it runs the pretty-printer's console flag is on.
  static void start(int fd);
  // Stops reading (the thread ends at the next line or the end of input) and waits for it.
  static void stop();
  static bool is_running();

  // Runs one command line now, on the calling thread; answers what it printed as its answer
  // line ("=> …"), or nothing for an empty line. Errors propagate.
  static std::optional<std::string> run_line(std::string_view line);
  // The command's name and its arguments, parsed; std::invalid_argument for what is no literal.
  static std::pair<std::string, pf::Array> parse(std::string_view line);
};

}  // namespace RoridUrov::Repl
