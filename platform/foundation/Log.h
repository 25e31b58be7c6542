#pragma once
// The log sink. A message is always passed as data, never as a format. In the development and
// test build modes lines go to standard output; in release to syslog(3), with private parts
// redacted. Observers (the tests' log capture) see every record in every mode. Each record is
// written as one line: control characters in it (from file names, say) are escaped, so that no
// name can break a line or forge another.

#include <functional>
#include <string>
#include <string_view>

namespace platform::foundation {

enum class LogLevel { Debug, Info, Default, Error, Fault };

struct LogRecord {
  std::string subsystem;
  std::string category;
  LogLevel level = LogLevel::Default;
  std::string message;
  std::string private_part;  // logged as private: redacted in release builds
};

class Log {
 public:
  static void write(const LogRecord& record);
  // The plain process log (the platform's NSLog with a "%@" format).
  static void nslog(std::string_view text);
  // Observers are called on the logging thread, under no lock of the caller.
  static int add_observer(std::function<void(const LogRecord&)> observer);
  static void remove_observer(int handle);
  static const char* level_name(LogLevel level);
  // The text with C0 and C1 control characters, DEL and the Unicode line and paragraph separators
  // written as escapes ("\n", "\r", "\t", "\x1b", "\u2028"); everything else as it is.
  static std::string escape_controls(std::string_view text);
  // The line a record becomes: "[category] message private", the private part "<private>" in
  // release builds.
  static std::string line_for(const LogRecord& record, bool release);

  // Records below the minimum level are not collected: a logger asked at such a level writes
  // nothing and builds no record. The minimum is Debug in the development and test modes and Info
  // in release; RADODORA_LOG_LEVEL ("debug", "info", "default", "error" or "fault") overrides it.
  static LogLevel minimum_level();
  static void set_minimum_level(LogLevel level);
  // Back to the build mode's minimum (and the environment's).
  static void reset_minimum_level();
  static bool is_enabled(LogLevel level) { return level >= minimum_level(); }
};

// A logger bound to a subsystem and category.
class Logger {
 public:
  Logger(std::string subsystem, std::string category)
      : subsystem_(std::move(subsystem)), category_(std::move(category)) {}
  void debug(std::string_view message, std::string_view private_part = {}) const {
    log(LogLevel::Debug, message, private_part);
  }
  void info(std::string_view message, std::string_view private_part = {}) const {
    log(LogLevel::Info, message, private_part);
  }
  void error(std::string_view message, std::string_view private_part = {}) const {
    log(LogLevel::Error, message, private_part);
  }
  void fault(std::string_view message, std::string_view private_part = {}) const {
    log(LogLevel::Fault, message, private_part);
  }
  // Writes the record when the level is collected (`Log::is_enabled`).
  void log(LogLevel level, std::string_view message, std::string_view private_part = {}) const;
  bool is_enabled(LogLevel level) const { return Log::is_enabled(level); }
  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

}  // namespace platform::foundation
