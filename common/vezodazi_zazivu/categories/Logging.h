#pragma once
// Diagnostic lines. `log` sends a finished message where the build wants it: standard output in
// the development and test builds, the system log in release (always as data, never as a format).
// `dlog` does the same only while the user default "debug" reads as yes.

#include <functional>
#include <source_location>
#include <string_view>

#include "platform/foundation/Value.h"

namespace Categories {

namespace pf = platform::foundation;

void log(std::string_view message);
void dlog(std::string_view message);

// A trace line for the calling function, to standard output in every build:
// "--> <function> : [<class>]  " and "(<args>)" when args is neither nil nor false; then up to
// `depth` lines "    | <frame>" for the callers above it (none when depth is nil, false or 0).
void log_method(std::string_view class_name, const pf::Value& args = pf::Value(),
                const pf::Value& depth = pf::Value(2),
                std::source_location where = std::source_location::current());

// Runs the block once and writes "<label>time: <seconds>" with one or two decimals.
void measure(std::string_view label, const std::function<void()>& block);
void measure(const std::function<void()>& block);

}  // namespace Categories
