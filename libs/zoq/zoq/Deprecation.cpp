/*
 * Keeps one process-wide silencing value behind a mutex and writes notices to standard output for
 * as long as that value is not true.
 */
#include "libs/zoq/zoq/Deprecation.h"

#include <cstdio>
#include <mutex>

namespace ZOQ {

namespace pf = platform::foundation;

namespace {
std::mutex g_mutex;
pf::Value g_silence;
}  // namespace

pf::Value Deprecation::silence_deprecation() {
  std::lock_guard lock(g_mutex);
  return g_silence;
}

void Deprecation::set_silence_deprecation(pf::Value value) {
  std::lock_guard lock(g_mutex);
  g_silence = std::move(value);
}

void Deprecation::deprecate(std::string_view message) const {
  if (silence_deprecation().truthy()) return;
  std::string line(message);
  // An empty message becomes a bare line break; one that already ends in a break gets no second.
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace ZOQ
