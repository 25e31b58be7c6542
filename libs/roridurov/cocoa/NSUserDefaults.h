#pragma once
// The road of every setting: keyed reads and writes of the standard user defaults, each write
// flushed at once, under the storage rules:
//
// - a key is used in its text form: a text is itself, a symbol its name, an integer its digits;
// - writing nil removes the key;
// - any other value is stored after `to_nsuserdefaults`: nil inside arrays and dictionaries (at
//   any depth) becomes false, everything else is stored as it is (the caller's value is not
//   changed).
//
//   RoridUrov::NSUserDefaults::set("editor_font_size", 14);
//   pf::Value size = RoridUrov::NSUserDefaults::get("editor_font_size");

#include <string>

#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// The storable form of a value (see above).
pf::Value to_nsuserdefaults(const pf::Value& value);

// The text form of a key: a text itself, a symbol its name, a number its decimal form.
std::string key_string(const pf::Value& key);

namespace NSUserDefaults {
// The stored (or registered) value, as stored; nil when there is none.
pf::Value get(const pf::Value& key);
// Stores the value (nil removes the key), then flushes; answers whether the flush wrote. A value
// that is still not storable after the conversion (an object) is refused: false, logged.
bool set(const pf::Value& key, const pf::Value& value);
// Removes the key, then flushes; answers whether the flush wrote.
bool remove(const pf::Value& key);
}  // namespace NSUserDefaults

}  // namespace RoridUrov
