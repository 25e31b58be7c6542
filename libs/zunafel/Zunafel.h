#pragma once
// The HTML filter pipeline library: a chain of HTML filters over one parsed document, with a
// frozen filter context and a shared result record. The library catches nothing: every error
// reaches the caller of the pipeline.

#include <stdexcept>
#include <string>

#include "platform/foundation/Value.h"

namespace Zunafel {

namespace pf = platform::foundation;

// Raised by operations a class leaves to its subclasses.
class NotImplementedError : public std::logic_error {
 public:
  NotImplementedError() : std::logic_error("NotImplementedError") {}
  using std::logic_error::logic_error;
};

// Raised when a value of the wrong kind is handed in (a document where text is needed).
class TypeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Raised when a frozen record is changed.
class FrozenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text form of a value, as the library's messages and selectors use it: a string is itself,
// a symbol its name, nil the empty text, numbers their decimal form, booleans "true" or "false".
std::string to_s(const pf::Value& value);

// A value is missing when it is nil or false.
inline bool is_missing(const pf::Value& value) {
  return !value.truthy();
}

}  // namespace Zunafel
