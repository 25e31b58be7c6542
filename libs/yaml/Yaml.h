#pragma once
// YAML text to values and back, over libyaml's event parser and emitter.
//
// `YAML::load` is the one entry point for reading YAML (note front matter, folder order files,
// editor themes, the object store's configuration). What it answers:
//   - one document: that document's value; no document: an empty array; several documents: the
//     array of their values;
//   - nil when the text is not well-formed YAML, when an alias names an anchor not seen before, or
//     when the text exceeds the limits below (an alias bomb, absurd nesting): YAML from notes is
//     outside input, and a load must end quickly whatever the text holds.
// Values: plain (unquoted) scalars are typed by `ScalarScanner::tokenize_from` (booleans, the one
// null word "~", integers in several bases, base-60 numbers, floats, symbols, timestamps);
// quoted and block scalars stay text; sequences are arrays; mappings are dictionaries in the order
// of first appearance, a repeated key keeping its first place and taking the last value. Tags are
// ignored and "<<" is an ordinary key. Dictionary keys are text: a key that loads as another kind
// is stored under its text form (an integer in decimal, true/false as "true"/"false", a symbol as
// its name, nil as "~").

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace YAML {

namespace pf = platform::foundation;

struct LoadLimits {
  // Values a load may produce, every alias counted as a copy of what it names.
  uint64_t max_values = 1'000'000;
  // Collections open inside one another.
  size_t max_depth = 512;
};

// The loaded value, or nil (see above). Never throws.
pf::Value load(std::string_view text);
pf::Value load(std::string_view text, const LoadLimits& limits);

// YAML text of one document (no "---" or "..." markers). A text that loading would read as
// anything but that text is written single-quoted. Never throws.
std::string dump(const pf::Value& value);

}  // namespace YAML
