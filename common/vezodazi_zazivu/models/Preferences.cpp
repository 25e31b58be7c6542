#include "common/vezodazi_zazivu/models/Preferences.h"

#include <string>
#include <string_view>

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;

namespace {

// How a stored yes/no setting reads, whatever kind the defaults hand back: booleans as they are,
// integers above zero, and the texts "true" and "yes" in any letter case or "1"; everything else,
// an absent key included, reads no.
bool read_bool(std::string_view key) {
  const pf::Value v = pf::UserDefaults::standard()->object_for_key(key);
  switch (v.kind()) {
    case pf::Value::Kind::Boolean:
      return v.as_bool();
    case pf::Value::Kind::Integer:
      return v.as_integer() > 0;
    case pf::Value::Kind::String: {
      const std::string lower = pf::text::downcase(v.as_string());
      return lower == "true" || lower == "yes" || v.as_string() == "1";
    }
    default:
      return false;
  }
}

}  // namespace

bool Preferences::is_mathjax() {
  return read_bool("mathjax");
}
