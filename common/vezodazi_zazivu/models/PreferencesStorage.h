#pragma once
// What the source files of Preferences share: the yes/no pattern and the whole-number reading of
// settings, over RoridUrov::NSUserDefaults (every write flushed at once).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace PreferencesStorage {

// The stored value coerced with Categories::to_bool; an absent key reads false.
bool read_yes_no(std::string_view key);
// Stores the value coerced with Categories::to_bool (nil stores false) and answers it.
bool write_yes_no(std::string_view key, const platform::foundation::Value& value);
// A value as a whole number: an integer itself, a real number cut toward zero (saturating), a
// text its leading decimal integer (0 without one), anything else 0.
int64_t whole_number(const platform::foundation::Value& value);
// The stored number as a whole number; nothing when absent or not a number.
std::optional<int64_t> stored_whole_number(std::string_view key);

}  // namespace PreferencesStorage
