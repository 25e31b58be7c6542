/*
 * Prints a store error and, by recursion, its sub-errors to standard output, each level three
 * blanks further in than its parent.
 */
#include "libs/zoq/zoq/Errors.h"

namespace ZOQ {

namespace {
void line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}
}  // namespace

void print_error(const std::string& message, const platform::store::StoreError& error,
                 const std::string& indent) {
  line(indent + message + error.description);
  if (!error.reason.empty()) line(indent + error.reason);
  for (const auto& [key, value] : error.metadata)
    line(indent + key + ": " + (value.is_string() ? value.as_string() : value.inspect()));
  // From an empty indent, a sub-error of a sub-error starts six blanks in.
  for (const auto& sub : error.detailed_errors)
    print_error("Sub-Error: ", sub, indent + "   ");
  std::fflush(stdout);
}

}  // namespace ZOQ
