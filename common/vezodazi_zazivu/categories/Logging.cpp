#include "common/vezodazi_zazivu/categories/Logging.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/benchmark/Benchmark.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StandardStreams.h"

namespace Categories {

namespace {

// "module(mangled+offset) [address]" with the name demangled when it can be.
std::string describe_frame(const char* symbol) {
  std::string s(symbol);
  const auto open = s.find('(');
  const auto plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  const std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !demangled) return s;
  std::string out = s.substr(0, open + 1) + demangled + s.substr(plus);
  std::free(demangled);
  return out;
}

std::string seconds_text(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(seconds * 100.0) / 100.0);
  std::string out(buf);
  // One or two decimals: 1.0 and 0.25.
  if (out.size() > 3 && out.back() == '0' && out[out.size() - 2] != '.') out.pop_back();
  return out;
}

}  // namespace

void log(std::string_view message) {
  // The process log adds the line break itself; a message that ends with one gets no second.
  // The process log writes to standard output in the development and test builds and to the
  // system log in release, by the build mode it reads at every call.
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  pf::Log::nslog(message);
}

void dlog(std::string_view message) {
  if (Preferences::is_debug()) log(message);
}

void log_method(std::string_view class_name, const pf::Value& args, const pf::Value& depth,
                std::source_location where) {
  std::string header =
      "--> " + std::string(where.function_name()) + " : [" + std::string(class_name) + "]  ";
  if (args.truthy()) {
    const auto text = args.text();
    header += "(" + (text ? *text : args.inspect()) + ")";
  }
  header += "\n";
  int64_t levels = 0;
  if (depth.truthy()) levels = depth.is_number() ? static_cast<int64_t>(depth.as_number()) : 0;
  if (levels > 0) {
    // Frames above this function and its caller.
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    char** symbols = ::backtrace_symbols(frames, count);
    for (int64_t i = 0; symbols && i < levels && 2 + i < count; ++i)
      header += "    | " + describe_frame(symbols[2 + i]) + "\n";
    std::free(symbols);
  }
  pf::standard_output().write(header);
  pf::standard_output().flush();
}

void measure(std::string_view label, const std::function<void()>& block) {
  const double seconds = Benchmark::realtime(block);
  pf::standard_output().write(std::string(label) + "time: " + seconds_text(seconds) + "\n");
  pf::standard_output().flush();
}

void measure(const std::function<void()>& block) {
  measure("", block);
}

}  // namespace Categories
