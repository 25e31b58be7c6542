/*
 * Turns a log record into one line of text and sends it to syslog in a release build or to
 * standard output otherwise, then hands the record itself to the registered observers. Logger
 * checks the level before it builds a record; the writing step does not check it again. The
 * output, the observer list and the handle counter share one mutex, while the minimum level is a
 * separate atomic.
 */
#include "platform/foundation/Log.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/BuildMode.h"
#include "platform/foundation/TextRanges.h"

namespace platform::foundation {

namespace {
struct Sink {
  std::mutex mutex;
  int next_handle = 1;
  std::map<int, std::function<void(const LogRecord&)>> observers;
  bool syslog_open = false;
};
Sink& sink() {
  // Never deleted, so objects destroyed late in the process's exit can still log.
  static Sink* s = new Sink;
  return *s;
}

int syslog_priority(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return LOG_DEBUG;
    case LogLevel::Info:
      return LOG_INFO;
    case LogLevel::Default:
      return LOG_NOTICE;
    case LogLevel::Error:
      return LOG_ERR;
    case LogLevel::Fault:
      return LOG_CRIT;
  }
  return LOG_NOTICE;
}
}  // namespace

const char* Log::level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Default:
      return "default";
    case LogLevel::Error:
      return "error";
    case LogLevel::Fault:
      return "fault";
  }
  return "default";
}

std::string Log::escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const text::Utf8Char ch = text::utf8_char_at(text, i);
    char buf[16];
    if (ch.size == 1 && (ch.code < 0x20 || ch.code == 0x7F)) {
      const char* named = ch.code == '\n'   ? "\\n"
                          : ch.code == '\r' ? "\\r"
                          : ch.code == '\t' ? "\\t"
                                            : nullptr;
      if (!named) std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(ch.code));
      out += named ? named : buf;
    } else if (ch.size > 1 && (ch.code <= 0x9F || ch.code == 0x2028 || ch.code == 0x2029)) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(ch.code));
      out += buf;
    } else {
      out.append(text.substr(i, ch.size));  // bytes that are not UTF-8 stay as they are
    }
    i += ch.size;
  }
  return out;
}

std::string Log::line_for(const LogRecord& record, bool release) {
  std::string line;
  if (!record.category.empty()) line += "[" + escape_controls(record.category) + "] ";
  line += escape_controls(record.message);
  if (!record.private_part.empty())
    line += release ? std::string(" <private>") : " " + escape_controls(record.private_part);
  return line;
}

void Log::write(const LogRecord& record) {
  const bool release = BuildMode::is("release");
  const std::string line = line_for(record, release);

  // Observers are copied under the lock and called after it is let go. The mutex is not recursive,
  // so an observer that logs or removes itself would otherwise deadlock. In return, one removed by
  // another thread meanwhile may still get this record.
  std::vector<std::function<void(const LogRecord&)>> observers;
  {
    std::lock_guard lock(sink().mutex);
    if (release) {
      if (!sink().syslog_open) {
        ::openlog("radodora", LOG_PID, LOG_USER);
        sink().syslog_open = true;
      }
      ::syslog(syslog_priority(record.level), "%s", line.c_str());
    } else {
      // Text, line end and flush happen under the lock, so lines from several threads do not mix.
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    for (const auto& [h, o] : sink().observers)
      observers.push_back(o);
  }
  for (const auto& o : observers)
    o(record);
}

void Log::nslog(std::string_view text) {
  // Goes straight to the writing step, so the minimum level does not hold this text back.
  write(LogRecord{"", "", LogLevel::Default, std::string(text), {}});
}

int Log::add_observer(std::function<void(const LogRecord&)> observer) {
  std::lock_guard lock(sink().mutex);
  // Handles count up from 1 and are not reused, so removing an old one twice cannot hit a newer
  // observer.
  int h = sink().next_handle++;
  sink().observers.emplace(h, std::move(observer));
  return h;
}

void Log::remove_observer(int handle) {
  std::lock_guard lock(sink().mutex);
  sink().observers.erase(handle);
}

namespace {
constexpr int kUnset = -1;
std::atomic<int> g_minimum{kUnset};

// Names must match exactly, in lower case: "error" is found, "Error" is not and leaves the build's
// default in force.
std::optional<LogLevel> level_named(const char* name) {
  if (!name) return std::nullopt;
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Default, LogLevel::Error,
                     LogLevel::Fault})
    if (std::strcmp(name, Log::level_name(l)) == 0) return l;
  return std::nullopt;
}
}  // namespace

// A level set in code wins over the environment, which wins over the build's default. The default
// is not stored, so the environment is read again on each call until a level is set.
LogLevel Log::minimum_level() {
  int v = g_minimum.load(std::memory_order_relaxed);
  if (v != kUnset) return static_cast<LogLevel>(v);
  LogLevel l = level_named(std::getenv("RADODORA_LOG_LEVEL"))
                   .value_or(BuildMode::is("release") ? LogLevel::Info : LogLevel::Debug);
  return l;
}

void Log::set_minimum_level(LogLevel level) {
  g_minimum.store(static_cast<int>(level), std::memory_order_relaxed);
}

void Log::reset_minimum_level() { g_minimum.store(kUnset, std::memory_order_relaxed); }

void Logger::log(LogLevel level, std::string_view message, std::string_view private_part) const {
  if (!Log::is_enabled(level)) return;
  Log::write(
      LogRecord{subsystem_, category_, level, std::string(message), std::string(private_part)});
}

}  // namespace platform::foundation
