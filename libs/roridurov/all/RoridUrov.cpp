/*
 * Keeps deprecation warnings in one process-wide recorder and either stores them or prints them at
 * once, as two switches decide. The recorder's list and switches are read and changed under its
 * mutex. Messages are printed after the lock is released, so slow output does not hold up other
 * threads.
 */
#include "libs/roridurov/all/RoridUrov.h"

#include <cctype>
#include <mutex>
#include <set>

#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Log.h"

namespace RoridUrov {

namespace {

struct Recorder {
  std::mutex mutex;
  std::optional<std::vector<std::string>> list;  // absent until first used
  pf::Value logging;                             // nil until first queried or set
  pf::Value suppress;                            // nil until set
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

bool plain_name(std::string_view name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return false;
  for (size_t i = 1; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool last = i + 1 == name.size();
    // '?', '!' and '=' are allowed only at the end: "empty?" is plain and gives :empty?, while
    // "a=b" is written as :"a=b".
    if (!(std::isalnum(c) || c == '_' || (last && (c == '?' || c == '!' || c == '='))))
      return false;
  }
  return true;
}

// The print switch, read under the recorder's lock.
bool printing_on(Recorder& r) {
  // The caller must already hold the mutex, which cannot be locked twice by one thread. The build
  // mode is read once and kept.
  if (r.logging.is_nil()) r.logging = pf::Value(pf::BuildMode::is("development"));
  return r.logging.truthy();
}

}  // namespace

std::string inspect_name(const pf::Symbol& name) {
  if (plain_name(name.name)) return ":" + name.name;
  std::string out = ":\"";
  for (char c : name.name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void log(const std::string& message) {
  Recorder& r = recorder();
  bool print = false;
  {
    std::lock_guard lock(r.mutex);
    if (!r.list) r.list.emplace();
    // Recording takes precedence over printing, so a stored message is not printed until
    // flush_log.
    if (r.suppress.truthy())
      r.list->push_back(message);
    else
      print = printing_on(r);
  }
  if (print) to_stderr(message);
}

std::vector<std::string> log() {
  Recorder& r = recorder();
  std::lock_guard lock(r.mutex);
  if (!r.list) r.list.emplace();
  return *r.list;
}

void flush_log() {
  Recorder& r = recorder();
  std::string text;
  {
    std::lock_guard lock(r.mutex);
    if (!r.list || r.list->empty()) return;
    text = "RoridUrov recorded the following warnings:";
    std::set<std::string> seen;
    // Repeats are skipped and first appearances keep their order: A, B, A prints A, then B.
    for (const auto& m : *r.list)
      if (seen.insert(m).second) text += "\n" + m;
    r.list.reset();
  }
  to_stderr(text);
}

pf::Value is_log(const pf::Value& value) {
  Recorder& r = recorder();
  std::lock_guard lock(r.mutex);
  if (value.is_nil()) {
    printing_on(r);
    return r.logging;
  }
  r.logging = value;
  if (!value.truthy()) r.list.reset();
  return {};
}

pf::Value is_suppress(const pf::Value& value) {
  Recorder& r = recorder();
  std::lock_guard lock(r.mutex);
  if (value.is_nil()) return r.suppress;
  r.suppress = value;
  // Switching off drops warnings not yet printed, so flush_log must be called first to see them.
  if (!value.truthy()) r.list.reset();
  return {};
}

void to_stderr(const std::string& message) {
  pf::Log::nslog(message);
}

void reset_log_for_testing() {
  Recorder& r = recorder();
  std::lock_guard lock(r.mutex);
  r.list.reset();
  // Back to nil, so the next query reads the build mode again.
  r.logging = {};
  r.suppress = {};
}

}  // namespace RoridUrov
