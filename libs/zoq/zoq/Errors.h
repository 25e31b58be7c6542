#pragma once
// Running a store call that reports failure through an error cell, and writing a readable report
// of a store error with its sub-errors to standard output.

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/foundation/Value.h"
#include "platform/store/StoreError.h"

namespace ZOQ {

// Writes the report: the indent, the message and the description; the reason; one line per
// metadata entry; then each sub-error's report under "Sub-Error: ", three blanks further in.
void print_error(const std::string& message, const platform::store::StoreError& error,
                 const std::string& indent = "");

namespace detail {
template <class T>
bool is_absent(const T& v) {
  if constexpr (std::is_same_v<T, bool>)
    return !v;
  else if constexpr (std::is_same_v<T, platform::foundation::Value>)
    return !v.truthy();
  else if constexpr (requires { static_cast<bool>(v); } && !std::is_arithmetic_v<T>)
    return !static_cast<bool>(v);
  else
    return false;
}
}  // namespace detail

// Calls the block with an empty error cell. When the block left an error there, writes its
// report and throws std::runtime_error "Error while fetching: " with the error's debug
// description; otherwise answers the block's result, or the fallback when that is nothing or
// false.
template <class T, class Block>
T with_error_object(T fallback, Block&& block) {
  platform::store::StoreError error;
  T result = block(&error);
  if (error) {
    print_error("Error while fetching: ", error);
    throw std::runtime_error("Error while fetching: " + error.debug_description());
  }
  return detail::is_absent(result) ? fallback : result;
}

}  // namespace ZOQ
