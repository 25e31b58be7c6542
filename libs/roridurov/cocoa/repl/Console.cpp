/*
 * Turns lines of text into calls of the inspector's shortcuts or the pretty-printer, and feeds
 * such lines in from a file descriptor. A background thread polls the descriptor, cuts its bytes
 * into lines and queues each on the main queue, where it is parsed and run and its answer or error
 * printed. The thread and its flags live in one process-wide Reader, so one console runs at a
 * time. Parsing or running a single line needs no thread.
 */
#include "libs/roridurov/cocoa/repl/Console.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "libs/pelizo/Pelizo.h"
#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/cocoa/repl/Kernel.h"
#include "libs/roridurov/osx/ui/ViewDescription.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StandardStreams.h"

namespace RoridUrov::Repl {

namespace {

// A recursive-descent reader with one cursor that moves forward, except that a bad word or number
// puts it back so that the error column points at its start.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::pair<std::string, pf::Array> command() {
    skip_blanks();
    const size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
      ++i_;
    std::string name(s_.substr(start, i_ - start));
    if (name.empty()) fail("a command name");
    skip_blanks();
    const bool parenthesised = peek('(');
    if (parenthesised) ++i_;
    pf::Array args;
    // Separators are optional between values, so 1:two gives 1 and :two. When the closing
    // parenthesis is missing, the loop ends with the text and the error comes just below; a stray
    // one without an opening fails in value().
    for (;;) {
      skip_separators();
      if (at_end() || (parenthesised && peek(')'))) break;
      args.push_back(value());
    }
    if (parenthesised) {
      if (!peek(')')) fail("a closing parenthesis");
      ++i_;
    }
    skip_blanks();
    if (!at_end()) fail("the end of the line");
    return {std::move(name), std::move(args)};
  }

 private:
  pf::Value value() {
    skip_blanks();
    if (at_end()) fail("a value");
    const char c = s_[i_];
    if (c == '"') return pf::Value(text());
    if (c == ':') {
      ++i_;
      const size_t start = i_;
      while (i_ < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '?'))
        ++i_;
      if (i_ == start) fail("a symbol name");
      return pf::Value::symbol(std::string(s_.substr(start, i_ - start)));
    }
    if (c == '[') {
      ++i_;
      pf::Array list;
      for (;;) {
        skip_separators();
        if (peek(']')) break;
        if (at_end()) fail("a closing bracket");
        list.push_back(value());
      }
      ++i_;
      return pf::Value(list);
    }
    if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))
      return number();
    const size_t start = i_;
    while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_])))
      ++i_;
    const std::string_view word = s_.substr(start, i_ - start);
    if (word == "nil") return pf::Value();
    if (word == "true") return pf::Value(true);
    if (word == "false") return pf::Value(false);
    i_ = start;
    fail("a literal");
  }

  pf::Value number() {
    const size_t start = i_;
    if (peek('-') || peek('+')) ++i_;
    bool fraction = false;
    // A sign continues the number only right after an e, so 1-2 reads as 1 and -2. Looking back
    // one character stays inside the text, because a leading sign has already been stepped over.
    while (i_ < s_.size() &&
           (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
            s_[i_] == 'E' ||
            ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E')))) {
      if (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E') fraction = true;
      ++i_;
    }
    const std::string text(s_.substr(start, i_ - start));
    try {
      size_t used = 0;
      // A dot or an exponent makes a floating value: 1e3 gives 1000.0, but 1000 an integer. Either
      // conversion must use the whole text, so 1.2.3 fails, and a number out of range throws and
      // ends in the same error.
      if (fraction) {
        const double d = std::stod(text, &used);
        if (used == text.size()) return pf::Value(d);
      } else {
        const long long n = std::stoll(text, &used);
        if (used == text.size()) return pf::Value(int64_t(n));
      }
    } catch (const std::exception&) {
    }
    i_ = start;
    fail("a number");
  }

  std::string text() {
    ++i_;  // the opening quote
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // An escaped quote does not close the text, and an unknown escape stands for its own
      // character.
      if (c == '\\' && i_ < s_.size()) {
        const char e = s_[i_++];
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == '0' ? '\0' : e;
      }
      out += c;
    }
    if (i_ >= s_.size()) fail("a closing quote");
    ++i_;
    return out;
  }

  bool at_end() const { return i_ >= s_.size(); }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  void skip_blanks() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
      ++i_;
  }
  void skip_separators() {
    while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == ','))
      ++i_;
  }
  [[noreturn]] void fail(std::string_view what) const {
    throw std::invalid_argument("expected " + std::string(what) + " at column " +
                                std::to_string(i_ + 1) + " of: " + std::string(s_));
  }

  // A view only: the parsed text must outlive the parser, while the name and texts handed out are
  // copies.
  std::string_view s_;
  size_t i_ = 0;
};

// Starting and stopping take the mutex; the reading thread uses just the two atomics, which lets
// stop() join it with the mutex held.
struct Reader {
  std::mutex mutex;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
};

Reader& reader() {
  static Reader r;
  return r;
}

// Runs one line on the main thread, printing the answer or the error.
void run_and_report(const std::string& line) {
  try {
    if (auto answer = Console::run_line(line)) pf::standard_output().write(*answer + "\n");
  } catch (const std::exception& e) {
    pf::standard_error().write(std::string("Error: ") + e.what() + "\n");
  }
  pf::standard_output().flush();
}

}  // namespace

std::pair<std::string, pf::Array> Console::parse(std::string_view line) {
  return Parser(line).command();
}

std::optional<std::string> Console::run_line(std::string_view line) {
  bool blank = true;
  for (const char c : line)
    if (!std::isspace(static_cast<unsigned char>(c))) blank = false;
  if (blank) return std::nullopt;
  const auto [name, args] = parse(line);
  pf::Value answer;
  if (name == "mp") {
    if (args.size() != 1)
      throw std::invalid_argument("wrong number of arguments (given " +
                                  std::to_string(args.size()) + ", expected 1)");
    answer = Pelizo::mp(args[0]);
  } else if (is_shortcut(name)) {
    answer = shortcut(name, args);
  } else {
    throw pf::NoMethodError(name, "the console");
  }
  return "=> " + inspect_text(answer);
}

bool Console::is_asked_for(std::string_view build_mode, const char* variable) {
  // The null test comes first because getenv gives null for an unset variable, and a string view
  // cannot be made from that.
  return build_mode == "development" && variable && std::string_view(variable) == "1";
}

bool Console::start_if_asked() {
  if (!is_asked_for(pf::BuildMode::get(), std::getenv("RADODORA_CONSOLE"))) return false;
  start(STDIN_FILENO);
  return true;
}

void Console::start(int fd) {
  Reader& r = reader();
  std::lock_guard lock(r.mutex);
  if (r.running) return;
  // Both flags are set before the thread exists: it tests stop at once, and its own final change
  // of running must not be overwritten.
  r.stop = false;
  r.running = true;
  // The shortcuts exist on every object, and the view aids (frame accessors, tree helpers,
  // descriptions) on the view layer's classes, only where a console is attached.
  register_shortcuts();
  Pelizo::set_console(true);
  r.thread = std::thread([fd, &r] {
    std::string pending;
    char buffer[4096];
    while (!r.stop) {
      pollfd p{fd, POLLIN, 0};
      // The 100 ms timeout bounds how long stop() waits for the thread when no input comes.
      const int ready = ::poll(&p, 1, 100);
      if (ready == 0) continue;
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      // One read can hold several lines or part of one: after "tree\nl 1" the command tree is
      // queued and "l 1" waits for its newline.
      for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        pf::DispatchQueue::main()->async([line] { run_and_report(line); });
      }
    }
    // A last line without a newline still runs at the end of input, but not after stop().
    if (!pending.empty() && !r.stop)
      pf::DispatchQueue::main()->async([line = pending] { run_and_report(line); });
    r.running = false;
    // The console flag goes down once every line read has run.
    pf::DispatchQueue::main()->async([] { Pelizo::set_console(false); });
  });
}

void Console::stop() {
  Reader& r = reader();
  std::lock_guard lock(r.mutex);
  r.stop = true;
  // A thread that ended at the end of input is still joinable, so it is joined here too. Lines
  // already queued are not withdrawn.
  if (r.thread.joinable()) r.thread.join();
  r.running = false;
  Pelizo::set_console(false);
}

bool Console::is_running() {
  return reader().running;
}

}  // namespace RoridUrov::Repl
