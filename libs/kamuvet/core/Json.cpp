#include "libs/kamuvet/core/Json.h"

namespace Kamuvet::JSON {

std::string generate(const pf::Value& value) {
  return pf::Json::generate(value);
}

pf::Value parse(const pf::Value& input) {
  if (!input.truthy()) return {};
  std::string_view text;
  if (input.is_string())
    text = input.as_string();
  else if (input.is_data())
    text = input.as_data().bytes();
  else
    throw std::invalid_argument(std::string("JSON can only be parsed from text or data, not ") +
                                input.kind_name());
  try {
    return pf::Json::parse(text);
  } catch (const pf::JsonError& e) {
    throw ParserError(e.what());
  }
}

pf::Value parse(const pf::Value& input, const std::function<pf::Value(pf::Value)>& block) {
  if (!input.truthy()) return {};
  pf::Value result = parse(input);
  return block ? block(std::move(result)) : result;
}

}  // namespace Kamuvet::JSON
