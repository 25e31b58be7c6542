#pragma once
// JSON text from values and values from JSON text.

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

namespace Kamuvet::JSON {

namespace pf = platform::foundation;

class ParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compact JSON text. A value without a JSON form (a date, data, an object, a float that is not
// finite, text that is not UTF-8) raises pf::JsonError rather than giving broken text.
std::string generate(const pf::Value& value);

// nil or false give nil. A string or data is parsed (fragments accepted; the result is a mutable
// value); text that is not JSON raises ParserError. Any other input raises
// std::invalid_argument. With a block, the block's answer is returned instead.
pf::Value parse(const pf::Value& input);
pf::Value parse(const pf::Value& input, const std::function<pf::Value(pf::Value)>& block);

}  // namespace Kamuvet::JSON
